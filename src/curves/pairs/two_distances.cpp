#include "curves/pairs/two_distances.h"

#include "curves/measure/help_positions.h"
#include "curves/pairs/curve_sides.h"
#include "curves/pairs/distance_angle.h"
#include "curves/pairs/match.h"
#include "curves/pairs/moved_copy.h"
#include "curves/pairs/shape_pair.h"
#include "curves/pairs/two_distances_curves.h"
#include "geometry/relations/distances.h"

#include <cmath>
#include <utility>

namespace rkn {
namespace {

// A code is 1 plus these bits.
constexpr int other_solution = 1;
constexpr int second_criterion = 2;

bool has_bit(int code, int bit) { return ((code - 1) & bit) != 0; }

readiness translated(vec2 shift, readiness result, transform& motion) {
    if (!is_finite(shift)) return readiness::not_placed;
    motion.translate(shift);
    return result;
}

// ---- A point from two points

// Placed points p0 and p1 are to lie at d0 and d1 from c0 and c1. Most often both are the one point being
// placed, which is then read once.
struct two_circles {
    two_circles(const pair_problem& a, const pair_problem& b)
        : p0(a.placed->generic_point()), p1(b.placed == a.placed ? p0 : b.placed->generic_point()),
          c0(a.given->generic_point()), c1(b.given->generic_point()), d0(std::abs(a.value)),
          d1(std::abs(b.value)) {}
    // The placed points stand at `first` and `second`.
    two_circles(vec2 first, vec2 second, const pair_problem& a, const pair_problem& b)
        : p0(first), p1(second), c0(a.given->generic_point()), c1(b.given->generic_point()),
          d0(std::abs(a.value)), d1(std::abs(b.value)) {}

    double error0(vec2 shift) const { return distance(p0 + shift, c0) - d0; }
    double error1(vec2 shift) const { return distance(p1 + shift, c1) - d1; }
    bool holds(vec2 shift) const {
        return std::abs(error0(shift)) <= res_linear() && std::abs(error1(shift)) <= res_linear();
    }

    // Circles that touch only within the resolution leave the point of contact a little uncertain.
    std::optional<vec2> touching_shift(vec2 estimate, bool internally) const {
        vec2 shift = estimate;
        if (std::abs(error0(shift)) > res_linear()) shift = estimate - error0(shift) * unit(p0 - c0);
        if (std::abs(error1(shift)) > res_linear()) shift = estimate - error1(shift) * unit(p1 - c1);
        if (holds(shift)) return shift;
        if (!internally) return std::nullopt;
        shift = (c0 + c1) / 2 + (d0 > d1 ? 1 : -1) * ((d0 + d1) / 2) * unit(c1 - c0) - p0;
        return holds(shift) ? std::optional(shift) : std::nullopt;
    }

