// A circle whose radius is sought but which only two constraints hold. It keeps its radius where it can,
// and otherwise takes the nearest one that the constraints admit.
#pragma once

#include "curves/pairs/pair_problem.h"

namespace rkn {

// Centres the circle on the point of `centre` and gives it the radius that meets `rim`.
readiness replace_circle_at_centre(const internal_geometry& centre, const pair_problem& rim,
                                   transform& motion);
// The same, applied at once to `circle`, which is rim.placed, and then verified by measurement.
readiness apply_circle_at_centre(const internal_geometry& centre, internal_geometry& circle,
                                 const pair_problem& rim);
// Moves and resizes `circle` itself onto `target`.
readiness place_identical_circle(internal_geometry& circle, const internal_geometry& target);

// Analyses and re-placements by what the rim is dimensioned to. `flip` takes the other solution.
int circle_two_point_code(const pair_problem& a, const pair_problem& b);
readiness replace_free_circle_two_points(pair_problem a, pair_problem b, int code, bool flip,
                                         transform& motion);
int circle_point_line_code(const pair_problem& point, const pair_problem& line);
readiness replace_free_circle_point_line(const pair_problem& point, const pair_problem& line, int code,
                                         bool flip, transform& motion);
readiness replace_free_circle_two_lines(const pair_problem& a, const pair_problem& b, transform& motion);

// How well conditioned the configuration is, from 0 (degenerate) to 1.
double free_circle_two_points_measure(const pair_problem& a, const pair_problem& b);
double free_circle_point_line_measure(const pair_problem& point, const pair_problem& line);

} // namespace rkn
