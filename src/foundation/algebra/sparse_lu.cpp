#include "foundation/algebra/sparse_lu.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace rkn {

// Always eliminates the column with the fewest entries left, by the shortest of the rows that are safe
// pivots.
class sparse_lu::elimination {
public:
    explicit elimination(sparse_lu& result)
        : result_(result), a_(result.upper_), scales_(a_.rows()), rows_of_(a_.cols()),
          rows_left_(static_cast<std::size_t>(a_.cols())), eliminated_(static_cast<std::size_t>(a_.cols())),
          pivoted_(static_cast<std::size_t>(a_.rows())) {
        for (int i = 0; i < a_.rows(); ++i)
            for (const auto [j, value] : a_.row(i)) {
                scales_[i] = std::max(scales_[i], std::abs(value));
                add_row_of(j, i);
            }
        for (int j = 0; j < a_.cols(); ++j) columns_.push_back(key(j));
        std::make_heap(columns_.begin(), columns_.end(), std::greater());
    }

    bool run(double tolerance) {
        const double largest = a_.max_abs();
        for (double scale : scales_)
            if (scale < tolerance || scale <= tolerance * largest) return false;
        while (const std::optional<int> col = next_column()) {
            const int row = choose_row(*col, tolerance);
            if (row < 0) return false;
            eliminate({row, *col, a_.get(row, *col)});
        }
        return true;
    }

private:
    // A pivot may be this much smaller than the best one for the sake of sparsity.
    static constexpr double pivot_threshold = 0.5;

    std::pair<std::size_t, int> key(int col) const { return {rows_left_[col], col}; }

    void add_row_of(int col, int row) {
        rows_of_[col].push_back(row);
        ++rows_left_[col];
    }
    // Calls `visit` with each row of the column that is not yet a pivot, in the order in which they came.
    template <class Visit>
    void for_each_row_of(int col, Visit visit) const {
        for (int row : rows_of_[col])
            if (!pivoted_[row]) visit(row);
    }

    // The column with the fewest entries left, the first of those, taken out; nothing when none is left. A
    // column's count changes only where it is pushed again, so an entry whose count is no longer that of its
    // column is passed by.
    std::optional<int> next_column() {
        while (!columns_.empty()) {
            std::pop_heap(columns_.begin(), columns_.end(), std::greater());
            const auto [count, col] = columns_.back();
            columns_.pop_back();
            if (eliminated_[col] || count != rows_left_[col]) continue;
            eliminated_[col] = true;
            return col;
        }
        return std::nullopt;
    }
    double scaled(int row, int col) const { return std::abs(a_.get(row, col)) / scales_[row]; }

    int choose_row(int col, double tolerance) const {
        double best = 0;
        for_each_row_of(col, [&](int row) { best = std::max(best, scaled(row, col)); });
        if (best <= tolerance) return -1;
        int chosen = -1;
        for_each_row_of(col, [&](int row) {
            if (scaled(row, col) >= pivot_threshold * best &&
                (chosen < 0 || a_.row(row).size() < a_.row(chosen).size()))
                chosen = row;
        });
        return chosen;
    }

    // The pivot row leaves the lists of its other columns by being marked: a hub's column lists most rows,
    // and erasing each pivot from it would cost as much as the list each time.
    void eliminate(pivot p) {
        result_.pivots_.push_back(p);
        for_each_row_of(p.col, [&](int row) {
            if (row != p.row) subtract_pivot_row(row, p);
        });
        pivoted_[p.row] = 1;
        for (const auto& e : a_.row(p.row)) {
            if (e.col == p.col) continue;
            --rows_left_[e.col];
            columns_.push_back(key(e.col));
            std::push_heap(columns_.begin(), columns_.end(), std::greater());
        }
    }

    void subtract_pivot_row(int row, pivot p) {
        const double factor = a_.get(row, p.col) / p.value;
        result_.operations_.push_back({row, p.row, factor});
        const sparse_matrix::row_entries& target = a_.row(row);
        const sparse_matrix::entry* own = target.begin();
        merged_.clear();
        for (const auto [col, value] : a_.row(p.row)) {
            while (own != target.end() && own->col < col) merged_.push_back(*own++);
            const bool shared = own != target.end() && own->col == col;
            const double before = shared ? own++->value : 0;
            if (!shared) add_row_of(col, row);
            if (col != p.col) merged_.push_back({col, before - factor * value});
        }
        while (own != target.end()) merged_.push_back(*own++);
        a_.row(row) = merged_;
    }

    sparse_lu& result_;
    sparse_matrix& a_;
    dense_vector scales_;
    std::vector<std::vector<int>> rows_of_; // by column, the rows with an entry, pivots among them
    std::vector<std::size_t> rows_left_;    // by column, those of its rows that are not yet pivots
    // By their counts of entries, with entries left behind by counts that have changed since.
    std::vector<std::pair<std::size_t, int>> columns_;
    std::vector<bool> eliminated_;
    std::vector<unsigned char> pivoted_; // by row, a byte each, which reads faster than a bit
    sparse_matrix::row_entries merged_;
};

std::optional<sparse_lu> sparse_lu::factor(sparse_matrix a, double tolerance) {
    sparse_lu lu;
    lu.upper_ = std::move(a);
    if (!elimination(lu).run(tolerance)) return std::nullopt;
    return lu;
}

void sparse_lu::solve(std::span<const double> b, std::span<double> x) const {
    dense_vector y(b.begin(), b.end());
    for (const row_operation& step : operations_) y[step.target] -= step.factor * y[step.source];
    for (auto p = pivots_.rbegin(); p != pivots_.rend(); ++p) {
        double sum = y[p->row];
        for (const auto [col, value] : upper_.row(p->row))
            if (col != p->col) sum += value * x[col];
        x[p->col] = -sum / p->value;
    }
}

} // namespace rkn
