// The derivatives of a system at its present position, kept sparse, with the largest step that each unknown
// may take before they stop being a fair guide.
#pragma once

#include "foundation/algebra/rank.h"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace rkn {

class linearisation {
public:
    linearisation(int rows, int columns, double step_limit)
        : matrix_(rows, columns), step_limits_(static_cast<std::size_t>(columns), step_limit) {}

    int rows() const { return matrix_.rows(); }
    int columns() const { return matrix_.cols(); }

    // Multiplies all that is added from now on.
    void set_weight(double weight) { weight_ = weight; }
    // These ignore a row or column that does not exist.
    void add(int row, int column, double value) {
        if (row >= 0 && row < rows() && has_column(column)) matrix_.add(row, column, weight_ * value);
    }
    void lower_limit(int column, double step_limit) {
        if (has_column(column)) step_limits_[column] = std::min(step_limits_[column], step_limit);
    }
    void set_limit(int column, double step_limit);

    double at(int row, int column) const { return matrix_.get(row, column); }
    const sparse_matrix::row_entries& row(int i) const { return matrix_.row(i); }

    // The factor that brings a step within the limits; above 1 when it is within them already.
    double limit_ratio(std::span<const double> step) const;

    // The shortest x with J x = -residual; nothing when J is singular.
    std::optional<std::vector<double>> newton_step(std::span<const double> residual) const;
    // The same in the least-squares sense, ignoring the directions in which J is singular.
    std::optional<std::vector<double>> rank_reduced_step(std::span<const double> residual) const;

    rank_result rank(rank_options options = {}) const { return rank_analysis(squared_up(), options); }
    // The memo keeps the matrix that it is shown, so the rows are handed over to it.
    rank_result rank(rank_options options, rank_memo& memo) && {
        return memo.analyse(std::move(*this).squared_up(), options);
    }

private:
    bool has_column(int column) const { return column >= 0 && column < columns(); }
    // Filled up with zeros.
    sparse_matrix squared_up() const&;
    sparse_matrix squared_up() &&;

    sparse_matrix matrix_;
    std::vector<double> step_limits_;
    double weight_ = 1;
};

} // namespace rkn
