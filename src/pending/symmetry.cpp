#include "pending/symmetry.h"

namespace rkn {

bool perpendicular_members_walk(partition&) { return false; }
bool two_axes_walk(partition&) { return false; }
bool mirrored_coincidence_walk(partition&) { return false; }
bool axis_foot_walk(partition&) { return false; }
bool offset_line_rule(partition&) { return false; }
bool mirrored_circle_radius_walk(partition&) { return false; }
bool shared_distance_rule(partition&) { return false; }
bool equal_circle_walk(partition&) { return false; }
void symmetric_point_triangle_pass(partition&) {}
void symmetry_finishing_pass(partition&) {}
void symmetry_cycles_pass(partition&) {}
void mirror_position_sequences_pass(partition&) {}
void mirror_direction_sequences_pass(partition&) {}
void point_symmetry_pass(partition&) {}

} // namespace rkn
