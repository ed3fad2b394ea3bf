#include "foundation/algebra/rank.h"

#include "foundation/algebra/svd.h"
#include "foundation/hash_mixing.h"
#include "foundation/resolutions.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>

namespace rkn {
namespace {

// A block is reduced as a band when it is this many times wider than its band.
constexpr int narrow_band_ratio = 6;

// Rows and columns that share no entry with the rest of the matrix, decomposed on their own. They are listed
// as a breadth-first search meets them, which keeps the entries near the diagonal.
struct block {
    std::vector<int> rows;
    std::vector<int> cols;
    decomposition parts;
    // The rows that repeat another row of the block, entry for entry; they are left out of `rows`.
    std::vector<int> repeats;
    // For each row, how many times it stands in the matrix.
    std::vector<int> copies;
};

// Entry for entry, to the bit.
bool same_entries(const sparse_matrix::row_entries& x, const sparse_matrix::row_entries& y) {
    if (x.size() != y.size()) return false;
    for (int k = 0; k < x.size(); ++k)
        if (x[k].col != y[k].col ||
            std::bit_cast<std::uint64_t>(x[k].value) != std::bit_cast<std::uint64_t>(y[k].value))
            return false;
    return true;
}

// Each column moves the bits of its value to a place of its own, so that one value in different columns
// hashes apart, and each entry is mixed into the entries before it.
std::size_t hash_of(const sparse_matrix::row_entries& x) {
    std::size_t h = x.size();
    for (const auto& [col, value] : x)
        h = (h ^ std::hash<std::uint64_t>()(std::bit_cast<std::uint64_t>(value) + golden_ratio_bits * col)) *
            fnv_prime;
    return h;
}

// k rows that are copies of one row a have the singular values of the one row sqrt(k) a, since both give the
// same A^T A; the others are zero. So a length given many times over costs the analysis no more than once.
void fold_repeated_rows(block& part, const sparse_matrix& a) {
    std::vector<std::size_t> hashes;
    hashes.reserve(part.rows.size());
    for (int row : part.rows) hashes.push_back(hash_of(a.row(row)));
    std::sort(hashes.begin(), hashes.end());
    if (std::adjacent_find(hashes.begin(), hashes.end()) == hashes.end()) return;

    std::unordered_map<std::size_t, std::vector<int>> seen; // of places in the folded rows
    std::vector<int> kept;
    for (int row : part.rows) {
        std::vector<int>& alike = seen[hash_of(a.row(row))];
        const auto earlier = std::find_if(alike.begin(), alike.end(),
                                          [&](int k) { return same_entries(a.row(kept[k]), a.row(row)); });
        if (earlier == alike.end()) {
            alike.push_back(static_cast<int>(kept.size()));
            kept.push_back(row);
            part.copies.push_back(1);
        } else {
            ++part.copies[*earlier];
            part.repeats.push_back(row);
        }
    }
    part.rows = std::move(kept);
    if (part.repeats.empty()) part.copies.clear();
}

std::vector<block> connected_blocks(const sparse_matrix& a) {
    const sparse_matrix columns = a.transposed();
    std::vector<bool> row_seen(a.rows()), col_seen(a.cols());
    const auto reach = [](int index, std::vector<bool>& seen, std::vector<int>& reached) {
        if (seen[index]) return false;
        seen[index] = true;
        reached.push_back(index);
        return true;
    };
    std::vector<block> blocks;
    for (int start = 0; start < a.rows(); ++start) {
        block found;
        if (!reach(start, row_seen, found.rows)) continue;
        for (std::size_t next = 0; next < found.rows.size(); ++next)
            for (const auto [col, value] : a.row(found.rows[next]))
                if (value != 0 && reach(col, col_seen, found.cols))
                    for (const auto& entry : columns.row(col)) reach(entry.col, row_seen, found.rows);
        blocks.push_back(std::move(found));
    }
    return blocks;
}

// Padded with zeros to a square. `place` has room for every column of the whole matrix.
sparse_matrix entries_of(const block& part, const sparse_matrix& a, std::vector<int>& place) {
    const int order = static_cast<int>(std::max(part.rows.size(), part.cols.size()));
    int j = 0;
    for (int col : part.cols) place[col] = j++;
    sparse_matrix own(order, order);
    for (std::size_t i = 0; i < part.rows.size(); ++i) {
        const double scale = part.copies.empty() ? 1 : std::sqrt(part.copies[i]);
        for (const auto [col, value] : a.row(part.rows[i]))
            own.add(static_cast<int>(i), place[col], scale * value);
    }
    return own;
}

std::optional<decomposition> decompose(const sparse_matrix& square, singular_vectors wanted) {
    if (wanted == singular_vectors::none && narrow_band_ratio * (band_width(square) + 1) < square.rows())
        return band_singular_values(square);
    return dense_decomposition(square.to_dense(), wanted);
}

struct spectrum {
    std::vector<block> blocks;
    dense_vector values; // max(rows, cols) of them, decreasing
};

// Nothing for a matrix that is as good as zero, or that does not decompose.
std::optional<spectrum> spectrum_of(const sparse_matrix& a, singular_vectors wanted) {
    if (a.max_abs() < res_epsilon) return std::nullopt;
    spectrum result{connected_blocks(a), {}};
    std::vector<int> place(a.cols());
    for (block& part : result.blocks) {
        if (wanted != singular_vectors::both) fold_repeated_rows(part, a);
        std::optional<decomposition> parts = decompose(entries_of(part, a, place), wanted);
        if (!parts) return std::nullopt;
        part.parts = std::move(*parts);
        result.values.insert(result.values.end(), part.parts.values.begin(), part.parts.values.end());
    }
    std::sort(result.values.begin(), result.values.end(), std::greater());
    result.values.resize(std::max(a.rows(), a.cols()));
    if (result.values[0] < res_angular()) return std::nullopt;
    return result;
}

struct cut {
    int last_significant = 0;
    int lesser_gap = 0;
};

// Climbs from the smallest value until one exceeds 1, and cuts at the highest jump by more than `wide`.
cut find_cut(const dense_vector& values, double wide, double lesser) {
    cut found;
    double below = 0;
    for (int i = static_cast<int>(values.size()) - 1; i >= 0 && below <= 1; below = values[i--]) {
        if (below < res_angular())
            found.last_significant = i;
        else if (below < 1 && values[i] / below > wide)
            found = {i, 0};
        else if (below < 1 && values[i] / below > lesser)
            found.lesser_gap = i - found.last_significant;
    }
    return found;
}

// Values this close below the last significant one are taken to equal it.
constexpr double cut_margin = 0.99;

void flag_dependent_rows(const block& part, double threshold, std::vector<bool>& independent) {
    // A row and its copies make a dependency of their own.
    for (int row : part.repeats) independent[row] = false;
    for (std::size_t i = 0; i < part.copies.size(); ++i)
        if (part.copies[i] > 1) independent[part.rows[i]] = false;
    for (int k = 0; k < part.parts.left.rows(); ++k) {
        if (part.parts.values[k] >= threshold) continue;
        for (std::size_t i = 0; i < part.rows.size(); ++i)
            if (std::abs(part.parts.left[k][i]) > res_angular()) independent[part.rows[i]] = false;
    }
}

// Entry for entry, to the bit, so that the analysis of one stands for the other.
bool identical(const sparse_matrix& a, const sparse_matrix& b) {
    if (a.rows() != b.rows() || a.cols() != b.cols()) return false;
    for (int i = 0; i < a.rows(); ++i)
        if (!same_entries(a.row(i), b.row(i))) return false;
    return true;
}

} // namespace

rank_result rank_memo::analyse(sparse_matrix a, rank_options options) {
    // The analysis calls angles below the model's resolution zero, so it holds only while that stands.
    const double angular = res_angular();
    for (const std::optional<analysis>& kept : kept_)
        if (kept && kept->options == options && kept->angular == angular && identical(a, kept->matrix))
            return kept->result;
    // One as good as zero is told at once, and would only push out a matrix that may come back.
    if (a.max_abs() < res_epsilon) return rank_analysis(a, options);
    rank_result result = rank_analysis(a, options);
    kept_[static_cast<std::size_t>(next_)] = analysis{std::move(a), options, angular, result};
    next_ = (next_ + 1) % kept_analyses;
    return result;
}

rank_result rank_analysis(const sparse_matrix& a, rank_options options) {
    const int order = std::max(a.rows(), a.cols());
    rank_result result;
    if (options.want_flags) result.independent.assign(order, false);
    const std::optional<spectrum> found =
        spectrum_of(a, options.want_flags ? singular_vectors::left : singular_vectors::none);
    if (!found) return result;

    const double caution = options.strict ? 100 : a.cols() < 5 ? 10 : 1;
    const auto [last, gap] = find_cut(found->values, 500 * a.max_abs() * caution, 5 * caution);
    result.rank = last + 1;
    result.gap = gap;
    result.ratio = found->values[last] / found->values[0];
    if (!options.want_flags) return result;

    std::fill_n(result.independent.begin(), result.rank < order ? a.rows() : order, true);
    if (result.rank == order) return result;
    const double threshold = cut_margin * found->values[options.cut_at_gap ? last + gap : last];
    for (const block& part : found->blocks) flag_dependent_rows(part, threshold, result.independent);
    return result;
}

bool solve_truncated(const sparse_matrix& a, std::span<const double> b, std::span<double> x) {
    const int order = std::max(a.rows(), a.cols());
    if (static_cast<int>(x.size()) < order) return false;
    const std::optional<spectrum> found = spectrum_of(a, singular_vectors::both);
    if (!found) return false;

    const double wide = 500 * a.max_abs() * (a.rows() < 5 ? 100 : 1);
    const double threshold = cut_margin * found->values[find_cut(found->values, wide, wide).last_significant];
    std::fill_n(x.begin(), order, 0.0);
    for (const block& part : found->blocks) {
        const decomposition& parts = part.parts;
        for (int k = 0; k < parts.left.rows(); ++k) {
            if (parts.values[k] < threshold) continue;
            double along = 0;
            for (std::size_t i = 0; i < part.rows.size(); ++i) along += parts.left[k][i] * b[part.rows[i]];
            for (std::size_t j = 0; j < part.cols.size(); ++j)
                x[part.cols[j]] -= along / parts.values[k] * parts.right[k][j];
        }
    }
    return true;
}

} // namespace rkn
