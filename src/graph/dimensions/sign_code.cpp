/*
 * Turns the arrangement of two measured curves into a code of three signs, and reads, negates and
 * compares such codes. `sign_code_of_pair` is the way in from geometry: it places both ends, moves
 * them to an extreme distance unless centres and radii already settle the matter, and takes the
 * code from the circles or from the four points. Both forms of code pass through the same
 * three-bit index, so the table, its inverse and the flag layout must agree on the order of the
 * bits.
 */
#include "graph/dimensions/sign_code.h"

#include "curves/measure/help_positions.h"
#include "curves/solve/curve_solution.h"
#include "geometry/relations/pair_positions.h"
#include "graph/dimensions/dimension_data.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace rkn {
namespace {

// A triple is indexed by one bit for each positive sign, the first sign lowest.
constexpr std::uint32_t table_code_of_index[8] = {6, 2, 7, 5, 3, 8, 1, 4};
constexpr std::uint32_t all_signs = 7;
constexpr std::uint32_t highest_table_code = std::ranges::max(table_code_of_index);
// One past the largest index, so it can't be mistaken for a triple.
constexpr std::uint32_t no_index = all_signs + 1;

// The inverse of `table_code_of_index`; `no_index` for a code that names no triple.
constexpr std::array<std::uint32_t, highest_table_code + 1> index_of_table_code = [] {
    std::array<std::uint32_t, highest_table_code + 1> index{};
    index.fill(no_index);
    for (std::uint32_t i = 0; i <= all_signs; ++i) index[table_code_of_index[i]] = i;
    return index;
}();
// A flag code holds the signs in bits 0 to 2, the coincidences in bits 3 to 5 and `flag_form` in
// bit 6.
constexpr int coincidence_shift = 3;

std::uint32_t index_of(bool first, bool second, bool third) { return first * 1u | second * 2u | third * 4u; }

std::uint32_t index_of(sign_triple s) { return index_of(s.first > 0, s.second > 0, s.third > 0); }

// Bits above the lowest three are ignored, so a whole flag code can be passed in.
sign_triple triple_of(std::uint32_t index) {
    return {index & 1 ? 1 : -1, index & 2 ? 1 : -1, index & 4 ? 1 : -1};
}

// One end of a measurement.
struct measured_end {
    // Members are initialised in the order of their declaration, so `position` must stay declared
    // before `has_help`, whose initialiser hands it to `measure_pair_core`.
    measured_end(const internal_geometry& on, const dimension_data& data)
        : geometry(on), position(on),
          has_help(data.has_help_position_on(on) && measure_pair_core(on, data, position)) {}

    vec2 point() const { return position.point(); }
    // On a curve that is no circle this is the measured point, so it moves with the search.
    vec2 centre() const { return geometry.is_circle() ? geometry.circle_center() : point(); }
    double radius() const { return geometry.is_circle() ? geometry.circle_radius() : 0.0; }
    // The centre before any search has moved the position.
    vec2 own_centre() const {
        return geometry.is_circle() ? geometry.circle_center() : geometry.generic_point();
    }
    bool at_limit(const curve_solution& solution) const {
        return solution.at_upper_limit(geometry) || solution.at_lower_limit(geometry);
    }

    const internal_geometry& geometry;
    position_record position;
    bool has_help;
};

// Where the distance between the two is extreme, searched for from their help positions, or from the nearest
// points where neither has one.
void find_extreme_positions(measured_end& a, measured_end& b, curve_solution& solution) {
    const search_end first(a.geometry, a.position), second(b.geometry, b.position);
    if (!a.has_help && !b.has_help) {
        g_distance_positions_from_nearest(first, second, &solution);
        return;
    }
    if (!a.has_help || !b.has_help) {
        // The end without a help position starts at the point of its curve nearest to the other
        // end's.
        measured_end& free = a.has_help ? b : a;
        free.position.set_point(g_closest_point((a.has_help ? a : b).point(), free.geometry).point);
    }
    g_distance_positions_near(first, second, &solution);
}

} // namespace

sign_code sign_code::table(sign_triple signs) { return sign_code{table_code_of_index[index_of(signs)]}; }

sign_code sign_code::flagged(sign_triple signs) { return sign_code{index_of(signs) | flag_form}; }

sign_triple sign_code::signs() const {
    if (!is_table()) return triple_of(value);
    // The range is tested first because the inverse table stops at code 8. Code 0 maps to
    // `no_index`, so an unset code returns here too.
    if (value > highest_table_code || index_of_table_code[value] == no_index) return {};
    return triple_of(index_of_table_code[value]);
}

bool sign_code::coincides(which_sign pair) const {
    // Picks the one bit of the pair. `which_sign::all` picks none, so the answer for it is false.
    const std::uint32_t bit =
        index_of(pair == which_sign::first, pair == which_sign::second, pair == which_sign::third);
    return !is_table() && (value >> coincidence_shift & bit) != 0;
}

sign_code sign_code::negated(which_sign which) const {
    sign_triple s = signs();
    if (which == which_sign::all || which == which_sign::first) s.first = -s.first;
    if (which == which_sign::all || which == which_sign::second) s.second = -s.second;
    if (which == which_sign::all || which == which_sign::third) s.third = -s.third;
    // A flag code changes only in its low three bits and keeps its coincidences. Table code 1 is
    // (-1, +1, +1); with all three negated it is index 1, which is code 2.
    return is_table() ? table(s) : sign_code{(value & ~all_signs) | index_of(s)};
}

