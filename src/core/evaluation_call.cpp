/*
 * Takes a stack of partitions through the reading, solving and publishing of one evaluation, and
 * keeps the tallies that give its result type. Passes run over the whole stack one after another,
 * so every partition finishes one pass before the next pass begins. What a pass learns is handed
 * on by position in the stack, which must therefore stay unchanged until publishing ends. An abort
 * seen by begin() or solve_each() comes back as false, and publishing happens only if the caller
 * goes on to complete().
 */
#include "core/evaluation_call.h"

#include "core/transmit_driver.h"
#include "foundation/traversal_mark.h"
#include "partition/node_passes.h"
#include "partition/notify.h"
#include "partition/split.h"
#include "partition/undo.h"

#include <algorithm>
#include <vector>

namespace rkn {
namespace {

template <class Pass>
void run_pass(const partition_stack& partitions, Pass&& pass) {
    for (partition* part : partitions) within(*part, pass);
}

// The same, with what the earlier passes over each partition found for the later ones.
template <class Pass>
void run_pass(const partition_stack& partitions, std::vector<publication_findings>& found, Pass pass) {
    // Findings are matched to partitions by position alone. The iterator starts afresh in each
    // pass, so `found` needs one entry for each partition, and each pass must walk the same stack
    // in the same order.
    auto findings = found.begin();
    for (partition* part : partitions) within(*part, [&](partition& p) { pass(p, *findings++); });
}

bool all_statuses_computed(const engine_core& core) {
    return std::all_of(core.partition_ring.begin(), core.partition_ring.end(),
                       [](const partition& part) { return part.stage == solve_stage::published; });
}

} // namespace

void sync_geometry(const partition_stack& partitions, bool forget_inversion_answers) {
    node_set refreshed;
    current_context->shrink_put_aside = false;
    ++current_context->landing_read;
    run_pass(partitions,
             [&](partition& part) { partition_sync_geometry(part, refreshed, forget_inversion_answers); });
}

void reset_marks_of_new_work() {
    if (context_scope::is_outermost()) marks_reset();
}

partition_stack all_partitions(engine_core& core) {
    partition_stack partitions;
    for (partition& part : core.partition_ring) partitions.push(&part);
    return partitions;
}

partition_stack partitions_holding(node_span nodes) {
    // Null entries are skipped, and a partition reached through several nodes or copies enters the
    // set once, so it is pushed once.
    node_set met;
    for (g_node* node : nodes)
        if (node)
            for (g_node* representative : with_copies(*node)) met.set(*representative->owner_partition());
    partition_stack partitions;
    for (ring_member* part : met.visited()) partitions.push(static_cast<partition*>(part));
    return partitions;
}

void read_host_values(engine_core& core, const partition_stack& partitions, evaluation_flow flow) {
    // The answers on inversion go in the walk that reads the geometry, since reading the values asks none.
    sync_geometry(partitions, !core.context.snapshot_mode);
    run_pass(partitions, [&](partition& part) { refresh_dimension_values(part, flow); });
    core.occ_used = core.last_chance_used = false;
}

void publish_results(const partition_stack& partitions, bool read_again) {
    std::vector<publication_findings> found(partitions.size());
    host_reads geometry_to_read;
    geometry_to_read.expect_partitions(static_cast<std::size_t>(partitions.size()));
    run_pass(partitions, found, notify_dimension_values);
    run_pass(partitions, found, [&](partition& part, publication_findings& findings) {
        notify_geometry_transforms(part, findings, geometry_to_read);
    });
    for (const auto pass : {notify_geometry_statuses, notify_constraint_statuses})
        run_pass(partitions, found, pass);
    run_pass(partitions, notify_extension_statuses);
    if (!read_again) return;
    // The geometry is read from the host again as the walk over the nodes found it.
    node_set refreshed;
    // `read` numbers the partitions in walk order, the order in which the transform pass above
    // filled geometry_to_read. A different order here would read one partition's geometry under
    // another's number.
    std::size_t read = 0;
    current_context->shrink_put_aside = false;
    ++current_context->landing_read;
    run_pass(partitions, [&](partition& part) {
        geometry_to_read.read_partition(part, read++, refreshed);
        land_scalable_sets_together(part);
    });
}

// The analysis flag is given its own present value: nothing changes yet, but the scoped value can
// put it back when the call ends, after note_listed() may have cleared it.
evaluation_call::evaluation_call(engine_core& core)
    : core_(core), full_analysis_(core.full_analysis_enabled, core.full_analysis_enabled) {
    reset_marks_of_new_work();
    core.context.statistics.reset();
    core.all_reset = false;
}

evaluation_call::~evaluation_call() { core_.context.statistics.freeze(); }

bool evaluation_call::begin() {
    if (abort_requested_afresh()) return false;
    evaluate_partitions(core_);
    return !abort_requested();
}

void evaluation_call::dump_around_full_evaluation(dump_moment start) {
    if (core_.journal.has(RKN_JOU_OPT_XMIT)) dump_around(start);
}

void evaluation_call::dump_around_incremental_evaluation(dump_moment start, bool mode_changed) {
    if (!core_.journal.has(RKN_JOU_OPT_XMIT)) return;
    // A partition that is not yet published is reason enough for a dump, even without the
    // incremental option.
    if (core_.journal.has(RKN_JOU_OPT_XMIT_INC) || mode_changed || !all_statuses_computed(core_))
        dump_around(start);
}

void evaluation_call::dump_around(dump_moment start) {
    write_transmit_for_journal(core_, start);
    closing_dump_ = end_of(start);
}

void evaluation_call::count(const partition& part, bool incremental) {
    if (&part == core_.first_partition && core_.partitioning_enabled) return;
    ++counted_;
    incremental_ += incremental;
}

RKN_evaluation_type evaluation_call::complete(const partition_stack& partitions) {
    publish_results(partitions);
    if (closing_dump_) write_transmit_for_journal(core_, *closing_dump_);
    // With three partitions counted, none incremental gives a full evaluation, one or two a partly
    // incremental one, and three a fully incremental one. When nothing was counted, the first test
    // makes it full.
    return core_.last_evaluation_type = incremental_ == 0         ? RKN_FULL_EVAL
                                        : incremental_ < counted_ ? RKN_PARTIALLY_INCREMENTAL_EVAL
                                                                  : RKN_FULLY_INCREMENTAL_EVAL;
}

} // namespace rkn
