#pragma once

// The order in which the resolution loop takes the nodes that it has a choice about. A node that is taken
// earlier is placed later, from the others, and so is the one that moves.

#include "partition/partition.h"

namespace rkn {

level_entry make_level_entry(partition& p, g_node& node);

} // namespace rkn
