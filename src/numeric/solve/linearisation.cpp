/*
 * Turns the sparse derivatives into steps. Both solvers answer nothing instead of a step with an
 * infinite or undefined entry, and neither applies the step limits: the caller scales by
 * limit_ratio.
 */
#include "numeric/solve/linearisation.h"

#include "foundation/algebra/linear_solve.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rkn {
namespace {

std::optional<std::vector<double>> if_finite(std::vector<double> step) {
    if (!std::all_of(step.begin(), step.end(), [](double x) { return std::isfinite(x); }))
        return std::nullopt;
    return step;
}

} // namespace

void linearisation::set_limit(int column, double step_limit) {
    if (has_column(column)) step_limits_[column] = step_limit;
}

double linearisation::limit_ratio(std::span<const double> step) const {
    // Survives only if no limit is exceeded. A step of 6 against a limit of 2 gives 1/3, and the
    // smallest such ratio wins. Entries of the step past the last column are not looked at.
    double ratio = 1.1;
    for (std::size_t i = 0; i < step_limits_.size(); ++i)
        if (std::abs(step[i]) > step_limits_[i]) ratio = std::min(ratio, step_limits_[i] / std::abs(step[i]));
    return ratio;
}

std::optional<std::vector<double>> linearisation::newton_step(std::span<const double> residual) const {
    std::vector<double> step(step_limits_.size());
    if (rows() == 0) return step;
    // Without rows the zero step has been returned above; rows without unknowns have no solution.
    if (step.empty() || !solve_linear_system(matrix_, residual.first(rows()), step)) return std::nullopt;
    return if_finite(std::move(step));
}

std::optional<std::vector<double>> linearisation::rank_reduced_step(std::span<const double> residual) const {
    if (rows() > columns()) return std::nullopt;
    std::vector<double> right(residual.begin(), residual.end()), step(step_limits_.size());
    // Zeros match the rows that squared_up adds: two rows in three unknowns get a third equation,
    // 0 = 0.
    right.resize(step.size());
    if (!solve_truncated(squared_up(), right, step)) return std::nullopt;
    return if_finite(std::move(step));
}

sparse_matrix linearisation::squared_up() const& {
    const int order = std::max(rows(), columns());
    sparse_matrix square(order, order);
    for (int i = 0; i < rows(); ++i) square.row(i) = matrix_.row(i);
    return square;
}

// The rows of matrix_ are moved out, so the object must not be used for solving afterwards.
sparse_matrix linearisation::squared_up() && {
    const int order = std::max(rows(), columns());
    sparse_matrix square(order, order);
    for (int i = 0; i < rows(); ++i) square.row(i) = std::move(matrix_.row(i));
    return square;
}

} // namespace rkn
