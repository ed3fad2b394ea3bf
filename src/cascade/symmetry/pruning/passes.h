// The passes that take out what symmetries repeat. A symmetry says two things of its members, their mirrored
// directions and their mirrored positions, and either can be released alone.
#pragma once

#include "cascade/symmetry/symmetry_view.h"

namespace rkn {

// ---- Direction parts
void parallel_members_pass(constraint_ring& implied);
void mutual_symmetries_passes(constraint_ring& implied);
void perpendicular_members_pass(constraint_ring& implied);

// ---- Position parts
enum class member_shapes { points_and_circles, curves };
void duplicated_position_parts_pass(constraint_ring& implied, member_shapes released);
void concurrent_axes_passes(constraint_ring& implied);
void position_only_line_rule(const symmetry& pair);

// ---- Curves
void curve_tangent_mirror_pass(node_list& nodes);
void prune_mirrored_spline_contacts(const symmetry& pair);
void prune_second_mirror_pair(const symmetry& pair);

// ---- Patterns
void prune_mirrored_pattern_edges(const std::vector<d_node*>& implied);

} // namespace rkn
