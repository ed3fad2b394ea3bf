// Two curves against each other: a grid over both parameters, searched row by row.
#include "geometry/relations/pair_scans.h"

#include <utility>

namespace rkn {
namespace {

// The samples of one curve. On a closed curve they end early once the pairs repeat.
struct grid_axis {
    grid_axis(const internal_geometry& g, bool over_gaps)
        : curve(g), range(g.parameter_range()), skips_gaps(over_gaps) {
        const bool whole_ellipse = !range.bounded && is_ellipse_or_its_offset(g.kind());
        if (whole_ellipse) range.lower = 0.0;
        if (!range.bounded) range.upper = range.lower + g.parametric_period();
        // A whole ellipse gets a tenth of its range as the least step, other curves a hundredth;
        // measure_step lengthens it where the curvature allows.
        base_step = range.width() / (whole_ellipse ? 10 : 100);
    }

    void restart() {
        t = range.lower;
        index = 0;
        // A range without width, or one that is not a number, gives a single sample, which is both
        // first and last.
        last = !(base_step > 0);
        measure_step();
    }

    bool advance() {
        if (last) return false;
        t += step;
        ++index;
        // Written as a negation so that a parameter that is not a number also ends the axis. The
        // last sample is then pulled back onto the upper end.
        last = !(t <= range.upper);
        if (last) t = range.upper;
        measure_step();
        return true;
    }

    bool at_an_end() const { return index == 0 || last; }

    void note_repeat(double apart) {
        // Two searches that end at the same place give a difference near zero, which is no repeat;
        // hence it must exceed the current step. Bounded curves keep their range.
        if (!range.bounded && apart > step && apart < range.upper) range.upper = apart;
    }

    const internal_geometry& curve;
    curve_range range;
    bool skips_gaps;
    double base_step = 0.0, t = 0.0, step = 0.0;
    int index = 0;
    bool last = false;

private:
    void measure_step() {
        step = curvature_scan_step(curve, t, base_step, base_step);
        // Steps over the whole gap and lands just past its upper end, so that no sample is taken
        // inside it.
        if (const auto gap = skips_gaps ? curve.parameter_in_gap(t + step) : std::nullopt)
            step = gap->upper - t + curve.parameter_resolution();
    }
};

class pair_grid {
public:
    pair_grid(const internal_geometry& first, const internal_geometry& second,
              std::optional<pair_search> search, int capacity)
        : rows_(first, search.has_value()), columns_(second, search.has_value()), search_(search),
          capacity_(capacity), working_{position_record(first), position_record(second)} {}

    position_pairs run() {
        rows_.restart();
        do scan_row();
        while (!full() && rows_.advance());
        // Moves the result out, so a grid can be run once.
        return std::move(kept_);
    }

private:
    bool full() const { return std::ssize(kept_) >= capacity_; }

    void scan_row() {
        // On a closed curve the row is entered from just before its end, so that its start can be an extreme.
        const internal_geometry& across = columns_.curve;
        const bool wraps = search_ && !across.has_extension() && !across.underlying_geometry().is_bounded();
        const double just_before_end = columns_.range.upper - 1e-8 * columns_.range.width();
        double older = 0.0,
               last = wraps ? distance(working_.first.point(), across.point_at(just_before_end)) : 0.0;
        const vec2 on_row = rows_.curve.point_at(rows_.t);

        columns_.restart();
        double before = columns_.t;
        do {
            const double apart = distance(on_row, across.point_at(columns_.t));
            // A product below zero means that the distance turned at the sample before this one:
            // 5, 3, 4 gives (4 - 3) * (3 - 5) = -2, and the search starts from the 3. This takes
            // three samples, one of which is the entry sample when the row wraps, so that index 1
            // is enough there.
            const bool turned = columns_.index >= (wraps ? 1 : 2) && (apart - last) * (last - older) < 0;
            // Set again for each sample, because a search started from the row writes its answer
            // into the same record.
            working_.first.set_parameter(rows_.t);
            // The corners of the grid are tried whether or not the distance turned there, since a
            // sample at an end lacks a neighbour on one side.
            if (turned || (rows_.at_an_end() && columns_.at_an_end())) try_from(before);
            older = std::exchange(last, apart);
            before = columns_.t;
        } while (!full() && columns_.advance());
    }

    void try_from(double t) {
        working_.second.set_parameter(t);
        if (!refine_pair(rows_.curve, columns_.curve, working_, search_)) return;
        const vec2 first = working_.first.point(), second = working_.second.point();
        // A pair is known when both of its points are. Points are compared and not parameters,
        // because on a closed curve one point can have several; the difference between those may
        // then shorten the axis.
        for (const position_pair& known : kept_) {
            if (distance(known.first.point(), first) >= res_linear()) continue;
            if (distance(known.second.point(), second) >= res_linear()) continue;
            rows_.note_repeat(std::abs(known.first.parameter() - working_.first.parameter()));
            columns_.note_repeat(std::abs(known.second.parameter() - working_.second.parameter()));
            return;
        }
        kept_.push_back(working_);
    }

    grid_axis rows_, columns_;
    std::optional<pair_search> search_;
    int capacity_;
    position_pair working_;
    position_pairs kept_;
};

} // namespace

position_pairs curve_pair_extreme_grid(const internal_geometry& first, const internal_geometry& second,
                                       pair_search search, int capacity) {
    return pair_grid(first, second, search, capacity).run();
}

position_pairs curve_pair_intersection_grid(const internal_geometry& first, const internal_geometry& second,
                                            int capacity) {
    // Without a search kind the grid looks for common points, enters no row from its end and steps
    // into gaps.
    return pair_grid(first, second, std::nullopt, capacity).run();
}

} // namespace rkn
