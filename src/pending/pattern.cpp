#include "pending/pattern.h"

namespace rkn {

bool step_linear_pattern_rectangles(partition&) { return false; }
void step_symmetric_circular_patterns(partition&) {}
void step_linear_pattern_symmetries(partition&) {}
void step_linear_in_circular_patterns(partition&) {}
bool step_rotation_from_angle(partition&) { return false; }
bool step_pattern_equal_distances(partition&) { return false; }
void pattern_contact_rules(partition&) {}

} // namespace rkn
