/*
 * Steers a component walk by telling it which nodes and constraints to go through: one visitor
 * gathers a region's boundary on the way, the other stops once its target is met.
 */
#include "graph/walks/search_visitors.h"

#include "graph/class_ids.h"
#include "graph/constraints/kinds/relation.h"

namespace rkn {

bool constraint_mask_visitor::accept_constraint(half_edge& edge) {
    if (!edge.both_attached()) return false;
    if (edge.merges(region_)) return true;
    boundary_.push(&edge);
    return false;
}

bool rigid_target_visitor::visit_node(g_node& node) {
    found = found || &node == &target_;
    return !found && (!node.parent_set() || same_or_opposite_direction_id(node, target_));
}

bool rigid_target_visitor::accept_constraint(half_edge& edge) {
    const d_node& constraint = edge.constraint();
    return (constraint.is(d_type::parallel) || constraint.is(d_type::perpendicular)) &&
           !constraint.walk_through() && (constraint.retired || edge.both_attached());
}

// Leads from a perpendicular to the same side of its paired relation, first to first and second to
// second. The relation must exist, as it is not tested.
g_node* rigid_target_visitor::node_behind_constraint(half_edge& edge) {
    d_node& constraint = edge.constraint();
    if (!constraint.is(d_type::perpendicular)) return nullptr;
    const d_node& other_side = *constraint.relation()->next_relation;
    return &edge == &constraint.first_edge() ? &other_side.first() : &other_side.second();
}

} // namespace rkn
