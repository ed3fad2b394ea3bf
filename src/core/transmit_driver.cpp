/*
 * Collects the model's nodes into one transmit_contents, numbers them in its place table, measures
 * their extent and hands the result to the file writer. The journal call sends the same work to a
 * temporary file and embeds that file only when the write succeeded.
 */
#include "core/transmit_driver.h"

#include "core/enquiries.h"
#include "foundation/box.h"
#include "host/journal/registry.h"
#include "transmit/transmit_writer.h"

namespace rkn {
namespace {

using place_table = decltype(transmit_contents::places);

// Answers the last number given.
int number_ring(const ring_owner& ring, int last, place_table& places) {
    const ring_member* member = ring.first_member();
    // The size bounds the walk, so the link after the last member is never dereferenced. With
    // `last` 4 and three members, the places are 5, 6 and 7 and the answer is 7; an empty ring
    // gives `last` back, which lets counts run on from ring to ring.
    for (int i = 0; i < ring.size(); ++i, member = member->next_member()) places[member] = ++last;
    return last;
}

// Nodes are numbered on through all partitions; the members of a set, and the half-edges of a node, start
// from 1.
void number_and_measure(engine_core& core, transmit_contents& contents) {
    place_table& places = contents.places;
    int geometry = 0, constraints = 0, radii = 0, equations = 0;
    box extent;
    within_each_partition(core, [&](partition& part) {
        for (const node_list* list : geometry_lists(part)) {
            geometry = number_ring(*list, geometry, places);
            for (const g_node& node : list->deep()) {
                if (node.member_list()) number_ring(*node.member_list(), 0, places);
                number_ring(node.incident, 0, places);
                number_ring(node.radius_edges, 0, places);
                // Internal nodes get a number like the others but do not widen the extent.
                if (!node.is_internal()) node.add_to_box(extent, true);
            }
        }
        constraints = number_ring(part.constraint_list, constraints, places);
        radii = number_ring(part.radius_list, radii, places);
        equations = number_ring(part.equation_list, equations, places);
    });
    contents.partition_count = number_ring(core.partition_ring, 0, places);
    contents.extent = extent.size();
}

} // namespace

bool transmit_model(engine_core& core, const char* file_name, int samples, bool ask_host,
                    bool with_extension) {
    transmit_contents contents;
    contents.geometry = list_nodes<g_node>(core, listing::with_extension);
    contents.variables = list_nodes<v_node>(core);
    contents.constraints = list_nodes<d_node>(core, listing::with_extension);
    contents.radii = list_nodes<r_node>(core);
    contents.equations = list_nodes<e_node>(core);
    contents.partitioned = core.partitioning_enabled;
    number_and_measure(core, contents);
    // The writer's answer comes back through `within` and becomes the result.
    return within(*core.first_partition, [&](partition&) {
        return write_transmit_file(file_name, contents, {samples, ask_host, with_extension});
    });
}

void write_transmit_for_journal(engine_core& core, dump_moment moment) {
    constexpr const char* file_name = "rkn_temp.xmt";
    const std::shared_ptr<journal_writer> journal = current_journal();
    // The journal is tested first, so without one no temporary file is written.
    if (journal && transmit_model(core, file_name, core.journal.samples, false))
        journal->embed_transmit(moment, file_name);
}

} // namespace rkn
