#include "partition/solve_passes.h"

#include "foundation/scoped_value.h"
#include "geometry/internal_geometry.h"
#include "geometry/position_record.h"
#include "graph/constraints/measure.h"
#include "host/context.h"
#include "numeric/growth/growth_search.h"
#include "partition/chirality.h"
#include "partition/node_passes.h"
#include "partition/stepping.h"
#include "resolution/internal/rigid_cluster_node.h"
#include "resolution/proxy/piece_carry.h"

#include <cassert>
#include <utility>

namespace rkn {
namespace {

// A node that the host has placed is not to be carried along with its neighbours before it is solved.
bool may_follow_neighbours(const partition& p, const g_node& node) {
    return p.order_mode != solving_mode::minimum_move && !node.is_moved() && !node.flags.moved;
}

bool growth_search_enabled(const partition& p) {
    const option_table& options = current_options();
    if (is_automatic(p.kind) || !options.solve_non_algebraic) return false;
    return is_drag(p.kind) ? options.drag_resolve_not_consistent : options.eval_resolve_not_consistent;
}

bool rescue(partition& p, g_node& node, const solve_request& request) {
    if (!p.growth_search_allowed || !growth_search_enabled(p)) return false;
    const growth_result result = growth_search_run(node, request.report, request.move, request.mark_changed);
    if (result != growth_result::solved) p.growth_search_allowed = false;
    if (result == growth_result::gave_up) return false;
    // The wider solve places the pieces, not the copies on their sources: a split marker is rescued only
    // when it can now carry its piece so that they land there.
    return !node.is_a(node_class::split_marker) || node.apply_solution(request);
}

// A cluster's own geometry is never a curve, so a cluster is told apart before the geometry of a node that
// is neither a point, a line nor a circle is read.
void update_chirality_around(const partition& p, g_node& node) {
    const chirality_after_move chirality(p);
    const auto update_attached = [&] {
        for (half_edge& edge : node.attached_edges()) chirality.update(edge.constraint());
    };
    if (node.orientation >= 0 && (node.is_point() || node.is_line() || node.is_circle())) {
        update_attached();
    } else if (const auto* cluster = node_cast<rigid_cluster_node>(node)) {
        assert(!cluster->geometry().is_curve());
        for (half_edge* edge : cluster->leaving_edges()) chirality.update(edge->constraint());
    } else if (node.orientation >= 0 && node.geometry().is_curve()) {
        update_attached();
    }
}

// The answer is whether the chirality of constraints other than the followers is still owed.
bool solve_resolved_nodes(partition& p, pass_options options, const geometry_followers* followers = nullptr) {
    traversal_mark solved;
    const scoped_value published(p.solved_mark, &solved);
    std::vector<const g_node*> taken_back;
    const scoped_value published_taken_back(p.taken_back_by_failures, &taken_back);
    const carries_off_members carried_off(p);
    walk_plan_order<plan_reads::constraints_too>(p.resolved_list, p.plan_order, [&](g_node& node) {
        if (abort_requested()) return false;
        if (partition_solve_node(p, node, options.report_failures, options.mark_changes))
            solved.set(node);
        else
            p.solve_ok = false;
        return true;
    });
    carried_off.take_back_sets_left_apart();
    p.growth_search_allowed = true;
    reset_spline_mode_records(p);
    const bool owed =
        followers ? update_followers_only(p, *followers) : (update_partition_chirality(p), false);
    // Only nodes of the list itself are marked, here and by a growth search, never members of sets. Each is
    // cleared alike in any order, and the list's deep walk fetches them ahead.
    for_each_member(p.resolved_list, [&](g_node& node) { solved.clear(node); });
    return owed;
}

// Takes the resolved geometry back to where the pass found it.
void rewind_geometry(partition& p) {
    for (g_node& node : p.resolved_list.deep())
        if (!node.is_parameter_like()) node.refresh_mode_transform(false);
    if (in_trial_mode()) jig_resolved(p);
}

position_list help_positions_of(partition& p) {
    position_list positions;
    for_each_in(
        [&](d_node& constraint) {
            positions.add(help_position_for_end(constraint.first_edge()));
            positions.add(help_position_for_end(constraint.second_edge()));
        },
        p.constraint_list, p.internal_constraint_list);
    return positions;
}

// With `from_start`, each step moves the geometry from where the pass found it; only help positions carry
// over.
void solve_in_steps(partition& p, value_stepping& stepper, const partition_state& start, bool from_start,
                    pass_options options) {
    const position_list start_positions = help_positions_of(p);
    for (stepper.restart(); stepper.advance();) {
        if (p.step_index++ > 0) {
            if (from_start) rewind_geometry(p);
            start.restore();
        }
        solve_resolved_nodes(p, options);
        if (abort_requested() || !p.solve_ok) break;
        for_each_in([](d_node& constraint) { constraint.update_help_points(); }, p.constraint_list,
                    p.internal_constraint_list);
    }
    p.step_index = 0;
    stepper.finish();
    if (p.solve_ok) return;

    p.solve_ok = true;
    start.restore();
    rewind_geometry(p);
    start_positions.restore();
    solve_resolved_nodes(p, options);
}

} // namespace

bool partition_solve_node(partition& p, g_node& node, bool report_failures, bool mark_changes) {
    const solve_request request{
        .report = report_failures, .move = may_follow_neighbours(p, node), .mark_changed = mark_changes};
    const bool was_planned = !node.is(node_status::unresolved);
    const bool applied = node.apply_solution(request);
    if (was_planned && in_trial_mode()) node.flags.solved_in_trial = true;
    node.flags.solve_again = false;

    if (!applied) {
        if (abort_requested()) return false;
        if (!rescue(p, node, request)) {
            if (report_failures) node.mark_not_consistent();
            return false;
        }
    }
    update_chirality_around(p, node);
    return !abort_requested();
}

bool partition_solve_stepped(partition& p, pass_options options) {
    p.solve_ok = true;
    if (p.resolved_list.empty()) return true;
    const bool step_angles = !options.direct && p.angle_stepper && p.angle_stepper->has_work();
    const bool may_step_lengths = p.length_stepper && p.length_stepper->has_work();
    std::optional<partition_state> start;
    if (step_angles || may_step_lengths) start.emplace(p);
    partition_prepare_profile_nodes(p);

    const geometry_followers* followers = step_angles ? nullptr : options.next_pass_rederives_chirality;
    // Whether the last update after the solve has been left to the next pass, but for the followers.
    bool chirality_owed = false;
    if (step_angles)
        solve_in_steps(p, *p.angle_stepper, *start, true, options);
    else
        chirality_owed = solve_resolved_nodes(p, options, followers);

    if (!p.solve_ok && may_step_lengths && !abort_requested()) {
        if (std::exchange(chirality_owed, false)) update_all_but_followers(p, *followers);
        rewind_geometry(p);
        start->restore();
        p.solve_ok = true;
        solve_in_steps(p, *p.length_stepper, *start, false, options);
    }
    partition_reset_profile_nodes(p);
    const bool aborted = abort_requested();
    // A pass cut short is followed by no other.
    if (aborted && chirality_owed) update_all_but_followers(p, *followers);
    return !aborted;
}

} // namespace rkn
