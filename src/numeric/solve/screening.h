// What can be said about a sub-problem from its graph alone, before any numeric work.
#pragma once

#include "numeric/subproblem.h"

namespace rkn {

// It holds something that the numeric solve cannot, or must not, deal with.
bool subproblem_skip_test(subproblem& sub);

// It has no entries, or none that says anything about position.
bool entries_all_angular(const subproblem& sub);

// Direction relations close a loop through one of its stand-in relations.
bool walk_through_cycle(const subproblem& sub);

// It is a host curve, driven by points, with a second curve that follows it at a constant distance and is
// held at its ends only; that can always be solved.
bool driven_curve_quick_test(const subproblem& sub);

} // namespace rkn
