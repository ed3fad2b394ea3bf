#include "foundation/algebra/svd.h"

#include "foundation/vec2.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace rkn {
namespace {

constexpr int most_sweeps = 30;

// Two entries that one instruction takes at once, each with the same product and sum as alone.
using double_pair = double __attribute__((vector_size(2 * sizeof(double))));

double_pair load_pair(const double* at) {
    double_pair pair;
    std::memcpy(&pair, at, sizeof pair);
    return pair;
}

void store_pair(double* at, double_pair pair) { std::memcpy(at, &pair, sizeof pair); }

// The reflection that maps a vector onto its first axis. It acts on the last entries of longer vectors.
// It works on the vector in place, so the room for it can serve one reflection after another.
class reflector {
public:
    explicit reflector(std::span<double> x) : v_(x) {
        const double scale = sum_abs(v_);
        if (scale == 0) return;
        for (double& value : v_) value /= scale;
        const double squared = norm_squared(v_), g = -std::copysign(std::sqrt(squared), v_[0]);
        h_ = v_[0] * g - squared;
        v_[0] -= g;
        image_ = scale * g;
    }

    double image() const { return image_; }

    void apply_to_rows(dense_matrix& m, int first_row) const {
        if (h_ == 0) return;
        for (int i = first_row; i < m.rows(); ++i) {
            const std::span<double> tail = m[i].last(v_.size());
            add_scaled(tail, dot(v_, tail) / h_, v_);
        }
    }

    // `projections` is room for the work, kept from one call to the next.
    void apply_to_columns(dense_matrix& m, int first_col, dense_vector& projections) const {
        if (h_ == 0) return;
        const int offset = m.rows() - static_cast<int>(v_.size());
        projections.assign(static_cast<std::size_t>(m.cols() - first_col), 0.0);
        for (int i = offset; i < m.rows(); ++i)
            add_scaled(projections, v_[i - offset], m[i].subspan(first_col));
        for (int i = offset; i < m.rows(); ++i)
            add_scaled(m[i].subspan(first_col), v_[i - offset] / h_, projections);
    }

private:
    std::span<double> v_;
    double h_ = 0;
    double image_ = 0;
};

// Turns two rows of n entries as a plane rotation turns (a, b), two entries at a time, each with the same
// products and sums as alone. Kept out of line, so that the sweeps that call it keep their own numbers in
// registers.
[[gnu::noinline]] void turn_rows(double* first, double* second, int n, double c, double s) {
    const double_pair cosines = {c, c}, sines = {s, s};
    int j = 0;
    for (; j + 1 < n; j += 2) {
        const double_pair a = load_pair(first + j), b = load_pair(second + j);
        store_pair(first + j, cosines * a + sines * b);
        store_pair(second + j, cosines * b - sines * a);
    }
    if (j < n) {
        const double a = first[j], b = second[j];
        first[j] = c * a + s * b;
        second[j] = c * b - s * a;
    }
}

// The plane rotation that maps (a, b) onto its first axis.
struct rotation {
    rotation(double a, double b)
        : size(length({a, b})), c(size > 0 ? a / size : 1), s(size > 0 ? b / size : 0) {}

    void apply(double& a, double& b) const {
        const double turned = c * a + s * b;
        b = c * b - s * a;
        a = turned;
    }
    void apply_to_rows(dense_matrix& m, int i, int k) const {
        if (m.cols() > 0) turn_rows(m[i].data(), m[k].data(), m.cols(), c, s);
    }

    double size, c, s;
};

// An upper triangular band matrix, with room for one stray entry on either side of the band.
class triangular_band {
public:
    // The R of A = Q R.
    explicit triangular_band(const sparse_matrix& a)
        : n_(a.cols()), width_(std::max(band_width(a), 1)),
          entries_(static_cast<std::size_t>(n_) * (width_ + 3)) {
        std::vector<int> rows;
        for (int i = 0; i < a.rows(); ++i)
            if (!a.row(i).empty()) rows.push_back(i);
        std::stable_sort(rows.begin(), rows.end(),
                         [&](int i, int k) { return a.row(i)[0].col < a.row(k)[0].col; });
        for (int i : rows) absorb(a.row(i));
    }

