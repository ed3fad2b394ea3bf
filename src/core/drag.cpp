/*
 * Takes the host's drags and moves through one course: refuse a motion that is not finite, begin
 * an evaluation call, read the host's values, solve partition by partition and complete the call.
 * The drag entries meet in run_drag and differ in the partitions they pass, the flow and the
 * function that solves one partition. move_and_evaluate follows a course of its own, because
 * partitions that share moved geometry may have to be put back together. Drags store failure in
 * the caller's result at the start, so an early return needs no clean-up.
 */
#include "automation/drag/move_and_evaluate.h"
#include "core/evaluate.h"
#include "foundation/traversal_mark.h"
#include "partition/selection.h"
#include "partition/undo.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

namespace rkn {
namespace {

using partition_drag = drag_outcome (*)(partition&, const drag_step&);

// A motion with a number that is not finite would send the geometry nowhere: it is refused whole.
bool finite_motion(std::size_t count, double (*const* matrices)[3], const double* values,
                   const double* more_values = nullptr) {
    // Arrays and single matrices may be null and are then passed over; an array that is given
    // needs `count` entries. One bad number refuses the whole list: values of 1.0 and NaN for two
    // nodes move neither.
    for (std::size_t i = 0; i < count; ++i) {
        if (matrices && matrices[i])
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 3; ++column)
                    if (!std::isfinite(matrices[i][row][column])) return false;
        for (const double* given : {values, more_values})
            if (given && !std::isfinite(given[i])) return false;
    }
    return true;
}

bool finite_motion(const drag_arguments& drag) {
    return finite_motion(drag.nodes.size(), drag.matrices, drag.values);
}

node_selection request_of(const drag_arguments& drag) {
    // Without kinds from the host each node counts as RKN_DT_GENERAL, so the request has one kind
    // per node either way.
    std::vector<int> kinds(drag.nodes.size(), RKN_DT_GENERAL);
    if (drag.kinds) kinds.assign(drag.kinds, drag.kinds + drag.nodes.size());
    return {drag.nodes, kinds, drag.option, drag.mode};
}

RKN_evaluation_type run_drag(engine_core& core, evaluation_call& call, const drag_arguments& drag,
                             const partition_stack& partitions, evaluation_flow flow,
                             partition_drag drag_partition) {
    // The selection splits the host's list by partition, and its companions cut the parallel
    // arrays in the same way, so that a matrix, value or kind stays beside its node.
    const partition_selection selection(drag.nodes);
    call.note_listed(drag.nodes);
    read_host_values(core, partitions, flow);
    call.dump_around_incremental_evaluation(dump_moment::start_dyn_eval);

    bool succeeded = true;
    const auto solve = [&](partition& part) {
        // An empty partition is not counted and cannot turn the drag into a failure.
        if (part.is_empty()) return;
        const drag_outcome outcome = drag_partition(
            part, {selection.nodes(part), selection.companions(part, drag.matrices),
                   selection.companions(part, drag.values), selection.companions(part, drag.kinds),
                   drag.option, engine_mode(drag.mode)});
        call.count(part, outcome.incremental);
        // One failure is kept to the end, while the partitions after it are still solved.
        succeeded &= outcome.succeeded;
    };
    // The flow decides the order: a new drag takes the stack as it stands, the old ones start from
    // the oldest partition.
    const bool finished = flow == evaluation_flow::drag ? call.solve_each(partitions, solve)
                                                        : call.solve_each(partitions.oldest_first(), solve);
    // Leaving before the result is written keeps the RKN_DRAG_FAILED that the entry function
    // stored.
    if (!finished) return RKN_EVAL_ABORTED;
    const RKN_evaluation_type type = call.complete(partitions);
    if (drag.result && succeeded) *drag.result = RKN_DRAG_SUCCEEDED;
    return type;
}

RKN_evaluation_type run_old_drag(engine_core& core, const drag_arguments& drag,
                                 partition_drag drag_partition) {
    if (drag.result) *drag.result = RKN_DRAG_FAILED;
    if (!finite_motion(drag)) return RKN_NOT_EVAL;
    evaluation_call call(core);
    if (!call.begin()) return RKN_EVAL_ABORTED;
    return run_drag(core, call, drag, all_partitions(core), evaluation_flow::old_drag, drag_partition);
}

move_outcome worse_outcome(move_outcome a, move_outcome b) {
    // An exact solve is the best outcome whatever its number, so it is set apart; the others are
    // ranked by number, the larger being the worse. Exact and failed give failed in either order.
    // A new enumerator has to fit this ranking.
    if (a == move_outcome::solved_exactly) return b;
    return b == move_outcome::solved_exactly ? a : std::max(a, b);
}

// Fixed geometry that the host moves has one place, though each partition that holds it moves a copy of its
// own. A partition whose move fails and drops its solve puts its copy back, and the host is shown it there:
// the partitions that solved about another copy of it go back with it. `put_back` holds the places in the
// host's list of what went back.
void put_back_partitions_sharing(const std::vector<partition*>& moved, const partition_selection& selection,
                                 std::span<const int> put_back) {
    // The place in the host's list identifies geometry across partitions, since the copies are
    // different nodes. If place 2 went back, a partition holding places 0 and 2 is taken back, and
    // one holding 1 and 3 keeps its solve.
    for (partition* part : moved)
        if (std::ranges::any_of(selection.indices(*part), [&put_back](int index) {
                return std::ranges::find(put_back, index) != put_back.end();
            }))
            within(*part, partition_take_back_move);
}

} // namespace

