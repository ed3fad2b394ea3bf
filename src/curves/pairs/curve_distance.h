// Placement by one distance where a curve takes part. Each step works at the curve's help point and stores
// the parameter it used in the dimension.
#pragma once

#include "curves/pairs/pair_problem.h"

namespace rkn {

// A line against a given curve: by translation, after turning to an angle, or by turning it tangent.
readiness place_line_translate_curve(const pair_problem& pair, transform& motion);
readiness place_line_angle_curve(const pair_problem& angle, const pair_problem& distance, transform& motion);
readiness place_line_at_curve(const pair_problem& pair, transform& motion);

// A point or circle against a given curve.
readiness place_curve_pair_dispatch(const pair_problem& pair, transform& motion);
// The curve case of distance_placement_nearest.
readiness place_point_at_curve_nearest(const pair_problem& distance, const pair_problem& target,
                                       transform& motion);

// A curve against a given geometry. With `translate_only` a curve that would have to turn is not placed.
readiness place_curve_at_point(const pair_problem& pair, transform& motion);
readiness place_curve_at_line(const pair_problem& pair, transform& motion, bool translate_only = false);
readiness place_curve_at_curve(const pair_problem& pair, transform& motion, bool translate_only = false);

// pair_problem_angle, an ellipse turning about its centre.
readiness place_curve_angle_step(const pair_problem& angle, transform& motion);

// Moves `curve` itself onto `target`; placed only when the two then coincide.
readiness place_identical_curve(internal_geometry& curve, const internal_geometry& target);
// Compares four points, evenly spaced over the range of `a`.
bool curves_coincide(const internal_geometry& a, const internal_geometry& b);

} // namespace rkn
