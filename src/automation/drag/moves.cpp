/*
 * Finds the constraints that carry a dragged node's radius, offset distance or direction, answers
 * whether the node can move or was solved, and sets or takes back its move state. The search for
 * the radius joins these parts: a node's radius may sit on a proxy, so marking, undoing and the
 * check after the solve follow it there as well as down the sub-nodes. The state is kept in each
 * node's move record, and the steps that undo a preparation read it before it is overwritten.
 */
#include "automation/drag/moves.h"

#include "geometry/relations/identity_tests.h"
#include "geometry/rounding_reach.h"
#include "graph/constraints/d_predicates.h"
#include "graph/edge_walk.h"
#include "graph/unknowns/r_node.h"
#include "graph/walks/marking_walks.h"
#include "kinds/sets/set_node.h"
#include "partition/counts.h"

#include <algorithm>

namespace rkn {

namespace {

d_type equality_of(d_type radius_type) {
    if (radius_type == d_type::major_radius) return d_type::equal_major_radius;
    return radius_type == d_type::minor_radius ? d_type::equal_minor_radius : d_type::equal_radius;
}

// The test of the proxy's source makes the tie one-way: it leads from a node to its own proxy,
// never back, and passes over other geometry that merely has an equal radius.
bool leads_to_radius_proxy(const half_edge& edge, d_type radius_type) {
    return edge.constraint().is(equality_of(radius_type)) && edge.far_node().proxy_source() == &edge.node();
}

bool holds_own_value(const d_node_base& dimension) {
    return !dimension.variable_link && !dimension.walk_through();
}

bool is_fixed_and_unmoved(const g_node& node) { return node.is_fixed_geometry() && !node.is_moved(); }

// The proxy that has taken over the radius which the move sets, if any.
g_node* radius_taker(g_node& node, move_kind kind) {
    const r_node* radius = find_value_constraint(node, radius_type_of(kind));
    // A radius found on the node itself gives null; otherwise the callers that recurse into the
    // taker would enter the same node without end.
    return radius && &radius->node() != &node ? &radius->node() : nullptr;
}

// A node in any other state ends the descent, so its sub-nodes keep their states too.
void mark_node_released(g_node& node) {
    if (node.move().state != move_state::to_move && node.move().state != move_state::held) return;
    node.ensure_move_record().state = move_state::released;
    for (g_node* proxy : node.sub_nodes()) mark_node_released(*proxy);
}

void detach_incident_constraints(g_node* node) {
    if (!node) return;
    for (half_edge& edge : node->attached_edges()) edge.constraint().detach_halves();
}

} // namespace

r_node* find_value_constraint(g_node& node, d_type radius_type) {
    for (half_edge& edge : node.radius_edges.all()) {
        r_node& radius = edge.constraint<r_node>();
        if (radius.is(radius_type) && radius.is_internal() && holds_own_value(radius)) return &radius;
    }
    if (node.is_circle() || (node.is_ellipse() && radius_type != d_type::radius)) {
        // A circle has one radius, so a major_radius asked of it still follows equal_radius ties,
        // while an ellipse follows the tie of the type asked. The first proxy found decides, even
        // when its own search gives null.
        const d_type shared = node.is_circle() ? d_type::radius : radius_type;
        for (half_edge& edge : node.attached_edges())
            if (leads_to_radius_proxy(edge, shared))
                return find_value_constraint(edge.far_node(), radius_type);
    }
    return nullptr;
}

d_node* offset_distance_constraint(g_node& offset) {
    for (half_edge& edge : offset.attached_edges()) {
        d_node& distance = edge.constraint();
        if (distance.is(d_type::distance) && is_internal_constraint(distance) && holds_own_value(distance) &&
            &edge.far_node() == &offset.offset_base_node())
            return &distance;
    }
    return nullptr;
}

d_node* helper_line_parallel_constraint(const g_node& node) {
    if (const g_node* line = node.move().helper_line)
        for (half_edge& edge : line->attached_edges()) {
            const d_node& constraint = edge.constraint();
            if (constraint.is(d_type::parallel) && !constraint.retired && is_internal_constraint(constraint))
                return &edge.constraint();
        }
    return nullptr;
}

bool tied_to_fixed_unmoved_node(g_node& node, relation_class through) {
    if (is_fixed_and_unmoved(node)) return true;
    // Spares the walk when there is no fixed geometry to reach.
    if (current_counts().fixed_geometry == 0) return false;
    node_set seen;
    seen.set(node);
    for (edge_walk walk(node.attached_edges()); half_edge* edge = walk.next();) {
        if (!edge->constraint().merges(through)) continue;
        // Tested before the node is marked as seen; the marks only keep the walk from circling
        // through loops of constraints.
        if (is_fixed_and_unmoved(edge->far_node())) return true;
        if (seen.set(edge->far_node())) walk.descend(edge->far_node().attached_edges());
    }
    return false;
}

bool parent_set_held_by_fixed_members(const g_node& node) {
    const auto* set = node_cast<set_g_node>(node.parent_set());
    return set && set->held_by_fixed_members();
}

bool drag_left_unsolved(g_node& node, move_kind kind) {
    // A proxy still unresolved does not count as a failure by itself, but its sub-nodes and the
    // taker of its radius are asked all the same.
    const bool idle_proxy = node.proxied_node() && node.is(node_status::unresolved);
    if (node.status() < node_status::resolved && !idle_proxy) return true;
    for (g_node* proxy : node.sub_nodes())
        if (drag_left_unsolved(*proxy, kind)) return true;
    g_node* taker = radius_taker(node, kind);
    return taker && drag_left_unsolved(*taker, kind);
}

// Sets the state whatever it was before, unlike mark_node_released, which changes only nodes that
// are to move or held.
void mark_released_chain(g_node& node, move_kind kind) {
    node.ensure_move_record().state = move_state::released;
    for (g_node* proxy : node.sub_nodes()) mark_released_chain(*proxy, kind);
    if (g_node* taker = radius_taker(node, kind)) mark_released_chain(*taker, kind);
}

void undo_change_preparation(g_node& node, move_kind kind) {
    if (node.move().state == move_state::to_move) {
        if (is_position_move(kind) && node.is_fixed_geometry()) {
            node.set_fixity(fixed_state::free);
        } else if (is_position_move(kind)) {
            detach_incident_constraints(node.move().anchor);
            detach_incident_constraints(node.move().helper_line);
        }
        // With no radius edge of its own, the node's radius is undone on its proxies, through the
        // same function. A transform_and_radius move passes through both this part and the one
        // above.
        if (is_radius_move(kind) && node.radius_edges.empty()) {
            for (half_edge& edge : node.all_edges())
                if (leads_to_radius_proxy(edge, radius_type_of(kind)))
                    undo_change_preparation(edge.far_node(), kind);
        } else if (is_radius_move(kind)) {
            if (r_node* radius = find_value_constraint(node, radius_type_of(kind)))
                radius->first_half_edge->detach();
        }
    }
    // Comes last because the steps above, here and in the proxies, act only while the state is
    // to_move.
    mark_node_released(node);
}

// `placed` may be a place the original has not taken yet. Swapping it with `copy` changes nothing,
// as only the larger reach of the two counts.
double stand_in_miss(const g_node& original, const internal_geometry& copy, const internal_geometry& placed) {
    const double held =
        std::max(rounding_reach(original.geometry(), coords::base), original.farthest_held_place());
    return length_resolution_brought_back(
        held, std::max(rounding_reach(copy, coords::current), rounding_reach(placed, coords::current)));
}

bool stands_where_its_original_lies(const g_node& copy, const g_node& original) {
    return lies_where_its_original_lies(copy.geometry(), original.geometry(),
                                        stand_in_miss(original, copy.geometry(), original.geometry()));
}

bool parted_from_its_set(const g_node& set) {
    for (const g_node& copy : *set.member_list()) {
        const g_node& original = copy.original_node();
        if (copy.stands_in() && original.parent_set() != &set &&
            !stands_where_its_original_lies(copy, original))
            return true;
    }
    return false;
}

// A move that sets only a radius gives false, whether or not the node has left its set.
bool member_moved_out_of_its_set(const g_node& node, move_kind kind) {
    return is_position_move(kind) && node.set_left_for_the_solve();
}

bool fixed_member_moved_out_of_its_set(const g_node& node, move_kind kind) {
    return node.is_fixed_geometry() && member_moved_out_of_its_set(node, kind);
}

} // namespace rkn
