// The cases of pair_problem_distance in which a curve takes part. Each stores the parameters it used as the
// dimensions' help parameters, and composes nothing when it fails.
#pragma once

#include "curves/pairs/pair_problem.h"

namespace rkn {

// A point is placed, by translation.
readiness two_distance_curve_point(const pair_problem& to_point, const pair_problem& to_curve, int code,
                                   transform& motion);
readiness two_distance_curve_line(const pair_problem& to_line, const pair_problem& to_curve,
                                  transform& motion);
readiness two_distance_curve_curve(const pair_problem& a, const pair_problem& b, transform& motion);

// The same against a whole ellipse, where the code names the arc that holds the solution.
int side_code_point_ellipse(const pair_problem& to_point, const pair_problem& to_ellipse);
readiness two_distance_point_ellipse(const pair_problem& to_point, const pair_problem& to_ellipse, int code,
                                     transform& motion);

// A line is placed: it turns about its own point and moves onto a common tangent.
readiness two_distance_line_curve_point(const pair_problem& to_point, const pair_problem& to_curve, int code,
                                        transform& motion);
readiness two_distance_line_curve_curve(const pair_problem& a, const pair_problem& b, transform& motion);

} // namespace rkn
