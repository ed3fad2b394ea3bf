#include "foundation/algebra/linear_solve.h"

#include "foundation/algebra/sparse_lu.h"
#include "foundation/resolutions.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rkn {
namespace {

// Up to this order, looking for zeros costs more than it saves.
constexpr int largest_dense_order = 40;

bool negligible_determinant(double det, const dense_matrix& a) {
    const double largest = a.max_abs();
    return largest < res_epsilon || std::abs(det) <= res_epsilon * largest;
}

bool solve_2x2(const dense_matrix& a, std::span<const double> b, std::span<double> x) {
    const double det = a[0][0] * a[1][1] - a[0][1] * a[1][0];
    if (negligible_determinant(det, a)) return false;
    const double first = -(b[0] * a[1][1] - b[1] * a[0][1]) / det;
    x[1] = -(b[1] * a[0][0] - b[0] * a[1][0]) / det;
    x[0] = first;
    return true;
}

bool solve_square(dense_matrix a, std::span<const double> b, std::span<double> x) {
    if (a.rows() == 2) return solve_2x2(a, b, x);
    const int order = a.rows();
    const std::optional<dense_lu> lu = dense_lu::factor(std::move(a), res_epsilon);
    if (!lu) return false;
    for (int i = 0; i < order; ++i) x[i] = b[i];
    lu->solve(x);
    return true;
}

bool solve_square(const sparse_matrix& a, std::span<const double> b, std::span<double> x) {
    if (a.rows() <= largest_dense_order) return solve_square(a.to_dense(), b, x);
    const std::optional<sparse_lu> lu = sparse_lu::factor(a, res_epsilon);
    if (lu) lu->solve(b, x);
    return lu.has_value();
}

// Entries that A times its transpose can have, at most: each column joins every pair of its rows. One column
// with an entry in most rows, such as a point that many others are tied to, makes the product dense.
double product_entries_bound(const sparse_matrix& a) {
    std::vector<double> counts(static_cast<std::size_t>(a.cols()));
    for (int i = 0; i < a.rows(); ++i)
        for (const auto& e : a.row(i)) ++counts[static_cast<std::size_t>(e.col)];
    double bound = 0;
    for (double count : counts) bound += count * count;
    return bound;
}

// How much denser than A its product with its transpose may be before the product is not worth forming.
constexpr double densest_useful_product = 16;

// The shortest x of A x = -b from the system [I, -Aᵀ; A, 0] [x; y] = -[0; b], which is as sparse as A
// itself, where A Aᵀ would be dense. Singular exactly when the rows of A are dependent.
bool solve_shortest_through_both(const sparse_matrix& a, std::span<const double> b, std::span<double> x) {
    const int n = a.cols(), m = a.rows();
    const sparse_matrix columns = a.transposed();
    sparse_matrix both(n + m, n + m);
    for (int j = 0; j < n; ++j) {
        both.at(j, j) = 1;
        for (const auto [i, value] : columns.row(j)) both.at(j, n + i) = -value;
    }
    for (int i = 0; i < m; ++i) both.row(n + i) = a.row(i);
    dense_vector right(static_cast<std::size_t>(n + m)), solution(static_cast<std::size_t>(n + m));
    std::copy(b.begin(), b.begin() + m, right.begin() + n);
    const std::optional<sparse_lu> lu = sparse_lu::factor(std::move(both), res_epsilon);
    if (!lu) return false;
    lu->solve(right, solution);
    std::copy(solution.begin(), solution.begin() + n, x.begin());
    return true;
}

} // namespace

bool solve_linear_system(const sparse_matrix& a, std::span<const double> b, std::span<double> x) {
    if (a.rows() == a.cols()) return solve_square(a, b, x);
    if (a.rows() < a.cols() && a.rows() > largest_dense_order) {
        double entries = 0;
        for (int i = 0; i < a.rows(); ++i) entries += a.row(i).size();
        if (product_entries_bound(a) > densest_useful_product * (entries + a.rows()))
            return solve_shortest_through_both(a, b, x);
    }
    dense_vector y(a.rows());
    const bool solved =
        a.rows() <= largest_dense_order ? solve_square(a.dense_gram(), b, y) : solve_square(a.gram(), b, y);
    if (!solved) return false;
    const dense_vector shortest = transposed_product(a, y);
    std::copy(shortest.begin(), shortest.end(), x.begin());
    return true;
}

bool solve_3x3(const dense_matrix& a, std::span<const double> b, std::span<double> x) {
    const auto cofactor = [&](int i, int j) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
        return a[i1][j1] * a[i2][j2] - a[i1][j2] * a[i2][j1];
    };
    const double det = a[0][0] * cofactor(0, 0) + a[0][1] * cofactor(0, 1) + a[0][2] * cofactor(0, 2);
    if (negligible_determinant(det, a)) return false;
    const double b0 = b[0], b1 = b[1], b2 = b[2];
    for (int j = 0; j < 3; ++j)
        x[j] = -(b0 * cofactor(0, j) + b1 * cofactor(1, j) + b2 * cofactor(2, j)) / det;
    return true;
}

std::optional<dense_lu> dense_lu::factor(dense_matrix a, double tolerance) {
    const int n = a.rows();
    small_vector<double, largest_dense_order> scales(n);
    double largest = 0; // of all entries
    for (int i = 0; i < n; ++i) {
        double scale = 0; // held apart from `scales`, which the compiler would otherwise write at every entry
        for (double value : a[i]) scale = std::max(scale, std::abs(value));
        scales[i] = scale;
        largest = std::max(largest, scale);
    }
    for (int i = 0; i < n; ++i)
        if (scales[i] < tolerance || scales[i] <= tolerance * largest) return std::nullopt;

    dense_lu lu;
    for (int k = 0; k < n; ++k) {
        int pivot = k;
        double leading = std::abs(a[k][k]) / scales[k]; // the pivot's entry against the rest of its row
        for (int i = k + 1; i < n; ++i)
            if (const double ratio = std::abs(a[i][k]) / scales[i]; ratio > leading)
                pivot = i, leading = ratio;
        if (std::abs(a[pivot][k]) <= tolerance * scales[pivot]) return std::nullopt;
        if (pivot != k) std::swap_ranges(a[k].begin(), a[k].end(), a[pivot].begin());
        std::swap(scales[k], scales[pivot]);
        lu.pivots_.push_back(pivot);
        for (int i = k + 1; i < n; ++i) {
            const double multiplier = a[i][k] /= a[k][k];
            if (multiplier != 0) add_scaled(a[i].subspan(k + 1), -multiplier, a[k].subspan(k + 1));
        }
    }
    lu.factors_ = std::move(a);
    return lu;
}

void dense_lu::solve(std::span<double> b) const {
    const int n = factors_.rows();
    for (int i = 0; i < n; ++i) {
        std::swap(b[i], b[pivots_[i]]);
        b[i] -= dot(factors_[i].first(i), b);
    }
    for (int i = n - 1; i >= 0; --i)
        b[i] = (-b[i] - dot(factors_[i].subspan(i + 1), b.subspan(i + 1))) / factors_[i][i];
}

std::optional<dense_matrix> inverse(const dense_matrix& a) {
    const std::optional<dense_lu> lu = dense_lu::factor(a);
    if (!lu) return std::nullopt;
    dense_matrix columns = dense_matrix::identity(a.rows());
    columns *= -1;
    for (int j = 0; j < a.rows(); ++j) lu->solve(columns[j]);
    return columns.transposed();
}

} // namespace rkn