    int order() const { return n_; }
    double& at(int i, int j) { return entries_[static_cast<std::size_t>(i) * (width_ + 3) + (j - i + 1)]; }

    void reduce_to_bidiagonal() {
        for (int i = 0; i < n_; ++i)
            for (int j = std::min(i + width_, n_ - 1); j > i + 1; --j) chase_out(i, j);
    }

private:
    // Rows must come by their first column, so that none reaches further than this one may.
    void absorb(const sparse_matrix::row_entries& entries) {
        const int first = entries[0].col, last = std::min(first + width_, n_ - 1);
        dense_vector& row = absorbed_;
        row.assign(static_cast<std::size_t>(width_ + 1), 0.0);
        for (const auto [col, value] : entries) row[col - first] = value;
        for (int i = first; i <= last; ++i) {
            if (row[i - first] == 0) continue;
            const rotation turn(at(i, i), row[i - first]);
            for (int j = i; j <= last; ++j) turn.apply(at(i, j), row[j - first]);
        }
    }

    // Clearing an entry makes a stray one a band width further on, until that falls off the end.
    void chase_out(int row, int col) {
        for (; col < n_ && at(row, col) != 0; row = col - 1, col += width_) {
            const rotation columns(at(row, col - 1), at(row, col));
            for (int i = row; i <= col; ++i) columns.apply(at(i, col - 1), at(i, col));
            at(row, col) = 0;

            const rotation rows(at(col - 1, col - 1), at(col, col - 1));
            const int last = std::min(col + width_, n_ - 1);
            for (int j = col - 1; j <= last; ++j) rows.apply(at(col - 1, j), at(col, j));
            at(col, col - 1) = 0;
        }
    }

    int n_;
    int width_;
    dense_vector entries_;
    dense_vector absorbed_; // the row being absorbed, kept from one row to the next
};

class bidiagonal_form {
public:
    explicit bidiagonal_form(triangular_band band) : n_(band.order()), w_(n_), e_(n_) {
        band.reduce_to_bidiagonal();
        for (int i = 0; i < n_; ++i) {
            w_[i] = band.at(i, i);
            if (i > 0) e_[i] = band.at(i - 1, i);
            norm_ = std::max(norm_, std::abs(w_[i]) + std::abs(e_[i]));
        }
    }

    bidiagonal_form(dense_matrix a, singular_vectors wanted) : n_(a.rows()), w_(n_), e_(n_), mirrored_(n_) {
        if (wanted != singular_vectors::none) left_ = dense_matrix::identity(n_);
        if (wanted == singular_vectors::both) right_ = dense_matrix::identity(n_);
        for (int i = 0; i < n_; ++i) {
            reduce_column(a, i);
            if (i + 1 < n_) reduce_row(a, i);
            norm_ = std::max(norm_, std::abs(w_[i]) + std::abs(e_[i]));
        }
    }

    std::optional<decomposition> diagonalise() && {
        for (int last = n_ - 1; last >= 0; --last) {
            for (int pass = 1, first; (first = split_point(last)) != last; ++pass) {
                if (pass == most_sweeps) return std::nullopt;
                if (left_.rows() > 0 || right_.rows() > 0)
                    sweep<true>(first, last);
                else
                    sweep<false>(first, last);
            }
            if (w_[last] < 0)
                for (int j = 0; j < right_.cols(); ++j) right_[last][j] *= -1;
            w_[last] = std::abs(w_[last]);
        }
        return decomposition{std::move(w_), std::move(left_), std::move(right_)};
    }

private:
    void reduce_column(dense_matrix& a, int i) {
        const std::span<double> column = std::span(mirrored_).first(static_cast<std::size_t>(n_ - i));
        for (int k = i; k < n_; ++k) column[k - i] = a[k][i];
        const reflector mirror(column);
        mirror.apply_to_columns(a, i + 1, projections_);
        if (left_.rows() > 0) mirror.apply_to_columns(left_, 0, projections_);
        w_[i] = mirror.image();
    }

