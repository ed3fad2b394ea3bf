// The root of a one-unknown problem inside a bracket across which its function changes sign.
#pragma once

#include "curves/solve/problem.h"

namespace rkn {

struct bracketed_root {
    double t = 0.0;
    bool found = false;
};

// Halves [low, high] until the value is small at the middle or the two ends are neighbouring parameters. When
// the function has opposite signs at the ends, a sign change between neighbouring parameters is the root, to
// all the precision there is: where the function is so steep that no parameter meets the tolerance, or where
// it jumps, as the foot function does at a cusp. Otherwise t is the last middle tried, and nothing is found
// unless the value was small there.
bracketed_root root_between(curve_problem_1d& problem, double low, double high);

} // namespace rkn
