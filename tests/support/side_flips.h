// A flip of side that an update of a constraint's chirality clears: a test flips the side of every constraint
// of a partition, runs an update, and sees which constraints the update reached.
#pragma once

#include "partition/partition.h"

#include <vector>

namespace rkn::test {

// The constraints of a partition: those of the host, then the engine's own.
std::vector<d_node*> constraints_of(partition& p);

void flip_every_side(partition& p);

} // namespace rkn::test
