// The steps of the solve cascade that place geometry on trial, to learn which constraints say nothing new.
// They leave the geometry where it was; only statuses last.
#pragma once

#include "pending/construction.h"

namespace rkn {

class partition;

// Constructs what fixed geometry determines, then what each set does, and prunes what already holds.
void construction_pass(partition& part);
// Turns the sets that nothing anchors, and prunes the direction constraints that then hold.
bool rigid_set_orientation_step(partition& part);

} // namespace rkn
