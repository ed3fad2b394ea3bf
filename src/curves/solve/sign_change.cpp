/*
 * Finds a root by bisection, which needs only the sign of the function and not its slope.
 */
#include "curves/solve/sign_change.h"

namespace rkn {

bracketed_root root_between(curve_problem_1d& problem, double low, double high) {
    constexpr int most_halvings = 100;
    const auto at_low = problem.evaluate(low), at_high = problem.evaluate(high);
    const bool bracketed = at_low && at_high && at_low->value * at_high->value < 0;
    double middle = low;
    for (int k = 0; at_high && k < most_halvings; ++k) {
        middle = (low + high) * 0.5;
        // The middle of two adjacent doubles rounds to one of them, so the interval cannot shrink
        // any more. Without a bracket that middle gets one last evaluation.
        const bool neighbours = middle == low || middle == high;
        if (bracketed && neighbours) return {middle, true};
        const auto here = problem.evaluate(middle);
        if (!here) break;
        if (problem.value_small(here->value)) return {middle, true};
        if (neighbours) break;
        (here->value * at_high->value > 0 ? high : low) = middle;
    }
    return {middle, false};
}

} // namespace rkn
