// How large a sub-problem is, from which follow its scales, its tolerances and the bounds on its steps.
#pragma once

namespace rkn {

class subproblem;

// Makes the partition's angle and curvature scales those of the sub-problem.
void adopt_scales(const subproblem& sub);

// The step that any unknown may take unless one of its rows asks for less.
double default_step_limit(const subproblem& sub);

// The size of the curve parameters, measured as their unknowns are.
double curve_parameter_bound(const subproblem& sub);

// In a move, fixed curves that are all the sub-problem hangs on may have been taken far away.
void raise_step_bound_for_fixed_curves(subproblem& sub);

} // namespace rkn
