#include "kinds/splines/spline_groups.h"

#include <algorithm>
#include <vector>

#include "core/snapshot/records.h"
#include "geometry/curved/curvature.h"
#include "graph/constraints/derivatives/equal_derivative.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/implied_constraints.h"
#include "graph/node_predicates.h"
#include "kinds/offsets/offset_tree.h"
#include "kinds/sets/set_node.h"
#include "kinds/splines/conditions/condition_graph.h"
#include "kinds/splines/spline_node.h"
#include "kinds/splines/spline_queries.h"
#include "partition/partition.h"
#include "resolution/proxy/member_proxy.h"

namespace rkn {
namespace {

set_g_node& make_group_set(partition& part, geometry_kind kind) {
    auto geometry = std::make_unique<internal_geometry>(kind);
    set_g_node* set = kind == geometry_kind::set
                          ? new set_g_node(part.unknown_list, std::move(geometry))
                          : new scalable_set_g_node(part.unknown_list, std::move(geometry));
    set->reset_solving_state();
    return *set;
}

// The set's stand-in for the point: one that it keeps already, as for the same point of another of its
// splines, or a new one tied to the point. Two would each tie the set to the point, and where the set's
// members lie on one spot and leave it together, the second tie would over-define what the first holds.
g_node& stand_in_for(g_node& point, set_g_node& set) {
    for (g_node& member : set.members)
        if (member.proxied_node() == &point && member.is_a(node_class::member_proxy)) return member;
    g_node& proxy = make_member_proxy(point, set.members);
    add_internal_d_node(point, d_type::identical, proxy, set.owner_partition()->internal_constraint_list);
    return proxy;
}

// A point that another set has already is stood for by a proxy, and so is every point of a set that the host
// made: its members are the host's to choose.
void take_control_point(spline_g_node& spline, int index, set_g_node& set) {
    g_node* point = spline.control_point_node(index);
    if (!point || point->parent_set() == &set) return;
    if (!point->parent_set() && set.is_internal()) return point->move_to(set.members);
    g_node& proxy = stand_in_for(*point, set);
    spline.set_control_point_node(index, proxy);
    spline.replace_control_point(*point, proxy);
    for (half_edge& edge : spline.all_edges())
        if (&edge.far_node() == point) edge.partner().move_to(proxy);
}

// A frozen member of a free set goes wherever the set goes. The set that a frozen offset holds would then
// carry the offset off with the spline, so the set is frozen itself, and holds the spline and its points
// where they are as the offset would: a fixed offset already holds the set as its fixed member.
void take_held_offsets(spline_g_node& spline, set_g_node& set) {
    node_stack family;
    collect_offset_tree(spline, family, true);
    for (g_node* offset : family) {
        if (!offset->is_held_geometry()) continue;
        offset->move_to(set.members);
        if (offset->is_frozen_geometry() && set.fixity == fixed_state::free)
            set.set_fixity(fixed_state::frozen);
    }
}

void retire_in_group(d_node& constraint, fixity ends) {
    const bool stays =
        ends == fixity::frozen && is_relation_d_type(constraint.type()) && constraint.check_satisfied();
    if (stays)
        constraint.set_status(node_status::between_fixed);
    else
        constraint.set_status_and_detach(ends == fixity::one_set ? node_status::pruned
                                                                 : node_status::between_fixed);
    constraint.retired = true;
}

// An offset of the spline depends on the spline's points through the spline alone, and follows the spline as
// the set moves it with them: its links to them go as the spline's own ties do. Kept, they would hold the
// offset back until the set is placed, and the set back until its offsets are.
void retire_offset_links_to_defining_nodes(spline_g_node& spline, const node_set& defining) {
    node_stack family;
    collect_offset_tree(spline, family, true);
    family.pop();
    std::vector<d_node*> links;
    for (g_node* offset : family)
        for (half_edge& edge : offset->attached_edges())
            if (edge.constraint().is_dependence() && &edge.constraint().first() == offset &&
                defining.is_set(edge.far_node()))
                links.push_back(&edge.constraint());
    for (d_node* link : links) retire_in_group(*link, fixity::one_set);
}

// What ties the spline to its own points says nothing once they move as one.
void retire_ties_to_defining_nodes(spline_g_node& spline) {
    node_set defining;
    for (int i = 0; i < spline_defining_count(spline); ++i)
        if (g_node* node = spline_defining_node(spline, i).node) defining.set(*node);
    retire_offset_links_to_defining_nodes(spline, defining);
    std::vector<d_node*> ties;
    for (half_edge& edge : spline.attached_edges()) {
        d_node& tie = edge.constraint();
        if (!tie.bundle && defining.is_set(edge.far_node()) && !tie.is_dimension() && !tie.has_p_node &&
            !tie.has_p_node_edge)
            ties.push_back(&tie);
    }
    for (d_node* tie : ties) {
        const fixity ends = tie->ends_fixed_relation();
        if (tie->is(node_status::pruned) || ends == fixity::free) continue;
        retire_in_group(*tie, ends);
        if (p_node* parameter = tie->is(d_type::curve_parameter) ? tie->p_nodes[0] : nullptr)
            retire_in_group(parameter->constraint(), ends);
    }
}

// The quantity that a link compares, where its parameter is fixed.
std::optional<vec2> fixed_quantity(equal_derivative_link& link) {
    const p_node* place = p_node_at(link.source_end);
    if (!place || !place->is_fixed()) return std::nullopt;
    const internal_geometry& curve = link.first().geometry();
    const double sense = link.data()->aligned ? 1.0 : -1.0;
    if (link.is(d_type::curvature))
        return vec2{sense * curvature_at(curve, place->parameter(), place->side()), 0};
    const curve_frame frame = curve.frame_at(place->parameter(), place->side());
    if (link.is(d_type::second_derivative)) return sense * frame.second;
    return sense * (link.is(d_type::derivative_direction) ? unit(frame.first) : frame.first);
}

// An equality of derivatives between fixed places of one body is pruned when it holds.
void prune_equal_conditions(spline_g_node& spline) {
    std::vector<equal_derivative_link*> links;
    for (half_edge& edge : spline.attached_edges())
        if (equal_derivative_link* link = edge.constraint().derivative_link()) links.push_back(link);
    for (equal_derivative_link* link : links) {
        equal_derivative_link* other = link->is_attached() ? link->partner() : nullptr;
        if (!other || other->partner() != link ||
            two_node_fixity(link->first(), other->first()) == fixity::free)
            continue;
        const std::optional<vec2> here = fixed_quantity(*link), there = fixed_quantity(*other);
        if (!here || !there || distance(*here, *there) >= res_linear()) continue;
        link->set_status_and_detach(node_status::pruned);
        other->set_status_and_detach(node_status::pruned);
    }
}

void group(spline_g_node& spline, geometry_kind kind) {
    set_g_node& set = make_group_set(*spline.owner_partition(), kind);
    spline.move_to(set.members);
    if (spline.is_frozen_geometry()) set.set_fixity(fixed_state::frozen);
    for (int i = 0; i < spline_defining_count(spline); ++i) {
        if (interpolation_condition* condition = spline_defining_node(spline, i).condition)
            spline_condition_enter_local_set(*condition, set);
        else
            take_control_point(spline, i, set);
    }
    if (depends_on_fixed_node(spline)) take_held_offsets(spline, set);
    set.recount_fixed_members();
    retire_ties_to_defining_nodes(spline);
    prune_equal_conditions(spline);
    take_g_snapshot(set.geometry());
}

// A set keeps a spline's shape, and its control points make that shape: they move with the set, and one that
// another set holds is stood for by a proxy, as it is for a spline that makes its own set.
void hold_control_points_in_set(g_node& node) {
    auto* set = node_cast<set_g_node>(&node);
    if (!set) return;
    for (g_node* member : set->members.snapshot()) {
        auto* spline = node_cast<spline_g_node>(member);
        if (!spline || spline->is_internal() || spline->is_interp_dependent()) continue;
        for (int i = 0; i < spline->control_point_count(); ++i) take_control_point(*spline, i, *set);
    }
}

} // namespace

void spline_group_rigid(partition& part) {
    for (g_node* node : part.unknown_list.snapshot()) hold_control_points_in_set(*node);
    stack<spline_g_node*> rigid, scalable;
    for (g_node& node : part.unknown_list) {
        auto* spline = node_cast<spline_g_node>(node);
        if (!spline) continue;
        if (spline->is_rigid() || held_by_fixed_geometry(*spline))
            rigid.push(spline);
        else if (spline->is_scalable())
            scalable.push(spline);
    }
    for (spline_g_node* spline : rigid) group(*spline, geometry_kind::set);
    for (spline_g_node* spline : scalable) group(*spline, geometry_kind::scalable_set);
}

} // namespace rkn
