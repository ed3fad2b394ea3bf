#include "core/evaluate.h"

#include "partition/node_passes.h"
#include "partition/selection.h"
#include "partition/undo.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace rkn {
namespace {

bool has_announced_change(const partition& part) {
    return part.change_kind != pending_change::none && part.change_kind != pending_change::unknown;
}

// Solved twice over, with no change announced either time.
bool is_at_rest(const partition& part) {
    return part.stage == solve_stage::published && part.previous_stage == solve_stage::published &&
           part.change_kind == pending_change::none && part.saved_change_kind == pending_change::none &&
           part.chirality_requests.empty();
}

// The undo moves the node: back to where the last step began, where either the step or its own step back
// moved it, or back to the start, where the evaluations since moved it.
bool moved_by_undo(const g_node& node, undo_mode how) {
    if (node.is_parameter_like()) return false;
    const internal_geometry& g = node.geometry();
    return !g.record(record_slot::solved).is_negligible() ||
           (how == undo_mode::to_previous && !g.record(record_slot::previous).is_negligible());
}

// A partition that an edit keeps out of a step back keeps its copies of fixed geometry where they are, and so
// does one that an undo to the start after an edit takes back. A partition whose undo would move one of them
// stays out too: else the host would move that geometry under constraints of the first that read solved where
// it was.
void leave_out_sharers_of_fixed_geometry(engine_core& core, std::vector<partition*>& taking_part,
                                         undo_mode how) {
    if (taking_part.empty()) return;
    std::unordered_set<const partition*> in(taking_part.begin(), taking_part.end());
    std::unordered_set<const partition*> keeping_in;
    std::vector<partition*> keeping;
    for (partition& part : core.partition_ring) {
        const bool taken = in.contains(&part);
        if (taken && partition_keeps_fixed_geometry_in_undo(part, how)) keeping_in.insert(&part);
        if (!taken || keeping_in.contains(&part)) keeping.push_back(&part);
    }
    // Each fixed geometry is followed to its copies once, from the first partition that keeps it.
    node_set followed;
    while (!keeping.empty()) {
        partition& keeper = *keeping.back();
        keeping.pop_back();
        for_each_node(keeper, [&](g_node& node) {
            g_node& original = node.proxy_original();
            if (!original.is_fixed_geometry() || !original.has_partition_copies() || !followed.set(original))
                return;
            for (g_node* copy : with_copies(original)) {
                partition* sharer = copy->owner_partition();
                if (keeping_in.contains(sharer) || !moved_by_undo(*copy, how)) continue;
                if (in.erase(sharer) != 0) keeping.push_back(sharer);
            }
        });
    }
    std::erase_if(taking_part, [&](const partition* part) { return !in.contains(part); });
}

} // namespace

RKN_evaluation_type evaluate(engine_core& core, node_span listed, RKN_solving_mode mode) {
    evaluation_call call(core);
    core.drop_evaluation_requests();
    core.last_evaluation_type = RKN_EVAL_ABORTED;
    if (!call.begin()) return RKN_EVAL_ABORTED;

    const partition_stack partitions = all_partitions(core);
    read_host_values(core, partitions, evaluation_flow::evaluate);
    call.dump_around_full_evaluation(dump_moment::start_eval);
    call.note_listed(listed);
    const partition_selection selection(listed);
    const auto solve = [&](partition& part) {
        evaluate_partition(part, selection.nodes(part), engine_mode(mode));
    };
    return call.solve_each(partitions.oldest_first(), solve) ? call.complete(partitions) : RKN_EVAL_ABORTED;
}

RKN_evaluation_type re_evaluate(engine_core& core, node_span listed, bool want_statuses,
                                RKN_solving_mode mode) {
    evaluation_call call(core);
    core.dynamic_request.drop();
    core.last_evaluation_type = RKN_EVAL_ABORTED;
    if (!call.begin()) return RKN_EVAL_ABORTED;

    const bool mode_changed = core.re_evaluation_request.mode_differs(mode);
    const int uses = core.re_evaluation_request.repeat({listed, {}, want_statuses, mode}, mode);
    // A host that announces its changes, and keeps asking the same, is trusted to have changed nothing else.
    const bool may_skip = uses >= 3 && std::any_of(core.partition_ring.begin(), core.partition_ring.end(),
                                                   has_announced_change);
    const auto skipped = [&](const partition& part) { return may_skip && is_at_rest(part); };
    partition_stack partitions;
    for (partition* part : all_partitions(core))
        skipped(*part) ? call.count_skipped() : partitions.push(part);
    std::vector<g_node*> kept;
    for (g_node* node : listed)
        if (node && (!skipped(*node->owner_partition()) || !node->partition_copies().empty()))
            kept.push_back(node);

    read_host_values(core, partitions, evaluation_flow::re_evaluate);
    call.dump_around_incremental_evaluation(dump_moment::start_re_eval, mode_changed);
    call.note_listed(kept);
    const partition_selection selection(kept);
    const auto solve = [&](partition& part) {
        call.count(part,
                   re_evaluate_partition(part, selection.nodes(part), want_statuses, engine_mode(mode)));
    };
    return call.solve_each(partitions, solve) ? call.complete(partitions) : RKN_EVAL_ABORTED;
}

RKN_evaluation_type old_re_evaluate(engine_core& core, node_span listed, bool want_statuses,
                                    RKN_solving_mode mode) {
    evaluation_call call(core);
    core.drop_evaluation_requests();
    core.last_evaluation_type = RKN_EVAL_ABORTED;
    if (!call.begin()) return RKN_EVAL_ABORTED;

    const partition_stack partitions = all_partitions(core);
    read_host_values(core, partitions, evaluation_flow::old_re_evaluate);
    call.dump_around_incremental_evaluation(dump_moment::start_re_eval);
    call.note_listed(listed);
    const partition_selection selection(listed);
    const auto solve = [&](partition& part) {
        call.count(part,
                   old_re_evaluate_partition(part, selection.nodes(part), want_statuses, engine_mode(mode)));
    };
    return call.solve_each(partitions.oldest_first(), solve) ? call.complete(partitions) : RKN_EVAL_ABORTED;
}

void undo_evaluation(engine_core& core, RKN_undo_mode mode, bool publish) {
    const auto how = static_cast<undo_mode>(mode);
    std::vector<partition*> taking_part;
    for (partition& part : core.partition_ring)
        if (partition_takes_part_in_undo(part, how)) taking_part.push_back(&part);
    leave_out_sharers_of_fixed_geometry(core, taking_part, how);
    partition_stack partitions;
    for (partition* part : taking_part) partitions.push(part);
    read_host_values(core, partitions, evaluation_flow::undo);
    for (partition* part : partitions)
        within(*part, [&](partition& p) { partition_undo_evaluation(p, how); });
    // Where the undo takes nothing back, the geometry stays where it is, but a dimension changed since may
    // no longer hold there.
    partition_stack left_out;
    for (partition& part : core.partition_ring)
        if (std::find(taking_part.begin(), taking_part.end(), &part) == taking_part.end())
            left_out.push(&part);
    if (!left_out.empty()) {
        read_host_values(core, left_out, evaluation_flow::undo);
        for (partition* part : left_out)
            within(*part, [&](partition& p) { partition_lower_statuses_left_by_undo(p, publish); });
    }
    if (publish) publish_results(partitions);
    core.drop_evaluation_requests();
}

} // namespace rkn
