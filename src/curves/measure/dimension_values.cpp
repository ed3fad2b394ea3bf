/*
 * Measures the signed distance that a dimension has in the present geometry, tests whether a pair
 * meets its dimension, and converts dimension values into the centre distances, radii and offsets
 * that equations work with. The measuring half tries direct answers first and turns to the
 * position search when help positions or a sign code make the side matter. The converting half is
 * arithmetic on one relation between value, centre distance and the two radii, solved for a
 * different unknown in each function. Sign codes and position searches go by the constraint's
 * first and second end, so a pair seen from its second end is turned round, or its signs
 * exchanged, before use.
 */
#include "curves/measure/dimension_values.h"

#include "curves/measure/dimension_positions.h"
#include "curves/measure/start_position.h"
#include "curves/pairs/pair_sides.h"
#include "curves/pairs/shape_pair.h"
#include "geometry/relations/distances.h"
#include "geometry/relations/identity_tests.h"
#include "geometry/relations/pair_positions.h"

#include <algorithm>
#include <cmath>

namespace rkn {
namespace {

bool has_help_position(const pair_problem& pair) {
    return pair.dimension && (pair.dimension->has_help_position_on(*pair.placed) ||
                              pair.dimension->has_help_position_on(*pair.given));
}

pair_problem in_constraint_order(const pair_problem& pair) { return pair.first_end ? pair : pair.reversed(); }

bool is_point_on_end(const internal_geometry& point, const internal_geometry& curve) {
    return point.is_point() && is_curve_shape(curve) && point_at_curve_end(point, curve);
}

bool is_straight_or_point(const internal_geometry& g) { return g.is_point() || g.is_line(); }

// The distance of a point from a line, positive on the line's right and negated on the dimension's side 2,
// as the measurement by shape classes finds it for the pair, without asking the shapes.
double point_from_line(const internal_geometry& point, const internal_geometry& line,
                       const dimension_data& dimension) {
    const double side = dimension.current_sign().value == 2 ? -1.0 : 1.0;
    return side * signed_distance_from_line(point.generic_point(), line);
}

// A dimension is value = s3 d + s1 r1 - s2 r2, where d is the distance of the centres. Seen from one end that
// is value = across d + own r + other r'.
struct rim_signs {
    double across, own, other;
};

// Exchanges the radius signs for the second end, where the minus before s2 belongs to the own
// radius. With all three signs 1, d = 10, r1 = 5 and r2 = 3 the value is 12: the first end sees 10
// + 5 - 3, the second 10 - 3 + 5.
rim_signs rim_signs_of(sign_code signs, bool first_end) {
    const sign_triple s = signs.signs();
    return first_end ? rim_signs{1.0 * s.third, 1.0 * s.first, -1.0 * s.second}
                     : rim_signs{1.0 * s.third, -1.0 * s.second, 1.0 * s.first};
}

} // namespace

measured_value measure_value(const internal_geometry& first, const internal_geometry& second,
                             dimension_data& dimension, sign_code signs, std::optional<double> expected) {
    // A point already at a curve's end satisfies a zero distance by itself, so neither sides nor
    // help positions are consulted.
    if (expected && std::abs(*expected) < res_linear() &&
        (is_point_on_end(first, second) || is_point_on_end(second, first)))
        return {*expected, true};
    if ((!signs.is_set() && dimension.help_position_count() == 0) || (first.is_line() && second.is_line())) {
        if (first.is_point() && second.is_line()) return {point_from_line(first, second, dimension), true};
        // Only the arguments are swapped. The sign comes from the line and the dimension, so it is
        // the same in either order.
        if (first.is_line() && second.is_point()) return {point_from_line(second, first, dimension), true};
        const distance_result result = measure_distance_by_classes({0.0, &first, &second, &dimension});
        return {result.value, result.found};
    }

    // This comes before the free measurement, which could settle on another side of a circle and
    // report a different value for geometry that already fits. The answer is the expected value
    // itself, not the length found within tolerance of it.
    if (!dimension.retired && expected && matches_given_distance(first, second, dimension, signs, *expected))
        return {*expected, true};

    position_record a = blank_position(first, &dimension), b = blank_position(second, &dimension);
    const bool contact = dimension.type() == d_type::coincident || dimension.type() == d_type::tangent;
    const side_result result = dimension.retired || contact
                                   ? dimension_positions(first, second, dimension, signs, a, b)
                                   : dimension_positions_circles(first, second, dimension, signs, a, b);
    // The value is then 0 with `found` false, so a caller must test `found` before reading it.
    if (result == side_result::failed) return {};
    // A length has no sign of its own. Positions 4 apart give 4 as asked and -4 reversed; where
    // neither arrangement fits they give -4, or 4 for a retired dimension.
    const bool negative =
        result == side_result::reversed || (result == side_result::neither && !dimension.retired);
    const double length = distance(a.point(), b.point());
    return {negative ? -length : length, true};
}

double measure_pair_general(const pair_problem& pair) {
    const pair_problem ordered = in_constraint_order(pair);
    const internal_geometry &a = *ordered.placed, &b = *ordered.given;
    if (has_help_position(pair)) {
        position_record on_a = blank_position(a, pair.dimension), on_b = blank_position(b, pair.dimension);
        const bool found =
            dimension_positions(a, b, *pair.dimension, pair.signs, on_a, on_b) != side_result::failed;
        return found ? distance(on_a.point(), on_b.point()) : -res_linear();
    }
    // Without a sign code a circle stands for its centre, in agreement with
    // `dimension_target_value`, which then leaves the radii out.
    if (!pair.signs.is_set()) {
        if (a.is_circle() && b.is_circle()) return distance(a.circle_center(), b.circle_center());
        if (a.is_circle()) return point_distance_to_g(a.circle_center(), b);
        if (b.is_circle()) return point_distance_to_g(b.circle_center(), a);
    } else if (a.is_circle() && b.is_circle() && points_coincide(a, b)) {
        // Concentric circles have no single nearest pair of points, so the radii alone decide:
        // radii 5 and 3 with both signs 1 give 5 - 3 = 2. The pair is in constraint order here,
        // hence `true` for the first end.
        return signed_radius_sum(a, pair.signs, true, 0.0, b.circle_radius());
    }
    const point_pair nearest = g_nearest_points(a, b);
    return nearest.found ? distance(nearest.first, nearest.second) : -res_linear() / res_angular();
}

// Needs a pair with a dimension. `absolute` counts only without help positions, where a measured 5
// then meets a wanted -5; with them the match is made against the signed value.
bool distance_holds(const pair_problem& pair, bool absolute) {
    const double wanted = pair.dimension->current_value();
    if (!has_help_position(pair)) {
        const double measured = measure_pair_general(pair);
        return std::abs(absolute ? std::abs(measured) - std::abs(wanted) : measured - wanted) < res_linear();
    }
    const pair_problem ordered = in_constraint_order(pair);
    return matches_given_distance(*ordered.placed, *ordered.given, *pair.dimension, pair.signs, wanted);
}

bool point_at_curve_end(const internal_geometry& point, const internal_geometry& curve) {
    const curve_range range = curve.usable_parameter_limits();
    const auto lies_at = [&](double t) {
        return distance(point.generic_point(), curve.point_at(t)) < res_linear();
    };
    // An unbounded curve has no ends, so its limits are not evaluated.
    return range.bounded && (lies_at(range.upper) || lies_at(range.lower));
}

measured_value dimension_target_value(sign_code signs, const internal_geometry& first,
                                      const internal_geometry& second, const dimension_data& dimension) {
    const d_type type = dimension.type();
    if (type == d_type::concentric || type == d_type::equal_radius || type == d_type::relative_position ||
        is_equal_derivative_d_type(type))
        return {0.0, true};
    if (type == d_type::parallel) return {signs.value % 2 == 1 ? 0.0 : pi, true};
    if (type == d_type::perpendicular) return {signs.value <= 2 ? half_pi : -half_pi, true};

    const double value = dimension.value_on_side(first.is_point() && second.is_point());
    // No radius enters these cases, so the value is already the quantity to reach.
    if (type == d_type::curve_length || type == d_type::angle || !signs.is_set() ||
        (is_straight_or_point(first) && is_straight_or_point(second)))
        return {value, true};

    const sign_triple s = signs.signs();
    const double r1 = radius_or_zero(first), r2 = radius_or_zero(second);
    // The relation solved for d; multiplying by s3 undoes it because it is 1 or -1. For value = d
    // - r1 - r2 with value 2 and radii 5 and 3, the centres must be 10 apart.
    const double centres = (value - s.first * r1 + s.second * r2) * s.third;
    if (!signs.is_table()) return {centres, true};

    // Without help positions the dimension means the least of the four distances between the rims.
    const double a = std::abs(centres);
    // With centres 10 apart and radii 5 and 3 the candidates are 18, 12, 8 and 2. A value of 2
    // fits; a value of 18 under signs that add both radii leads to the same centres but is not the
    // least, so `found` is false.
    const double least = std::min(
        {std::abs(a + r1 + r2), std::abs(a + r1 - r2), std::abs(a - r1 + r2), std::abs(a - r1 - r2)});
    return {centres, std::abs(least - value) <= res_linear()};
}

std::optional<double> radius_dimension_value(d_type type, const internal_geometry& geometry) {
    switch (type) {
    case d_type::radius: return geometry.circle_radius();
    case d_type::major_radius: return geometry.ellipse_major_radius();
    case d_type::minor_radius: return geometry.ellipse_minor_radius();
    default: return std::nullopt;
    }
}

double signed_circle_offset(const pair_problem& rim) {
    const vec2 centre = rim.placed->circle_center();
    const vec2 other =
        is_point_shape(*rim.given) ? rim.given->generic_point() : g_closest_point(centre, *rim.given).point;
    const rim_signs s = rim_signs_of(rim.signs, rim.first_end);
    // As own squared is 1, this is -own * across * d - r. With across 1 and own -1, a centre 8
    // away and radius 5 give 3. The pair's value is not read.
    return -s.own * (s.across * distance(centre, other) + s.own * rim.placed->circle_radius());
}

double signed_radius_offset(const pair_problem& rim) {
    const rim_signs s = rim_signs_of(rim.signs, rim.first_end);
    // Leaves out the placed circle's radius, so the result stays valid while that radius is being
    // solved for.
    return -s.own * (rim.value - s.other * radius_or_zero(*rim.given));
}

double radius_from_centre_distance(const pair_problem& rim, double distance, double given_radius) {
    const rim_signs s = rim_signs_of(rim.signs, rim.first_end);
    // For example, across 1, own -1, other -1, value 2, distance 10 and given radius 3 yield -(2 -
    // 10 + 3) = 5, and indeed 10 - 5 - 3 = 2.
    return s.own * (rim.value - s.across * distance - s.other * given_radius);
}

double signed_radius_sum(const internal_geometry& circle, sign_code signs, bool first_end, double distance,
                         double other_radius) {
    const rim_signs s = rim_signs_of(signs, first_end);
    return s.across * distance + s.own * circle.circle_radius() + s.other * other_radius;
}

} // namespace rkn
