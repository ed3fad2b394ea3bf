/*
 * Adds splines from a caller's data record and updates existing ones. Both paths clear the
 * record's error mask, check the record, gather the nodes it names and merge those nodes'
 * partitions into one before the spline is built or changed there. A refused record is turned away
 * before partitions are merged or evaluation requests dropped. An update made while the same
 * spline is already being updated takes a shorter path without that preparation.
 */
#include "core/spline_calls.h"

#include "foundation/traversal_mark.h"
#include "graph/unknowns/v_node.h"
#include "kinds/splines/spline_data_checks.h"
#include "kinds/splines/spline_node.h"
#include "kinds/splines/spline_operations.h"
#include "partition/split.h"

namespace rkn {
namespace {

// How many entries to read from the record's arrays. Variables come two to a condition, so 3
// conditions mean 6 entries in `interp_v_nodes`.
struct record_counts {
    int control_points = 0;
    int conditions = 0;
};

// `spline` is null for a new one.
bool passes_through_node(const RKN_bs_data& record, int index, const spline_g_node* spline) {
    // Types given in the record win over those the spline already has. Without either, as for a
    // new spline, the condition counts as passing through its node.
    if (record.mask & RKN_BS_INTERP_TYPES) return record.interp_types[index] == RKN_BS_ITYPE_G_COI;
    const interpolation_condition* kept = spline ? spline->condition_at(index) : nullptr;
    return !kept || kept->type == condition_type::through_point;
}

// A variable may drive one value only.
bool variables_are_free(const RKN_bs_data& record, int conditions, const spline_g_node* spline) {
    node_set named;
    for (v_node* variable : std::span(record.interp_v_nodes, 2 * conditions)) {
        if (!variable) continue;
        const bool tied = variable->link || variable->condition;
        // A variable held by a condition of this same spline may be named again in an update. One
        // that is only linked has no condition and is refused, and with a null `spline` every tied
        // variable is.
        const bool tied_to_this_spline = variable->condition && &variable->condition->spline() == spline;
        // `set` answers false for a variable already in the set, so naming one twice in the record
        // is refused as well.
        if (!named.set(*variable) || (tied && !tied_to_this_spline)) return false;
    }
    return true;
}

// Nothing when the record is refused.
std::optional<std::vector<g_node*>> nodes_named_by(RKN_bs_data& record, record_counts counts,
                                                   const spline_g_node* spline) {
    std::vector<g_node*> nodes;
    if (record.mask & RKN_BS_CP_G_NODES)
        nodes.assign(record.cp_g_nodes, record.cp_g_nodes + counts.control_points);
    for (int i = 0; i < counts.conditions && (record.mask & RKN_BS_INTERP_G_NODES); ++i)
        if (passes_through_node(record, i, spline)) nodes.push_back(record.interp_g_nodes[i]);
    if (record.mask & RKN_BS_INTERP_V_NODES) {
        if (!variables_are_free(record, counts.conditions, spline))
            return record.error_mask |= RKN_BS_INTERP_V_NODES, std::nullopt;
        nodes.insert(nodes.end(), record.interp_v_nodes, record.interp_v_nodes + 2 * counts.conditions);
    }
    // Empty entries are allowed in the arrays but must go before `join_all`, which dereferences
    // each node.
    std::erase(nodes, nullptr);
    return nodes;
}

partition& join_all(engine_core& core, partition& first, const std::vector<g_node*>& nodes) {
    partition* target = &first;
    // A merge may hand back a different partition, so the next one starts from its result. The
    // node's owner is looked up in each turn because an earlier merge may have changed it.
    for (g_node* node : nodes) target = &merge_partitions(core, *target, *node->owner_partition()).target;
    return *target;
}

std::optional<record_counts> counts_for_creation(RKN_bs_data& record) {
    if (!bs_data_presence_check(record)) return std::nullopt;
    record_counts counts;
    if (record.mask & RKN_BS_CP_G_NODES) {
        const std::optional<int> control_points = bs_data_control_point_count(record);
        if (!control_points) return std::nullopt;
        counts.control_points = *control_points;
    }
    if (record.mask & (RKN_BS_INTERP_G_NODES | RKN_BS_INTERP_V_NODES)) {
        // Without a count the arrays cannot be read, so either interpolation array requires
        // `interp_n`. Zero is accepted, a negative count is not.
        if (!(record.mask & RKN_BS_INTERP_N) || record.interp_n < 0)
            return record.error_mask |= RKN_BS_INTERP_N, std::nullopt;
        counts.conditions = record.interp_n;
    }
    return counts;
}

added_spline add_from_record(engine_core& core, void* item, RKN_bs_data& record) {
    record.error_mask = 0;
    const std::optional<record_counts> counts = counts_for_creation(record);
    const auto nodes = counts ? nodes_named_by(record, *counts, nullptr) : std::nullopt;
    if (!nodes) return {nullptr, RKN_STATUS_BS_BAD_DATA};
    core.drop_evaluation_requests();
    // With no nodes named there is nothing to join, so the spline goes into the core's first
    // partition.
    partition& target =
        nodes->empty() ? *core.first_partition : join_all(core, *nodes->front()->owner_partition(), *nodes);
    return within(target, [&](partition& part) { return add_spline(part, item, record); });
}

} // namespace

g_node* add_spline_g(engine_core& core, void* item, RKN_bs_data* record, RKN_bs_status* status) {
    const added_spline added =
        record ? add_from_record(core, item, *record) : added_spline{nullptr, RKN_STATUS_BS_BAD_DATA};
    if (status) *status = added.status;
    return added.node;
}

RKN_bs_status update_spline(engine_core& core, g_node* node, RKN_bs_data* record) {
    if (!node) return RKN_STATUS_BS_BAD_DATA;
    spline_g_node* spline = node_cast<spline_g_node>(node);
    if (!spline) return RKN_BS_STATUS_NOT_A_SPLINE;
    if (record) record->error_mask = 0;
    // This test comes before the next one: the spline being updated may be changed from within its
    // own update, any other is refused.
    if (core.spline_in_update == spline)
        return within_owner_of(*spline,
                               [&](partition&) { return spline_update_in_callback(*spline, record); });
    if (core.spline_in_update) return RKN_BS_STATUS_NOT_A_SPLINE;

    if (record) {
        if (!bs_data_presence_check(*record)) return RKN_STATUS_BS_BAD_DATA;
        // A negative count is raised to 0, because the counts are used as array lengths.
        const record_counts counts{std::max(0, bs_data_control_point_count(*spline, *record)),
                                   std::max(0, bs_data_condition_count(*spline, *record))};
        const auto nodes = nodes_named_by(*record, counts, spline);
        if (!nodes) return RKN_STATUS_BS_BAD_DATA;
        // The returned partition is not needed, since `within_owner_of` looks up the spline's
        // owner after the merge.
        join_all(core, *spline->owner_partition(), *nodes);
    }
    core.drop_evaluation_requests();
    return within_owner_of(*spline, [&](partition&) { return spline_update_body(*spline, record); });
}

} // namespace rkn
