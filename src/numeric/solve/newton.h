// The two ways of iterating an assembled system to its solution. Both leave the system assembled.
#pragma once

#include "numeric/subproblem.h"

namespace rkn {

// Damped Newton steps. With `rank_retry` a singular Jacobian is answered by a least-squares step.
solve_result subdiagram_iterate(subproblem& sub, bool report_rank_deficiency, bool rank_retry);

// Steps that take the rows for straight overshoot where the path bends more tightly than the goal is far.
enum class row_curvature { ignored, followed };

// Newton steps on the Lagrange conditions for the least value of the objective under the equations. The
// least objective met where the equations held is kept in `nearest_held` (infinite at first), so that a later
// attempt of the same solve cannot end farther than an earlier one came.
solve_result subproblem_constrained_solve(subproblem& sub, row_curvature curvature, double& nearest_held);

} // namespace rkn
