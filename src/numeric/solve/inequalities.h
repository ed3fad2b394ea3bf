// An inequality has no row while it holds. Once it is violated, it and the dimension that it bounds become
// rows after those of the assembly, until it holds again.
#pragma once

#include <span>

namespace rkn {

class subproblem;

enum class inequality_update { unchanged, changed, too_many_rows, oscillating };

// With `release_at_once`, a dimension whose inequality holds leaves the rows even if it has not converged.
inequality_update update_active_inequalities(subproblem& sub, std::span<const double> residual,
                                             bool release_at_once);

// Enforces for good the inequalities that keep switching; true, instead, when that makes the rows dependent.
bool settle_oscillating_inequalities(subproblem& sub, bool report);

// With `report`, dependent rows are marked over-defined.
bool rows_dependent(subproblem& sub, bool report);

} // namespace rkn
