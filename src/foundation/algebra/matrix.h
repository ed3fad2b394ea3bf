// Dense and sparse matrices for the numeric solve and for spline fitting.
#pragma once

#include "foundation/small_vector.h"

#include <cmath>
#include <span>
#include <vector>

namespace rkn {

using dense_vector = std::vector<double>;

// The loops of these are unrolled: they are the inner loops of the factorisations, and their terms are still
// taken one at a time, in order.
inline double dot(std::span<const double> a, std::span<const double> b) {
    double sum = 0;
#pragma GCC unroll 4
    for (std::size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
    return sum;
}
inline double norm_squared(std::span<const double> v) { return dot(v, v); }
inline double sum_abs(std::span<const double> v) {
    double sum = 0;
    for (double value : v) sum += std::abs(value);
    return sum;
}
// target += factor * v
inline void add_scaled(std::span<double> target, double factor, std::span<const double> v) {
#pragma GCC unroll 4
    for (std::size_t i = 0; i < v.size(); ++i) target[i] += factor * v[i];
}

// Stored row by row; `m[i][j]` is an entry. A new matrix is zero.
class dense_matrix {
public:
    dense_matrix() = default;
    dense_matrix(int rows, int cols) : rows_(rows), cols_(cols), entries_(rows * cols) {}
    dense_matrix(std::initializer_list<std::initializer_list<double>> rows);
    static dense_matrix identity(int order);

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    std::span<double> operator[](int row) {
        return {entries_.data() + row * cols_, static_cast<std::size_t>(cols_)};
    }
    std::span<const double> operator[](int row) const {
        return {entries_.data() + row * cols_, static_cast<std::size_t>(cols_)};
    }

    void set_zero();
    dense_matrix& operator*=(double factor);
    dense_matrix transposed() const;
    double max_abs() const;

private:
    int rows_ = 0;
    int cols_ = 0;
    small_vector<double, 36> entries_;
};

dense_vector operator*(const dense_matrix& a, std::span<const double> x);

// Each row lists its entries by increasing column.
class sparse_matrix {
public:
    struct entry {
        int col;
        double value;
    };
    using row_entries = small_vector<entry, 8>;

    sparse_matrix() = default;
    sparse_matrix(int rows, int cols) : cols_(cols), rows_(static_cast<std::size_t>(rows)) {}
    explicit sparse_matrix(const dense_matrix& dense);

    int rows() const { return static_cast<int>(rows_.size()); }
    int cols() const { return cols_; }
    const row_entries& row(int i) const { return rows_[static_cast<std::size_t>(i)]; }
    row_entries& row(int i) { return rows_[static_cast<std::size_t>(i)]; }

    double get(int i, int j) const;
    // The entry, which is made if it is missing.
    double& at(int i, int j);
    // Adding zero makes no entry. Rows are mostly filled by increasing column, which needs no search.
    void add(int i, int j, double value) {
        if (value == 0) return;
        row_entries& entries = row(i);
        if (entries.empty() || entries.back().col < j)
            append(entries, j) += value;
        else
            insert(entries, j) += value;
    }

    dense_matrix to_dense() const;
    sparse_matrix transposed() const;
    // A times its transpose.
    sparse_matrix gram() const;
    // The same product with its zeros filled in: the same sums of the same terms in the same order.
    dense_matrix dense_gram() const;
    double max_abs() const;

private:
    static double& append(row_entries& entries, int j) {
        entries.push_back({j, 0});
        return entries.back().value;
    }
    // The entry of column j where the row reaches past it.
    static double& insert(row_entries& entries, int j);

    int cols_ = 0;
    std::vector<row_entries> rows_;
};

dense_vector operator*(const sparse_matrix& a, std::span<const double> x);
// The transpose of A, times y.
dense_vector transposed_product(const sparse_matrix& a, std::span<const double> y);

} // namespace rkn
