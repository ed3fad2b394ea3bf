// A circle placed by three constraints on its rim. A "point" is a point or a circle.
#pragma once

#include "curves/placement/circles/side_rules.h"

namespace rkn {

int three_circle_configuration(const pair_problem& a, const pair_problem& b, const pair_problem& c);
readiness replace_circle_three_point_like(const pair_problem& a, const pair_problem& b, const pair_problem& c,
                                          int code, transform& motion);

struct constructed_circle {
    circle_shape circle;
    readiness result = readiness::not_placed;
};

// The construction itself. `circle` decides which radii are allowed and lends its own when any would do.
constructed_circle construct_circle_tangent_three(std::array<rim_point, 3> rims,
                                                  const internal_geometry& circle, int code);

int line_two_circle_configuration(const pair_problem& point_a, const pair_problem& point_b,
                                  const pair_problem& line);
readiness replace_circle_line_two_point_like(const pair_problem& point_a, const pair_problem& point_b,
                                             const pair_problem& line, int code, transform& motion);

int two_line_circle_configuration(const pair_problem& point, const pair_problem& line_a,
                                  const pair_problem& line_b);
readiness replace_circle_two_lines_point_like(const pair_problem& point, const pair_problem& line_a,
                                              const pair_problem& line_b, int code, transform& motion);

// The sides of the lines leave a single solution.
readiness replace_circle_three_lines(const pair_problem& a, const pair_problem& b, const pair_problem& c,
                                     transform& motion);

} // namespace rkn
