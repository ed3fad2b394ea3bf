#include "curves/pairs/distance_angle.h"

#include "curves/measure/curve_parameters.h"
#include "curves/measure/help_positions.h"
#include "curves/pairs/curve_distance.h"
#include "curves/pairs/moved_copy.h"
#include "curves/pairs/shape_pair.h"
#include "geometry/relations/distances.h"
#include "geometry/relations/identity_tests.h"
#include "graph/dimensions/dimension_data.h"

#include <cmath>

namespace rkn {
namespace {

// Lines that are to become parallel are not turned about their crossing, which may lie anywhere.
// `wanted_sine` is the sine of the wanted angle, `from` and `to` are the directions of the placed and the
// given geometry, as the caller has read them, and `own` the point of the placed one.
vec2 natural_pivot(const pair_problem& angle, double wanted_sine, vec2 own, vec2 from, vec2 to) {
    const bool may_cross =
        !angle.dimension || angle.dimension->type() == d_type::angle || std::abs(wanted_sine) > res_angular();
    if (std::abs(cross(from, to)) <= res_angular() || !may_cross) return own;
    const vec2 crossing = own + (cross(angle.given->generic_point() - own, to) / cross(from, to)) * from;
    return length(crossing) <= res_linear() / res_angular() ? crossing : own;
}

// A curve turns about the place where the distance is measured.
std::optional<vec2> pivot_on_curve(const pair_problem& distance) {
    if (!is_curve_shape(*distance.placed)) return std::nullopt;
    const pair_problem pair = is_curve_shape(*distance.given) ? distance.reversed() : distance;
    return pair.placed->point_at(curve_parameter_of_point(*pair.placed, pair.dimension, *pair.given).t);
}

// From the given point towards the placed one. Concentric circles go by the points that are dimensioned.
vec2 joining_direction(const pair_problem& pair) {
    vec2 v = pair.placed->generic_point() - pair.given->generic_point();
    if (length(v) <= res_epsilon && std::abs(pair.value) > res_linear() &&
        (pair.placed->is_circle() || pair.given->is_circle()))
        v = attach_point(*pair.given, pair.dimension) - attach_point(*pair.placed, pair.dimension);
    return length(v) > res_epsilon ? unit(v) : vec2{1, 0};
}

// pair_problem_angle with the direction of the placed geometry as the caller has read it; `own_point` reads
// its point, where the pivot is wanted.
template <class OwnPoint>
readiness turn_to_angle(const pair_problem& angle, vec2 from, OwnPoint own_point, std::optional<vec2> centre,
                        transform& motion) {
    const double wanted = std::fmod(angle.first_end ? angle.value : -angle.value, two_pi);
    const double sine = std::sin(wanted), cosine = std::cos(wanted);
    const vec2 to = angle.given->generic_direction();
    const double s = cross(from, to), c = dot(from, to);
    motion.rotate_about(centre ? *centre : natural_pivot(angle, sine, own_point(), from, to),
                        c * sine - s * cosine, c * cosine + s * sine);
    return readiness::placed;
}

// move_line_to_line with the direction of the placed line as the caller has read it; `placed_point` reads a
// point of it, once the lines are known to be parallel.
template <class PlacedPoint>
readiness line_to_line(const pair_problem& pair, vec2 u, PlacedPoint placed_point, transform& motion) {
    const vec2 w = pair.given->line_direction();
    if (std::abs(cross(u, w)) > res_angular()) return readiness::not_placed;
    // The side was read along the direction of the constraint's first line.
    const vec2 target =
        pair.given->line_point() + pair.value_by_side() * (pair.first_end ? -perp(u) : perp(w));
    motion.translate(cross(target - placed_point(), w) * perp(w));
    return readiness::placed;
}

// The general case of place_by_distance_and_angle where a line is placed at a distance from a line. `before`
// reads the line that the angle turns as it stands, and `after(turn)` reads the line of the distance once
// it has turned: they read what moved copies would, with no copy made.
template <class Before, class After>
readiness line_by_angle_then_distance(const pair_problem& distance, const pair_problem& angle,
                                      const Before& before, After after, transform& motion) {
    transform turn;
    turn_to_angle(
        angle, before.generic_direction(), [&] { return before.generic_point(); }, std::nullopt, turn);
    const moved_reading turned = after(turn);
    motion.then(turn);
    return line_to_line(
        distance, turned.line_direction(), [&] { return turned.line_point(); }, motion);
}

bool is_line_from_line(const pair_problem& distance) {
    return is_line_shape(*distance.placed) && is_line_shape(*distance.given);
}

void shift_line(const pair_problem& pair, double signed_distance, transform& motion) {
    const vec2 u = pair.placed->generic_direction();
    const double now = cross(pair.given->generic_point() - pair.placed->generic_point(), u);
    motion.translate((now - signed_distance) * perp(u));
}

} // namespace

readiness place_by_distance_and_angle(const pair_problem& distance, const pair_problem& angle,
                                      transform& motion) {
    if (is_line_shape(*distance.placed)) {
        if (is_curve_shape(*distance.given)) return place_line_angle_curve(angle, distance, motion);
        if (is_point_shape(*distance.given) && geometries_identical(*distance.placed, *angle.placed)) {
            distance_step_line_point(distance, motion);
            return pair_problem_angle(angle, motion, distance.given->generic_point());
        }
    }
    if (is_line_from_line(distance)) {
        const auto turned = [&](const transform& turn) { return moved_reading(*distance.placed, turn); };
        return line_by_angle_then_distance(distance, angle, *angle.placed, turned, motion);
    }
    transform turn;
    pair_problem_angle(angle, turn, pivot_on_curve(distance));
    const moved_copy turned(*distance.placed, turn);
    motion.then(turn);
    return place_at_distance(distance.on(turned), true, motion);
}

std::optional<readiness> place_by_distance_and_angle_after(const pair_problem& distance,
                                                           const pair_problem& angle,
                                                           const transform& followed, transform& motion) {
    if (!is_line_from_line(distance)) return std::nullopt;
    const moved_reading before(*angle.placed, followed);
    // Most often both constraints place the one line, whose reading after the motion is then made once.
    const auto turned = [&](const transform& turn) {
        moved_reading line =
            distance.placed == angle.placed ? before : moved_reading(*distance.placed, followed);
        line.then(turn);
        return line;
    };
    motion.then(followed);
    return line_by_angle_then_distance(distance, angle, before, turned, motion);
}

readiness place_at_distance(const pair_problem& pair, bool translate_only, transform& motion) {
    switch (shapes_of(*pair.placed, *pair.given)) {
    case shape_pair::point_point: return move_point_to_point(pair, motion);
    case shape_pair::point_line: return move_point_to_line(pair, motion);
    case shape_pair::point_curve: return place_curve_pair_dispatch(pair, motion);
    case shape_pair::line_point: return move_line_to_point(pair, motion);
    case shape_pair::line_line: return move_line_to_line(pair, motion);
    case shape_pair::line_curve:
        return translate_only ? place_line_translate_curve(pair, motion) : place_line_at_curve(pair, motion);
    case shape_pair::curve_point: return place_curve_at_point(pair, motion);
    case shape_pair::curve_line: return place_curve_at_line(pair, motion, translate_only);
    case shape_pair::curve_curve: return place_curve_at_curve(pair, motion, translate_only);
    default: return readiness::not_placed;
    }
}

readiness pair_problem_angle(const pair_problem& angle, transform& motion, std::optional<vec2> centre) {
    return turn_to_angle(
        angle, angle.placed->generic_direction(), [&] { return angle.placed->generic_point(); }, centre,
        motion);
}

readiness move_point_to_point(const pair_problem& pair, transform& motion) {
    double wanted = pair.value;
    if (pair.is_directed() && pair.placed->is_circle() && pair.given->is_circle()) {
        const double r1 = pair.placed->circle_radius(), r2 = pair.given->circle_radius();
        wanted = pair.same_sense() ? std::abs(r1 - r2) : r1 + r2;
    }
    motion.translate(pair.given->generic_point() - pair.placed->generic_point() +
                     wanted * joining_direction(pair));
    return readiness::placed;
}

readiness move_point_to_line(const pair_problem& pair, transform& motion) {
    const vec2 w = pair.given->line_direction();
    const double shortfall =
        cross(pair.given->line_point() - pair.placed->generic_point(), w) + pair.signed_value();
    motion.translate(shortfall * perp(w));
    return readiness::placed;
}

readiness move_line_to_point(const pair_problem& pair, transform& motion) {
    const double d = pair.value_by_side();
    shift_line(pair, d, motion);
    if (pair.is_directed() && (pair.same_sense() ? d : -d) >= -res_linear())
        motion.rotate_about(pair.given->generic_point() - d * perp(pair.placed->generic_direction()), 0, -1);
    return readiness::placed;
}

readiness distance_step_line_point(const pair_problem& pair, transform& motion) {
    shift_line(pair, pair.signed_value(), motion);
    return readiness::placed;
}

readiness move_line_to_line(const pair_problem& pair, transform& motion) {
    return line_to_line(
        pair, pair.placed->line_direction(), [&] { return pair.placed->line_point(); }, motion);
}

readiness place_at_line_foot_offset(const internal_geometry& moved, const pair_problem& pair,
                                    transform& motion) {
    vec2 start = pair.placed->generic_point(coords::base);
    if (in_trial_mode()) start += pair.placed->record(record_slot::trial).translation();
    const vec2 target =
        point_foot_on_line(start, *pair.given) + pair.signed_value() * perp(pair.given->line_direction());
    motion.translate(target - moved.generic_point());
    return readiness::placed;
}

readiness distance_placement_nearest(const pair_problem& distance, const pair_problem& target,
                                     transform& motion) {
    if (is_curve_shape(*distance.given)) return place_point_at_curve_nearest(distance, target, motion);

    // Where the placed geometry would be if the target were met.
    const vec2 own = distance.placed->generic_point();
    const vec2 wished = own + target.given->generic_point() - target.placed->generic_point();
    const vec2 origin = distance.given->generic_point();
    if (is_point_shape(*distance.given)) {
        const vec2 arm = distance.value * unit(wished - origin);
        const bool ahead = length(origin + arm - wished) <= length(origin - arm - wished);
        motion.translate(origin + (ahead ? arm : -arm) - own);
    } else if (is_line_shape(*distance.given)) {
        const vec2 w = distance.given->line_direction();
        motion.translate(origin + distance.side_factor() * distance.value * perp(w) +
                         dot(wished - origin, w) * w - own);
    } else {
        return readiness::not_placed;
    }
    return readiness::placed;
}

} // namespace rkn
