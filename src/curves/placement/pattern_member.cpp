/*
 * Works out the motion that carries a pattern member to where its partner lands after the steps
 * between them. The step count becomes a translation or a rotation; a member with a direction is
 * turned first and then translated. That order matters, because a translation is measured from the
 * geometry as it stands, so a moved copy wears the turn while the translation is found. Results
 * are appended to the caller's `motion`, except that the last two functions change a geometry
 * directly. A step count of zero means that nothing is placed.
 */
#include "curves/placement/pattern_member.h"

#include "curves/pairs/distance_angle.h"
#include "curves/pairs/match.h"
#include "curves/pairs/moved_copy.h"
#include "curves/placement/structure_codes.h"
#include "geometry/relations/distances.h"
#include "graph/dimensions/dimension_data.h"

#include <cmath>

namespace rkn {
namespace {

bool is_circular(const pair_problem& member) { return member.auxiliary->is(geometry_kind::circular_pattern); }

int steps_to(const pair_problem& member) {
    return pattern_steps_between(member.dimension, *member.given, *member.placed);
}

// Counter-clockwise.
double turn_of(const internal_geometry& pattern, int steps) {
    // With a value of 0.5, three steps and an orientation of -1 the turn is -1.5, which is
    // clockwise.
    return pattern.pattern_value() * steps * pattern.pattern_orientation();
}

transform motion_of(const internal_geometry& pattern, int steps) {
    // A negative step count runs backwards: a value of 10 along (1, 0) with -2 steps gives the
    // translation (-20, 0).
    if (pattern.is(geometry_kind::linear_pattern))
        return transform::translation_by(pattern.pattern_value() * steps * pattern.generic_direction());
    const double turn = turn_of(pattern, steps);
    return transform::rotation_about(pattern.pattern_centre(), -std::sin(turn), std::cos(turn));
}

// The translation that takes the member through the image of its partner's point.
bool move_onto_image(const pair_problem& member, transform& motion) {
    const int steps = steps_to(member);
    if (steps == 0) return false;
    const vec2 image = motion_of(*member.auxiliary, steps).apply_point(member.given->generic_point());
    const internal_geometry& placed = *member.placed;
    // For a line the shift starts at the foot of the image on it, so the line moves only across
    // itself and does not slide along its own direction.
    motion.translate(image - (placed.is_line() ? point_foot_on_line(image, placed) : placed.generic_point()));
    return true;
}

// A line of a linear pattern is spaced where the pattern's direction, taken from its own point, meets its
// partner.
bool move_line_along_pattern(const pair_problem& member, transform& motion) {
    const int steps = steps_to(member);
    if (steps == 0) return false;
    const vec2 own = member.placed->line_point(), along = member.auxiliary->generic_direction();
    const vec2 partner_direction = member.given->line_direction();
    const double sine = cross(along, partner_direction);
    // This target stands when the pattern runs parallel to the partner and so never meets it; the
    // test below keeps a vanishing sine out of the division.
    vec2 target = point_foot_on_line(own, *member.given);
    if (std::abs(sine) >= res_angular()) {
        // With `own` at (0, 0), `along` (1, 0) and a vertical partner through x = 4, `to_partner`
        // is 4; two steps of 3 then put the target at (10, 0).
        const double to_partner = cross(member.given->line_point() - own, partner_direction) / sine;
        target = own + (to_partner + steps * member.auxiliary->pattern_value()) * along;
    }
    motion.translate(target - point_foot_on_line(target, *member.placed));
    return true;
}

bool turn_like_partner(const pair_problem& member, transform& motion) {
    if (is_circular(member)) return circular_pattern_rotation(member, motion);
    if (steps_to(member) == 0) return false;
    // The host may have drawn a member of a linear pattern against its partner; it keeps that sense.
    if (member.placed->is_line() || member.placed->is_ellipse())
        transform_match_direction_nearer(*member.placed, *member.given, motion);
    else
        transform_match_direction(*member.placed, *member.given, 1, motion);
    return true;
}

bool move_into_place(const pair_problem& member, transform& motion) {
    return is_circular(member) ? circular_pattern_step_transform(member, motion)
                               : linear_pattern_step_transform(member, motion);
}

bool is_image_of_partner(const pair_problem& member) {
    const transform step = motion_of(*member.auxiliary, steps_to(member));
    // Points are compared at equal parameters, so the two curves must run in step and not just
    // cover the same shape.
    return agrees_at_samples(*member.placed, [&](double t) {
        return distance(member.placed->point_at(t), step.apply_point(member.given->point_at(t))) <=
               res_linear();
    });
}

readiness placed_if(bool done) { return done ? readiness::placed : readiness::not_placed; }

} // namespace

int pattern_steps_between(const dimension_data* dimension, const internal_geometry& from,
                          const internal_geometry& to) {
    // The copy sources are looked up, since either geometry may be a moved copy made while a
    // member is being turned.
    return dimension ? dimension->pattern_multiplier(from.copy_source(), to.copy_source()) : 0;
}

// The turn is about the member's own point, which stays put and leaves the position to a later
// translation.
bool circular_pattern_rotation(const pair_problem& member, transform& motion) {
    const int steps = steps_to(member);
    if (steps == 0) return false;
    // A copy that runs against the image of its partner is half a turn from the turn of the steps.
    const double turn =
        turn_of(*member.auxiliary, steps) + (pattern_copy_runs_against(member.side()) ? pi : 0);
    pair_problem_angle({turn, member.placed, member.given, member.dimension, false}, motion,
                       member.placed->generic_point());
    return true;
}

bool circular_pattern_step_transform(const pair_problem& member, transform& motion) {
    return move_onto_image(member, motion);
}

bool linear_pattern_step_transform(const pair_problem& member, transform& motion) {
    return member.placed->is_line() ? move_line_along_pattern(member, motion)
                                    : move_onto_image(member, motion);
}

readiness replace_pattern_member(const pair_problem& member, transform& motion) {
    const geometry_kind kind = member.placed->kind();
    if (is_point_or_circle(kind)) return placed_if(move_into_place(member, motion));

    transform step;
    if (!is_oriented(kind) || !turn_like_partner(member, step)) return readiness::not_placed;
    // The copy wears the turn alone, so the translation found from it can be appended to the turn
    // in `step`.
    move_into_place(member.on(moved_copy(*member.placed, step)), step);
    motion.then(step);
    // One direction and one point do not settle a parametric curve, so it is also compared along
    // its length. If that fails, `motion` already holds the step.
    return placed_if(!is_parametric_kind(kind) ||
                     is_image_of_partner(member.on(moved_copy(*member.placed, step))));
}

readiness replace_pattern_member_direction_position(const pair_problem& direction,
                                                    const pair_problem& position, transform& motion) {
    transform step;
    // Both parts are gathered in `step`, so `motion` stays as it was when either fails.
    if (!turn_like_partner(direction, step) ||
        !move_into_place(position.on(moved_copy(*position.placed, step)), step))
        return readiness::not_placed;
    motion.then(step);
    return readiness::placed;
}

readiness replace_pattern_member_with_angle(const pair_problem& member, const pair_problem& angle,
                                            transform& motion) {
    // Tested first, because without steps the translation would fail only after the turn had been
    // added to `motion`.
    if (steps_to(member) == 0) return readiness::not_placed;
    transform turn;
    pair_problem_angle(angle, turn, member.placed->generic_point());
    motion.then(turn);
    return placed_if(move_into_place(member.on(moved_copy(*member.placed, turn)), motion));
}

readiness replace_pattern_member_at_distance(const pair_problem& member, const pair_problem& distance,
                                             transform& motion) {
    transform turn;
    if (!is_circular(member) || !member.placed->is_line() || !circular_pattern_rotation(member, turn))
        return readiness::not_placed;
    const moved_copy turned(*distance.placed, turn);
    motion.then(turn);
    // The angle record relates the turned line to itself at angle 0, so the direction stays and
    // the distance alone decides how far the line moves.
    return place_by_distance_and_angle(distance.on(turned), {0.0, &turned, &turned}, motion);
}

void rotate_by_pattern_steps(internal_geometry& geometry, const internal_geometry& pattern, int steps) {
    geometry.compose_mode_transform(motion_of(pattern, steps));
}

void translate_by_pattern_steps(internal_geometry& geometry, const internal_geometry& pattern, int steps) {
    // Only the translation part is taken, which for a linear pattern is the whole motion.
    geometry.translate_mode_transform(motion_of(pattern, steps).translation());
}

} // namespace rkn
