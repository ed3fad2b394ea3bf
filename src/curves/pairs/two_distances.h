// Placement of a geometry at given distances from two known ones.
//
// The two records usually place the same geometry. When they place two, those belong to one rigid body and
// move together.
#pragma once

#include "curves/pairs/pair_problem.h"
#include "geometry/internal_geometry.h"

#include <optional>

namespace rkn {

// The code that makes pair_problem_distance choose the solution on the side where the geometry is now.
configuration_result pair_problem_compare(const pair_problem& a, const pair_problem& b,
                                          bool translate_only = false);

// Composes the motion to the solution that `code` names. Nothing is composed when there is none.
readiness pair_problem_distance(const pair_problem& a, const pair_problem& b, int code, transform& motion,
                                bool translate_only = false);

// Both pairs place one point at distances from two points. Inline, as every placement of points after
// they follow asks it first.
inline bool places_point_from_points(const pair_problem& a, const pair_problem& b) {
    return a.placed == b.placed && a.placed->shape() == shape_class::point &&
           a.given->shape() == shape_class::point && b.given->shape() == shape_class::point;
}
// What pair_problem_distance gives for such pairs once their point has followed `followed` (composed into
// `motion` first), without the moved copy of the point that it would read. Nothing, and nothing composed,
// where that placement would need the copy after all.
std::optional<readiness> point_from_points_after(const pair_problem& a, const pair_problem& b,
                                                 const transform& followed, int code, transform& motion);
// The same for pairs that place two points of one body from two points, or one point or two from a point and
// a line or from two lines: what pair_problem_distance gives, when free to turn, once the points have
// followed, read where they would be. Nothing, and nothing composed, for other pairs and where that placement
// would need the copies after all.
std::optional<readiness> body_points_after(const pair_problem& a, const pair_problem& b,
                                           const transform& followed, int code, transform& motion);

} // namespace rkn