    void reduce_row(dense_matrix& a, int i) {
        const std::span<double> row = std::span(mirrored_).first(static_cast<std::size_t>(n_ - i - 1));
        std::copy(a[i].begin() + i + 1, a[i].end(), row.begin());
        const reflector mirror(row);
        mirror.apply_to_rows(a, i + 1);
        if (right_.rows() > 0) mirror.apply_to_columns(right_, 0, projections_);
        e_[i + 1] = mirror.image();
    }

    bool negligible(double value) const { return std::abs(value) <= res_epsilon * norm_; }

    // The start of the unbroken block that ends at `last`.
    int split_point(int last) {
        for (int first = last; first > 0; --first) {
            if (negligible(e_[first])) return e_[first] = 0, first;
            if (negligible(w_[first - 1])) return cancel_superdiagonal(first, last), first;
        }
        return 0;
    }

    void cancel_superdiagonal(int first, int last) {
        double c = 0, s = 1;
        for (int i = first; i <= last; ++i) {
            const double stray = s * e_[i];
            e_[i] *= c;
            if (negligible(stray)) break;
            const rotation turn(w_[i], -stray);
            w_[i] = turn.size, c = turn.c, s = turn.s;
            turn.apply_to_rows(left_, first - 1, i);
        }
    }

    // Chases the bulge of one shifted QR step down the block. Without singular vectors it turns no rows, and
    // keeps its numbers in registers throughout.
    template <bool turns_vectors>
    void sweep(int first, int last) {
        const double x = w_[first], y = w_[last - 1], z = w_[last], g = e_[last - 1], h = e_[last];
        const double f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2 * h * y);
        double lead = ((x - z) * (x + z) + h * (y / (f + std::copysign(length({f, 1}), f)) - h)) / x;
        double bulge = e_[first + 1];
        for (int i = first; i < last; ++i) {
            const rotation columns(lead, bulge);
            if (i > first) e_[i] = columns.size;
            double below = 0;
            columns.apply(w_[i], e_[i + 1]);
            columns.apply(below, w_[i + 1]);
            if constexpr (turns_vectors) columns.apply_to_rows(right_, i, i + 1);

            const rotation rows(w_[i], below);
            w_[i] = rows.size;
            rows.apply(e_[i + 1], w_[i + 1]);
            lead = e_[i + 1], bulge = 0;
            if (i + 1 < last) rows.apply(bulge, e_[i + 2]);
            if constexpr (turns_vectors) rows.apply_to_rows(left_, i, i + 1);
        }
    }

    int n_;
    dense_vector w_; // the diagonal
    dense_vector e_; // e_[i] lies above w_[i]
    dense_matrix left_;
    dense_matrix right_;
    double norm_ = 0;
    dense_vector projections_;
    dense_vector mirrored_; // the vector of the reflection at work
};

} // namespace

std::optional<decomposition> dense_decomposition(dense_matrix a, singular_vectors wanted) {
    for (int i = 0; i < a.rows(); ++i)
        if (!std::isfinite(sum_abs(a[i]))) return std::nullopt;
    return bidiagonal_form(std::move(a), wanted).diagonalise();
}

int band_width(const sparse_matrix& a) {
    int width = 0;
    for (int i = 0; i < a.rows(); ++i)
        if (!a.row(i).empty()) width = std::max(width, a.row(i).back().col - a.row(i)[0].col);
    return width;
}

std::optional<decomposition> band_singular_values(const sparse_matrix& a) {
    for (int i = 0; i < a.rows(); ++i)
        for (const auto& entry : a.row(i))
            if (!std::isfinite(entry.value)) return std::nullopt;
    return bidiagonal_form(triangular_band(a)).diagonalise();
}

} // namespace rkn
