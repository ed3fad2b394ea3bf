// Solvers of linear systems. EVERY ONE ANSWERS A x = -b, so that a Newton step is found by passing the
// residual.
#pragma once

#include "foundation/algebra/matrix.h"

#include <optional>

namespace rkn {

// False, with x untouched, when the system is singular. A system that is not square is solved through A times
// its transpose, which gives the shortest x when there are more unknowns than equations. A large system is
// factorised without filling in its zeros.
bool solve_linear_system(const sparse_matrix& a, std::span<const double> b, std::span<double> x);

// By the adjugate.
bool solve_3x3(const dense_matrix& a, std::span<const double> b, std::span<double> x);

// A square matrix factorised once for many right-hand sides, by elimination with scaled partial pivoting.
class dense_lu {
public:
    // Nothing when a pivot is at most `tolerance` times the largest entry of its row, or a row as small
    // against the matrix.
    static std::optional<dense_lu> factor(dense_matrix a, double tolerance = 0);
    // Replaces b by x.
    void solve(std::span<double> b) const;

private:
    dense_matrix factors_;
    small_vector<int, 40> pivots_; // room for the orders that are solved densely
};

// Nothing when A is singular.
std::optional<dense_matrix> inverse(const dense_matrix& a);

} // namespace rkn
