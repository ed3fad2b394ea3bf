// Symmetry rules that are awaited. Each stand-in finds nothing and changes nothing.
#pragma once

namespace rkn {

class partition;

// Passes of the solve cascade.
void symmetry_cycles_pass(partition& part);

} // namespace rkn
