// What the circle constructions share. Each finds the centre X and radius r of a circle from relations
//
//     |X - P| = r + s            to a point or circle at P,
//     cross(X - L, d) = r + s    to a line through L, its direction d chosen to give the side,
//
// where the offset s stands for the dimension's value and the other circle's radius. An analysis reads the
// relations as they are now; a re-placement reads them as the dimensions want them.
#pragma once

#include "curves/pairs/pair_problem.h"

#include <array>

namespace rkn {

struct circle_shape {
    vec2 centre;
    double radius = 0.0;
};

struct rim_point {
    vec2 point;
    double offset = 0.0;
};

struct rim_line {
    vec2 point;
    vec2 direction;
    double offset = 0.0;
};

// The two solutions of a construction, which codes 1 and 2 name.
struct circle_candidates {
    std::array<circle_shape, 2> circles{};
    readiness result = readiness::not_placed;

    // The code of the candidate centred nearer to `centre`; none when there are no candidates.
    int code_nearest(vec2 centre) const;
};

// Directions in which three positions are nudged to see how much a quadratic suffers from rounding.
inline constexpr std::array<vec2, 3> nudge_directions{
    {{0.36057, -0.93272}, {-0.8608, -0.50892}, {-0.99199, 0.12631}}};

circle_shape present_circle(const pair_problem& rim);

rim_point present_rim_point(const pair_problem& rim);
rim_line present_rim_line(const pair_problem& rim);
rim_point wanted_rim_point(const pair_problem& rim);
rim_line wanted_rim_line(const pair_problem& rim);

// The two factors of a wanted line's direction: the given line's, turned to the side that the dimension
// keeps; and -1 when the distance is measured across the centre.
vec2 direction_by_side(const pair_problem& rim);
double across_centre_sign(const pair_problem& rim);

bool radius_allowed(const pair_problem& rim, double radius);

// Composes the change from the placed circle to `target` and passes `result` on, unless the radius is
// refused.
readiness move_circle(const pair_problem& rim, circle_shape target, readiness result, transform& motion);
readiness move_circle(const pair_problem& rim, const circle_candidates& candidates, bool second,
                      transform& motion);

} // namespace rkn
