/*
 * Empty bodies that let callers link against these rules and run them in any order; since they
 * return nothing, a caller cannot learn from the call itself that no rule was applied.
 */
#include "pending/construction.h"

namespace rkn {

void rigid_dimension_pass(partition&) {}
void concentric_tangent_pass(partition&) {}
void point_symmetric_circle_rule(g_node&) {}
void line_axis_point_rule(g_node&) {}
void line_symmetric_points_rule(g_node&) {}
void linear_pattern_spline_rule(g_node&) {}
void tangent_channel_rule(g_node&) {}
void circle_touching_pair_rule(g_node&) {}
void circle_tangent_curves_rule(g_node&) {}
void equal_circles_tangent_line_rule(g_node&) {}
void circle_tangent_chain_rule(g_node&) {}
void ellipse_symmetric_points_rule(g_node&) {}
void spline_symmetry_pass(partition&) {}
void tangency_point_rule(partition&) {}
void set_shared_line_rule(g_node&) {}

} // namespace rkn
