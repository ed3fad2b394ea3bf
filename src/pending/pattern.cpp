/*
 * Empty cascade steps; only the rectangle one answers its caller, always with false.
 */
#include "pending/pattern.h"

namespace rkn {

bool step_linear_pattern_rectangles(partition&) { return false; }
void step_symmetric_circular_patterns(partition&) {}
void step_linear_pattern_symmetries(partition&) {}
void step_linear_in_circular_patterns(partition&) {}

} // namespace rkn
