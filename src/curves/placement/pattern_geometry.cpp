/*
 * Recovers a pattern's step, and with it the direction or centre, from where two of its members
 * lie and how many steps separate them. The replace functions first settle the direction or centre
 * where it has to change, then read the step and hand it to set_step, which adds the difference
 * from the present step to `motion`. The pattern itself is not altered, so a step that depends on
 * the new position is read from a moved copy or about the shifted centre. For curves the order is
 * reversed: the step comes first and the centre follows from it.
 */
#include "curves/placement/pattern_geometry.h"

#include "curves/pairs/distance_angle.h"
#include "curves/pairs/match.h"
#include "curves/pairs/moved_copy.h"
#include "curves/pairs/shape_pair.h"
#include "curves/pairs/two_distances.h"
#include "curves/placement/pattern_member.h"
#include "geometry/basic_geometry.h"
#include "geometry/pattern_geometry.h"
#include "geometry/relations/distances.h"
#include "geometry/relations/identity_tests.h"

#include <cmath>

namespace rkn {
namespace {

// The count may be negative, and its sign enters the step. Zero means that the pair shows no step,
// so callers must rule it out before they divide by it.
int steps_of(const pair_problem& pair) {
    return pattern_steps_between(pair.dimension, *pair.given, *pair.auxiliary);
}

vec2 member_chord(const pair_problem& pair) {
    return pair.auxiliary->generic_point() - pair.given->generic_point();
}

bool members_identical_exactly(const pair_problem& pair) {
    return geometries_identical(*pair.given, *pair.auxiliary, length_tolerance(), res_epsilon);
}

readiness set_step(const pair_problem& pair, std::optional<double> step, readiness result,
                   transform& motion) {
    // Refuses a missing or non-finite step and an unplaced result before touching `motion`. What
    // the caller has already added to `motion` stays there.
    if (!step || !std::isfinite(*step) || !is_placed(result)) return readiness::not_placed;
    // The offset is a difference: a present step of 10 and a wanted one of 12 add 2. `pair` must
    // therefore still hold the pattern with its present step, not a copy that has been given the
    // new one.
    motion.shift_offset0(*step - pair.placed->pattern_value());
    return result;
}

// How far it is from the first line to the second along the line through `origin`.
std::optional<double> run_between_lines(const pair_problem& pair, vec2 origin, vec2 direction) {
    const internal_line path(origin, direction);
    // The path must cross both lines, so one that runs parallel to them yields nothing. The run is
    // signed: lines at x = 2 and x = 8 give 6 along (1, 0) and -6 along (-1, 0), which needs a
    // direction of unit length.
    const auto first = line_line_intersection(path, *pair.given),
               second = line_line_intersection(path, *pair.auxiliary);
    if (!first || !second) return std::nullopt;
    return dot(*second - *first, direction);
}

std::optional<double> circular_step_from_points(const pair_problem& pair, vec2 centre) {
    const vec2 from = pair.given->generic_point() - centre, to = pair.auxiliary->generic_point() - centre;
    // A member at the centre has no angle about it.
    if (length(from) < res_linear() || length(to) < res_linear()) return std::nullopt;
    // The difference is passed on unwrapped and can be negative: from 350 to 10 degrees it is
    // -340. step_angle receives the step count along with it.
    return pair.placed->as_pattern()->step_angle(positive_angle_of(to) - positive_angle_of(from),
                                                 steps_of(pair));
}

bool passes_through(const internal_geometry& member, vec2 point) {
    return member.is_line() && point_distance_to_g(point, member) < res_linear();
}

double circular_step_from_lines(const pair_problem& pair, bool closed) {
    const int steps = steps_of(pair);
    const unsigned side = pair.side();
    // Even sides reverse the first line. That gives the same angle as reversing the second, which
    // is how pattern_centre_line treats side 2.
    const vec2 from = (side % 2 == 1 ? 1 : -1) * pair.given->generic_direction();
    const vec2 to = pair.auxiliary->generic_direction(), centre = pair.placed->pattern_centre();
    // With both lines through the centre the angle is measured in the pattern's own sense and
    // taken as positive. For orientation 1 and -3 steps, directions (1, 0) and (0, -1) have a
    // cross product of -1; the sense turns it into 1, so the angle is 90 degrees and the step 30.
    if (side > 2 && passes_through(*pair.given, centre) && passes_through(*pair.auxiliary, centre)) {
        const double sense = pair.placed->pattern_orientation() * steps < 0 ? -1 : 1;
        return positive_angle_of({dot(from, to), sense * cross(from, to)}) / std::abs(steps);
    }
    const double step =
        pair.placed->as_pattern()->step_angle(angle_of({dot(from, to), cross(from, to)}), steps);
    // Adding a full turn spread over the steps leaves the second member where it is. With 4 steps,
    // -30 degrees becomes -30 + 90 = 60, and 4 * 60 = 240 is the same turn as -120. Values within
    // the tolerance below zero are left alone, so that a zero step does not become a whole turn.
    return closed && step < -res_angular() ? step + two_pi / std::abs(steps) : step;
}

internal_line centre_line_of(const pair_problem& pair, unsigned side) {
    const straight_line line = pattern_centre_line(side, *pair.given, *pair.auxiliary);
    return {line.point, line.direction};
}

// Composes the motion of the centre, then the step that the members show about the new one.
readiness move_centre(const pair_problem& pair, const transform& step, readiness result, transform& motion) {
    // A failed move is returned before it reaches `motion`. After a good one the step is read from
    // the moved copy, but set_step gets the original pair, whose present step the offset is
    // measured from.
    if (!is_placed(result)) return result;
    motion.then(step);
    return set_step(pair, pattern_step_from_members(pair.on(moved_copy(*pair.placed, step)), true), result,
                    motion);
}

bool are_parallel_lines(const pair_problem& pair) {
    return pair.given->is_line() && pair.auxiliary->is_line() &&
           directions_parallel(*pair.given, *pair.auxiliary);
}

} // namespace

straight_line pattern_centre_line(unsigned side, const internal_geometry& first,
                                  const internal_geometry& second) {
    const vec2 d1 = first.line_direction(), d2 = (side == 2 ? -1 : 1) * second.line_direction();
    const std::optional<vec2> crossing = line_line_intersection(first, second);
    // Parallel lines of like direction would make d1 - d2 vanish, so the line midway between them
    // is returned directly.
    if (!crossing && dot(d1, d2) > 0) return {(first.line_point() + second.line_point()) / 2, d1};
    // A centre that carries one directed line onto the other is at the same signed distance from
    // both, and d1 - d2 runs along such points. For the x axis and the y axis, directed (1, 0) and
    // (0, 1), it is (1, -1). Opposed parallel lines have no crossing and use the middle of their
    // points.
    return {crossing.value_or((first.line_point() + second.line_point()) / 2), unit(d1 - d2)};
}

std::optional<double> linear_step_from_members(const pair_problem& pair) {
    const int steps = steps_of(pair);
    if (steps == 0) return std::nullopt;
    const vec2 direction = pair.placed->pattern_direction();
    if (pair.given->is_line()) {
        // Lines are measured where the pattern's direction crosses them. If it runs along them,
        // only identical lines go on to the projection below.
        if (const auto run = run_between_lines(pair, pair.given->line_point(), direction))
            return *run / steps;
        if (!geometries_identical(*pair.given, *pair.auxiliary)) return std::nullopt;
    }
    // Only the part of the chord along the pattern counts: a chord of (9, 4) over 3 steps in
    // direction (1, 0) gives 3.
    return dot(member_chord(pair), direction) / steps;
}

std::optional<double> pattern_step_from_members(const pair_problem& pair, bool closed) {
    if (steps_of(pair) == 0) return std::nullopt;
    if (is_point_shape(*pair.given) || is_curve_shape(*pair.given))
        if (const auto step = circular_step_from_points(pair, pair.placed->pattern_centre())) return step;
    if (is_line_shape(*pair.given) || is_curve_shape(*pair.given))
        return circular_step_from_lines(pair, closed);
    return pair.placed->pattern_value();
}

readiness replace_linear_step_from_points(const pair_problem& pair, transform& motion) {
    const int steps = steps_of(pair);
    if (steps == 0) return readiness::not_placed;
    const vec2 chord = member_chord(pair);
    // The sense keeps the sign of the present step. With 2 steps, a step of -5 and a chord of (0,
    // 8), the sense is -1, the direction becomes (0, -1) and the step -8 / 2 = -4, which again
    // leads to (0, 8).
    const double sense = steps * pair.placed->pattern_value() > 0 ? 1 : -1;
    // A chord this short has no usable direction, so the pattern keeps its own and only the step
    // changes.
    if (length(chord) > length_tolerance())
        turn_onto(pair.placed->pattern_direction(), sense * unit(chord), pair.given->generic_point(), motion);
    return set_step(pair, sense * length(chord) / steps, readiness::placed, motion);
}

readiness replace_linear_step_from_lines(const pair_problem& pair, transform& motion) {
    const int steps = steps_of(pair);
    if (steps == 0) return readiness::not_placed;
    const vec2 middle = (pair.given->line_point() + pair.auxiliary->line_point()) / 2;
    const vec2 direction = pair.placed->pattern_direction();
    std::optional<double> run = run_between_lines(pair, middle, direction);
    if (!run) {
        // The pattern runs along the lines, and has to turn unless they are one.
        if (members_identical_exactly(pair)) return readiness::placed;
        const vec2 chord = unit(member_chord(pair));
        // Of the two ways along the chord, the one nearer the present direction is taken, so the
        // pattern turns by no more than a right angle. If this path does not cross the lines
        // either, nothing is placed.
        const vec2 turned = dot(chord, direction) < 0 ? -chord : chord;
        run = run_between_lines(pair, middle, turned);
        if (!run) return readiness::not_placed;
        turn_onto(direction, turned, pair.placed->generic_point(), motion);
    }
    return set_step(pair, *run / steps, readiness::placed, motion);
}

readiness circular_centre_from_two_points(const internal_geometry& pattern, const internal_geometry& first,
                                          const internal_geometry& second, int steps, transform& motion) {
    const bool has_point = is_point_or_circle(first.kind()) || (first.is_curve() && !first.is_offset());
    if (!has_point || steps == 0) return readiness::not_placed;

    const vec2 p1 = first.generic_point(), p2 = second.generic_point();
    // Reduces the whole turn to between -pi and pi: 3 steps of 100 degrees make 300, which becomes
    // -60.
    const double turn = std::remainder(pattern.pattern_value() * steps, two_pi);
    const bool no_turn = std::abs(turn) < res_angular(), no_chord = distance(p1, p2) < res_linear();
    // The middle of the chord is the centre for a half turn, where the tangent below would grow
    // without bound. When the points coincide it is that point itself.
    vec2 centre = (p1 + p2) / 2;
    if (no_turn != no_chord && first.is_circle() && second.is_circle())
        centre = p1;
    else if (no_turn && !no_chord)
        return readiness::not_placed;
    else if (!no_chord && pi - std::abs(turn) >= res_angular())
        centre += left_of(p2 - p1) / (2 * std::tan(pattern.pattern_orientation() * turn / 2));
    motion.translate(centre - pattern.pattern_centre());
    return readiness::placed;
}

readiness replace_circular_centre_settled(const pair_problem& pair, transform& motion) {
    return circular_centre_from_two_points(*pair.placed, *pair.given, *pair.auxiliary, steps_of(pair),
                                           motion);
}

readiness replace_circular_centre_settled_lines(const pair_problem& pair, transform& motion) {
    const internal_line line = centre_line_of(pair, pair.side());
    // Takes the centre onto the line and leaves the step alone. The record points to a local line,
    // so it must not outlive this call.
    return move_point_to_line({0.0, pair.placed, &line}, motion);
}

readiness replace_circular_centre_from_points(const pair_problem& pair, transform& motion) {
    if (steps_of(pair) == 0) return readiness::not_placed;
    const vec2 centre = pair.placed->pattern_centre(), first = pair.given->generic_point(),
               chord = member_chord(pair);
    // Coincident members away from the centre mean a zero step. At the centre any step fits, so
    // the present one is kept.
    if (length(chord) < length_tolerance())
        return distance(first, centre) > length_tolerance() ? set_step(pair, 0.0, readiness::placed, motion)
                                                            : readiness::placed;
    // Takes the shortest way onto the bisector of the chord. With the centre at (0, 0) and members
    // at (4, 1) and (8, 1), it moves by (6, 0), and both are then equally far away.
    const vec2 onto_bisector = dot(first + chord / 2 - centre, unit(chord)) * unit(chord);
    motion.translate(onto_bisector);
    // `pair` still holds the old centre, so the new one is passed explicitly.
    return set_step(pair, circular_step_from_points(pair, centre + onto_bisector), readiness::placed, motion);
}

readiness replace_circular_centre_from_lines(const pair_problem& pair, transform& motion) {
    if (steps_of(pair) == 0) return readiness::not_placed;
    const unsigned side = pair.side();
    // Identical lines on these sides mean no rotation. The second test, with its own tolerances,
    // decides whether that counts as placed or only as degenerate.
    if ((side == 1 || side == 2) && geometries_identical(*pair.given, *pair.auxiliary))
        return set_step(pair, 0.0,
                        members_identical_exactly(pair) ? readiness::placed : readiness::degenerate, motion);
    // The centre moves only if neither line is an owned one. Side 4 reverses a line as side 2
    // does, and pattern_centre_line recognises only 2.
    if (!pair.given->is_owned_line() && !pair.auxiliary->is_owned_line()) {
        const internal_line line = centre_line_of(pair, side == 4 ? 2 : side);
        move_point_to_line({0.0, pair.placed, &line}, motion);
    }
    return set_step(pair, circular_step_from_lines(pair, true), readiness::placed, motion);
}

readiness replace_circular_centre_from_curves(const pair_problem& pair, transform& motion) {
    transform step;
    // The step goes into a local transform first, so a failure leaves `motion` as it was. The
    // moved copy below carries the new step, from which the centre is then worked out.
    if (steps_of(pair) == 0 ||
        !is_placed(set_step(pair, circular_step_from_lines(pair, true), readiness::placed, step)))
        return readiness::not_placed;
    motion.then(step);
    return replace_circular_centre_settled(pair.on(moved_copy(*pair.placed, step)), motion);
}

readiness replace_pattern_step_with_angle(const pair_problem& pair, const pair_problem& angle,
                                          transform& motion) {
    transform turn;
    pair_problem_angle(angle, turn, angle.given->generic_point());
    motion.then(turn);
    // The step is the chord's extent along the direction, so it has to be read after the turn.
    return set_step(pair, linear_step_from_members(pair.on(moved_copy(*pair.placed, turn))),
                    readiness::placed, motion);
}

readiness replace_pattern_step_concentric(const pair_problem& pair, const pair_problem& concentric,
                                          transform& motion) {
    transform step;
    const readiness result = placement_translate_to_offset(concentric, {}, step);
    return move_centre(pair, step, result, motion);
}

readiness replace_pattern_step_at_distance(const pair_problem& pair, const pair_problem& distance, int code,
                                           transform& motion) {
    // The centre has to lie on this line and also meet the distance. The line enters as a second
    // constraint of value zero, and `code` selects among the solutions.
    const internal_line line = centre_line_of(pair, pair.side());
    transform step;
    const readiness result = pair_problem_distance({0.0, distance.placed, &line}, distance, code, step);
    return move_centre(pair, step, result, motion);
}

readiness replace_linear_step_from_two_pairs(const pair_problem& a, const pair_problem& b,
                                             transform& motion) {
    // Parallel pairs would both measure the step across the same direction, and the divisor
    // cross(db, da) below would vanish.
    if (!are_parallel_lines(a) || !are_parallel_lines(b) || directions_parallel(*a.given, *b.given) ||
        steps_of(a) == 0 || steps_of(b) == 0)
        return readiness::not_placed;

    // One step crosses each pair's lines by this much, which fixes it as a vector.
    const vec2 da = a.given->line_direction(), db = b.given->line_direction();
    const double across_a = cross(member_chord(a), da) / steps_of(a),
                 across_b = cross(member_chord(b), db) / steps_of(b);
    // Solves cross(step, da) = across_a and cross(step, db) = across_b. Horizontal lines with
    // chord (0, 6) and vertical ones with chord (8, 0), 2 steps each, give -3 and 4, and so the
    // step (4, 3) of length 5.
    const vec2 step = (across_a * db - across_b * da) / cross(db, da);
    if (length(step) < length_tolerance()) return readiness::not_placed;

    const vec2 present = a.placed->pattern_direction();
    // Keeps the direction within a right angle of the present one. If that reverses it, the dot
    // product below makes the step negative, so the vector stays the same.
    const vec2 direction = dot(step, present) < 0 ? -unit(step) : unit(step);
    turn_onto(present, direction, a.auxiliary->line_point(), motion);
    return set_step(a, dot(step, direction), readiness::placed, motion);
}

readiness replace_circular_step_from_two_pairs(const pair_problem& a, const pair_problem& b,
                                               transform& motion) {
    if (!a.given->is_line() || !b.given->is_line()) return readiness::not_placed;
    const internal_line first = centre_line_of(a, a.side()), second = centre_line_of(b, b.side());
    // The centre goes to where the two centre lines cross, each entering as a distance of zero.
    const readiness result =
        pair_problem_distance({0.0, a.placed, &first}, {0.0, b.placed, &second}, 0, motion);
    // With a non-zero count the step is left as it is. Otherwise it is read from the first pair
    // alone, which must then be at least one step apart.
    if (a.placed->pattern_count() != 0) return result;
    return steps_of(a) == 0 ? readiness::not_placed
                            : set_step(a, circular_step_from_lines(a, true), result, motion);
}

} // namespace rkn
