// The signed distance of a pair as it stands, and the capture of the side on which it was drawn.
// A capture writes into the pair's dimension, and only while the partition allows sign codes to change.
#pragma once

#include "curves/pairs/pair_problem.h"

namespace rkn {

struct curve_solution;

struct distance_result {
    bool found = false; // when false the value is only an estimate
    double value = 0.0;
    // Only where a curve takes part: the unit direction of measurement and the parameters on the curves.
    vec2 direction{};
    double placed_parameter = 0.0;
    double given_parameter = 0.0;
};

// The distance between the pair, circles taken by their centres, signed by the dimension's side.
distance_result measure_distance_by_classes(const pair_problem& pair);

// The offset of `a` from `b` along a line, signed by the dimension's side, and the capture of that side.
double signed_projection_along(const internal_geometry& a, const internal_geometry& b,
                               const internal_geometry& line, const dimension_data* dimension);
void store_side_code(const internal_geometry& a, const internal_geometry& b, const internal_geometry& line,
                     dimension_data& dimension);

// Named for the placed geometry, then the given one. A circle counts as a point.
void capture_side_two_lines(const pair_problem& pair);
void capture_side_line_point(const pair_problem& pair);
void capture_side_point_line(const pair_problem& pair);
// Records only whether two circles of a directed dimension touch from the same side.
void capture_side_two_circles(const pair_problem& pair);

// Notes in the dimension's help position on `curve` whether `solution` lies at one of the curve's limits.
void mark_help_limit_side(const pair_problem& pair, const internal_geometry& curve,
                          const curve_solution& solution);

} // namespace rkn
