// Pattern rules that are awaited. Each stand-in finds nothing and changes nothing.
#pragma once

namespace rkn {

class partition;

// Steps of the solve cascade.
bool step_linear_pattern_rectangles(partition& part);
void step_symmetric_circular_patterns(partition& part);
void step_linear_pattern_symmetries(partition& part);
void step_linear_in_circular_patterns(partition& part);
bool step_rotation_from_angle(partition& part);
bool step_pattern_equal_distances(partition& part);

// The last rules of the orbit consistency step.
void pattern_contact_rules(partition& part);

} // namespace rkn
