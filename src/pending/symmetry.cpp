#include "pending/symmetry.h"

namespace rkn {

void symmetry_cycles_pass(partition&) {}

} // namespace rkn
