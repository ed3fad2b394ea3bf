#include "pending/symmetry.h"

namespace rkn {

void symmetry_cycles_pass(partition&) {}
void mirror_position_sequences_pass(partition&) {}
void mirror_direction_sequences_pass(partition&) {}

} // namespace rkn
