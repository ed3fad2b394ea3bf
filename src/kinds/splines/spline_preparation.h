// Turns each spline of a partition into ordinary graph elements for one analysis: nodes for its control
// points, dependences, coincidences at clamped ends, and a set when it moves as one body.
#pragma once

namespace rkn {

class d_node;
class partition;
class spline_g_node;

// False when the partition holds no spline.
bool spline_prepare_partition(partition& part);

// Prunes those conditions of `b` that ask for no second derivative where a condition of `a` asks the same.
bool spline_prune_matching_zero_deriv2(const spline_g_node& a, const spline_g_node& b);

} // namespace rkn
