// Questions about small configurations of nodes. None changes the model, unless it says so.
#pragma once

#include "foundation/transform.h"
#include "graph/g_node.h"

namespace rkn {

// The value of the host's radius dimension on the geometry.
std::optional<double> radius_node_value(const g_node& geometry);
// Has such a dimension, or a plain distance to a concentric circle that has.
bool has_radius_source(g_node& node);

// The distance between two points is given: directly, or through the lines that they lie on.
bool linked_through_lines(g_node& a, g_node& b);
// Each of these is true when it finds nothing else that determines the distance between a and b.
bool configuration_test_pair(g_node& a, g_node& b, const g_node& x, const g_node& y);
bool equal_radius_pair_test(g_node& a, g_node& b);
bool symmetric_pair_test(g_node& a, g_node& b);
// The defining points of two splines are mirror images about the axis, one for one.
bool spline_members_match(g_node& a, g_node& b, g_node& axis);
// The host has a distance of its own between the points that the constraint joins, and one of them is free.
bool rigid_free_distance_between(const d_node& constraint);

// The oldest node of the bundle that the host or the extension knows.
g_node* lowest_numbered_bundle_node(g_node& node);
// The position of the first fixed geometry that is bundled or concentric with the node.
std::optional<vec2> fixed_anchor_position(g_node& node);
// The coincidence, seen from the curve, of a point at that parameter.
half_edge* point_on_curve_at_parameter(g_node& curve, double parameter);
// False when a fixed line through the point, other than `line`, meets `position` away from the point.
bool line_configuration_test(g_node& point, const g_node& line, const internal_geometry& position);
// The transform that takes the node to where fixed geometry that is not being moved puts it.
std::optional<transform> node_local_configuration(g_node& node);

// The centre point of a circle is determined although the point alone does not show it.
bool centre_pinned_by_tangents(g_node& circle, g_node& point);
bool centre_on_transverse_line(g_node& circle, g_node& point);
bool circle_fixed_by_lines(g_node& circle);
// Whether the node's concentric group hangs on something under defined; `group` receives it.
bool circle_cluster_test(g_node& node, node_stack& group);
// The value that a constraint shares with others comes from well defined geometry.
bool shared_value_defined(d_node& constraint);
// All else that the equation names is well defined.
bool variable_bound_defined(const g_node& node, e_node& equation);

// Resolves the chains of equal parameters on a curve, or on a circle with three constraints, where they only
// repeat coincidences; says whether any was. A trial can be taken back with the second.
bool relax_curve_parameters(g_node& node, bool trial);
void undo_curve_parameter_relaxation(g_node& node);

// For a cluster or mirror pair held by three constraints: the code of the special placement that they call
// for.
int three_edge_code(g_node& node);

} // namespace rkn
