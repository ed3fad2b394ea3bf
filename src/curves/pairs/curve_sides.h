// Sides and signed distances where a curve takes part. Each is judged at the curve's help point: the one
// that the dimension keeps, or else the one that measurement finds.
#pragma once

#include "curves/pairs/pair_sides.h"

namespace rkn {

// Side captures, named for the placed geometry and then the given one.
void help_point_line_curve(const pair_problem& pair);
void help_point_curve_line(const pair_problem& pair);
void help_point_point_curve(const pair_problem& pair);
void help_point_curve_point(const pair_problem& pair);
void help_point_curve_curve(const pair_problem& pair);

// The curve cases of measure_distance_by_classes. They store the parameters they find in the dimension.
distance_result pair_distance_line_curve(const pair_problem& pair);
distance_result pair_distance_curve_line(const pair_problem& pair);
distance_result pair_distance_point_curve(const pair_problem& pair);
distance_result pair_distance_curve_point(const pair_problem& pair);
distance_result pair_distance_curve_curve(const pair_problem& pair);

// How the attach points of two dimensions turn about the placed geometry: 1, 2, or 4 when they do not.
int turn_code_point_pair(const pair_problem& a, const pair_problem& b);
// 2 when the placed line runs against the curve at its help point, else 1.
int turn_code_line_curve(const pair_problem& to_point, const pair_problem& to_curve);

// False when both constraints are measured to one point of one given curve, or cannot be measured.
bool help_positions_differ(const pair_problem& a, const pair_problem& b);

// Both curves are bounded or both periodic, over the same range.
bool same_parameter_limits(const internal_geometry& a, const internal_geometry& b);

// The curve is an offset of an ellipse, so far inside it that at `t` it runs against the ellipse.
bool reversed_offset_direction(const internal_geometry& curve, double t);

} // namespace rkn
