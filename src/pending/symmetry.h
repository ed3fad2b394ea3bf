// Symmetry rules that are awaited. Each stand-in finds nothing and changes nothing.
#pragma once

namespace rkn {

class partition;

// Rules of the symmetry sub-driver.
bool perpendicular_members_walk(partition& part);
bool two_axes_walk(partition& part);
bool mirrored_coincidence_walk(partition& part);
bool axis_foot_walk(partition& part);
bool offset_line_rule(partition& part);
bool mirrored_circle_radius_walk(partition& part);
bool shared_distance_rule(partition& part);
bool equal_circle_walk(partition& part);

// Passes of the solve cascade.
void symmetric_point_triangle_pass(partition& part);
void symmetry_finishing_pass(partition& part);
void symmetry_cycles_pass(partition& part);
void mirror_position_sequences_pass(partition& part);
void mirror_direction_sequences_pass(partition& part);
void point_symmetry_pass(partition& part);

} // namespace rkn
