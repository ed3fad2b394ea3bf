// The derivatives of a system at its present position, kept sparse, with the largest step that each unknown
// may take before they stop being a fair guide.
#pragma once

#include <optional>
#include <span>
#include <vector>

namespace rkn {

struct row_ranking {
    int rank = 0;
    int gap = 0;      // zero or negative: how many singular values lie below a lesser gap
    double ratio = 0; // of the smallest significant singular value to the largest
    std::vector<bool> independent;
};

struct ranking_options {
    bool mark_rows = false;
    bool strict = false;
    bool cut_at_gap = false;
};

class linearisation {
public:
    struct entry {
        int column;
        double value;
    };

    linearisation(int rows, int columns, double step_limit);

    int rows() const { return static_cast<int>(rows_.size()); }
    int columns() const { return static_cast<int>(step_limits_.size()); }

    // Both ignore a row or column that does not exist.
    void add(int row, int column, double value);
    void limit(int column, double step_limit);
    void set_limit(int column, double step_limit);

    double at(int row, int column) const;
    std::span<const entry> row(int i) const { return rows_[static_cast<std::size_t>(i)]; }

    // The factor that brings a step within the limits; above 1 when it is within them already.
    double limit_ratio(std::span<const double> step) const;

    // The shortest x with J x = -residual; nothing when J is singular.
    std::optional<std::vector<double>> newton_step(std::span<const double> residual) const;
    // The same in the least-squares sense, ignoring the directions in which J is singular.
    std::optional<std::vector<double>> rank_reduced_step(std::span<const double> residual) const;

    row_ranking rank(ranking_options options = {}) const;

private:
    std::vector<std::vector<entry>> rows_;
    std::vector<double> step_limits_;
};

} // namespace rkn
