#pragma once

// A node's level says how near it is to what the host has changed. In the solving modes that use levels, the
// nearer of two nodes is resolved first, and so is the one that moves.

#include "partition/evaluate.h"

namespace rkn {

void assign_levels(partition& p, node_span listed);

} // namespace rkn
