// Construction rules that are awaited. Each stand-in finds nothing and changes nothing.
#pragma once

namespace rkn {

class g_node;
class partition;

// A pass of the solve cascade.
void rigid_dimension_pass(partition& part);

// Rules of the construction pass. While those of a node's kind are stand-ins, the pass visits no bundle for
// them; this turns false when they are built.
inline constexpr bool node_kind_rules_awaited = true;
void concentric_tangent_pass(partition& part);
void point_symmetric_circle_rule(g_node& point);
void line_axis_point_rule(g_node& line);
void line_symmetric_points_rule(g_node& line);
void linear_pattern_spline_rule(g_node& pattern);
void tangent_channel_rule(g_node& line);
void circle_touching_pair_rule(g_node& circle);
void circle_tangent_curves_rule(g_node& circle);
void equal_circles_tangent_line_rule(g_node& circle);
void circle_tangent_chain_rule(g_node& circle);
void ellipse_symmetric_points_rule(g_node& ellipse);
void spline_symmetry_pass(partition& part);
void tangency_point_rule(partition& part);
void set_shared_line_rule(g_node& set);

} // namespace rkn
