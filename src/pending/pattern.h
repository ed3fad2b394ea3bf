// Pattern rules that are awaited. Each stand-in finds nothing and changes nothing.
#pragma once

namespace rkn {

class partition;

// Steps of the solve cascade.
bool step_linear_pattern_rectangles(partition& part);
void step_symmetric_circular_patterns(partition& part);
void step_linear_pattern_symmetries(partition& part);
void step_linear_in_circular_patterns(partition& part);

} // namespace rkn
