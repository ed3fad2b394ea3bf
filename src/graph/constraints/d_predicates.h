// The small questions that the analysis and the rules ask of a constraint.
#pragma once

#include "foundation/stack.h"
#include "graph/class_ids.h"
#include "graph/constraints/d_node.h"
#include "graph/node_predicates.h"

namespace rkn {

// ---- What it is

bool is_angular_d_node(d_node_base& node);
// A distance, coincidence or tangency between two lines. The rules and the walks ask it of nearly every
// constraint that they meet, as they do the next, so both are written out here.
inline bool is_line_line_constraint(const d_node& edge) {
    return edge.measure_kind() == d_type::distance && edge.first().is_line() && edge.second().is_line();
}
// Has the given type and takes its value from a shared unknown.
inline bool is_shared_value_edge(const d_node& edge, d_type type) {
    return edge.is(type) && edge.value_link();
}
inline bool is_shared_distance(const d_node& edge) { return is_shared_value_edge(edge, d_type::distance); }
inline bool is_shared_parameter(const d_node& edge) {
    return is_shared_value_edge(edge, d_type::curve_parameter);
}
// The edge of a parameter node that sits on a curve length.
bool is_pnode_curve_length_edge(const d_node& edge);
// Says nothing about where its ends are.
bool is_size_constraint(const d_node& edge);
bool is_direction_only_constraint(const d_node& edge);
// A bundle or concentricity between geometry that a cluster can hold.
bool d_node_clusterable(const d_node& edge);
// It alone gives its shared unknown a value.
bool is_single_owner_of_unknown(const d_node& edge);
// A length inside a set: scaling the set changes it.
bool group_internal_distance(d_node& edge);
// Joins two members of one set, which holds it whatever the set does: every constraint of a rigid set, and
// of a scalable set those that carry no length.
bool held_by_its_set(d_node& edge);
// Not one of the host's constraints.
bool is_internal_constraint(const d_node& edge);
// Made by automatic dimensioning.
bool in_extra_constraint_list(const d_node& edge);
// `node` is a circle at an end whose side can be flipped.
bool circle_end_settled(const d_node& edge, const g_node& node);
bool line_end_parallel_to(const d_node& edge, vec2 direction);
bool solve_all_over_rigid_applies(const d_node& edge);
bool length_dimension_between_clusters(d_node& edge);
// A stand-in relation inside one set; with `unless_scaled`, not a length inside a scalable set.
bool walk_through_same_parent_set(const d_node& edge, bool unless_scaled = false);
// The class that the constraint merges above all.
relation_class main_relation_class(const d_node& edge);

// ---- How two nodes can be held together
//
// A cluster walk asks these of every constraint that it passes, so they are written out here, and the test of
// ids is forced inline.

inline bool has_ellipse_end(const d_node& edge) {
    return edge.first().is_ellipse() || edge.second().is_ellipse();
}
// An ellipse can turn about its centre, so only its centre may be constrained.
inline bool ellipse_ends_only_concentric(const d_node& edge, bool or_single) {
    for (const g_node* end : {&edge.first(), &edge.second()})
        if (end->is_ellipse() && !only_concentric_incident(*end, or_single)) return false;
    return true;
}

// Whether the constraint itself holds its ends together in that way.
[[gnu::always_inline]] inline bool d_end_test_by_kind(const d_node& edge, cluster_relation relation) {
    switch (relation) {
    case cluster_relation::concentric:
        if (edge.is(d_type::concentric)) return ellipse_ends_only_concentric(edge, true);
        return edge.bundle && !has_ellipse_end(edge);
    case cluster_relation::identical: return edge.bundle;
    case cluster_relation::rigid_centres:
        return (edge.bundle || edge.is(d_type::concentric) || edge.is(d_type::relative_position)) &&
               !has_ellipse_end(edge);
    case cluster_relation::parallel_lines: return is_line_line_constraint(edge) && !edge.variable_link;
    case cluster_relation::offset_family: return edge.related_ends && !edge.variable_link;
    default: return false;
    }
}

// Whether the class ids of its ends say so. For `rigid_centres` it is also true when they share no location.
// The ids are asked first: they lie on a cache line of each end that the question of sets does not read, and
// most constraints that a walk asks about fail on them.
[[gnu::always_inline]] inline bool d_pair_relation_test(const d_node& edge, cluster_relation relation) {
    const g_node &a = edge.first(), &b = edge.second();
    bool related = false;
    switch (relation) {
    case cluster_relation::concentric:
        related = same_location_id(a, b) && ellipse_ends_only_concentric(edge, false);
        break;
    case cluster_relation::identical: related = same_cluster(a, b); break;
    case cluster_relation::rigid_centres: related = !same_location_id(a, b) || !has_ellipse_end(edge); break;
    case cluster_relation::parallel_lines: related = same_offset_group(a, b); break;
    case cluster_relation::offset_family: related = edge.related_ends; break;
    default: break;
    }
    return related && !a.containing_set_or_self().is_set() && !b.containing_set_or_self().is_set();
}

// ---- Partners

// Another parallel between the same ends.
d_node* parallel_partner(const d_node& edge);
bool has_dependence_to_end_2(const d_node& edge);
// The shared-parameter edge whose parameter node sits on `end`; with `within`, one that it holds.
d_node* find_p_node_edge(const half_edge& end, subproblem* within = nullptr);
// One is a circle and the other a point at its centre.
bool circle_with_linked_point(g_node& a, g_node& b);
// Marks and pushes what concentricities and bundles join to `start`.
void mark_concentric_component(g_node& start, traversal_mark& mark, stack<g_node*>& found);
// An equation says a - b = 0.
bool variables_equal_by_equation(const g_node& a, const g_node& b);
// The end that is a profile node, or null.
g_node* profile_node_end(const d_node& edge);

} // namespace rkn
