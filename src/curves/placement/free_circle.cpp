/*
 * Finds a circle whose centre and radius are both still open, from its rim constraints to lines,
 * points or circles, or its radius alone once the centre is known. The functions for free circles
 * first settle a radius, staying near the present one where a solution allows it, and then find
 * the centre that goes with it. What they find is written to a motion whose offset carries the
 * change of radius. Where a point is involved there are two mirror solutions, so a code is read
 * from the present position first and handed to the matching replace function, which keeps to that
 * solution or, with `flip`, takes the other. The measures rate the same configurations from 0 to
 * 1.
 */
#include "curves/placement/free_circle.h"

#include "curves/measure/dimension_positions.h"
#include "curves/measure/dimension_values.h"
#include "curves/measure/start_position.h"
#include "curves/pairs/distance_angle.h"
#include "curves/pairs/moved_copy.h"
#include "curves/pairs/two_distances.h"
#include "curves/placement/circle_curve_side.h"
#include "curves/placement/circles/side_rules.h"
#include "host/context.h"

#include <algorithm>
#include <cmath>

namespace rkn {
namespace {

// A code is 1 plus these bits. Between two points the first two are those of pair_problem_compare.
constexpr int other_solution = 1;
constexpr int right_of_line = 2;
constexpr int centre_on_line = 4; // with a line: the side has to come from the point
// Shares its value with centre_on_line, so a code may only be read by the replace function of the
// pairing that made it.
constexpr int lower_radii = 4;    // between two points: the radius is below the range that has no circle

// In a trial pass the radius has been jigged by this much. A radius that is forced to a limit keeps the jig,
// so that the circle is still seen to be under defined.
double jig_of(const pair_problem& rim) {
    return in_trial_mode() ? rim.placed->mode_transform().offset0 : 0.0;
}

// Whether the circle runs the same way as the given geometry where they touch.
std::optional<bool> touches_in_same_sense(const pair_problem& rim, circle_shape circle, vec2 contact,
                                          double t) {
    // For a line the centre must lie to its left. For two circles `contact` is the given centre,
    // and one must lie within the other: radii 5 and 3 run the same way with centres 2 apart, but
    // not 8 apart. A point has no sense, and gives nothing.
    const internal_geometry& given = *rim.given;
    const vec2 arm = circle.centre - contact;
    if (given.is_line()) return cross(arm, given.line_direction()) <= -res_linear();
    if (given.is_circle())
        return length(arm) <= std::max(circle.radius, given.circle_radius()) - res_linear();
    if (given.is_curve()) return cross(arm, given.derivative_at(t)) <= -res_linear() * res_linear();
    return std::nullopt;
}

readiness between_parallels(const pair_problem& a, rim_line first, rim_line second, transform& motion) {
    const circle_shape now = present_circle(a);
    const auto foot = [&](rim_line l) {
        return l.point + dot(now.centre - l.point, l.direction) * l.direction;
    };
    const auto centre = [&](rim_line l, double radius) {
        return foot(l) + (radius + l.offset) * perp(l.direction);
    };
    const vec2 gap = centre(first, 0) - centre(second, 0);
    const double radius = length(gap) / 2;

    if (std::abs(first.offset) >= length_tolerance() || std::abs(second.offset) >= length_tolerance()) {
        // Half the gap carries no sign, so lines that face the same way or away from each other
        // also give a radius. Only comparing the two centres shows that no circle fits.
        if (distance(centre(first, radius), centre(second, radius)) > res_linear())
            return readiness::not_placed;
        return move_circle(a, {centre(first, radius), radius}, readiness::placed, motion);
    }
    if (std::abs(cross(gap, first.direction)) >= res_linear())
        return move_circle(a, {(foot(first) + foot(second)) / 2, radius}, readiness::placed, motion);
    // One line twice: on one side any radius will do, on both sides none but zero.
    if (dot(first.direction, second.direction) > 0)
        return move_point_to_line({now.radius, a.placed, a.given, a.dimension, a.first_end}, motion);
    return move_circle(a, {foot(first), 0.0}, readiness::placed, motion);
}

// Circles about two points have a common point for radii outside (low, high)...
double radius_outside(double radius, double low, double high, bool prefers_low, double jig) {
    // A radius within the resolution of a limit snaps to it, and one between the limits is pushed
    // out. For points 10 apart without offsets the limits are -5 and 5, so radius 3 becomes 5; the
    // lower limit is taken only where it is a positive radius.
    const double t = res_linear();
    if (radius < low - t || radius >= high + t) return radius;
    if (radius < low + t) return low;
    if (radius >= high - t) return high;
    return prefers_low && low > t ? low : high + std::abs(jig);
}

// ... or for radii inside it.
double radius_inside(double radius, double low, double high, double jig) {
    // The limits are tested without the jig, which is then turned inwards so that the result stays
    // in range. With limits 4 and 10 and a jig of 0.1, radius 3 becomes 4.1, and 10.05 becomes
    // 9.85.
    const double unjigged = radius - jig;
    if (unjigged < low) return std::min(low + jig, high);
    if (unjigged > high) return std::max(high - jig, low);
    if (jig < (high - low) / 2) return radius <= high ? radius : unjigged - jig;
    return unjigged - low <= high - unjigged ? std::min(radius, high) : std::max(unjigged - jig, low);
}

// An offset within the resolution of zero counts as negative.
double sign_of_offset(double offset) { return offset > res_linear() ? 1.0 : -1.0; }

double sign_of_wanted_offset(const pair_problem& rim) {
    // The centre distance is |radius + offset|, so a circle of radius 5 against one of radius 3
    // has its centre 2 away in the same sense, offset -3, and 8 away in the opposite one. This
    // agrees with touches_in_same_sense.
    if (rim.is_directed()) return rim.same_sense() ? -1.0 : 1.0;
    return sign_of_offset(signed_radius_offset(rim));
}

} // namespace

readiness replace_circle_at_centre(const internal_geometry& centre_geometry, const pair_problem& rim,
                                   transform& motion) {
    const vec2 centre = centre_geometry.generic_point();
    // Centre and rim constraint name the same point, so there is no contact to look for and the
    // value itself is the radius.
    if (&centre_geometry == rim.given && rim.given->is_point())
        return move_circle(rim, {centre, std::abs(rim.value)}, readiness::placed, motion);

    position_record contact = blank_position(*rim.given, rim.dimension);
    if (is_point_or_circle(rim.given->kind())) {
        contact.set_point(rim.given->generic_point());
    } else if (rim.given->is_line()) {
        contact.set_point(point_foot_on_line(centre, *rim.given));
    } else {
        // The search on a general curve needs the circle where it is going to be, so a copy with
        // its present radius is shifted to the new centre.
        const moved_copy centred(*rim.placed,
                                 transform::translation_by(centre - rim.placed->circle_center()));
        position_record on_circle(centred);
        // The positions and signs are ordered by the ends of the constraint, not by which geometry
        // is being placed.
        const side_result found =
            rim.first_end
                ? dimension_positions(centred, *rim.given, *rim.dimension, rim.signs, on_circle, contact)
                : dimension_positions(*rim.given, centred, *rim.dimension, rim.signs, contact, on_circle);
        if (found == side_result::failed) return readiness::not_placed;
        store_found_parameter(*rim.given, rim.dimension, contact.parameter());
    }

    const vec2 point = contact.point();
    const circle_shape circle{
        centre, radius_from_centre_distance(rim, distance(centre, point), radius_or_zero(*rim.given))};
    // Where the sense cannot be told, the wanted one is assumed and the circle passes.
    if (rim.is_directed() &&
        touches_in_same_sense(rim, circle, point, contact.parameter()).value_or(rim.same_sense()) !=
            rim.same_sense())
        return readiness::not_placed;
    return move_circle(rim, circle, readiness::placed, motion);
}

readiness apply_circle_at_centre(const internal_geometry& centre, internal_geometry& circle,
                                 const pair_problem& rim) {
    transform motion;
    const readiness result = replace_circle_at_centre(centre, rim, motion);
    if (!is_placed(result)) return result;
    // The tests below see the move only through `rim`, so `circle` has to be the geometry that
    // rim.placed points to. When one of them answers not_placed the circle has already been moved.
    circle.compose_mode_transform(motion);
    if (!distance_holds(rim)) return readiness::not_placed;

    // The side tests take the geometry at the constraint's first end first, and run only when the
    // options hold sides strictly.
    const pair_problem ordered = rim.first_end ? rim : rim.reversed();
    const bool changed_side =
        current_options().chirality_strict &&
        circle_side_case(rim.signs, *ordered.placed, *ordered.given) == circle_side::outside &&
        circle_curve_help_point_rejected(*ordered.placed, *ordered.given, *rim.dimension);
    return changed_side ? readiness::not_placed : result;
}

readiness place_identical_circle(internal_geometry& circle, const internal_geometry& target) {
    circle.translate_mode_transform(target.generic_point() - circle.generic_point());
    circle.set_circle_radius(target.circle_radius());
    return readiness::placed;
}

readiness replace_free_circle_two_lines(const pair_problem& a, const pair_problem& b, transform& motion) {
    const rim_line first = wanted_rim_line(a), second = wanted_rim_line(b);
    const vec2 u1 = first.direction, u2 = second.direction;
    const double c = dot(u1, u2), s = cross(u1, u2);
    if (std::abs(s) < res_angular()) return between_parallels(a, first, second, motion);

    // As the lines close up to face each other the radius passes smoothly from the present one to half their
    // gap.
    const circle_shape now = present_circle(a);
    const double h1 = cross(first.point - now.centre, u1) + first.offset;
    const double h2 = cross(second.point - now.centre, u2) + second.offset;
    const double radius = c > 0 ? now.radius : s * s * now.radius - (h1 + h2) * c * c / 2;
    // The centre has to end with h + radius = 0 for both lines. The sum and the difference of two
    // unit directions are perpendicular, so each step corrects its part without disturbing the
    // other; a vanishing one is skipped, as it would be divided by. From the crossing of two
    // perpendicular lines, radius 2 moves the centre to 2 from each.
    vec2 centre = now.centre;
    if (const double sum = length_squared(u1 + u2); sum >= 2 * res_epsilon)
        centre += ((2 * radius + h1 + h2) / sum) * perp(u1 + u2);
    if (const double difference = length_squared(u1 - u2); difference >= 2 * res_epsilon)
        centre += ((h1 - h2) / difference) * perp(u1 - u2);
    return move_circle(a, {centre, radius}, readiness::placed, motion);
}

int circle_point_line_code(const pair_problem& point, const pair_problem& line) {
    const circle_shape now = present_circle(point);
    // A negative reach puts the centre across the line from the side that the code names, so the
    // bit compares the two signs. The replace function multiplies side by reach again and returns
    // to the same place.
    const double reach = now.radius + signed_circle_offset(line);
    const bool on_right = cross(now.centre - line.given->line_point(), line.given->line_direction()) >= 0;
    return 1 + ((pair_problem_compare(point, line).code - 1) & other_solution) +
           (on_right == (reach > 0) ? right_of_line : 0) +
           (std::abs(reach) < res_linear() ? centre_on_line : 0);
}

readiness replace_free_circle_point_line(const pair_problem& point, const pair_problem& line, int code,
                                         bool flip, transform& motion) {
    const int bits = code - 1;
    const vec2 p = point.given->generic_point(), u = line.given->line_direction();
    const double height = cross(p - line.given->line_point(), u);
    const double point_offset = wanted_rim_point(point).offset;

    double side = (bits & right_of_line) ? 1 : -1;
    if (line.is_directed())
        side = line.same_sense() ? -1 : 1;
    else if (line.dimension &&
             (line.first_end ? line.dimension->first_end_flipped : line.dimension->second_end_flipped))
        side = -side;
    // Comes last, as it overrides both the sense and the flipped ends: with no reach the circle
    // itself shows no side.
    if (bits & centre_on_line) side = height > 0 ? 1 : -1;

    // The centres lie on a parabola, whose vertex has the least radius; or the greatest, when it opens
    // backwards.
    const double gap = side * height + point_offset - signed_radius_offset(line);
    const bool flat = std::abs(gap) < res_linear();
    // copysign turns the jig towards the radii that have a solution, whichever sign it came with.
    const double limit = gap / 2 - point_offset + (flat ? 0.0 : std::copysign(jig_of(point), gap));
    double radius = present_circle(point).radius;
    if (!flat && (gap > 0 ? radius < limit + res_linear() : radius > limit - res_linear())) radius = limit;

    const double beyond_vertex = gap / 2 - (point_offset + radius);
    const bool single = flat || std::abs(beyond_vertex) < res_linear();
    // Without offsets, a point 4 from the line and radius 5 give gap 4 and beyond_vertex -3. The
    // run is then the root of 24 and the centre is 5 from the line, 1 further than the point, so
    // that it is 5 from the point as well.
    const double run = single ? 0.0 : std::sqrt(-2 * gap * beyond_vertex);
    const bool backwards = ((bits & other_solution) != 0) != flip;
    const vec2 centre = p - (gap / 2 + beyond_vertex) * side * perp(u) + (backwards ? -run : run) * u;
    return move_circle(point, {centre, radius}, single ? readiness::degenerate : readiness::placed, motion);
}

int circle_two_point_code(const pair_problem& a, const pair_problem& b) {
    const double gap = distance(a.given->generic_point(), b.given->generic_point());
    const double sa = signed_circle_offset(a), sb = signed_circle_offset(b);
    // With points 4 apart and both offsets -10, radii between 8 and 12 have no circle. A present
    // radius of 5 sets the bit, so that the replacement stays below the range.
    const bool low = (sa - sb) * (sa - sb) - gap * gap <= -res_linear() &&
                     a.placed->circle_radius() < (-gap - sa - sb) / 2 + res_linear();
    return pair_problem_compare(a, b).code + (low ? lower_radii : 0);
}

readiness replace_free_circle_two_points(pair_problem a, pair_problem b, int code, bool flip,
                                         transform& motion) {
    const int bits = (code - 1) ^ (flip ? other_solution : 0);
    const double gap = distance(a.given->generic_point(), b.given->generic_point());
    const double sa = sign_of_wanted_offset(a) * std::abs(signed_radius_offset(a));
    const double sb = sign_of_wanted_offset(b) * std::abs(signed_radius_offset(b));
    const double low = (-gap - sa - sb) / 2, high = (gap - sa - sb) / 2;
    // When the offsets differ by less than the gap, the circles about the points miss each other
    // only between low and high; when by more, they meet only there. Offsets -10 and -2 with
    // points 4 apart allow radii 4 to 8.
    const double excess = (sa - sb) * (sa - sb) - gap * gap;

    const double present = a.placed->circle_radius();
    double radius = present;
    if (excess < -res_linear()) {
        radius = radius_outside(present, low, high, (bits & lower_radii) != 0, jig_of(a));
    } else if (excess > res_linear()) {
        if (!radius_allowed(a, high)) return readiness::not_placed;
        radius = radius_inside(present, low, high, jig_of(a));
    }

    // With the radius settled, the centre is a point at two known distances. The records are taken
    // by value so that these targets do not reach the caller's.
    a.value = std::abs(radius + sa);
    b.value = std::abs(radius + sb);
    const readiness result = pair_problem_distance(a, b, bits + 1, motion);
    // The motion so far only places the centre; the change of radius is added to it as an offset.
    if (is_placed(result)) motion.shift_offset0(radius - present);
    return result;
}

double free_circle_two_points_measure(const pair_problem& a, const pair_problem& b) {
    const double gap = distance(a.given->generic_point(), b.given->generic_point());
    if (gap < res_linear()) return 0.0;
    const double sa = signed_circle_offset(a), sb = signed_circle_offset(b);
    const double larger = std::max(sa, sb), lesser = std::min(sa, sb);
    if (larger <= res_linear()) return 1.0;
    // Falls to 0 where the larger offset equals the gap plus the size of the lesser, as 6 does
    // against 4 and -2.
    if (lesser <= res_linear()) return std::abs(std::sin(4 * std::atan(larger / (std::abs(lesser) + gap))));
    // Equal offsets give 1, and offsets that differ by the whole gap give 0.
    return std::abs(std::cos(2 * std::atan((larger - lesser) / gap)));
}

double free_circle_point_line_measure(const pair_problem& point, const pair_problem& line) {
    const circle_shape now = present_circle(point);
    const vec2 origin = line.given->line_point(), u = line.given->line_direction();
    const double from_point = std::abs(signed_circle_offset(point)), from_line = signed_circle_offset(line);
    const double reach = from_line + now.radius;
    // From here height is positive when the point is on the side that the circle takes, by the
    // same rule as in circle_point_line_code.
    double height = cross(point.given->generic_point() - origin, u);
    if (std::abs(reach) < res_linear())
        height = std::abs(height);
    else if ((cross(now.centre - origin, u) > 0) != (reach > 0))
        height = -height;

    double measure = 1.0;
    if (from_point >= res_linear()) {
        const double x = (from_line - height) / from_point;
        // Is 1 at x = -1 and falls to 0 at x = 1: with no line offset and a point offset of 2,
        // heights 2, 0 and -2 give 1, about 0.71 and 0.
        if (x >= res_linear() - 1) measure = std::cos(std::atan(x) + pi / 4);
    } else if (from_line >= res_linear()) {
        measure = std::abs(height) < res_linear() ? 0.0 : 1 - from_line / height;
    } else if (from_line <= -res_linear() && height <= 0) {
        measure = 1 - height / from_line;
    }
    // The ratios above can leave the range: a line offset of 2 with height 1 gives -1, and with
    // height -1 gives 3.
    return std::clamp(measure, 0.0, 1.0);
}

} // namespace rkn
