// Keeping the side of a circle against a line or curve right when its help point has crossed over, and
// tests that the help points of several constraints lie on like sides.
#pragma once

#include "curves/pairs/pair_problem.h"
#include "geometry/internal_geometry.h"
#include "graph/dimensions/dimension_data.h"

namespace rkn {

// Measuring afresh would give another side, and the dimension does not accept that.
bool circle_curve_help_point_rejected(const internal_geometry& first, const internal_geometry& second,
                                      dimension_data& dimension);

// Moves the dimension to its other side where the sign code allows it; returns the new sign code.
sign_code circle_curve_side_flip(const internal_geometry& first, const internal_geometry& second,
                                 dimension_data& dimension, sign_code signs);

// A distance or tangency between a circle and a line or curve: the only dimensions whose side a fresh
// measurement of the help point can change. Asked of every dimension each time the chirality is brought up
// to date, and the answer is nearly always no, so it is inline.
[[gnu::always_inline]] inline bool is_circle_against_curve(const internal_geometry& first,
                                                           const internal_geometry& second,
                                                           const dimension_data& dimension) {
    return (dimension.type() == d_type::distance || dimension.type() == d_type::tangent) &&
           ((first.is_circle() && is_oriented_curve(second.kind())) ||
            (second.is_circle() && is_oriented_curve(first.kind())));
}

// The sign code of a circle against a line or curve after its help point is measured afresh: flipped to
// the other side when the dimension rejects the side that the measurement gives, else `signs`.
sign_code refreshed_circle_sign(const internal_geometry& first, const internal_geometry& second,
                                dimension_data& dimension, sign_code signs);

// The same for any pair; `signs` unless the pair is a circle against a curve.
[[gnu::always_inline]] inline sign_code circle_curve_refreshed_sign(const internal_geometry& first,
                                                                    const internal_geometry& second,
                                                                    dimension_data& dimension,
                                                                    sign_code signs) {
    return is_circle_against_curve(first, second, dimension)
               ? refreshed_circle_sign(first, second, dimension, signs)
               : signs;
}

// Flips the pair's side and sign code when its help point is rejected.
void refresh_circle_curve_side(pair_problem& pair);

// The help point on the given geometry: the dimension's, else the point nearest to the placed geometry.
vec2 record_help_position(const pair_problem& pair);

// The help points lie all on the near sides of the given geometries, or all on the far sides.
bool help_sides_agree_three(const pair_problem& a, const pair_problem& b, const pair_problem& c);
// The help points lie on one side of the line through the two given centres.
bool help_sides_agree_two(const pair_problem& a, const pair_problem& b);

} // namespace rkn
