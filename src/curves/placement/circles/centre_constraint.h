// A circle placed by two constraints on its rim and one on its centre, whose value is the centre's distance
// from a point ("centre distance") or from a line ("centre line"). The centre's record comes last.
#pragma once

#include "curves/placement/circles/side_rules.h"

namespace rkn {

// The re-placements with a rim point need the rim to pass through it, and to touch a rim line.
int centre_distance_two_points_configuration(const pair_problem& a, const pair_problem& b,
                                             const pair_problem& centre);
readiness replace_circle_two_points_centre_distance(const pair_problem& a, const pair_problem& b,
                                                    const pair_problem& centre, int code, transform& motion);

// Solved only where it is quadratic: the point lies on the line, or on one normal with the centre's point.
int centre_distance_point_line_configuration(const pair_problem& point, const pair_problem& line,
                                             const pair_problem& centre);
readiness replace_circle_point_line_centre_distance(const pair_problem& point, const pair_problem& line,
                                                    const pair_problem& centre, int code, transform& motion);

int centre_distance_two_lines_configuration(const pair_problem& a, const pair_problem& b,
                                            const pair_problem& centre);
readiness replace_circle_two_lines_centre_distance(const pair_problem& a, const pair_problem& b,
                                                   const pair_problem& centre, int code, transform& motion);

int centre_line_two_points_configuration(const pair_problem& a, const pair_problem& b,
                                         const pair_problem& centre);
readiness replace_circle_two_points_centre_line(const pair_problem& a, const pair_problem& b,
                                                const pair_problem& centre, int code, transform& motion);

int centre_line_point_line_configuration(const pair_problem& point, const pair_problem& line,
                                         const pair_problem& centre);
readiness replace_circle_point_line_centre_line(const pair_problem& point, const pair_problem& line,
                                                const pair_problem& centre, int code, transform& motion);

// The sides of the lines leave a single solution.
readiness replace_circle_two_lines_centre_line(const pair_problem& a, const pair_problem& b,
                                               const pair_problem& centre, transform& motion);

} // namespace rkn
