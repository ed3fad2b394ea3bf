// Which of many intervals on a line overlap a given one, found by a sort of their lower ends instead of a
// test of every interval. A sweep over fixed shapes asks it for the few pairs that can meet.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace rkn {

// Holds copies of the intervals that it is given, so it has no stale rule: what it answers is about those
// intervals, whatever has moved since.
class interval_overlaps {
public:
    // Item `item` spans [lower, upper]. An interval that is not finite is taken to overlap every other.
    void add(std::size_t item, double lower, double upper) {
        if (!(std::isfinite(lower) && std::isfinite(upper) && lower <= upper)) return add_unbounded(item);
        spans_.push_back({lower, upper, item});
        sorted_ = false;
    }
    // An item that overlaps every interval.
    void add_unbounded(std::size_t item) { everywhere_.push_back(item); }

    // The items above `after` whose intervals overlap [lower, upper] (ends included), in ascending order,
    // appended to `found`.
    void overlapping_above(std::size_t after, double lower, double upper, std::vector<std::size_t>& found) {
        sort();
        const std::size_t start = found.size();
        for (const std::size_t item : everywhere_)
            if (item > after) found.push_back(item);
        // No span that starts before this reaches `lower`; the margins cover the rounding of the widths.
        const double earliest = lower - 2 * widest_ - 1e-12 * std::abs(lower);
        const auto first = std::lower_bound(spans_.begin(), spans_.end(), earliest,
                                            [](const span& s, double value) { return s.lower < value; });
        for (auto s = first; s != spans_.end() && s->lower <= upper; ++s)
            if (s->item > after && s->upper >= lower) found.push_back(s->item);
        std::sort(found.begin() + static_cast<std::ptrdiff_t>(start), found.end());
    }

private:
    struct span {
        double lower, upper;
        std::size_t item;
    };

    void sort() {
        if (sorted_) return;
        std::sort(spans_.begin(), spans_.end(),
                  [](const span& a, const span& b) { return a.lower < b.lower; });
        widest_ = 0;
        for (const span& s : spans_) widest_ = std::max(widest_, s.upper - s.lower);
        sorted_ = true;
    }

    std::vector<span> spans_;
    std::vector<std::size_t> everywhere_;
    double widest_ = 0;
    bool sorted_ = true;
};

} // namespace rkn
