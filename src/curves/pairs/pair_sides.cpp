/*
 * Measures the distance of a pair and records on which side, or in which sense, its geometries now
 * lie. The capture functions write a code into the dimension; the measurements against lines and
 * signed_projection_along apply it, so a result is positive on the stored side and negative once
 * the geometry has crossed over. The code must therefore be captured before a measurement whose
 * sign matters.
 */
#include "curves/pairs/pair_sides.h"

#include "curves/measure/dimension_positions.h"
#include "curves/measure/help_positions.h"
#include "curves/measure/relation_values.h"
#include "curves/pairs/curve_sides.h"
#include "curves/pairs/shape_pair.h"
#include "curves/solve/curve_solution.h"
#include "geometry/position_record.h"
#include "geometry/relations/distances.h"
#include "graph/dimensions/dimension_data.h"

#include <cmath>

namespace rkn {
namespace {

// The lines are taken in the constraint's own order, not as placed and given, so a reversed pair
// measures the same sign. capture_side_two_lines uses that order too: a signed distance of -5
// stores side 2 and is then measured here as 5.
distance_result distance_between_lines(const pair_problem& pair) {
    const internal_geometry& first = pair.first_end ? *pair.placed : *pair.given;
    const internal_geometry& second = pair.first_end ? *pair.given : *pair.placed;
    // Lines that are not parallel have no single distance, so the gap between their own points is
    // returned, flagged false.
    if (std::abs(cross(first.line_direction(), second.line_direction())) > res_angular())
        return {false, distance(first.line_point(), second.line_point())};
    return {true, pair.side_factor() * signed_distance_from_line(second.line_point(), first)};
}

// Negative on the left of the line, and what counts as zero.
struct side_measure {
    double value;
    double tolerance;
};

side_measure side_of_point(const internal_geometry& point, const internal_geometry& line,
                           const dimension_data* dimension) {
    const vec2 p = point.generic_point(), direction = line.line_direction();
    vec2 origin = line.line_point();
    // A point at the line's own point leaves no usable direction to normalise. Shifting the origin
    // along the line supplies one without changing the sign of the cross product. After the shift,
    // an offset of 0.01 * res_linear gives a sine of about res_angular.
    if (distance(p, origin) < res_linear()) origin += (0.01 * res_linear() / res_angular()) * direction;
    const double sine = cross(unit(p - origin), direction);
    if (std::abs(sine) >= res_angular() || !point.is_circle()) return {sine, res_angular()};
    // A circle centred on the line counts as lying opposite the point that is dimensioned: its side is read
    // at that point's image through the centre. Where the dimension keeps no point on the rim, the point is
    // the centre itself, and so is its image.
    const vec2 far_side = 2 * p - attach_point(point, dimension);
    // This is a length and no longer a sine, hence the linear tolerance. For a line through (0, 0)
    // along (1, 0) and a circle centred there with its dimensioned point at (0, 3), far_side is
    // (0, -3) and the value 3, on the right.
    return {cross(far_side - origin, direction), res_linear()};
}

} // namespace

distance_result measure_distance_by_classes(const pair_problem& pair) {
    const internal_geometry &placed = *pair.placed, &given = *pair.given;
    switch (shapes_of(placed, given)) {
    case shape_pair::point_point: return {true, distance(placed.generic_point(), given.generic_point())};
    case shape_pair::line_point:
        return {true, pair.side_factor() * signed_distance_from_line(given.generic_point(), placed)};
    case shape_pair::point_line:
        return {true, pair.side_factor() * signed_distance_from_line(placed.generic_point(), given)};
    case shape_pair::line_line: return distance_between_lines(pair);
    case shape_pair::curve_point: return pair_distance_curve_point(pair);
    case shape_pair::curve_line: return pair_distance_curve_line(pair);
    case shape_pair::point_curve: return pair_distance_point_curve(pair);
    case shape_pair::line_curve: return pair_distance_line_curve(pair);
    case shape_pair::curve_curve: return pair_distance_curve_curve(pair);
    default: return {};
    }
}

double signed_projection_along(const internal_geometry& a, const internal_geometry& b,
                               const internal_geometry& line, const dimension_data* dimension) {
    const double along = dot(a.generic_point() - b.generic_point(), line.line_direction());
    return dimension && dimension->current_sign().value == 2 ? -along : along;
}

void store_side_code(const internal_geometry& a, const internal_geometry& b, const internal_geometry& line,
                     dimension_data& dimension) {
    // Passing no dimension keeps an earlier code from flipping the projection. A projection of -4
    // stores 2, after which signed_projection_along returns 4 with this dimension; one within
    // res_linear of zero stores 1.
    dimension.record_sign(sign_code{signed_projection_along(a, b, line, nullptr) < -res_linear() ? 2u : 1u});
}

void capture_side_two_lines(const pair_problem& pair) {
    const internal_geometry& first = pair.first_end ? *pair.placed : *pair.given;
    const internal_geometry& second = pair.first_end ? *pair.given : *pair.placed;
    pair.store_side(signed_distance_from_line(second.line_point(), first) < 0 ? 2 : 1);
}

void capture_side_line_point(const pair_problem& pair) {
    const side_measure side = side_of_point(*pair.given, *pair.placed, pair.dimension);
    const bool left = side.value < -side.tolerance;
    // The sense and the side agree on the left: unless the sense is prescribed, signed_value then
    // reads a value of 5 as -5 from either.
    pair.store_directed_sense(left);
    pair.store_side(left ? 2 : 1);
}

void capture_side_point_line(const pair_problem& pair) {
    const side_measure side = side_of_point(*pair.placed, *pair.given, pair.dimension);
    pair.store_directed_sense(side.value < -res_linear());
    // The side changes at exactly zero here, without the tolerance band that
    // capture_side_line_point keeps.
    pair.store_side(side.value < 0 ? 2 : 1);
}

void capture_side_two_circles(const pair_problem& pair) {
    // is_directed also ensures that there is a dimension to dereference below.
    if (!pair.placed->is_circle() || !pair.given->is_circle() || !pair.is_directed()) return;
    position_record a(*pair.placed), b(*pair.given);
    dimension_positions(*pair.placed, *pair.given, *pair.dimension, pair.signs, a, b);
    // Compares the directions from the contact to the two centres. With the contact at (0, 0),
    // centres (2, 0) and (5, 0) give 10, one circle inside the other and the same sense; (2, 0)
    // and (-3, 0) give -6, the opposite sense. The tolerance is squared because this is a product
    // of two lengths.
    const double agreement =
        dot(pair.placed->circle_center() - a.point(), pair.given->circle_center() - b.point());
    pair.store_directed_sense(agreement > -res_linear() * res_linear());
}

void mark_help_limit_side(const pair_problem& pair, const internal_geometry& curve,
                          const curve_solution& solution) {
    position_record* help = pair.dimension ? pair.dimension->help_position_on(curve) : nullptr;
    if (!help) return;
    // Cleared before the held test, so a held position ends with no limit instead of keeping an
    // earlier one.
    help->set_limit(limit_reached::none);
    if (help->is_held()) return;
    if (solution.at_upper_limit(curve))
        help->set_limit(limit_reached::upper);
    else if (solution.at_lower_limit(curve))
        help->set_limit(limit_reached::lower);
}

} // namespace rkn
