// A circle, its radius sought too, whose rim lies at given distances from two points or circles and a curve.
#pragma once

#include "curves/pairs/pair_problem.h"

namespace rkn {

// The distances are the current values of the three dimensions.
readiness place_circle_at_distances_with_curve(const pair_problem& a, const pair_problem& b,
                                               const pair_problem& to_curve, transform& motion);

} // namespace rkn
