/*
 * Finds on which side of each other, and in which relative direction, a curve and a point, line or
 * second curve lie, and measures the signed distance between them. The help_point functions store
 * a side, 1 or 2, on the pair, most with a directed sense as well. The pair_distance functions
 * take their sign from side_factor() and store the parameters they measured at. Both groups get
 * their points, derivatives and parameters on the curve from help_place or help_places. Pairs with
 * the curve first are worked through reversed(), and their distance results have the two
 * parameters exchanged on return.
 */
#include "curves/pairs/curve_sides.h"

#include "curves/measure/help_positions.h"
#include "curves/pairs/curved/help_place.h"
#include "graph/dimensions/dimension_data.h"

namespace rkn {
namespace {

// Each of these takes the pair with the curve as its given geometry.

double line_side_of(const pair_problem& pair, const curve_place& place) {
    // Positive to the right of the line. For a line through the origin with direction (0, 1), a
    // place at (3, 5) gives 3 * 1 - 5 * 0 = 3.
    return cross(place.point - pair.placed->line_point(), pair.placed->line_direction());
}

// Positive when the placed point lies to the right of the curve. A circle centred on the curve counts as
// lying opposite the point that is dimensioned.
double point_side_of(const pair_problem& pair, const curve_place& place) {
    vec2 point = pair.placed->generic_point();
    // With the centre on the curve the cross product below would be near zero and rounding would
    // pick the side. Mirroring the attach point through the centre gives a clear one: centre (0,
    // 0) and attach point (2, 0) give (-2, 0).
    if (pair.placed->is_circle() && distance(point, place.point) < res_linear())
        point = 2 * point - attach_point(*pair.placed, pair.dimension);
    return cross(point - place.point, place.derivative);
}

// Side 1 is right of the curve or on it, side 2 is left. The reversed flag flips the stored side
// but not the directed sense, which follows the curve's own derivative. The tolerance is squared
// because the cross product multiplies a length by a derivative.
void capture_point_side(const pair_problem& pair, const curve_place& place, bool reversed) {
    const double side = point_side_of(pair, place);
    pair.store_directed_sense(side < -res_linear() * res_linear());
    pair.store_side((reversed ? -side : side) < 0 ? 2 : 1);
}

distance_result measured_at(const pair_problem& pair, const curve_place& place, double value,
                            vec2 direction) {
    // A failed place still hands back its value, but its parameter is not stored, as it would
    // replace one that was really measured.
    if (!place.found) return {false, value};
    store_parameter(pair, place.t);
    return {true, value, direction, 0.0, place.t};
}

distance_result point_distance(const pair_problem& pair, bool by_ellipse_sense) {
    const curve_place place = help_place(pair, measure_fallback, corners::ignored);
    // help_point_curve_point flips the side it stores by the same test, so the two must agree or
    // the distance changes sign.
    const bool reversed = by_ellipse_sense && reversed_offset_direction(*pair.given, place.t);
    const vec2 outwards = (reversed ? -1 : 1) * pair.side_factor() * place.normal();
    // The value grows as the point moves outwards, while the direction returned leads back to the
    // curve. A place at (0, 0), outwards (0, 1) and a point at (1, 3) give value 3 and direction
    // (0, -1).
    return measured_at(pair, place, dot(pair.placed->generic_point() - place.point, outwards), -outwards);
}

distance_result with_parameters_exchanged(distance_result result) {
    std::swap(result.placed_parameter, result.given_parameter);
    return result;
}

// Gives both orders of a curve pair the same starting end, so that the side stored does not depend
// on which curve came first.
pair_problem from_first_end(const pair_problem& pair) { return pair.first_end ? pair : pair.reversed(); }

// Takes the derivative where the dimension itself is measured on the curve, and falls back on the
// caller's derivative if that measurement fails.
vec2 derivative_at_help(const internal_geometry& curve, const dimension_data& dimension, vec2 otherwise) {
    position_record position(curve);
    if (!measure_pair_core(curve, dimension, position)) return otherwise;
    return curve.derivative_at(position.parameter(), dimension.side_on(curve));
}

} // namespace

void help_point_line_curve(const pair_problem& pair) {
    const curve_place place = help_place(pair, measure_fallback);
    pair.store_side(line_side_of(pair, place) > 0 ? 2 : 1);
    if (!pair.dimension) return;

    vec2 derivative = place.derivative;
    // A help position on the curve outranks the measured place for the direction, though the side
    // above still comes from the measured place.
    if (const position_record* help = pair.dimension->help_position_on(*pair.given))
        derivative =
            pair.given->derivative_at(pair.given->normalise_parameter(help->parameter()), help_side(pair));
    const double agreement = dot(derivative, pair.placed->line_direction());
    // A curve perpendicular to the line counts as agreeing in both cases, but only the directed
    // sense also forgives a slight lean the other way.
    if (pair.is_directed()) return pair.store_directed_sense(agreement >= -res_angular());
    pair.dimension->aligned = agreement >= 0;
}

void help_point_curve_line(const pair_problem& pair) {
    const curve_place place = help_place(pair.reversed(), measure_fallback);
    pair.store_side(line_side_of(pair.reversed(), place) > 0 ? 2 : 1);
    pair.store_directed_sense(dot(place.derivative, pair.given->line_direction()) > -res_angular());
}

void help_point_point_curve(const pair_problem& pair) {
    curve_place place = help_place(pair, curve_parameter_of_point);
    // At a corner a single derivative is a poor guide to the side, so the place is found again by
    // the other measure.
    if (place.bound && place.bound->is_corner()) place = help_place(pair, measure_fallback);
    capture_point_side(pair, place, false);
}

void help_point_curve_point(const pair_problem& pair) {
    const curve_place place = help_place(pair.reversed(), measure_fallback);
    capture_point_side(pair.reversed(), place, reversed_offset_direction(*pair.placed, place.t));
}

void help_point_curve_curve(const pair_problem& given_pair) {
    const pair_problem pair = from_first_end(given_pair);
    const auto [a, b] = help_places(pair, measure_distance_detail);
    pair.store_side(cross(a.point - b.point, a.derivative) < 0 ? 2 : 1);
    if (!pair.is_directed()) return;
    pair.store_directed_sense(dot(derivative_at_help(*pair.placed, *pair.dimension, a.derivative),
                                  derivative_at_help(*pair.given, *pair.dimension, b.derivative)) >
                              -res_angular());
}

distance_result pair_distance_line_curve(const pair_problem& pair) {
    const curve_place place = help_place(pair, measure_fallback, corners::ignored);
    // The same sign goes into the value and the direction, so they flip together.
    const double sign = -pair.side_factor();
    return measured_at(pair, place, sign * line_side_of(pair, place),
                       sign * perp(pair.placed->line_direction()));
}

distance_result pair_distance_curve_line(const pair_problem& pair) {
    return with_parameters_exchanged(pair_distance_line_curve(pair.reversed()));
}

distance_result pair_distance_point_curve(const pair_problem& pair) { return point_distance(pair, false); }

distance_result pair_distance_curve_point(const pair_problem& pair) {
    return with_parameters_exchanged(point_distance(pair.reversed(), true));
}

distance_result pair_distance_curve_curve(const pair_problem& pair) {
    // The recursion ends after one step provided that reversed() yields a pair with first_end set.
    if (!pair.first_end) return with_parameters_exchanged(pair_distance_curve_curve(pair.reversed()));
    const auto [a, b] = help_places(pair, measure_distance, corners::ignored);
    const vec2 direction = pair.side_factor() * a.normal();
    const double value = dot(a.point - b.point, direction);
    // One found place is enough for a result; both parameters are then stored.
    if (!a.found && !b.found) return {false, value};
    store_parameter(pair.reversed(), a.t);
    store_parameter(pair, b.t);
    return {true, value, direction, a.t, b.t};
}

// Both directions are taken from the centre of a. Directions (1, 0) then (0, 1) have cross product
// 1 and give 2, the other order gives 1, and parallel or opposite directions give 4.
int turn_code_point_pair(const pair_problem& a, const pair_problem& b) {
    const vec2 centre = a.placed->generic_point();
    const double turn = cross(unit(attach_point(*a.placed, a.dimension) - centre),
                              unit(attach_point(*b.placed, b.dimension) - centre));
    return std::abs(turn) < res_angular() ? 4 : turn > 0 ? 2 : 1;
}

int turn_code_line_curve(const pair_problem& to_point, const pair_problem& to_curve) {
    return dot(help_place(to_curve, measure_fallback).derivative, to_point.placed->line_direction()) < 0 ? 2
                                                                                                         : 1;
}

bool help_positions_differ(const pair_problem& a, const pair_problem& b) {
    if (a.given != b.given) return true;
    const found_parameter first = measure_fallback(*a.given, a.dimension, *a.placed);
    const found_parameter second = measure_fallback(*b.given, b.dimension, *b.placed);
    // Points are compared instead of parameters, so two parameters that name one spot do not
    // differ. If either measurement fails the positions count as not different.
    return first.found && second.found &&
           distance(a.given->point_at(first.t, help_side(a)), b.given->point_at(second.t, help_side(b))) >=
               res_linear();
}

bool same_parameter_limits(const internal_geometry& a, const internal_geometry& b) {
    const curve_range first = a.parameter_range(), second = b.parameter_range();
    return first.bounded == second.bounded &&
           std::abs(first.lower - second.lower) < a.parameter_resolution() &&
           std::abs(first.upper - second.upper) < a.parameter_resolution();
}

// An offset past the centre of curvature runs backwards against its ellipse. With radius of
// curvature 2 and an inward offset of 3, the derivative is scaled by 1 - 3/2 = -0.5. The kind is
// tested first, so other curves are not asked for an underlying geometry.
bool reversed_offset_direction(const internal_geometry& curve, double t) {
    return curve.is(geometry_kind::ellipse_offset) &&
           dot(curve.derivative_at(t), curve.underlying_geometry().derivative_at(t)) <
               -res_linear() * res_linear();
}

} // namespace rkn
