// How many of a set of equations are independent, and a step that ignores the dependent ones.
#pragma once

#include "foundation/algebra/matrix.h"

#include <array>
#include <optional>

namespace rkn {

struct rank_options {
    bool want_flags = false;
    bool strict = false;     // needs a wider gap between singular values to call the smaller ones zero
    bool cut_at_gap = false; // for the flags, cut at the lesser gap

    bool operator==(const rank_options&) const = default;
};

struct rank_result {
    int rank = 0;
    int gap = 0;      // the place of a lesser gap, counted from the cut
    double ratio = 0; // of the smallest significant singular value to the largest
    // One for each of max(rows, cols) equations, when wanted: false when it takes part in a near-dependency.
    std::vector<bool> independent;
};

rank_result rank_analysis(const sparse_matrix& a, rank_options options = {});
inline rank_result rank_analysis(const dense_matrix& a, rank_options options = {}) {
    return rank_analysis(sparse_matrix(a), options);
}

// Remembers the analyses of the last few matrices it was shown, and gives one again when the very same matrix
// comes back with the same options, as when a solve leaves its rows where an earlier test found them. The
// tests of one solve take turns between matrices, and between asking for the flags of the dependencies and
// not, so the last one alone would seldom be the one asked for again.
class rank_memo {
public:
    rank_result analyse(sparse_matrix a, rank_options options);

private:
    struct analysis {
        sparse_matrix matrix;
        rank_options options;
        double angular = 0;
        rank_result result;
    };
    static constexpr int kept_analyses = 4;
    std::array<std::optional<analysis>, kept_analyses> kept_;
    int next_ = 0; // the place that the next analysis takes, the oldest's once all are taken
};

// The least-squares solution of A x = -b with the insignificant singular values dropped; x has max(rows,
// cols) entries.
bool solve_truncated(const sparse_matrix& a, std::span<const double> b, std::span<double> x);
inline bool solve_truncated(const dense_matrix& a, std::span<const double> b, std::span<double> x) {
    return solve_truncated(sparse_matrix(a), b, x);
}

} // namespace rkn
