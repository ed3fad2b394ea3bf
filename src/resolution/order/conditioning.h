#pragma once

// How far a construction from two constraints is from having no single solution: 0 when their loci touch,
// 1 when they cross at right angles. Of the nodes that could be resolved, the best conditioned goes first.

#include "curves/pairs/pair_problem.h"

namespace rkn {

class half_edge;

// For a configuration that has no measure and is always sound.
inline constexpr double always_sound = 2.0;

// The constraint as it places the node at this end; its value is left at zero.
pair_problem seen_from_near_end(const half_edge& edge);

// For a point, a line, or a circle of given radius.
double position_conditioning(const pair_problem& a, const pair_problem& b);
// For a circle whose radius is sought too.
double free_circle_conditioning(const pair_problem& a, const pair_problem& b);

} // namespace rkn
