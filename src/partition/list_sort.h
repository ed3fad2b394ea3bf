#pragma once

// Puts a partition's lists, and each node's rings, into the solver's order (graph/node_order.h), leaving
// what the ordered queue of `ring_sort` would. Where the order of the nodes proves strict, the constraints
// and radii go by integer ranks made of their ends' classes rather than by comparing their ends, and the
// incident rings by the places of their constraints.

#include "partition/partition.h"

namespace rkn {

// Leaves each node's geometry transforms reset as well, and with `with_inversions_cleared` each of its
// circles no longer inside out, as `clear_inversions` (node_passes.h) leaves it.
void partition_sort_lists(partition& p, bool with_inversions_cleared = false);

} // namespace rkn
