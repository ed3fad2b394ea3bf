/*
 * Turns dimensions on a circle's rim into the offsets and directed lines that the constructions
 * solve with, and turns a solved circle into a motion. The present_ functions read the circle as
 * it stands and the wanted_ functions read the dimension; both must direct a line alike for a code
 * to name the same solution afterwards. move_circle is the common way out, and leaves `motion`
 * untouched when it refuses.
 */
#include "curves/placement/circles/side_rules.h"

#include "curves/measure/dimension_values.h"
#include "geometry/internal_geometry.h"
#include "geometry/relations/kinds.h"

#include <cmath>

namespace rkn {

int circle_candidates::code_nearest(vec2 centre) const {
    if (!is_placed(result)) return configuration_result::none;
    // Equal distances answer 2.
    return distance(circles[1].centre, centre) <= distance(circles[0].centre, centre) ? 2 : 1;
}

circle_shape present_circle(const pair_problem& rim) {
    return {rim.placed->circle_center(), rim.placed->circle_radius()};
}

rim_point present_rim_point(const pair_problem& rim) {
    return {rim.given->generic_point(), signed_circle_offset(rim)};
}

rim_line present_rim_line(const pair_problem& rim) {
    const circle_shape circle = present_circle(rim);
    rim_line line{rim.given->line_point(), rim.given->line_direction(), signed_circle_offset(rim)};
    if (cross(circle.centre - line.point, line.direction) < 0) line.direction = -line.direction;
    // A negative r + s needs a negative cross product: with radius 5 and offset -8 it must be -3,
    // so the line is turned back.
    if (line.offset < -circle.radius) line.direction = -line.direction;
    return line;
}

rim_point wanted_rim_point(const pair_problem& rim) {
    double offset = signed_radius_offset(rim);
    // With offset 3, the same sense asks for a centre distance of r - 3, and opposite senses for r
    // + 3.
    if (rim.is_directed()) offset = rim.same_sense() ? -std::abs(offset) : std::abs(offset);
    return {rim.given->generic_point(), offset};
}

rim_line wanted_rim_line(const pair_problem& rim) {
    return {rim.given->line_point(), across_centre_sign(rim) * direction_by_side(rim),
            signed_radius_offset(rim)};
}

vec2 direction_by_side(const pair_problem& rim) {
    const bool reversed = rim.is_directed() ? rim.same_sense() : rim.side() == 2;
    return reversed ? -rim.given->line_direction() : rim.given->line_direction();
}

double across_centre_sign(const pair_problem& rim) {
    // The same test as the second turn in present_rim_line, so that analysis and re-placement
    // agree on the direction.
    return !rim.is_directed() && signed_circle_offset(rim) < -rim.placed->circle_radius() ? -1.0 : 1.0;
}

bool radius_allowed(const pair_problem& rim, double radius) {
    return std::isfinite(radius) && is_beyond_resolution(*rim.placed, radius);
}

readiness move_circle(const pair_problem& rim, circle_shape target, readiness result, transform& motion) {
    if (!is_placed(result) || !radius_allowed(rim, target.radius) || !is_finite(target.centre))
        return readiness::not_placed;
    const circle_shape now = present_circle(rim);
    motion.translate(target.centre - now.centre);
    // Offset 0 carries the radius here: going from radius 5 to 7 shifts it by 2.
    motion.shift_offset0(target.radius - now.radius);
    return result;
}

readiness move_circle(const pair_problem& rim, const circle_candidates& candidates, bool second,
                      transform& motion) {
    return move_circle(rim, candidates.circles[second ? 1 : 0], candidates.result, motion);
}

} // namespace rkn
