// Lengths that the host gives more than once: the same distance between the same two points or lines,
// or between points that the sub-problem's coincidences hold on the same two spots. Each repeats the first of
// them wherever the coincidences hold, so a search for dependent rows need not find them one by one.
#pragma once

#include "numeric/subproblem.h"

#include <vector>

namespace rkn {

class constraint_equation;

enum class twins_taken {
    merged,     // only points that the assembly took as one; their rows are copies of each other
    coincident, // also points that a coincidence with rows of its own joins
};

// The equations that repeat an earlier-numbered one, which is not among them.
std::vector<constraint_equation*> repeated_lengths(const subproblem& sub, twins_taken twins);

} // namespace rkn
