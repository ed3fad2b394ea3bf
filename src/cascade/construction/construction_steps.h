// The steps of the solve cascade that place geometry on trial, to learn which constraints say nothing new.
// They leave the geometry where it was; only statuses last.
#pragma once

namespace rkn {

class g_node;
class partition;

// Constructs what fixed geometry determines, then what each set does, and prunes what already holds.
void construction_pass(partition& part);
// Turns the sets that nothing anchors, and prunes the direction constraints that then hold.
bool rigid_set_orientation_step(partition& part);
// Trials that take each geometry with a rigid dimension as known, and angles that cycles of directions imply.
void rigid_dimension_pass(partition& part);

// ---- Parts of the construction pass: contacts that fixed geometry implies

// The normals of contacts at known points of known lines meet in the centre of a concentric group.
void concentric_tangent_pass(partition& part);
// A fixed point on the mirror image of a fixed circle.
void point_symmetric_circle_rule(g_node& point);
// The mirror image of a fixed line through a fixed point of the axis passes through it.
void line_axis_point_rule(g_node& line);
// A point of a placed line, mirrored in a placed axis, lies on the mirrored line.
void line_symmetric_points_rule(g_node& line);
// Corresponding fixed points on the images of a spline under a linear pattern.
void linear_pattern_spline_rule(g_node& pattern);
// A circle between two parallels, and another with its centre on their midline.
void tangent_channel_rule(g_node& line);
void circle_touching_pair_rule(g_node& circle);
void circle_tangent_curves_rule(g_node& circle);
void equal_circles_tangent_line_rule(g_node& circle);
void circle_tangent_chain_rule(g_node& circle);
// Fixed points of an ellipse that mirror each other in its fixed axis.
void ellipse_symmetric_points_rule(g_node& ellipse);
void spline_symmetry_pass(partition& part);
// A fixed point at the known contact of a fixed curve.
void tangency_point_rule(partition& part);
// A point and a line that two sets share through bundles.
void set_shared_line_rule(g_node& set);

} // namespace rkn
