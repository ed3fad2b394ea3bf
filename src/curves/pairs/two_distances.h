// Placement of a geometry at given distances from two known ones.
//
// The two records usually place the same geometry. When they place two, those belong to one rigid body and
// move together.
#pragma once

#include "curves/pairs/pair_problem.h"

#include <optional>

namespace rkn {

// The code that makes pair_problem_distance choose the solution on the side where the geometry is now.
configuration_result pair_problem_compare(const pair_problem& a, const pair_problem& b,
                                          bool translate_only = false);

// Composes the motion to the solution that `code` names. Nothing is composed when there is none.
readiness pair_problem_distance(const pair_problem& a, const pair_problem& b, int code, transform& motion,
                                bool translate_only = false);

// What pair_problem_distance gives, when free to turn, for pairs that place one point, or two points of one
// body, from points or lines, once what they place has followed `followed` (composed into `motion` first): it
// reads where the points would be and makes no moved copies of them. Nothing, and nothing composed, for other
// pairs and where that placement would need the copies after all.
std::optional<readiness> point_distances_after(const pair_problem& a, const pair_problem& b,
                                               const transform& followed, int code, transform& motion);

} // namespace rkn
