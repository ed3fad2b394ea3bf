// Enters a set into the plan, and places a rigid set that needs no split.
#include "curves/measure/dependence.h"
#include "curves/pairs/distance_angle.h"
#include "curves/pairs/mirror.h"
#include "curves/placement/edge_record.h"
#include "geometry/internal_geometry.h"
#include "geometry/relations/identity_tests.h"
#include "kinds/sets/set_node.h"
#include "kinds/sets/set_splits.h"
#include "kinds/sets/set_ties.h"
#include "partition/partition.h"
#include "resolution/apply_solution.h"
#include "resolution/internal/part_proxies.h"

#include <algorithm>

namespace rkn {

namespace {

void mirror_member(const edge_record& symmetry, const g_node& member, transform& motion) {
    const internal_geometry& axis = *symmetry.auxiliary;
    if (is_point_or_circle(member.kind()))
        placement_mirror_point(symmetry, axis, motion);
    else if (member.is_line())
        placement_mirror_line(symmetry, axis, motion);
    else if (member.is_ellipse())
        placement_mirror_ellipse(symmetry, axis, motion);
    else if (member.is_parametric_or_spline())
        placement_mirror_curve(symmetry, axis, motion);
}

// The motion that meets the one constraint by which the set is placed.
transform set_placement_transform(const set_g_node& set) {
    transform motion;
    half_edge* edge = first_live_edge_of_members(set);
    if (!edge) return motion;
    edge_record tie(*edge);
    const bool has_value = tie.read_target();
    if (tie.is(d_type::symmetry_member))
        mirror_member(tie, edge->node(), motion);
    else if (has_value)
        pair_problem_angle(tie, motion, tie.given->generic_point());
    return motion;
}

// A copy that stands in the set for geometry outside it, such as a control point of the set's spline that
// another set holds, whose ties went when a failure put that geometry back where it was, or when the solve
// found it over defined and left it unplaced, still is that geometry where the two still coincide.
bool copy_left_in_place(const g_node& member) {
    const g_node* source = member.proxied_node();
    return source && member.is_point() && !first_live_edge(member) &&
           (source->is(node_status::not_changed) || status_is_unresolved(source->status())) &&
           points_coincide(member.geometry(), source->geometry());
}

// The set turns about such a copy rather than leave it behind, and holds still where its fixed members, or
// the copies that hold it for them, keep it about another point as well.
void keep_copies_left_in_place(const set_g_node& set, transform& motion) {
    if (std::none_of(set.members.begin(), set.members.end(), copy_left_in_place)) return;
    const std::optional<motion_left> left = set.motion_left_by_members([](const g_node& member) {
        return member.is_fixed_geometry() || holds_for_its_source(member) || copy_left_in_place(member);
    });
    if (!left || left->slide_line) return;
    if (left->holds_still())
        motion = {};
    else if (left->pivot)
        motion.translate(*left->pivot - motion.apply_point(*left->pivot));
}

} // namespace

bool set_g_node::resolve(node_list& resolved, node_list& unknown, constraint_ring& internal) {
    const split_lists lists{resolved, unknown, internal};
    switch (solvability()) {
    case solve_code::closed_form: break;
    case solve_code::set_one_anchor: return resolve_set_one_anchor(*this, false, lists);
    case solve_code::set_one_anchor_angular: return resolve_set_one_anchor(*this, true, lists);
    case solve_code::set_two_anchors: return resolve_set_two_anchors(*this, false, lists);
    case solve_code::set_two_anchors_angular: return resolve_set_two_anchors(*this, true, lists);
    case solve_code::set_coincident_members: return resolve_set_coincident_members(*this, lists);
    case solve_code::set_member_pairs: return resolve_set_member_pairs(*this, unknown);
    default: return false;
    }

    prepare_direct_placement(unknown, internal);
    orientation = 0;
    for (g_node* member : members.snapshot())
        if (has_live_constraint(*member)) members.push_front(*member);
    mark_resolved_status(node_status::resolved);
    set_status(node_status::resolved);
    set_members_status(node_status::resolved);
    move_to(resolved);
    serial = owner_partition()->next_resolution_number();
    requeue_neighbours(unknown);
    return true;
}

namespace {

// A free line drawn on a fixed line of its set has that line's direction for good, so what its angular
// constraints reach is placed from it, as from fixed geometry: they are left for that.
bool directed_by_a_fixed_line(const set_g_node& set, const g_node& member) {
    if (!member.is_line() || !is_effectively_free(member)) return false;
    for (half_edge& edge : member.attached_edges())
        if (!edge.constraint().retired && !edge.constraint().is_angular()) return false;
    return drawn_on_a_fixed_member(set, member);
}

} // namespace

void set_g_node::mark_resolved_status(node_status s) {
    for (g_node& member : members)
        if (has_live_constraint(member) && !directed_by_a_fixed_line(*this, member))
            mark_member_resolved_status(member, s);
}

void set_g_node::requeue_neighbours(node_list& unknown) {
    half_edge* edge = first_live_edge_of_members(*this);
    if (!edge) return;
    edge->holder().pass_to_unknown(unknown);
    edge->far_node().queue_for_resolution(unknown);
}

bool set_g_node::apply_solution(const solve_request& request) {
    if (orientation == no_orientation) return set_status(node_status::under_defined), true;
    if (is(node_status::non_algebraic) && !members.empty() && !members.first()->attached_edges().empty())
        members.first()->attached_edges().front().holder().set_status(node_status::non_algebraic);
    if (let_go_when_put_back()) return true;

    // A copy that holds the set for a fixed member holds it against the constraint that places it, too: the
    // copy's ties to the member may have gone with a piece cut out at the set, and the constraint alone would
    // turn the set off the member.
    transform motion = motion_held_by_copies_of_fixed_members(set_placement_transform(*this));
    keep_copies_left_in_place(*this, motion);
    if (!motion.is_identity(precision::rounding)) {
        compose_transform(motion, false);
        if (request.mark_changed) mark_changed();
    }
    for (g_node& member : members) {
        if (!is_dependent_curve(member)) continue;
        node_reevaluate(member, true);
        if (request.mark_changed) mark_changed(), member.mark_changed();
    }
    demote_resolved();
    return true;
}

bool set_g_node::let_go_when_put_back() {
    if (is_resolved()) return false;
    demote_resolved();
    return true;
}

void set_g_node::demote_resolved() {
    if (is_resolved()) set_status(node_status::under_defined);
    for (g_node& member : members)
        if (member.is_resolved()) member.set_status(node_status::under_defined);
}

void set_g_node::proxy_single_fixed_member(node_list& list, constraint_ring& internal) {
    g_node* only = single_fixed_member;
    if (only && only->kind() <= geometry_kind::circle) build_cluster_proxy(*only, list, internal);
}

} // namespace rkn
