// Tangencies to host curves need a good start for their contact parameters.
#pragma once

#include "graph/graph_element.h"

namespace rkn {

class subproblem;

// Looks afresh for where lines touch the host's curves; true when it moved any help parameter.
bool tangent_start_preparation(subproblem& sub);

// Two curves whose tangency is held at their ends are already joined there, so the constraint that joins
// them is let go for the attempt. The caller attaches again what is pushed on `detached`.
void tangent_chain_release(subproblem& sub, constraint_stack& detached);

} // namespace rkn
