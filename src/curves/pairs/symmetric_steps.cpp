/*
 * Places one member of a symmetric pair against the axis, then makes the other its mirror image.
 * Each step finds a motion for the leading member and passes it to move_and_mirror, which moves
 * both members only if the result counts as placed. The analysis functions read the geometry as it
 * stands and give the codes that choose among solutions, some also capturing a side in a
 * dimension.
 */
#include "curves/pairs/symmetric_steps.h"

#include "curves/measure/relation_values.h"
#include "curves/pairs/axis.h"
#include "curves/pairs/distance_angle.h"
#include "curves/pairs/mirror.h"
#include "curves/pairs/pair_sides.h"
#include "curves/pairs/shape_pair.h"
#include "curves/pairs/two_distances.h"
#include "foundation/scoped_value.h"
#include "geometry/basic_geometry.h"
#include "graph/dimensions/dimension_data.h"
#include "partition/counts.h"

#include <cmath>

namespace rkn {
namespace {

// One member at half the value from the axis.
pair_problem half_record(const dimensioned_mirror& pair, const internal_geometry& member) {
    return {pair.value / 2, &member, &pair.axis, pair.dimension};
}

// Applies a successful motion to `member`, and makes the other member its image.
readiness move_and_mirror(const dimensioned_mirror& pair, const internal_geometry& member,
                          const transform& motion, readiness result) {
    if (!is_placed(result)) return result;
    // The leader is recognised by address, so a copy of the first member would be taken for the
    // second.
    const bool first_leads = &member == &pair.first;
    internal_geometry& leader = first_leads ? pair.first : pair.second;
    internal_geometry& follower = first_leads ? pair.second : pair.first;
    leader.compose_mode_transform(motion);
    transform image;
    // The image is taken from the leader where it now stands, so the leader's motion must be
    // composed first.
    mirror_placement(follower, leader, pair.axis, pair.alignment, image);
    follower.compose_mode_transform(image);
    return result;
}

// The line that mirrors the members as they are drawn and lies nearest to the axis, in its sense.
internal_line drawn_axis(const dimensioned_mirror& pair) {
    const vec2 w = pair.axis.line_direction();
    const straight_line one = symmetry_line_of_pair(pair.first, pair.second, 1);
    const straight_line two = symmetry_line_of_pair(pair.first, pair.second, 2);
    const straight_line line =
        std::abs(cross(two.direction, w)) <= std::abs(cross(one.direction, w)) ? two : one;
    // A line nearly perpendicular to the axis has no clear sense and keeps its own direction.
    return {line.point, dot(line.direction, w) < -res_angular() ? -line.direction : line.direction};
}

} // namespace

readiness symmetric_angle_step(const dimensioned_mirror& pair, int branch) {
    // The angle is brought into one turn before it is halved, since a whole turn more would shift
    // the half by pi. A value of -pi/2 becomes 3pi/2; under alignment 2 it drops to pi/2, and the
    // member is set at pi/4.
    double angle = std::fmod(pair.value, two_pi);
    if (angle < 0) angle += two_pi;
    if (pair.alignment == 2) angle -= pi;
    // A half turn of the member changes the doubled angle by a full turn, so both choices meet the
    // dimension and the branch decides. Under alignment 2 the deciding branch depends on which end
    // `first` is.
    const bool half_turn =
        pair.alignment == 2 ? branch == (pair.first_end ? 2 : 1) : pair.alignment == 1 && branch == 2;

    transform motion;
    pair_problem_angle(
        {angle / 2 + (half_turn ? pi : 0), &pair.first, &pair.axis, pair.dimension, pair.first_end}, motion);
    return move_and_mirror(pair, pair.first, motion, readiness::placed);
}

readiness symmetric_angle_distance_step(const dimensioned_mirror& pair, const pair_problem& further,
                                        int branch) {
    // Both members are already turned when the distance is solved, so `further` must refer to one
    // of the pair's own members to see it.
    readiness result = symmetric_angle_step(pair, branch);
    transform motion;
    if (is_point_shape(*further.given)) result = distance_step_line_point(further, motion);
    return move_and_mirror(pair, *further.placed, motion, result);
}

readiness symmetric_distance_angle_step(const dimensioned_mirror& pair, const pair_problem& further,
                                        int side) {
    // The side goes into a local dimension, which leaves the pair's own one untouched.
    dimension_data from_axis(d_type::distance, nullptr, nullptr);
    pair_problem half = half_record(pair, *further.placed);
    half.dimension = &from_axis;
    {
        // The side was read earlier, and must arrive even in a pass that records none.
        const scoped_value recording(current_settings().chirality_flag, true);
        half.store_side(static_cast<unsigned>(side));
    }
    transform motion;
    const readiness result = place_by_distance_and_angle(half, further, motion);
    return move_and_mirror(pair, *further.placed, motion, result);
}

readiness symmetric_point_line_step(const dimensioned_mirror& pair) {
    transform motion;
    const readiness result = move_point_to_line(half_record(pair, pair.first), motion);
    return move_and_mirror(pair, pair.first, motion, result);
}

readiness symmetric_two_distance_step(const dimensioned_mirror& pair, const pair_problem& further, int code) {
    pair_problem half = half_record(pair, *further.placed);
    transform motion;
    readiness result = pair_problem_distance(half, further, code, motion);
    // A value of 10 is tried as 5 and then, only if nothing could be placed, as -5. A degenerate
    // first result is kept.
    if (!is_placed(result)) {
        half.value = -half.value;
        result = pair_problem_distance(half, further, code, motion);
    }
    return move_and_mirror(pair, *further.placed, motion, result);
}

int symmetric_angle_alignment(const dimensioned_mirror& pair) {
    const internal_geometry& from = pair.first_end ? pair.first : pair.second;
    const internal_geometry& to = pair.first_end ? pair.second : pair.first;
    const double halfway = angle_of(from.generic_direction()) + direction_angle(from, to) / 2;
    const vec2 bisector{std::cos(halfway), std::sin(halfway)};
    // Under alignment 2 the axis is compared with the perpendicular of the bisector instead. An
    // axis at right angles to the compared direction gives 1.
    return dot(pair.axis.line_direction(), pair.alignment == 2 ? perp(bisector) : bisector) < 0 ? 2 : 1;
}

int symmetric_angle_alignment_checked(const dimensioned_mirror& pair, const pair_problem& further) {
    // Without a point to measure from, the function returns before any side is captured.
    if (!is_point_shape(*further.given)) return configuration_result::none;
    capture_side_line_point(further);
    return symmetric_angle_alignment(pair);
}

int symmetric_bisector_side(const dimensioned_mirror& pair, const pair_problem& further) {
    const internal_geometry& member = *further.placed;
    // The drawn axis is used here, not the pair's axis; if its point lies on the member's line,
    // the code is 1.
    return cross(drawn_axis(pair).line_point() - member.line_point(), member.line_direction()) < 0 ? 2 : 1;
}

void symmetric_axis_side_capture(const dimensioned_mirror& pair) {
    capture_side_point_line(half_record(pair, pair.first));
}

int symmetric_side_compare(const dimensioned_mirror& pair, const pair_problem& further) {
    const bool points = pair.first.is_point() && further.placed->is_point();
    const internal_line axis =
        points ? drawn_axis(pair) : internal_line(pair.axis.line_point(), pair.axis.line_direction());
    // `half` keeps the address of the local axis, so it must not outlive this call. The value
    // stays zero, as only the arrangement is read.
    const pair_problem half{0.0, further.placed, &axis, pair.dimension};
    capture_side_point_line(half);
    return pair_problem_compare(half, further).code;
}

} // namespace rkn