RKN_evaluation_type dynamic_evaluate(engine_core& core, const drag_arguments& drag) {
    if (drag.result) *drag.result = RKN_DRAG_FAILED;
    // A refused motion leaves before the requests and the last evaluation type are touched.
    if (!finite_motion(drag)) return RKN_NOT_EVAL;
    evaluation_call call(core);
    core.re_evaluation_request.drop();
    core.last_evaluation_type = RKN_EVAL_ABORTED;
    if (!call.begin()) return RKN_EVAL_ABORTED;

    // Two steps settle the partitions that the drag does not touch; after that they are left out.
    const bool under_way = core.dynamic_request.repeat(request_of(drag), drag.mode) >= 3;
    // At a count of 2 all partitions still run; from 3 on only those that hold dragged nodes do.
    // The step is counted after `begin`, so a call that could not begin does not count as one.
    return run_drag(core, call, drag, under_way ? partitions_holding(drag.nodes) : all_partitions(core),
                    evaluation_flow::drag, dynamic_evaluate_partition);
}

RKN_evaluation_type old_transform_and_evaluate3(engine_core& core, const drag_arguments& drag) {
    return run_old_drag(core, drag, transform_and_evaluate_partition);
}

RKN_evaluation_type old_transform_and_evaluate2(engine_core& core, const drag_arguments& drag) {
    core.last_evaluation_type = RKN_EVAL_ABORTED;
    return run_old_drag(core, drag, transform_and_evaluate_value_codes);
}

RKN_evaluation_type old_transform_and_evaluate_mode(engine_core& core, drag_arguments drag,
                                                    double (*matrix)[3]) {
    core.last_evaluation_type = RKN_EVAL_ABORTED;
    // One matrix serves all nodes, so its pointer is repeated once per node to fit the form that
    // the drag expects. `repeated` has to live until run_old_drag returns, because drag.matrices
    // points into it. The arguments are a copy, so the caller's own stay as they were.
    const std::vector<host_matrix> repeated(drag.nodes.size(), matrix);
    drag.matrices = repeated.data();
    return run_old_drag(core, drag, transform_and_evaluate_common_transform);
}

RKN_m_and_e_outcome move_and_evaluate(engine_core& core, node_span listed, double (*const* matrices)[3],
                                      const double* first_values, const double* second_values,
                                      RKN_solving_mode mode) {
    if (!finite_motion(listed.size(), matrices, first_values, second_values)) return RKN_M_AND_E_FAILED;
    evaluation_call call(core);
    core.drop_evaluation_requests();
    core.last_evaluation_type = RKN_EVAL_ABORTED;
    if (!call.begin()) return RKN_M_AND_E_ABORTED;

    call.dump_around_full_evaluation(dump_moment::start_move_eval);
    const partition_selection selection(listed);
    const partition_stack partitions = all_partitions(core);
    read_host_values(core, partitions, evaluation_flow::evaluate);
    call.note_listed(listed);

    // The best outcome is the neutral start: worse_outcome replaces it with the first answer that
    // is worse.
    move_outcome outcome = move_outcome::solved_exactly;
    std::vector<partition*> moved;
    std::vector<int> put_back;
    const auto solve = [&](partition& part) {
        const move_outcome answer =
            move_and_evaluate_partition(part, {selection.nodes(part), selection.companions(part, matrices),
                                               selection.companions(part, first_values),
                                               selection.companions(part, second_values), engine_mode(mode)});
        outcome = worse_outcome(outcome, answer);
        // A move can fail with its solve shown, where only statuses fail; it is put back only where the
        // partition dropped what it computed.
        const bool shown_where_it_was = part.settings().mode == position_mode::original;
        // Partitions that keep their solve are remembered, as they may still have to go back
        // because of another one.
        if (answer != move_outcome::failed || !shown_where_it_was) return moved.push_back(&part);
        const node_span nodes = selection.nodes(part);
        const std::span<const int> indices = selection.indices(part);
        // Node i and index i belong together. Only fixed geometry is noted, so a free node that
        // went back draws no other partition with it.
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i]->is_fixed_geometry()) put_back.push_back(indices[i]);
    };
    if (!call.solve_each(partitions.oldest_first(), solve)) return RKN_M_AND_E_ABORTED;
    // This waits until the last partition has answered, because a later one can fail after an
    // earlier one has solved about the same fixed geometry. `complete` then works on the
    // partitions as they finally stand.
    put_back_partitions_sharing(moved, selection, put_back);
    call.complete(partitions);
    return static_cast<RKN_m_and_e_outcome>(outcome);
}

} // namespace rkn
