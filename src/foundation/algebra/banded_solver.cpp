/*
 * Solves linear systems whose entries lie in a band along the diagonal, or in one that wraps round
 * into two corners. Call factor first and solve only if it returned true. Both solvers overwrite b
 * with the solution of A x = -b, so the matrix 2 with b = 6 gives -3. The cyclic solver factors
 * the plain band with the other one and corrects its result for the corners.
 */
#include "foundation/algebra/banded_solver.h"

#include "foundation/algebra/linear_solve.h"

#include <algorithm>
#include <cmath>

namespace rkn {

double* banded_solver::stored(int i, int position) {
    return i >= 0 && i < n_ && position >= 0 && position < band_.cols() ? &band_[i][position] : nullptr;
}

bool banded_solver::assign(const sparse_matrix& a) {
    clear();
    for (int i = 0; i < a.rows(); ++i)
        for (const auto [j, value] : a.row(i)) {
            // An explicit zero outside the band does no harm, while any other value there makes
            // the matrix unfit.
            if (value == 0) continue;
            double* place = element(i, j);
            if (!place) return false;
            *place = value;
        }
    return true;
}

bool band_lu_solver::factor() {
    // Each row is kept shifted so that it starts at the column that is eliminated next.
    const auto shift_left = [](std::span<double> row, int places) {
        std::fill(std::copy(row.begin() + places, row.end(), row.begin()), row.end(), 0.0);
    };
    // Only the first rows begin with unused places: with lower_ = 2, row 0 moves by 2 and row 1 by
    // 1.
    for (int i = 0; i < std::min(lower_, n_); ++i) shift_left(band_[i], lower_ - i);

    multipliers_ = dense_matrix(n_, lower_);
    pivots_.assign(n_, 0);
    for (int k = 0; k < n_; ++k) {
        const int end = std::min(k + lower_ + 1, n_);
        int pivot = k;
        for (int i = k + 1; i < end; ++i)
            if (std::abs(band_[i][0]) > std::abs(band_[pivot][0])) pivot = i;
        if (band_[pivot][0] == 0) return false;
        pivots_[k] = pivot;
        if (pivot != k) std::swap_ranges(band_[k].begin(), band_[k].end(), band_[pivot].begin());
        for (int i = k + 1; i < end; ++i) {
            const double multiplier = multipliers_[k][i - k - 1] = band_[i][0] / band_[k][0];
            add_scaled(band_[i], -multiplier, band_[k]);
            shift_left(band_[i], 1);
        }
    }
    return true;
}

void band_lu_solver::solve(std::span<double> b) const {
    for (int k = 0; k < n_; ++k) {
        // Later row swaps do not reorder the stored multipliers, so each swap has to come just
        // before its own elimination, as in factor.
        std::swap(b[k], b[pivots_[k]]);
        for (int i = k + 1; i < std::min(k + lower_ + 1, n_); ++i) b[i] -= multipliers_[k][i - k - 1] * b[k];
    }
    for (int i = n_ - 1; i >= 0; --i) {
        const int known = std::min(band_.cols(), n_ - i) - 1;
        b[i] = (-b[i] - dot(band_[i].subspan(1, known), b.subspan(i + 1))) / band_[i][0];
    }
}

double* cyclic_band_solver::element(int i, int j) {
    const int position = lower_ - i + j;
    // With n_ = 6 and one diagonal on each side, row 0 and column 5 give position 6, which wraps
    // to 0.
    return stored(i, position < 0 ? position + n_ : position > lower_ + upper_ ? position - n_ : position);
}

void cyclic_band_solver::add_corner(int column, int first_row, int last_row) {
    dense_vector entries(n_);
    for (int i = first_row; i <= last_row; ++i)
        if (const double* value = element(i, column)) entries[i] = -*value;
    // The entries were negated because solve negates again, which leaves the plain inverse times
    // the corner column.
    inner_->solve(entries);
    corner_columns_.push_back(column);
    corrections_.push_back(std::move(entries));
}

// The corners are a change of low rank to the plain band, which the Woodbury identity corrects for.
bool cyclic_band_solver::factor() {
    inner_.emplace(lower_, upper_, n_);
    for (int i = 0; i < n_; ++i)
        for (int j = std::max(0, i - lower_); j <= std::min(n_ - 1, i + upper_); ++j)
            *inner_->element(i, j) = *element(i, j);
    if (!inner_->factor()) return false;

    corner_columns_.clear();
    corrections_.clear();
    // The limits keep an entry of a small matrix from counting both in the plain band and in a
    // corner.
    const int leading = std::min(upper_, n_ - lower_ - 1), trailing = std::min(lower_, n_ - upper_ - 1);
    for (int k = 0; k < leading; ++k) add_corner(k, n_ - leading + k, n_ - 1);
    for (int k = 0; k < trailing; ++k) add_corner(n_ - trailing + k, 0, k);

    dense_matrix capacitance = dense_matrix::identity(static_cast<int>(corner_columns_.size()));
    for (int i = 0; i < capacitance.rows(); ++i)
        for (int j = 0; j < capacitance.cols(); ++j) capacitance[i][j] += corrections_[j][corner_columns_[i]];
    std::optional<dense_matrix> inverted = inverse(capacitance);
    if (inverted) inverse_capacitance_ = std::move(*inverted);
    return inverted.has_value();
}

void cyclic_band_solver::solve(std::span<double> b) const {
    inner_->solve(b);
    dense_vector at_corners;
    // The negative sign makes the weights subtract the corner columns' share from the plain
    // solution.
    for (int column : corner_columns_) at_corners.push_back(-b[column]);
    const dense_vector weights = inverse_capacitance_ * at_corners;
    for (std::size_t k = 0; k < weights.size(); ++k) add_scaled(b, weights[k], corrections_[k]);
}

} // namespace rkn
