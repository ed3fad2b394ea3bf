/*
 * Turns an axis onto a bisector, or onto the normal of the chord between two points, and then
 * slides it sideways through the crossing or midpoint of the members. The order matters, because
 * the slide is measured from the axis as already turned; the placing functions therefore apply the
 * turn to a copy first. They gather both halves in a fresh step and append that to the caller's
 * motion. The captures store a sense that later placements between lines or points read back, so
 * both must compare the same directions.
 */
#include "curves/pairs/axis.h"

#include "curves/pairs/match.h"
#include "curves/pairs/mirror.h"
#include "curves/pairs/moved_copy.h"
#include "geometry/relations/distances.h"
#include "geometry/relations/identity_tests.h"
#include "graph/dimensions/dimension_data.h"

#include <cmath>

namespace rkn {
namespace {

// How the axis runs against the first of two lines. The axis of two points runs `along` the clockwise
// normal of the chord from the second to the first, or `against` it.
enum axis_sense : unsigned { unknown = 0, along = 1, against = 2, to_the_right = 3, to_the_left = 4 };

// The cross product decides only when the two are perpendicular within the angular resolution.
// With the axis along (1, 0) and the member along (0, 1) it is 1, so the axis runs to the member's
// right.
axis_sense sense_between(vec2 axis, vec2 member) {
    if (std::abs(dot(axis, member)) > res_angular()) return dot(axis, member) > 0 ? along : against;
    return cross(axis, member) > res_angular() ? to_the_right : to_the_left;
}

// Dimensions hold the enum's numbers, so renumbering it would change the meaning of stored codes.
axis_sense stored_sense(const pair_problem& axis) {
    return axis.dimension ? static_cast<axis_sense>(axis.dimension->configuration_code) : unknown;
}

vec2 midpoint_of(const internal_geometry& a, const internal_geometry& b) {
    return (a.generic_point() + b.generic_point()) / 2;
}

// Uses generic directions, so it serves ellipses as well as lines. From (0, 0) along (1, 0) and
// (3, -2) along (0, 1) the factor is 3 / 1, which gives (3, 0). Parallel directions give none,
// which keeps the divisor away from zero.
std::optional<vec2> crossing_of(const internal_geometry& a, const internal_geometry& b) {
    const vec2 da = a.generic_direction(), db = b.generic_direction();
    if (std::abs(cross(da, db)) <= res_angular()) return std::nullopt;
    return a.generic_point() + (cross(b.generic_point() - a.generic_point(), db) / cross(da, db)) * da;
}

std::optional<vec2> chord_normal(const internal_geometry& first, const internal_geometry& second) {
    const vec2 normal = perp(first.generic_point() - second.generic_point());
    return length(normal) < length_tolerance() ? std::nullopt : std::optional(unit(normal));
}

// Nearly opposite directions have a sum that is mostly rounding error, but a sound difference.
vec2 bisector_of(vec2 a, vec2 b) {
    if (dot(a, b) >= 0) return unit(a + b);
    // The cross product picks the normal that points the way of the sum: for (1, 0) and (-0.6,
    // 0.8) it is positive, and the left normal of (1.6, -0.8) is (0.8, 1.6), along the sum (0.4,
    // 0.8).
    return unit(cross(a, b) < 0 ? perp(a - b) : left_of(a - b));
}

void turn_between_lines(const internal_geometry& axis, const internal_geometry& first,
                        const internal_geometry& second, unsigned alignment, axis_sense sense,
                        transform& motion) {
    const vec2 d1 = first.generic_direction(), d2 = second.generic_direction(),
               own = axis.generic_direction();
    // Stays in force when the members and the axis are all parallel, so the axis then turns about
    // its own point.
    straight_line bisector{axis.generic_point(), d1};
    if (const auto members_meet = crossing_of(first, second))
        bisector = {*members_meet, bisector_of(d1, d2)};
    else if (const auto axis_meets = crossing_of(axis, first))
        bisector = {*axis_meets, dot(d1, d2) > res_angular() ? d1 : left_of(d1)};

    vec2 w = bisector.direction;
    // Mirrors the second direction in the candidate. For (1, 0) and (0, 1) the diagonal gives the
    // image (1, 0), alignment 1; the other bisector gives (-1, 0), alignment 2.
    const vec2 image = 2 * dot(d2, w) * w - d2;
    if ((dot(image, d1) < res_angular() ? 2u : 1u) != alignment) w = perp(w);
    // Without a stored sense the axis takes the one nearer to its present direction; otherwise it
    // is reversed only if that yields the stored sense.
    if (sense == unknown ? dot(w, own) < res_angular() : sense_between(-w, d1) == sense) w = -w;
    turn_onto(own, w, bisector.point, motion);
}

void turn_between_points(const internal_geometry& axis, const internal_geometry& first,
                         const internal_geometry& second, axis_sense sense, transform& motion) {
    const std::optional<vec2> normal = chord_normal(first, second);
    // Coincident points fix no direction, so the axis keeps its own.
    if (!normal) return;
    const vec2 own = axis.generic_direction();
    const bool reversed = sense == unknown ? dot(own, *normal) < 0 : sense == against;
    turn_onto(own, reversed ? -*normal : *normal, axis.generic_point(), motion);
}

void move_through(const internal_geometry& axis, vec2 point, transform& motion) {
    motion.translate(point - point_foot_on_line(point, axis));
}

void move_between_lines(const internal_geometry& axis, const internal_geometry& first,
                        const internal_geometry& second, transform& motion) {
    if (const auto crossing = crossing_of(first, second))
        move_through(axis, *crossing, motion);
    else if (!directions_perpendicular(axis, first))
        move_through(axis, midpoint_of(first, second), motion);
}

} // namespace

// The side matters only for crossing lines. For points the direction is opposite to that of
// chord_normal, which takes the chord from the second to the first.
straight_line symmetry_line_of_pair(const internal_geometry& a, const internal_geometry& b, unsigned side) {
    if (a.is_point()) return {midpoint_of(a, b), perp(unit(b.generic_point() - a.generic_point()))};
    const vec2 u1 = a.line_direction(), u2 = b.line_direction();
    const std::optional<vec2> crossing = line_line_intersection(a, b);
    if (!crossing) return {midpoint_of(a, b), u1};
    return {*crossing, bisector_of(side == 1 ? -u1 : u1, u2)};
}

straight_line symmetry_line_within_model(const internal_geometry& a, const internal_geometry& b,
                                         unsigned side) {
    const straight_line line = symmetry_line_of_pair(a, b, side);
    if (!a.is_line() || length(line.point - a.generic_point()) <= res_size()) return line;
    return {(a.generic_point() + b.generic_point()) / 2, a.line_direction()};
}

void capture_axis_direction_code(const pair_problem& axis) {
    axis.dimension->configuration_code =
        sense_between(axis.placed->generic_direction(), axis.given->generic_direction());
}

// Points too close together leave the code unknown, so a later placement keeps the axis's nearer
// sense.
void capture_axis_normal_code(const pair_problem& axis) {
    axis_sense sense = unknown;
    if (const auto normal = chord_normal(*axis.given, *axis.auxiliary))
        sense = dot(axis.placed->generic_direction(), *normal) < -res_epsilon ? against : along;
    axis.dimension->configuration_code = sense;
}

readiness place_axis_between_lines(const pair_problem& axis, transform& motion) {
    transform step;
    turn_between_lines(*axis.placed, *axis.given, *axis.auxiliary, axis.side(), stored_sense(axis), step);
    move_between_lines(moved_copy(*axis.placed, step), *axis.given, *axis.auxiliary, step);
    motion.then(step);
    return readiness::placed;
}

readiness place_axis_between_points(const pair_problem& axis, transform& motion) {
    transform step;
    turn_between_points(*axis.placed, *axis.given, *axis.auxiliary, stored_sense(axis), step);
    move_through(moved_copy(*axis.placed, step), midpoint_of(*axis.given, *axis.auxiliary), step);
    motion.then(step);
    return readiness::placed;
}

// The step joins the motion before the check, so the motion contains it even when the result is
// not_placed.
readiness place_axis_between_curves(const pair_problem& axis, transform& motion) {
    transform step;
    turn_between_lines(*axis.placed, *axis.given, *axis.auxiliary, axis.side(), unknown, step);
    move_through(moved_copy(*axis.placed, step), midpoint_of(*axis.given, *axis.auxiliary), step);
    motion.then(step);
    return mirror_curve_check(*axis.given, *axis.auxiliary, moved_copy(*axis.placed, step))
               ? readiness::placed
               : readiness::not_placed;
}

// The first member's kind decides for both, and for any other kind the motion is left unchanged.
void axis_rotation_by_kind(const internal_geometry& axis, const internal_geometry& first,
                           const internal_geometry& second, unsigned alignment, transform& motion) {
    if (first.is_point() || first.is(geometry_kind::circle))
        turn_between_points(axis, first, second, unknown, motion);
    else if (first.is_line() || first.is_ellipse())
        turn_between_lines(axis, first, second, alignment, unknown, motion);
}

void axis_translation_by_kind(const internal_geometry& axis, const internal_geometry& first,
                              const internal_geometry& second, transform& motion) {
    if (first.is_line())
        move_between_lines(axis, first, second, motion);
    else if (first.is_point() || first.is(geometry_kind::circle) || first.is_ellipse())
        move_through(axis, midpoint_of(first, second), motion);
}

} // namespace rkn
