#pragma once

// What no construction places is given to the numeric solver, one connected piece at a time.

#include "numeric/subproblem.h"

namespace rkn {

class g_node;
class partition;

// Whether a node left unplaced may be the seed of a numeric sub-problem. A node in a set always may, since
// the set places it whatever its own state; any other node only while it is free and still to be placed.
bool can_seed_subproblem(const g_node& node);

// Stops at the first piece of `unresolved_list` that can be solved, so that constructions can take over
// again, and answers whether the resolution loop has anything new to work on. Only a `final` run gives a
// piece up for good.
bool numeric_solve_unresolved(partition& p, gather_scope scope, bool final);

} // namespace rkn
