#pragma once

// Plans a partition's solve. The loop takes away, one after another, nodes that can be placed from the nodes
// that remain; the solve passes later place them in the reverse order.

#include "partition/evaluate.h"

namespace rkn {

struct resolve_options {
    int held_count = 0;              // how many of the partition's `listed` nodes a drag holds in place
    bool number_all_members = false; // members of sets get class ids even when nothing constrains them
    bool jig_listed = false;
};

// Analysis, solve cascade and resolution loop. False when the host aborts.
bool partition_resolve(partition& p, node_span listed, resolve_options options = {});

// The loop alone. Only the `final` run declares anything over defined or non-algebraic. False when the host
// aborts.
bool resolve_lists(partition& p, bool final);

} // namespace rkn
