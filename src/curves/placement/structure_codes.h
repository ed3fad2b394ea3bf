// Configuration codes for the edges of symmetric and patterned constraints. The records are those of
// symmetry_replace.h, pattern_member.h and pattern_geometry.h.
#pragma once

#include "curves/pairs/pair_problem.h"

namespace rkn {

// A symmetric member with a distance, when its symmetry gives a direction, and when it gives a position.
configuration_result member_distance_code(const pair_problem& member, const pair_problem& distance);
configuration_result member_distance_code_positional(const pair_problem& member,
                                                     const pair_problem& distance);

int pattern_member_distance_code(const pair_problem& member);
int pattern_centre_distance_code(const pair_problem& pair, const pair_problem& distance);

// A pattern held by two pairs of lines: 0 when they determine it.
int circular_pattern_pair_code(const pair_problem& a, const pair_problem& b);
int linear_pattern_pair_code(const pair_problem& a, const pair_problem& b);

// How two lines of a circular pattern lie to each other, as their side stores it: 1, or 2 when one is the
// other's image reversed, plus 2 when both pass through the centre.
constexpr int circular_pattern_lines_side(bool reversed, bool through_centre) {
    return 1 + (reversed ? 1 : 0) + (through_centre ? 2 : 0);
}
// Whether that side says the copy runs against the image of its source, through the centre or not.
constexpr bool pattern_copy_runs_against(int side) {
    return side == circular_pattern_lines_side(true, false) ||
           side == circular_pattern_lines_side(true, true);
}

// Stores how two lines of a circular pattern lie to each other.
void capture_circular_pattern_lines(const pair_problem& pair);
// The same when the step is known; answers 1 for reversed lines off the centre, else 0.
int circular_pattern_line_side(const pair_problem& pair);

} // namespace rkn
