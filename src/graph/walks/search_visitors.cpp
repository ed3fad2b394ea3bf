#include "graph/walks/search_visitors.h"

#include "graph/class_ids.h"
#include "graph/constraints/kinds/relation.h"
#include "graph/node_predicates.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/r_node.h"

namespace rkn {

bool constraint_mask_visitor::accept_constraint(half_edge& edge) {
    if (!edge.both_attached()) return false;
    if (edge.constraint().merges(region_)) return true;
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

g_node* rigid_target_visitor::node_behind_constraint(half_edge& edge) {
    d_node& constraint = edge.constraint();
    if (!constraint.is(d_type::perpendicular)) return nullptr;
    const d_node& other_side = *constraint.relation()->next_relation;
    return &edge == &constraint.first_edge() ? &other_side.first() : &other_side.second();
}

bool presearch_count_visitor::visit_node(g_node& node) {
    valid = valid && is_free_simple_node(node);
    return true;
}

bool presearch_count_visitor::accept_constraint(half_edge& edge) {
    if (edge.is_detached()) return false;
    d_node& constraint = edge.constraint();
    if (!valid || constraint.is(d_type::parallel) || constraint.is(d_type::coincident)) return true;
    if (!counted_.set(constraint)) return true;
    if (constraint.is_angular())
        count_angle(constraint);
    else if (distance_count++ < 3)
        distances[static_cast<std::size_t>(distance_count - 1)] = &constraint;
    return true;
}

void presearch_count_visitor::count_angle(d_node& angle) {
    const auto class_of = [](const d_node& c) { return std::abs(c.first().direction_id()); };
    if (angle.is(d_type::perpendicular))
        for (const d_node* earlier : angles) {
            if (!earlier || !earlier->is(d_type::perpendicular) || class_of(*earlier) != class_of(angle))
                continue;
            valid = direction_class == 0 || direction_class == class_of(angle);
            direction_class = class_of(angle);
            return;
        }
    if (angle_count == 2)
        valid = false;
    else
        angles[static_cast<std::size_t>(angle_count++)] = &angle;
}

bool presearch_status_visitor::visit_node(g_node& node) {
    valid = valid && is_free_movable_node(node);
    return true;
}

bool presearch_status_visitor::visit_e_node(e_node& equation) {
    valid = valid && equation.is_not_plain_length();
    return true;
}

bool presearch_status_visitor::accept_constraint(half_edge& edge) {
    d_node& constraint = edge.constraint();
    if (edge.is_detached() || constraint.is_angular() || constraint.is(d_type::profile_tie)) return false;
    if (constraint.is_not_plain_length() || !counted_.set(constraint)) return true;
    length = &constraint;
    ++length_count;
    if (valid && std::abs(constraint.measure().value_or(0.0)) < res_linear()) valid = false;
    return true;
}

bool presearch_status_visitor::accept_second_edge(half_edge& edge) {
    if (edge.is_detached()) return false;
    r_node& record = edge.constraint<r_node>();
    const g_node& original = edge.node().original_node();
    if (record.removes_freedom() ||
        (radius_count == 0 && &original != &edge.node() && original.is_fixed_geometry())) {
        radius = &record;
        ++radius_count;
    }
    return true;
}

} // namespace rkn