// With radii 5 and 3, a distance of 9 is apart, 6 crossing, 4 has the second centre inside and 1
// the second circle inside. The tolerance makes circles that touch from outside count as apart,
// and those that touch from inside count as still crossing. Equal radii take the `first_` forms.
sign_code circle_pair_configuration(vec2 centre_1, vec2 centre_2, double r1, double r2) {
    const double d = distance(centre_1, centre_2);
    if (d > r1 + r2 - res_linear()) return circle_pair::apart;
    if (d > r1 && d > r2) return circle_pair::crossing;
    if (d > std::abs(r1 - r2) - res_linear())
        return r1 > r2 ? circle_pair::second_centre_inside : circle_pair::first_centre_inside;
    return r1 > r2 ? circle_pair::second_inside : circle_pair::first_inside;
}

// Prefers the line through the measured points, then the line through the centres, and falls back
// on the first point and its centre when both pairs are too close together to give a direction.
vec2 sign_reference_direction(vec2 q1, vec2 q2, vec2 p1, vec2 p2) {
    const double gap = distance(q1, q2), spacing = distance(p1, p2);
    if (gap < res_linear() && spacing < res_linear()) return unit(q1 - p1);
    if (gap >= length_tolerance()) return unit(q1 - q2);
    return spacing < length_tolerance() ? unit(q1 - p1) : unit(p1 - p2);
}

sign_code sign_code_from_points(vec2 q1, vec2 q2, vec2 p1, vec2 p2, std::optional<vec2> direction) {
    const vec2 u = direction ? *direction : sign_reference_direction(q1, q2, p1, p2);
    const double r = res_linear();
    // The first two signs are positive within the tolerance of zero, the third negative. On a line
    // with q1 = 5, q2 = 9, p1 = 0 and p2 = 9, the direction is -1 and the products are -5, 0 and
    // 9, which is index 6. q2 lies on p2, so the value is 6 + 16 + 64 = 86.
    const std::uint32_t signs = index_of(dot(q1 - p1, u) > -r, dot(q2 - p2, u) > -r, dot(p1 - p2, u) > r);
    const std::uint32_t coincident =
        index_of(distance(q1, p1) < r, distance(q2, p2) < r, distance(p1, p2) < r);
    return sign_code{signs | coincident << coincidence_shift | sign_code::flag_form};
}

sign_match sign_code_check(vec2 q1, vec2 q2, vec2 p1, vec2 p2, sign_code code, sign_mask mask) {
    const vec2 u = sign_reference_direction(q1, q2, p1, p2);
    const auto matches_along = [&](vec2 direction) {
        // The coincidence and form bits also differ here, but the mask keeps only the signs asked
        // for.
        const std::uint32_t differing =
            sign_code_from_points(q1, q2, p1, p2, direction).value ^ index_of(code.signs());
        return (differing & index_of(mask.first, mask.second, mask.third)) == 0;
    };
    if (matches_along(u)) return sign_match::same;
    // The signs are taken again along the opposite direction, not just inverted, because a
    // coincident pair keeps its sign both ways.
    return matches_along(-u) ? sign_match::reversed : sign_match::different;
}

sign_code sign_code_of_pair(const internal_geometry& first, const internal_geometry& second,
                            const dimension_data& data) {
    if (!first.is_circle() && !second.is_circle()) return {};
    measured_end a(first, data), b(second, data);
    if (!a.position.exists() || !b.position.exists()) return {};
    // Without help positions the code of points and circles is that of their centres and radii, and a point's
    // centre is where the search for the nearest points would leave it: on the point.
    if (!a.has_help && !b.has_help && is_point_or_circle(first.kind()) && is_point_or_circle(second.kind()))
        return circle_pair_configuration(a.own_centre(), b.own_centre(), a.radius(), b.radius());
    curve_solution solution;
    find_extreme_positions(a, b, solution);

    // Read only after the search, since the centre of a curve that is no circle is its moved
    // position.
    const vec2 p1 = a.centre(), p2 = b.centre();
    // A help position picks a side of its curve, except that for a tangent it counts only on a
    // circle.
    const auto chooses_side = [&](const measured_end& end) {
        return end.has_help && (data.type() != d_type::tangent || end.geometry.is_circle());
    };
    if (!chooses_side(a) && !chooses_side(b))
        return circle_pair_configuration(p1, p2, a.radius(), b.radius());

    // At the end of a curve the two points need not lie on a common normal.
    std::optional<vec2> direction;
    if (a.at_limit(solution) || b.at_limit(solution)) {
        // Centres this close give no usable direction, so the line from the first centre to the
        // point at its limit replaces theirs. If both ends are at a limit, the first is used.
        const bool concentric = distance(p1, p2) < std::max(res_linear(), length_tolerance());
        direction = unit(concentric ? (a.at_limit(solution) ? a : b).point() - p1 : p1 - p2);
    }
    return sign_code_from_points(a.point(), b.point(), p1, p2, direction);
}

circle_side circle_side_case(sign_code code, const internal_geometry& first,
                             const internal_geometry& second) {
    if (first.is_circle() == second.is_circle())
        return first.is_circle() ? circle_side::two_circles : circle_side::no_circle;
    const sign_triple s = code.signs();
    // Exactly one of the two is a circle from here on, and its own sign tells whether the measured
    // point lies beyond the centre. An unset code reads as (0, 0, +1) and so ends as `outside`.
    if (first.is_circle() ? s.first == 1 : s.second == -1) return circle_side::far_side;
    return s.third == -1 ? circle_side::inside : circle_side::outside;
}

} // namespace rkn
