#pragma once

// The short questions that planning asks of a constraint, or of the node behind it, again and again.

#include "graph/constraints/d_predicates.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/unknowns/v_node.h"

#include <algorithm>

namespace rkn {

// Its value is a variable, or an unknown that it shares with others.
inline bool has_unknown_value(const d_node& constraint) {
    return (v_node::live_count() != 0 && constraint.variable_link) ||
           (unknown_owned_count::live() != 0 && constraint.value_link());
}

// Whether the constraint's value is a variable. While none lives, the line of its tie is not read.
inline bool tied_to_variable(const d_node& constraint) {
    return v_node::live_count() != 0 && constraint.variable_link;
}

// Whether an equation names the node. A node at which no term has ever been linked has none, which the bit
// beside its kind tells, so that the ring of terms, further into the node, is read only where it may hold
// one.
inline bool has_attached_terms(const g_node& node) {
    return node.may_have_radius_edges_or_terms() && node.terms.attached_count() > 0;
}

// The constraints that still share the constraint's unknown, itself included.
inline edge_ring& owners_of_shared_value(const d_node& constraint) {
    return constraint.value_link()->end_ring();
}

inline bool measures_distance(const d_node& constraint) {
    return constraint.measure_kind() == d_type::distance;
}

inline bool is_midpoint_edge(const d_node& constraint) {
    return constraint.is(d_type::midpoint_end) || constraint.is(d_type::midpoint_centre);
}

inline bool is_image_edge(const d_node& constraint) {
    return constraint.is(d_type::symmetry_member) || constraint.is(d_type::symmetry_axis) ||
           constraint.is(d_type::pattern_member);
}

// For the edge of a parameter node: whether that parameter lies on `node`.
inline bool parameter_lies_on(const d_node& constraint, const g_node& node) {
    const p_node* parameter =
        constraint.edge_p_node() ? constraint.edge_p_node() : constraint.valued_p_node();
    return parameter && (&parameter->curve() == &node || &parameter->referenced->node() == &node);
}

inline bool is_first_end(const half_edge& edge) { return &edge == &edge.constraint().first_edge(); }

// The node, or its set, could be resolved now in some way.
inline bool is_solvable(g_node& node) { return node.solvability() != solve_code::none; }

// Whether the constraint of any of the half-edges passes the test.
template <class Test>
bool any_constraint(const edge_stack& edges, Test test) {
    return std::any_of(edges.begin(), edges.end(), [&](half_edge* edge) { return test(edge->constraint()); });
}

template <class Test>
half_edge* find_attached_edge(const g_node& node, Test test) {
    for (half_edge& edge : node.attached_edges())
        if (test(edge.constraint())) return &edge;
    return nullptr;
}

inline half_edge* find_attached_edge(const g_node& node, d_type type) {
    return find_attached_edge(node, [type](const d_node& constraint) { return constraint.is(type); });
}

} // namespace rkn
