// How two nodes are related: by which constraint, through which common point or line, or by their positions.
#pragma once

#include "graph/constraints/d_type.h"
#include "graph/g_node.h"

namespace rkn {

// ---- Coincidence. `coincidences` stands in for those of a, if given.

// The first attached coincidence from a into b's cluster.
d_node* find_coincident_in_cluster(g_node& a, const g_node& b, const edge_stack* coincidences = nullptr);
// The same among the active ones; of several, the one with the most halves attached.
d_node* find_coincident_preferring_attached(g_node& a, const g_node& b,
                                            const edge_stack* coincidences = nullptr);
// Directly, in which case the constraint is given, or by lying at one parameter of one curve.
bool coincide_through_curves(g_node& a, g_node& b, d_node** direct = nullptr);
// By lying at one parameter of one curve, whatever else joins them.
bool meet_at_one_parameter(g_node& a, g_node& b);
g_node* common_incident_line(g_node& a, g_node& b, d_node** to_a = nullptr, d_node** to_b = nullptr);

// ---- Constraints between exactly these two nodes

d_node* find_incident_edge(const g_node& node, d_type type, const g_node& other, bool attached_only);
d_node* find_constraint_to_other_type(const g_node& node, const g_node& other, d_type unwanted);
d_node* find_bundle_constraint(const g_node& node, const g_node& other);
bool connected_by_angular(const g_node& a, const g_node& b);

// ---- By ids or else by position

bool same_or_identical(const g_node& a, const g_node& b);
bool parallel_or_same_direction(const g_node& a, const g_node& b);
// A tangency to a circle and a distance to a point at its centre.
bool tangent_circle_point_coincide(const g_node& circle, const g_node& point, const d_node& tangent,
                                   const d_node& distance);
// The curve is straight, and runs along the line, where the constraint acts on it.
bool line_along_curve(const g_node& line, const g_node& curve, d_node& constraint);

// ---- Others

bool is_midpoint_structure_between(g_node& centre, const g_node& p, const g_node& q);
// The only neighbour of a, outside the clusters of a and b, that is well defined or fixed, if it is a line.
g_node* single_known_line_neighbour(g_node& a, const g_node& b);
// The constraint from a to a line whose base point is `point`, which is parallel, or else perpendicular, to
// b, and from whose bundle a parallel leads to b.
half_edge* line_through_point_towards(g_node& a, const g_node& b, vec2 point, d_type direction);
// Whether coincidences and distances between lines lead from a to b. Every distance met is collected.
bool path_through_points(g_node& a, const g_node& b, constraint_stack* distances = nullptr);
// The first fixed geometry that angular constraints and bundle edges lead to. The last step ends on top.
g_node* find_fixed_direction_reference(g_node& node, constraint_stack* path = nullptr,
                                       bool follow_proxy = false);
// The direction that such a reference gives a line that is parallel or perpendicular to it.
std::optional<vec2> fixed_direction_of_line(g_node& line);

// Where the chains of free nodes behind two half-edges first meet or are linked; else their ends.
struct chain_ends {
    g_node* first;
    g_node* second;
};
chain_ends chain_meet(const half_edge& first, const half_edge& second);

} // namespace rkn