    vec2 p0, p1, c0, c1;
    double d0, d1;
};

// `k` holds the circles of `a` and `b`, read once by the caller. Inline, as the commonest placement of all.
[[gnu::always_inline]] inline readiness point_from_points(const two_circles& k, const pair_problem& a,
                                                          const pair_problem& b, int code,
                                                          transform& motion) {
    const vec2 body = k.p0 - k.p1, centres = k.c0 - body - k.c1;
    const double gap = length(centres), sum = k.d0 + k.d1, difference = std::abs(k.d0 - k.d1);
    if (gap < res_linear()) {
        if (difference > res_linear()) return readiness::not_placed;
        return translated(k.c1 - k.d1 * unit(k.c1 - k.p1) - k.p1, readiness::degenerate, motion);
    }
    if (gap - res_linear() > sum || difference > gap + res_linear()) return readiness::not_placed;

    const vec2 to_foot = k.c1 + ((1 - (k.d0 - k.d1) * sum / (gap * gap)) / 2) * centres - k.p1;
    const bool internally = difference > gap - res_linear();
    if (internally || gap + res_linear() > sum) {
        const std::optional<vec2> shift = k.touching_shift(to_foot, internally);
        return shift ? translated(*shift, readiness::degenerate, motion) : readiness::not_placed;
    }

    const double heron = (sum - gap) * (gap + difference) * (gap - difference) * (sum + gap);
    const vec2 rise = (std::sqrt(heron) / (2 * gap * gap)) * perp(centres);
    const vec2 first = to_foot + rise;
    bool take_second = false;
    // A body of one point has no length, so it never lies along the line of the references: the commonest
    // placement, of one point, is spared the test.
    if (k.p0 != k.p1 && std::abs(cross(k.c0 - k.c1, body)) < res_angular() && length(body) > res_linear()) {
        const bool left = cross((k.p0 + k.p1) / 2 + first - k.c0, k.c0 - k.c1) < 0;
        take_second = left != has_bit(code, second_criterion);
    } else {
        const bool clockwise = cross(unit(k.p0 + first - k.c0), unit(k.p1 + first - k.c1)) < -res_angular();
        take_second = clockwise != (has_bit(code, other_solution) != ((a.value < 0) != (b.value < 0)));
    }
    return translated(take_second ? to_foot - rise : first, readiness::placed, motion);
}

readiness point_from_points(const pair_problem& a, const pair_problem& b, int code, transform& motion) {
    return point_from_points(two_circles(a, b), a, b, code, motion);
}

// Two points of one body that no translation can place are first turned along the line of the references.
readiness point_from_points_turning(const pair_problem& a, const pair_problem& b, int code,
                                    transform& motion) {
    const two_circles k(a, b);
    if (distance(k.p0, k.p1) < length_tolerance()) return point_from_points(k, a, b, code, motion);

    transform step;
    readiness result = point_from_points(k, a, b, code, step);
    if (result != readiness::placed) {
        const vec2 along = unit(k.c0 - k.c1);
        step = transform{};
        turn_onto(unit(k.p0 - k.p1), distance(k.c0, k.c1) > k.d0 + k.d1 ? along : -along, {}, step);
        const moved_copy first(*a.placed, step), second(*b.placed, step);
        result = point_from_points(a.on(first), b.on(second), code, step);
    }
    if (is_placed(result)) motion.then(step);
    return result;
}

// ---- A line from two points

// The reference points of `a` and `b`, read once when both pairs measure from the same geometry. Inline,
// with the common placements that ask it.
[[gnu::always_inline]] inline std::pair<vec2, vec2> given_points(const pair_problem& a,
                                                                 const pair_problem& b) {
    const vec2 c0 = a.given->generic_point();
    return {c0, b.given == a.given ? c0 : b.given->generic_point()};
}

// `q0` and `u0` are the point and direction of the first placed line, `u1` the direction of the second, and
// `c0` and `c1` the reference points, as the caller has read them. Inline, with the common placements that
// ask it.
[[gnu::always_inline]] inline readiness translate_lines_to_points(const pair_problem& a,
                                                                  const pair_problem& b, vec2 q0, vec2 u0,
                                                                  vec2 u1, vec2 c0, vec2 c1,
                                                                  transform& motion) {
    // The second reference has to end up on the lines through these two.
    const vec2 a0 = q0 + a.value_by_side() * perp(u0) + (c1 - c0);
    const vec2 a1 = b.placed->line_point() + b.value_by_side() * perp(u1);
    const double gap = cross(u1, a1 - a0);
    if (std::abs(cross(u1, u0)) > res_angular())
        return translated(c1 - (a0 + (gap / cross(u1, u0)) * u0), readiness::placed, motion);
    if (std::abs(gap) >= res_linear()) return readiness::not_placed;
    return translated(c1 - (a0 + dot(c1 - a0, u0) * u0),
                      std::abs(gap) > length_tolerance() ? readiness::degenerate : readiness::placed, motion);
}

readiness lines_from_points_by_translation(const pair_problem& a, const pair_problem& b, transform& motion) {
    const auto [c0, c1] = given_points(a, b);
    return translate_lines_to_points(a, b, a.placed->line_point(), a.placed->line_direction(),
                                     b.placed->line_direction(), c0, c1, motion);
}

// line_from_points with the reference points that `references` reads. Where the two coincide and the
// distances agree, the line goes to the first reference, and `at_one_reference` answers. Inline, as the way
// to place a point from two lines.
template <class References, class AtOneReference>
[[gnu::always_inline]] inline readiness
line_from_points_at(const pair_problem& a, const pair_problem& b, References references, int code,
                    transform& motion, AtOneReference at_one_reference) {
    const vec2 q = a.placed->line_point(), u = a.placed->line_direction(), u1 = b.placed->line_direction();
    if (std::abs(cross(u, u1)) > res_epsilon) {
        const auto [c0, c1] = references();
        return translate_lines_to_points(a, b, q, u, u1, c0, c1, motion);
    }

    // Both distances, referred to the first line.
    const double d0 = a.signed_value();
    const double d1 = (dot(u, u1) < 0 ? -1 : 1) * b.signed_value() + cross(b.placed->line_point() - q, u);
    const auto [c0, c1] = references();
    const double gap = distance(c0, c1), rise = d0 - d1;
    if (gap < res_linear()) {
        if (std::abs(rise) > res_linear()) return readiness::not_placed;
        return at_one_reference();
    }
    if (std::abs(rise) > res_linear() + gap) return readiness::not_placed;

    const bool two_solutions = std::abs(rise) < gap - res_linear();
    const double run = two_solutions ? std::sqrt((gap - rise) * (gap + rise)) : 0.0;
    const vec2 w = (c0 - c1) / gap;
    const vec2 direction = unit((code > 1 ? -run : run) * w - rise * perp(w));
    const double shortfall = cross((c0 + c1) / 2 - q, direction) - (d0 + d1) / 2;
    const double sine = cross(u, direction);
    turn_onto(u, direction, q, motion);
    motion.translate(shortfall * perp(direction));
    // This slide makes the whole a turn about the point where the old line and the new one cross. Past a
    // quarter turn that turn carries the line's point on beyond the crossing, as far as the lines are near
    // to parallel, where a line nearly reversed would be left with numbers too large to place it within the
    // tolerance: such a line turns about its own point instead.
    if (const double cosine = dot(u, direction); std::abs(sine) > res_angular() && cosine > 0)
        motion.translate(-shortfall * sine / (1 + cosine) * direction);

    const bool too_short = 1000 * gap < length_tolerance() / res_epsilon;
    return two_solutions && !too_short ? readiness::placed : readiness::degenerate;
}

// Inline, as the way to place a point from two lines: that placement places the lines against the point.
[[gnu::always_inline]] inline readiness line_from_points(const pair_problem& a, const pair_problem& b,
                                                         int code, transform& motion) {
    return line_from_points_at(
        a, b, [&] { return given_points(a, b); }, code, motion,
        [&] {
            move_line_to_point(a, motion);
            return readiness::degenerate;
        });
}

// ---- A point from lines

// `p` and `q` are the placed points of `point` and `line`, as the caller has read them.
readiness point_from_point_and_line(const pair_problem& point, const pair_problem& line, vec2 p, vec2 q,
                                    int code, transform& motion) {
    const vec2 c = point.given->generic_point();
    const vec2 origin = line.given->line_point() + (p - q);
    const vec2 w = line.given->line_direction();
    const double radius = std::abs(point.value);
    const double wanted = line.side() == 0 ? -std::abs(line.value) : line.value_by_side();
    const double height = wanted - cross(c - origin, w);
    if (radius < std::abs(height) - res_linear()) return readiness::not_placed;

    const vec2 to_foot = c + height * perp(w) - p;
    if (radius <= std::abs(height) + res_linear()) return translated(to_foot, readiness::degenerate, motion);

    const vec2 run = std::sqrt((radius - height) * (radius + height)) * w;
    bool backwards = has_bit(code, other_solution) != (point.value < 0);
    if (has_bit(code, second_criterion)) {
        const double lead = length(to_foot + run) - length(to_foot - run);
        if (std::abs(lead) > res_linear()) backwards = lead > 0;
    }
    return translated(backwards ? to_foot - run : to_foot + run, readiness::placed, motion);
}

readiness point_from_point_and_line(const pair_problem& point, const pair_problem& line, int code,
                                    transform& motion) {
    const vec2 p = point.placed->generic_point();
    return point_from_point_and_line(point, line, p, line.placed->generic_point(), code, motion);
}

// The given geometry is placed against the placed one, and the motion taken the other way.
template <class Place>
readiness by_reversal(const pair_problem& a, const pair_problem& b, transform& motion, Place place) {
    transform reverse;
    const readiness result = place(a.reversed(), b.reversed(), reverse);
    if (is_placed(result)) motion.then(*inverse(reverse));
    return result;
}

readiness point_from_lines(const pair_problem& a, const pair_problem& b, int code, bool translate_only,
                           transform& motion) {
    if (translate_only)
        return is_placed(by_reversal(a, b, motion, lines_from_points_by_translation)) ? readiness::placed
                                                                                      : readiness::not_placed;
    return by_reversal(a, b, motion,
                       [code](const pair_problem& x, const pair_problem& y, transform& reverse) {
                           return line_from_points(x, y, code, reverse);
                       });
}

// ---- Two crossing lines, each from a parallel

readiness lines_from_lines(const pair_problem& a, const pair_problem& b, transform& motion) {
    // Each line alone would move across itself; the body takes the one shift that does both.
    transform first, second;
    const vec2 u0 = a.placed->line_direction(), u1 = b.placed->line_direction();
    if (!line_line_intersection(*a.placed, *b.placed) || !is_placed(move_line_to_line(a, first)) ||
        !is_placed(move_line_to_line(b, second)))
        return readiness::not_placed;
    const double slide = cross(second.translation() - first.translation(), u1) / cross(u0, u1);
    return translated(first.translation() + slide * u0, readiness::placed, motion);
}

// ---- Reading the code

// From the given point to the placed one, as the caller has read them. Concentric circles go by the points
// that are dimensioned.
vec2 arm(const pair_problem& pair, vec2 placed, vec2 given) {
    // Not `<`: a distance that is not a number counts as concentric.
    const bool concentric =
        !(distance(placed, given) >= res_linear()) && (pair.placed->is_circle() || pair.given->is_circle());
    if (concentric)
        return attach_point(*pair.given, pair.dimension) - attach_point(*pair.placed, pair.dimension);
    return unit(placed - given);
}

vec2 arm(const pair_problem& pair) {
    return arm(pair, pair.placed->generic_point(), pair.given->generic_point());
}

int side_code_point_point(const pair_problem& a, const pair_problem& b) {
    const two_circles k(a, b);
    const bool clockwise = cross(unit(arm(a, k.p0, k.c0)), unit(arm(b, k.p1, k.c1))) < -res_angular();
    const bool left = cross((k.p0 + k.p1) / 2 - k.c0, k.c0 - k.c1) < 0;
    return 1 + (clockwise ? other_solution : 0) + (left ? second_criterion : 0);
}

int side_code_point_line(const pair_problem& point, const pair_problem& line) {
    const double along = dot(arm(point), line.given->line_direction());
    return 1 + (along < 0 ? other_solution : 0) + (std::abs(along) < res_linear() ? second_criterion : 0);
}

int side_code_line_points(const pair_problem& a, const pair_problem& b) {
    return dot(a.given->generic_point() - b.given->generic_point(), a.placed->line_direction()) < 0 ? 2 : 1;
}

bool takes_ellipse_case(const pair_problem& to_curve, bool translate_only) {
    return to_curve.given->is_ellipse() && (translate_only || !to_curve.given->is_bounded());
}

// Every case takes a reference point before a line, and a line before a curve.
bool out_of_order(const pair_problem& a, const pair_problem& b) {
    return a.given->shape() > b.given->shape();
}

int distinct_or_none(const pair_problem& a, const pair_problem& b) {
    return help_positions_differ(a, b) ? 0 : configuration_result::none;
}

configuration_result compare_point(const pair_problem& a, const pair_problem& b, bool translate_only) {
    switch (shapes_of(*a.given, *b.given)) {
    case shape_pair::point_point: return side_code_point_point(a, b);
    case shape_pair::point_line: return side_code_point_line(a, b);
    case shape_pair::line_line: return translate_only ? 0 : side_code_line_points(a.reversed(), b.reversed());
    case shape_pair::point_curve:
        return {takes_ellipse_case(b, translate_only) ? side_code_point_ellipse(a, b)
                                                      : turn_code_point_pair(a, b),
                false};
    case shape_pair::line_curve: return {0, false};
    case shape_pair::curve_curve: return {distinct_or_none(a, b), false};
    default: return {};
    }
}

configuration_result compare_line(const pair_problem& a, const pair_problem& b, bool translate_only) {
    const shape_pair given = shapes_of(*a.given, *b.given);
    if (translate_only)
        return given == shape_pair::point_point || given == shape_pair::line_line
                   ? 0
                   : configuration_result::none;
    switch (given) {
    case shape_pair::point_point: return side_code_line_points(a, b);
    case shape_pair::point_curve: return {turn_code_line_curve(a, b), false};
    case shape_pair::curve_curve: return {0, false};
    default: return {};
    }
}

// Inline, as the way to the commonest placement, a point at two distances.
[[gnu::always_inline]] inline readiness place_point(const pair_problem& a, const pair_problem& b,
                                                    shape_pair given, int code, bool translate_only,
                                                    transform& motion) {
    switch (given) {
    case shape_pair::point_point:
        return translate_only ? point_from_points(a, b, code, motion)
                              : point_from_points_turning(a, b, code, motion);
    case shape_pair::point_line: return point_from_point_and_line(a, b, code, motion);
    case shape_pair::line_line: return point_from_lines(a, b, code, translate_only, motion);
    case shape_pair::point_curve:
        return takes_ellipse_case(b, translate_only) ? two_distance_point_ellipse(a, b, code, motion)
                                                     : two_distance_curve_point(a, b, code, motion);
    case shape_pair::line_curve: return two_distance_curve_line(a, b, motion);
    case shape_pair::curve_curve: return two_distance_curve_curve(a, b, motion);
    default: return readiness::not_placed;
    }
}

readiness place_line(const pair_problem& a, const pair_problem& b, shape_pair given, int code,
                     bool translate_only, transform& motion) {
    if (translate_only) {
        if (given == shape_pair::point_point) return lines_from_points_by_translation(a, b, motion);
        return given == shape_pair::line_line ? lines_from_lines(a, b, motion) : readiness::not_placed;
    }
    switch (given) {
    case shape_pair::point_point: return line_from_points(a, b, code, motion);
    case shape_pair::point_curve: return two_distance_line_curve_point(a, b, code, motion);
    case shape_pair::curve_curve: return two_distance_line_curve_curve(a, b, motion);
    default: return readiness::not_placed;
    }
}

bool is_curve_between_points(const pair_problem& a, const pair_problem& b) {
    return is_curve_shape(*a.placed) && shapes_of(*a.given, *b.given) == shape_pair::point_point;
}

} // namespace

configuration_result pair_problem_compare(const pair_problem& a, const pair_problem& b, bool translate_only) {
    if (a.placed->shape() != b.placed->shape()) return {};
    if (out_of_order(a, b)) return pair_problem_compare(b, a, translate_only);
    if (is_point_shape(*a.placed)) return compare_point(a, b, translate_only);
    if (is_line_shape(*a.placed)) return compare_line(a, b, translate_only);
    if (translate_only && is_curve_between_points(a, b)) return distinct_or_none(a.reversed(), b.reversed());
    return {};
}

std::optional<readiness> point_from_points_after(const pair_problem& a, const pair_problem& b,
                                                 const transform& followed, int code, transform& motion) {
    const vec2 placed = a.placed->generic_point_after(followed);
    const two_circles k(placed, placed, a, b);
    // Only a point that is not finite stands apart from itself; point_from_points_turning turns it, on
    // copies.
    if (!(distance(k.p0, k.p1) < length_tolerance())) return std::nullopt;
    motion.then(followed);
    return point_from_points(k, a, b, code, motion);
}

namespace {

// The steps of body_points_after, one for each shape of the given pair: forced inline, as steps of the
// commonest placements.

// The points of one body that `followed` has moved to `first` and `second`, each to be at its distance from a
// line.
[[gnu::always_inline]] inline std::optional<readiness>
points_from_lines_after(const pair_problem& a, const pair_problem& b, vec2 first, vec2 second,
                        const transform& followed, int code, transform& motion) {
    // As point_from_lines places them: the lines are placed against the points, and the motion taken back.
    // The line that goes to a reference would read the point where it was.
    bool at_one_reference = false;
    transform reverse;
    const readiness result = line_from_points_at(
        a.reversed(), b.reversed(), [&] { return std::pair(first, second); }, code, reverse,
        [&] {
            at_one_reference = true;
            return readiness::degenerate;
        });
    if (at_one_reference) return std::nullopt;
    motion.then(followed);
    if (is_placed(result)) motion.then(*inverse(reverse));
    return result;
}

// The same where `a` holds its point to a point and `b` its point to a line, or the other way about, as
// `given` says.
[[gnu::always_inline]] inline readiness
point_from_point_and_line_after(const pair_problem& a, const pair_problem& b, shape_pair given, vec2 first,
                                vec2 second, const transform& followed, int code, transform& motion) {
    motion.then(followed);
    const bool point_first = given == shape_pair::point_line;
    return point_from_point_and_line(point_first ? a : b, point_first ? b : a, point_first ? first : second,
                                     point_first ? second : first, code, motion);
}

// The same where each is to be at its distance from a point.
[[gnu::always_inline]] inline std::optional<readiness>
points_from_points_after(const pair_problem& a, const pair_problem& b, vec2 first, vec2 second,
                         const transform& followed, int code, transform& motion) {
    // Two points that stand apart may have to turn. The step is tried alone, as point_from_points_turning
    // tries it: where it fails they are turned, on moved copies that only pair_problem_distance makes.
    const two_circles k(first, second, a, b);
    const bool apart = !(distance(k.p0, k.p1) < length_tolerance());
    transform step;
    if (!apart) motion.then(followed);
    const readiness result = point_from_points(k, a, b, code, apart ? step : motion);
    if (!apart) return result;
    if (result != readiness::placed) return std::nullopt;
    motion.then(followed);
    motion.then(step);
    return readiness::placed;
}

} // namespace

std::optional<readiness> body_points_after(const pair_problem& a, const pair_problem& b,
                                           const transform& followed, int code, transform& motion) {
    if (!is_point_shape(*a.placed) || (b.placed != a.placed && !is_point_shape(*b.placed)))
        return std::nullopt;
    const shape_pair given = shapes_of(*a.given, *b.given);
    if (given != shape_pair::point_point && given != shape_pair::point_line &&
        given != shape_pair::line_point && given != shape_pair::line_line)
        return std::nullopt;
    const vec2 first = a.placed->generic_point_after(followed);
    const vec2 second = b.placed == a.placed ? first : b.placed->generic_point_after(followed);
    if (given == shape_pair::line_line)
        return points_from_lines_after(a, b, first, second, followed, code, motion);
    if (given == shape_pair::point_point)
        return points_from_points_after(a, b, first, second, followed, code, motion);
    return point_from_point_and_line_after(a, b, given, first, second, followed, code, motion);
}

readiness pair_problem_distance(const pair_problem& a, const pair_problem& b, int code, transform& motion,
                                bool translate_only) {
    const shape_class placed = a.placed->shape();
    if (b.placed != a.placed && placed != b.placed->shape()) return readiness::not_placed;
    const shape_class given_a = a.given->shape(), given_b = b.given->shape();
    if (given_a > given_b) return pair_problem_distance(b, a, code, motion, translate_only);
    const shape_pair given = shapes_of(given_a, given_b);
    if (placed == shape_class::point) return place_point(a, b, given, code, translate_only, motion);
    if (placed == shape_class::line) return place_line(a, b, given, code, translate_only, motion);
    if (translate_only && placed == shape_class::curve && given == shape_pair::point_point)
        return by_reversal(a, b, motion, two_distance_curve_curve);
    return readiness::not_placed;
}

} // namespace rkn
