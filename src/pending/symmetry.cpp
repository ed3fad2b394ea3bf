#include "pending/symmetry.h"

namespace rkn {

void symmetric_point_triangle_pass(partition&) {}
void symmetry_cycles_pass(partition&) {}
void mirror_position_sequences_pass(partition&) {}
void mirror_direction_sequences_pass(partition&) {}
void point_symmetry_pass(partition&) {}

} // namespace rkn
