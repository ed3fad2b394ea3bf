/*
 * Builds, transposes and multiplies dense and sparse matrices. A dense matrix keeps its entries in
 * one array, row after row, while a sparse row is a list sorted by column. Writes through `at`
 * keep that order, by appending past the end of the row or by handing over to `insert`. Both
 * products of A with its transpose first transpose A, so that the rows sharing a column are found
 * without a search.
 */
#include "foundation/algebra/matrix.h"

#include <algorithm>
#include <cmath>

namespace rkn {

dense_matrix::dense_matrix(std::initializer_list<std::initializer_list<double>> rows)
    : rows_(static_cast<int>(rows.size())) {
    // The last row sets the width, so rows must be equally long: `operator[]` finds row i at
    // offset i * cols_.
    for (const auto& row : rows) {
        cols_ = static_cast<int>(row.size());
        for (double value : row) entries_.push_back(value);
    }
}

dense_matrix dense_matrix::identity(int order) {
    dense_matrix m(order, order);
    for (int i = 0; i < order; ++i) m[i][i] = 1;
    return m;
}

void dense_matrix::set_zero() { std::fill(entries_.begin(), entries_.end(), 0.0); }

dense_matrix& dense_matrix::operator*=(double factor) {
    for (double& value : entries_) value *= factor;
    return *this;
}

dense_matrix dense_matrix::transposed() const {
    dense_matrix t(cols_, rows_);
    for (int i = 0; i < rows_; ++i)
        for (int j = 0; j < cols_; ++j) t[j][i] = (*this)[i][j];
    return t;
}

double dense_matrix::max_abs() const {
    double largest = 0;
    for (double value : entries_) largest = std::max(largest, std::abs(value));
    return largest;
}

dense_vector operator*(const dense_matrix& a, std::span<const double> x) {
    dense_vector y(a.rows());
    for (int i = 0; i < a.rows(); ++i) y[i] = dot(a[i], x);
    return y;
}

// Columns come in increasing order, so `add` appends each time and skips the zeros.
sparse_matrix::sparse_matrix(const dense_matrix& dense) : sparse_matrix(dense.rows(), dense.cols()) {
    for (int i = 0; i < rows(); ++i)
        for (int j = 0; j < cols_; ++j) add(i, j, dense[i][j]);
}

double sparse_matrix::get(int i, int j) const {
    for (const entry& e : row(i))
        if (e.col == j) return e.value;
    return 0;
}

// An entry is made even if the caller then stores zero in it. The reference is good only until the
// row next gains an entry, which can shift or reallocate the others.
double& sparse_matrix::at(int i, int j) {
    row_entries& entries = row(i);
    if (entries.empty() || entries.back().col < j) return append(entries, j);
    return insert(entries, j);
}

// Scans from the back. In a row with columns 1, 4, 7, j = 4 stops at place 1 and returns that
// entry; j = 5 stops at place 2, and column 7 moves to place 3.
double& sparse_matrix::insert(row_entries& entries, int j) {
    int place = entries.size();
    while (place > 0 && entries[place - 1].col >= j) --place;
    if (place < entries.size() && entries[place].col == j) return entries[place].value;
    // The later entries move up by one to make room.
    entries.push_back({j, 0});
    // Runs downwards so that each entry is copied before it is overwritten.
    for (int k = entries.size() - 1; k > place; --k) entries[k] = entries[k - 1];
    entries[place] = {j, 0};
    return entries[place].value;
}

dense_matrix sparse_matrix::to_dense() const {
    dense_matrix dense(rows(), cols_);
    for (int i = 0; i < rows(); ++i)
        for (const entry& e : row(i)) dense[i][e.col] = e.value;
    return dense;
}

// Stored zeros are dropped, so the result can hold fewer entries than the source.
sparse_matrix sparse_matrix::transposed() const {
    sparse_matrix t(cols_, rows());
    // Rows are read in order, so each lands at the end of the columns it reaches.
    for (int i = 0; i < rows(); ++i)
        for (const entry& e : row(i))
            if (e.value != 0) t.row(e.col).push_back({i, e.value});
    return t;
}

sparse_matrix sparse_matrix::gram() const {
    const sparse_matrix columns = transposed();
    sparse_matrix product(rows(), rows());
    // A column of the symmetric product at a time is summed into a dense column, each entry from zero and in
    // the order of the terms, and then ends the rows that it reaches, which so stay sorted. A term of zero
    // makes no entry.
    small_vector<double, 64> column(rows(), 0.0);
    small_vector<int, 64> reached;
    for (int k = 0; k < rows(); ++k) {
        for (const entry& e : row(k))
            for (const auto [i, value] : columns.row(e.col)) {
                const double term = value * e.value;
                if (term == 0) continue;
                double& sum = column[i];
                // Row i ends in column k only if an earlier term of this column reached it, so
                // each row is listed once. For rows (1, 2) and (0, 3), entry (0, 0) gets 1, then
                // 4, and ends as 5.
                if (product.row(i).empty() || product.row(i).back().col != k) {
                    product.row(i).push_back({k, 0});
                    reached.push_back(i);
                }
                sum += term;
            }
        for (const int i : reached) {
            // Clearing just the reached sums readies `column` for the next k without sweeping its
            // full length.
            double& sum = column[i];
            product.row(i).back().value = sum;
            sum = 0;
        }
        reached.clear();
    }
    return product;
}

dense_matrix sparse_matrix::dense_gram() const {
    const sparse_matrix columns = transposed();
    dense_matrix product(rows(), rows());
    for (int k = 0; k < rows(); ++k)
        for (const entry& e : row(k))
            for (const auto [i, value] : columns.row(e.col)) {
                const double term = value * e.value;
                if (term != 0) product[i][k] += term;
            }
    return product;
}

double sparse_matrix::max_abs() const {
    double largest = 0;
    for (const row_entries& entries : rows_)
        for (const entry& e : entries) largest = std::max(largest, std::abs(e.value));
    return largest;
}

dense_vector operator*(const sparse_matrix& a, std::span<const double> x) {
    dense_vector y(a.rows());
    for (int i = 0; i < a.rows(); ++i)
        for (const auto [j, value] : a.row(i)) y[i] += value * x[j];
    return y;
}

// Scatters each row of A into x, so no transpose is built. `solve_linear_system` uses it to turn
// the y of the product system into x.
dense_vector transposed_product(const sparse_matrix& a, std::span<const double> y) {
    dense_vector x(a.cols());
    for (int i = 0; i < a.rows(); ++i)
        for (const auto [j, value] : a.row(i)) x[j] += value * y[i];
    return x;
}

} // namespace rkn
