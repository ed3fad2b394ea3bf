/*
 * Works out the motion that brings a point or line back into symmetry when a distance, an angle or
 * another symmetry fixes what the first one leaves free. The symmetry is turned into a line or
 * point to be met at zero distance, or into a mirror image that is then shifted. Motions are built
 * in steps: after a turn or a reflection the next step is worked out on a moved copy, because the
 * geometry itself is not changed here. Where two steps report a readiness, the lower one is
 * returned.
 */
#include "curves/placement/symmetry_replace.h"

#include "curves/pairs/distance_angle.h"
#include "curves/pairs/match.h"
#include "curves/pairs/mirror.h"
#include "curves/pairs/moved_copy.h"
#include "curves/pairs/shape_pair.h"
#include "curves/pairs/two_distances.h"
#include "geometry/basic_geometry.h"
#include "geometry/relations/distances.h"
#include "geometry/relations/identity_tests.h"

#include <algorithm>
#include <cmath>

namespace rkn {
namespace {

// A point and its partner lie on one perpendicular to the axis.
internal_line line_across_axis(const pair_problem& member) {
    return {member.given->generic_point(), perp(member.auxiliary->line_direction())};
}

// Called once the default parallel test has passed; a pair that then fails at res_epsilon is
// parallel only within the other tolerance and counts as degenerate.
readiness parallel_readiness(const internal_geometry& a, const internal_geometry& b) {
    return directions_parallel(a, b, res_epsilon) ? readiness::placed : readiness::degenerate;
}

struct required_point {
    vec2 point;
    readiness result;
};

// A point that a member line has to pass through: where its partner meets the axis, or, when it is parallel
// to the axis, one as far from it as the partner.
required_point point_for_member(const pair_problem& member) {
    const internal_geometry& axis = *member.auxiliary;
    // The value is read in the two senses of signed_offset_from_line. With an axis through (0, 0)
    // along (1, 0), a value of 3 gives the point (3, 0) for a line that crosses. For a parallel
    // line the sign is reversed, since the member lies across the axis from its partner.
    if (!directions_parallel(*member.placed, axis))
        return {axis.line_point() + member.value * axis.line_direction(), readiness::placed};
    return {axis.line_point() - member.value * perp(axis.line_direction()),
            parallel_readiness(*member.placed, axis)};
}

// A point that an axis of the given direction has to pass through.
required_point point_for_axis(const pair_problem& axis) {
    const internal_geometry &first = *axis.given, &second = *axis.auxiliary;
    const vec2 middle = (first.generic_point() + second.generic_point()) / 2;
    if (!first.is_line()) return {middle, readiness::placed};
    if (const auto crossing = line_line_intersection(first, second)) return {*crossing, readiness::placed};
    if (directions_parallel(*axis.placed, first)) return {middle, parallel_readiness(*axis.placed, first)};
    // Parallel members that the axis does not run along fit no mirror, except that a line square
    // to the axis is its own image. The point returned is the axis's own, so moving the axis
    // through it shifts nothing.
    const bool self_mirrored =
        geometries_identical(first, second) && directions_perpendicular(*axis.placed, first);
    return {axis.placed->line_point(), self_mirrored ? readiness::degenerate : readiness::not_placed};
}

// Turns the line to the angle, then moves it through the point that the symmetry asks for.
readiness turn_then_pass_through(const pair_problem& symmetric, const pair_problem& angle,
                                 required_point (*required)(const pair_problem&), transform& motion) {
    transform turn;
    pair_problem_angle(angle, turn, angle.placed->generic_point());
    const moved_copy turned(*symmetric.placed, turn);
    // The turn stays in the motion even when no point can be given. The point is asked for with
    // the turned copy in place, since its new direction decides whether a line crosses the axis or
    // runs along it.
    motion.then(turn);
    const required_point target = required(symmetric.on(turned));
    if (is_placed(target.result))
        motion.translate(target.point - g_closest_point(target.point, turned).point);
    return target.result;
}

// Turns the axis about its own point onto the bisector of its members, in the sense in which it was drawn.
readiness orient_axis(const pair_problem& axis, transform& motion) {
    const vec2 d1 = axis.given->generic_direction(), d2 = axis.auxiliary->generic_direction();
    const double sine = std::abs(cross(d1, d2));
    const bool parallel = sine <= res_angular();
    // For unit directions d1 - d2 is perpendicular to d1 + d2, so both forms give the same
    // bisector up to its sense, and the longer vector is the one used. For (1, 0) and (0, 1)
    // either gives a line along (1, 1).
    vec2 direction = parallel ? d1 : dot(d1, d2) <= res_angular() ? perp(unit(d1 - d2)) : -unit(d1 + d2);
    const vec2 image = 2 * dot(d2, direction) * direction - d2;
    // Side 1 wants the image of d2 to point with d1, side 2 against it, and a quarter turn of the
    // axis reverses the image. With d1 = (1, 0), d2 = (-1, 0) and the axis along d1 the image is
    // (-1, 0), which is side 2, so side 1 gets the axis across.
    if ((dot(image, d1) < 0 ? 2u : 1u) != axis.side()) direction = perp(direction);

    // Opposed members have an axis across them, aligned ones an axis along them; it keeps its sense.
    const vec2 drawn_member = axis.given->generic_direction(coords::base);
    const vec2 drawn_axis = axis.placed->generic_direction(coords::base);
    const auto relation = [&](vec2 a, vec2 b) { return (axis.side() == 2 ? cross(a, b) : dot(a, b)) > 0; };
    if (relation(drawn_member, drawn_axis) != relation(d1, direction)) direction = -direction;
    turn_onto(axis.placed->generic_direction(), direction, axis.placed->generic_point(), motion);
    return parallel && sine > res_epsilon ? readiness::degenerate : readiness::placed;
}

} // namespace

double signed_offset_from_line(const internal_geometry& geometry, const internal_geometry& line) {
    if (!is_point_shape(geometry) && !is_line_shape(geometry)) return 0.0;
    if (is_line_shape(geometry))
        if (const auto crossing = line_line_intersection(geometry, line))
            return dot(*crossing - line.line_point(), line.line_direction());
    return signed_distance_from_line(geometry.generic_point(), line);
}

readiness replace_member_at_distance(const pair_problem& member, const pair_problem& distance, int code,
                                     transform& motion) {
    if (is_point_shape(*member.placed)) {
        const internal_line across = line_across_axis(member);
        // Zero distance from the perpendicular keeps the point opposite its partner, and the
        // second distance settles where on that perpendicular it lies.
        return pair_problem_distance({0.0, member.placed, &across}, distance, code, motion);
    }
    if (!is_line_shape(*member.placed)) return readiness::not_placed;
    transform image;
    placement_mirror_line(member, *member.auxiliary, image);
    const moved_copy mirrored(*distance.placed, image);
    motion.then(image);
    // A line at a distance from a parallel one, or from a curve, is not measured from that geometry's point.
    if (is_point_shape(*distance.given)) return move_line_to_point(distance.on(mirrored), motion);
    // The second condition, a zero angle to itself, lets the line shift without turning it out of
    // its mirrored direction.
    return place_by_distance_and_angle(distance.on(mirrored), {0.0, &mirrored, &mirrored}, motion);
}

readiness replace_member_at_distance_positional(const pair_problem& member, const pair_problem& distance,
                                                int code, transform& motion) {
    const required_point target = point_for_member(member);
    const internal_point through(target.point);
    return std::min(target.result,
                    pair_problem_distance(distance, {0.0, distance.placed, &through}, code, motion));
}

readiness replace_member_at_angle(const pair_problem& member, const pair_problem& angle, transform& motion) {
    return turn_then_pass_through(member, angle, point_for_member, motion);
}

readiness replace_member_pair_points(const pair_problem& a, const pair_problem& b, int code,
                                     transform& motion) {
    const internal_line across_a = line_across_axis(a), across_b = line_across_axis(b);
    return pair_problem_distance({0.0, a.placed, &across_a}, {0.0, b.placed, &across_b}, code, motion);
}

readiness replace_member_pair_mixed(const pair_problem& angular, const pair_problem& other,
                                    transform& motion) {
    if (!geometries_identical(*angular.placed, *other.placed)) return readiness::not_placed;
    transform step;
    placement_mirror_line(angular, *angular.auxiliary, step);
    mirror_placement(moved_copy(*other.placed, step), *other.given, *other.auxiliary, other.side(), step);
    motion.then(step);
    return readiness::placed;
}

readiness replace_axis_at_distance(const pair_problem& axis, const pair_problem& distance,
                                   transform& motion) {
    transform step;
    const readiness oriented = orient_axis(axis, step);
    const moved_copy turned(*axis.placed, step);
    readiness moved = readiness::not_placed;
    if (is_point_shape(*distance.given)) moved = move_line_to_point(distance.on(turned), step);
    if (is_line_shape(*distance.given)) moved = move_line_to_line(distance.on(turned), step);
    // Turn and shift reach the motion together or not at all: a distance that cannot be met, or
    // one from neither a point nor a line, leaves the motion as it was.
    if (is_placed(moved)) motion.then(step);
    return std::min(oriented, moved);
}

readiness replace_axis_at_angle(const pair_problem& axis, const pair_problem& angle, transform& motion) {
    return turn_then_pass_through(axis, angle, point_for_axis, motion);
}

} // namespace rkn
