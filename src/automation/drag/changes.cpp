#include "automation/drag/changes.h"

#include <algorithm>
#include <cmath>

#include "foundation/scoped_value.h"
#include "foundation/traversal_mark.h"
#include "graph/constraints/kinds/relation.h"
#include "graph/g_node_update.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/r_node.h"
#include "host/context.h"
#include "kinds/sets/set_node.h"
#include "kinds/sets/set_ties.h"
#include "partition/chirality.h"
#include "partition/evaluate.h"
#include "partition/node_passes.h"
#include "partition/solve_passes.h"
#include "resolution/internal/rigid_cluster_node.h"
#include "resolution/proxy/piece_carry.h"
#include "resolution/proxy/split_marker.h"

namespace rkn {

namespace {

// False when there is nothing new to note.
bool note_change(partition& part, change_longevity before, change_longevity now) {
    const bool changed_before = before != change_longevity::unchanged;
    if (part.kind == evaluation_kind::autodimension || (changed_before && before == now)) return false;
    if (part.value_state == changed_values::resolved ||
        part.value_state == changed_values::resolved_with_failures)
        part.value_state = changed_values::changed_again;

    const pending_change added = now == change_longevity::until_evaluate ? pending_change::until_evaluate
                                                                         : pending_change::until_re_evaluate;
    if (changed_before)
        part.change_kind = pending_change::unknown;
    else if (part.change_kind == pending_change::none)
        part.change_kind = added;
    else if (part.change_kind != added && part.change_kind != pending_change::unknown)
        part.change_kind = pending_change::both;
    return true;
}

// Hands over the offset of each changed value in turn.
template <class Visit>
void for_each_changed_value(partition& part, Visit visit) {
    for_each_in(
        [&](d_node_base& node) {
            if (node.change_state == change_longevity::unchanged) return;
            if (e_node* equation = node.as_e_node())
                visit(equation->constant_offset);
            else if (node.data())
                visit(node.data()->value_offset);
        },
        part.constraint_list, part.radius_list, part.equation_list);
}

// A trial solve with the changed values disturbed marks the nodes that follow from them.
bool find_affected_nodes(partition& part) {
    partition_mark_resolved_changed(part, false);
    const position_mode_scope trial(in_incremental_mode() ? position_mode::incremental_trial
                                                          : position_mode::trial);
    partition_begin_solve_pass(part, 1);
    refresh_curve_dimension_records(part);
    perturb_changed_values(part);
    const bool finished = partition_solve_stepped(part, {.mark_changes = true});
    if (finished) note_affected_nodes(part);
    clear_value_perturbations(part);
    return finished;
}

} // namespace

void partition_note_node_change(partition& part, d_node_base& node, change_longevity longevity) {
    if (note_change(part, node.change_state, longevity)) node.set_change_state(longevity);
}

void partition_note_g_node_change(partition& part, g_node& node, change_longevity longevity) {
    if (note_change(part, node.longevity, longevity)) set_change_longevity(node, longevity);
}

bool partition_has_only_evaluate_changes(const partition& part) {
    return part.change_kind == pending_change::until_evaluate;
}

void partition_clear_change_states(partition& part, bool keep_lasting) {
    // While no constraint, radius or equation in any model stands changed, each would clear nothing.
    if (changed_constraint_count != 0)
        for_each_in([&](d_node_base& node) { node.clear_change_state(keep_lasting); }, part.constraint_list,
                    part.radius_list, part.equation_list);
    for_each_node(part, [&](g_node& node) { clear_change_longevity(node, keep_lasting); });
}

void partition_clear_changes(partition& part, bool and_states) {
    partition_mark_resolved_changed(part, false);
    part.value_state = changed_values::idle;
    if (!and_states || part.change_kind == pending_change::none) return;
    partition_clear_change_states(part, false);
    part.change_kind = pending_change::none;
}

void partition_settle_changes(partition& part, bool success) {
    if (part.change_kind == pending_change::none) return;
    if (!success) return partition_clear_changes(part, true);
    if (part.change_kind != pending_change::until_re_evaluate && part.change_kind != pending_change::both)
        return;
    partition_clear_change_states(part, true);
    part.change_kind =
        part.change_kind == pending_change::both ? pending_change::until_evaluate : pending_change::none;
}

void partition_mark_resolved_changed(partition& part, bool changed) {
    if (changed) {
        for (g_node& node : part.resolved_list) node.mark_changed();
        return;
    }
    for_each_member(part.resolved_list, [](g_node& node) { node.flags.changed = false; });
}

void perturb_changed_values(partition& part) {
    const double unit = 1.92837465 * res_linear() / std::sqrt(res_angular());
    int turn = 0;
    for_each_changed_value(part, [&](double& offset) {
        turn = turn % 10 + 1;
        offset = (1.0 + 0.1 * turn) * unit;
    });
}

void clear_value_perturbations(partition& part) {
    for_each_changed_value(part, [](double& offset) { offset = 0; });
}

void note_affected_nodes(partition& part) {
    const bool all_affected = part.value_state == changed_values::all_affected;
    if (all_affected || !part.solve_ok) partition_mark_resolved_changed(part, true);
    part.value_state =
        all_affected || part.solve_ok ? changed_values::resolved : changed_values::resolved_with_failures;
}

namespace {

// A marker carries its piece onto where its sources are. When the pass moves a source that the trial found
// to follow from nothing that changed, the marker must carry the piece again, or the piece stays behind.
bool left_behind_by_its_sources(g_node& node) {
    auto* marker = node_cast<split_marker>(&node);
    return marker && marker->left_behind();
}

// Whether the node is placed in closed form from its constraints: alone, or once a proxy has taken over its
// direction, radius, centre or axes.
bool placed_in_closed_form(solve_code code) {
    switch (code) {
    case solve_code::closed_form:
    case solve_code::split_part:
    case solve_code::split_centre:
    case solve_code::split_ellipse_part: return true;
    default: return false;
    }
}

bool moved_by_the_pass(const g_node& node) { return !node.geometry().mode_record().is_negligible(); }

// The one constraint by which a rigid set is placed in closed form: the first that is live at one of its
// members, by its end at that member. Null for any other node.
const half_edge* tie_placing_rigid_set(const g_node& node) {
    const auto* set = node_cast<set_g_node>(&node);
    if (!set || set->is(geometry_kind::scalable_set)) return nullptr;
    return first_live_edge_of_members(*set);
}

// A node placed in closed form from geometry that the pass has moved, where the trial found that geometry
// staying: a relaxed solve can come out otherwise in the pass than in the trial, and the node would stay
// behind. Its own ends of the constraints that place it are the ones still attached, or, for a rigid set,
// the end of its placing tie at its member. What the pass moved is in the record that the mode writes: in an
// incremental pass the step back to where the last evaluation started comes before it, and a source that the
// pass left alone still carries that step.
bool left_behind_by_what_places_it(const g_node& node) {
    if (!placed_in_closed_form(node.code)) return false;
    for (const half_edge& edge : node.attached_edges())
        if (moved_by_the_pass(edge.far_node())) return true;
    const half_edge* tie = tie_placing_rigid_set(node);
    return tie && moved_by_the_pass(tie->far_node());
}

// The relative position of two members that a split has taken out of their set is the one that the set's
// copies of them hold, and it turns with the set.
bool turned_with_a_set_that_the_pass_moved(d_node& constraint) {
    const relation_d_node* relation =
        constraint.is(d_type::relative_position) ? constraint.relation() : nullptr;
    const relation_d_node* held = relation ? relation->held_in_a_set() : nullptr;
    return held && (moved_by_the_pass(held->first()) || moved_by_the_pass(held->second()));
}

// A rigid body placed from geometry that the pass has moved stays behind in the same way. It holds the
// constraints that place it itself, by their ends at its own nodes, and they are detached at the far ones.
bool body_left_behind_by_what_places_it(const g_node& node) {
    const auto* cluster = node_cast<rigid_cluster_node>(node);
    return cluster && std::ranges::any_of(cluster->leaving_edges(), [](const half_edge* edge) {
               return (edge->has_partner() && moved_by_the_pass(edge->far_node())) ||
                      turned_with_a_set_that_the_pass_moved(edge->constraint());
           });
}

} // namespace

bool partition_solve_changed_nodes(partition& part) {
    part.solve_ok = true;
    if (part.resolved_list.empty()) return true;
    traversal_mark solved;
    const scoped_value published(part.solved_mark, &solved);
    const carries_off_members carried_off(part);
    for (g_node& node : part.resolved_list) {
        if (!node.flags.changed && !node.flags.solve_again && !left_behind_by_its_sources(node) &&
            !left_behind_by_what_places_it(node) && !body_left_behind_by_what_places_it(node)) {
            node.notify_constraints();
            node.demote_resolved();
        } else if (abort_requested()) {
            break;
        } else if (!partition_solve_node(part, node, true, false)) {
            part.solve_ok = false;
            continue;
        }
        solved.set(node);
    }
    carried_off.take_back_sets_left_apart();
    part.growth_search_allowed = true;
    part.resolved_list.clear_mark_deep(solved);
    reset_spline_mode_records(part);
    update_partition_chirality(part);
    if (abort_requested()) return false;

    // Now that everything solves, the next trial can tell what really follows from the changes.
    if (part.solve_ok && part.value_state == changed_values::resolved_with_failures)
        part.value_state = changed_values::idle;
    return true;
}

bool partition_resolve_changed_values(partition& part) {
    const bool needs_trial =
        part.value_state == changed_values::idle || part.value_state == changed_values::changed_again;
    if (needs_trial && !find_affected_nodes(part)) return false;
    partition_begin_solve_pass(part, needs_trial ? 2 : 1);
    refresh_curve_dimension_records(part);
    return partition_solve_changed_nodes(part);
}

} // namespace rkn
