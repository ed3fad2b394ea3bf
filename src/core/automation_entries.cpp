/*
 * Runs the operations that take the model as one whole: dimensioning, constraining, deduction and
 * the count of freedoms. The two automatic operations check for a host abort, note the state of
 * each partition, merge all partitions and work on the result inside `within`, then put the noted
 * spline curves back. Deduction merges only as far as its search needs, while the balance adds up
 * the shares of the partitions. The notes must be taken before the merge, since they are read from
 * the separate partitions.
 */
#include "core/automation_entries.h"

#include "automation/dimensioning/autodimension.h"
#include "core/add_nodes.h"
#include "core/evaluation_call.h"
#include "partition/split.h"

#include <algorithm>

namespace rkn {
namespace {

// False when the host aborts.
bool begin_automatic_operation(engine_core& core) {
    core.drop_evaluation_requests();
    core.last_evaluation_type = RKN_NOT_EVAL;
    return !abort_requested_afresh();
}

// The search may bring in geometry from anywhere.
bool needs_whole_model(const deduction_request& request) {
    const bool needs_a_third =
        request.type == RKN_SYMMETRIC || request.type == RKN_EQUAL_DISTANCE || request.type == RKN_MIDPOINT;
    return request.nodes.size() < 2 || (request.nodes.size() == 2 && needs_a_third);
}

} // namespace

RKN_autodim_status autodimension(engine_core& core) {
    const evaluation_call call(core);
    if (!begin_automatic_operation(core)) return RKN_AUTODIM_ABORTED;
    // Asked before the merge, while each partition can still be judged by itself.
    const bool all_ready =
        std::all_of(core.partition_ring.begin(), core.partition_ring.end(), autodimension_ready);
    statuses_before_autodimension before;
    spline_curves_before_automation curves;
    for (partition& part : core.partition_ring) {
        before.note(part);
        curves.note(part);
    }
    const merged_partition whole = merge_all_partitions(core);
    // Masks are stored on the first partition, so they have to follow when the merge chose another
    // target; the dimensioning below works on the target alone.
    if (&whole.target != core.first_partition)
        whole.target.autodim_masks = std::move(core.first_partition->autodim_masks);
    return within(whole.target, [&](partition& part) {
        // Tried only if a merge took place and every partition was ready before it. Success marks
        // the part as fully evaluated before the dimensioning starts.
        if (all_ready && whole.merged && autodim_solve(part)) {
            for (g_node& node : part.resolved_list.deep()) node.notify_status_change(false);
            part.kind = evaluation_kind::full;
        }
        const RKN_autodim_status status = autodimension_partition(part, curves);
        curves.put_back(part);
        // Any status but completed leaves the node statuses as the run made them.
        if (status == RKN_AUTODIM_COMPLETED) before.put_back_where_unheld(part);
        return status;
    });
}

void add_autodimension_mask(engine_core& core, const autodimension_mask& mask) {
    core.drop_evaluation_requests();
    within(*core.first_partition, [&](partition& part) {
        // The tables come into being with the first mask; later masks are added to the same ones.
        if (!part.autodim_masks) part.autodim_masks = std::make_unique<autodim_mask_tables>();
        part.autodim_masks->add(mask, part.constraint_list);
    });
}

RKN_autocon_result autoconstrain(engine_core& core, const autoconstrain_request& request) {
    const evaluation_call call(core);
    if (!begin_automatic_operation(core)) return RKN_AUTOCON_ABORTED;
    spline_curves_before_automation curves;
    for (partition& part : core.partition_ring) curves.note(part);
    return within(merge_all_partitions(core).target, [&](partition& part) {
        const RKN_autocon_result result = autoconstrain_partition(part, request, curves);
        curves.put_back(part);
        return result;
    });
}

int deduce_constraints(engine_core& core, deduction_request request) {
    if (request.nodes.contains(nullptr)) return 0;
    core.all_reset = false;
    // The answer depends only on the type and the number of nodes, which the merge leaves alone,
    // so both calls agree. Two nodes with RKN_MIDPOINT take the whole model; two nodes with a type
    // outside the three listed join only their own partitions.
    if (needs_whole_model(request) && merge_all_partitions(core).merged) core.drop_evaluation_requests();
    partition& target =
        needs_whole_model(request) ? *core.first_partition : join_geometry(core, request.nodes);
    return within(target, [&](partition& part) { return partition_deduce_constraints(part, request); });
}

constraint_balance model_constraint_balance(engine_core& core) {
    reset_marks_of_new_work();
    core.drop_evaluation_requests();
    core.all_reset = false;
    if (abort_requested_afresh()) return {};
    const auto counted = [](const partition& part) { return part.balance_accounting; };
    // A single partition without its accounting is enough to have the model evaluated.
    if (!std::all_of(core.partition_ring.begin(), core.partition_ring.end(), counted)) {
        evaluate_partitions(core);
        if (abort_requested()) return {};
    }

    constraint_balance total;
    for (partition& part : core.partition_ring) {
        const std::optional<constraint_balance> share = within(part, partition_constraint_balance);
        // Stopping here returns the sum so far: if the second of three partitions gives no share,
        // the total covers the first alone.
        if (!share || abort_requested()) break;
        total.freedoms += share->freedoms;
        total.removed += share->removed;
        total.record.combine(share->record);
    }
    // Derived from the combined record, not summed from the shares.
    total.rigid_freedoms = total.record.rigid_freedoms();
    return total;
}

} // namespace rkn
