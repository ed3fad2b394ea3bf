#pragma once

// What no construction places is given to the numeric solver, one connected piece at a time.

#include "numeric/subproblem.h"

namespace rkn {

class partition;

// Stops at the first piece of `unresolved_list` that can be solved, so that constructions can take over
// again, and answers whether the resolution loop has anything new to work on. Only a `final` run gives a
// piece up for good.
bool numeric_solve_unresolved(partition& p, gather_scope scope, bool final);

} // namespace rkn
