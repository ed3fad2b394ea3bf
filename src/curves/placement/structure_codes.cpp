/*
 * Decides whether edges of symmetric and patterned constraints determine a geometry, and which of
 * its solutions is the present one. Most answers come from replacing such a constraint with a line
 * or point at distance zero and comparing that with the other constraint, or from testing lines
 * for being parallel. The two functions on the lines of a circular pattern also store a side in
 * the record they are given, and centre_line_of reads the side of its record in turn.
 */
#include "curves/placement/structure_codes.h"

#include "curves/pairs/shape_pair.h"
#include "curves/pairs/two_distances.h"
#include "curves/placement/pattern_geometry.h"
#include "curves/placement/pattern_member.h"
#include "geometry/basic_geometry.h"
#include "geometry/relations/distances.h"
#include "geometry/relations/identity_tests.h"

#include <cmath>

namespace rkn {
namespace {

constexpr int none = configuration_result::none;

internal_line centre_line_of(const pair_problem& pair) {
    const straight_line line = pattern_centre_line(pair.side(), *pair.given, *pair.auxiliary);
    return {line.point, line.direction};
}

// The sign tells on which side of the line the centre lies. For a line through (0, 0) along (1, 0)
// and a centre at (2, 3), the cross product is 2 * 0 - 3 * 1 = -3.
double offset_of_centre(const pair_problem& pair, const internal_geometry& member) {
    return cross(pair.placed->pattern_centre() - member.generic_point(), member.generic_direction());
}

bool has_proxy_line(const pair_problem& pair) {
    return pair.given->is_owned_line() || pair.auxiliary->is_owned_line();
}

} // namespace

configuration_result member_distance_code(const pair_problem& member, const pair_problem& distance) {
    if (!is_point_shape(*member.placed)) return is_line_shape(*member.placed) ? 0 : none;
    // The mirror image of a point lies on the perpendicular to the axis through that point, so the
    // symmetry acts as a zero distance to this line.
    const internal_line across(member.given->generic_point(), perp(member.auxiliary->line_direction()));
    return pair_problem_compare({0.0, member.placed, &across}, distance);
}

configuration_result member_distance_code_positional(const pair_problem& member,
                                                     const pair_problem& distance) {
    if (!member.placed->is_line()) return none;
    const internal_geometry& axis = *member.auxiliary;
    // A line and its mirror image meet on the axis. If the line has no crossing with it, the
    // axis's own point is used.
    const internal_point crossing(line_line_intersection(*member.placed, axis).value_or(axis.line_point()));
    return pair_problem_compare(distance, {0.0, distance.placed, &crossing});
}

int pattern_member_distance_code(const pair_problem& member) {
    return member.auxiliary->is(geometry_kind::circular_pattern) && member.placed->is_line() ? 0 : none;
}

int pattern_centre_distance_code(const pair_problem& pair, const pair_problem& distance) {
    if (!pair.placed->is(geometry_kind::circular_pattern)) return none;
    const internal_line line = centre_line_of(pair);
    // Two parallel lines do not fix the centre.
    if (distance.given->is_line() && directions_parallel(*distance.given, line)) return none;
    return pair_problem_compare({0.0, distance.placed, &line}, distance).code;
}

// Each pair confines the centre to a line, and two such lines fix it unless they are parallel.
int circular_pattern_pair_code(const pair_problem& a, const pair_problem& b) {
    if (!a.given->is_line() || !b.given->is_line()) return none;
    return directions_parallel(centre_line_of(a), centre_line_of(b)) ? none : 0;
}

int linear_pattern_pair_code(const pair_problem& a, const pair_problem& b) {
    if (!a.given->is_line() || !b.given->is_line()) return none;
    // All four pairings are tried; one parallel pair, between the lines or with a placed geometry,
    // is enough to refuse.
    for (const internal_geometry* of_a : {a.given, a.auxiliary})
        for (const internal_geometry* of_b : {b.given, b.auxiliary})
            if (directions_parallel(*a.placed, *of_a) || directions_parallel(*b.placed, *of_b) ||
                directions_parallel(*of_a, *of_b))
                return none;
    return 0;
}

void capture_circular_pattern_lines(const pair_problem& pair) {
    const double e1 = offset_of_centre(pair, *pair.given), e2 = offset_of_centre(pair, *pair.auxiliary);
    const bool through_centre = std::abs(e1) < res_linear() && std::abs(e2) < res_linear();
    bool reversed = e1 * e2 < -res_angular();
    if (through_centre || has_proxy_line(pair)) {
        // Their sides of the centre say nothing, so the angle between them is compared with the step.
        const vec2 d1 = pair.given->generic_direction(), d2 = pair.auxiliary->generic_direction();
        const double turn = pair.placed->pattern_orientation() * std::atan2(cross(d1, d2), dot(d1, d2));
        const int steps = pattern_steps_between(pair.dimension, *pair.given, *pair.auxiliary);
        // The remainder drops whole turns. With three steps of 90 degrees, a turn of -90 differs
        // by -360, which leaves 0: not reversed. With one step, a turn of -90 leaves 180 in size:
        // reversed.
        reversed = std::abs(std::remainder(turn - steps * pair.placed->pattern_value(), two_pi)) > half_pi;
    }
    pair.store_side(circular_pattern_lines_side(reversed, through_centre));
}

int circular_pattern_line_side(const pair_problem& pair) {
    // Returns without storing a side.
    if (has_proxy_line(pair)) return 0;
    const double e1 = offset_of_centre(pair, *pair.given), e2 = offset_of_centre(pair, *pair.auxiliary);
    if (std::abs(e1) <= res_linear() && std::abs(e2) <= res_linear()) {
        capture_circular_pattern_lines(pair);
        return 0;
    }
    const bool reversed = e1 * e2 < res_linear();
    pair.store_side(reversed ? 2 : 1);
    return reversed ? 1 : 0;
}

} // namespace rkn
