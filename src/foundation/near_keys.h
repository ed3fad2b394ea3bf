// Items sorted by a number in which two related items differ by no more than a width: so each item need be
// tested only against those near it in the sort. The answers keep the items' own order.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace rkn {

// How keys are compared: within `width` of each other, or of each other moved on by `offset`; on a circle of
// keys when `period` is set (the directions of lines repeat after half a turn).
struct key_window {
    double width;
    double period = 0;
    double offset = 0;
};

class near_keys {
public:
    near_keys(std::vector<double> keys, double width) : window_{width} {
        for (double key : keys) keys_.emplace_back(key);
        sort();
    }
    // An item without a key may stand in the relation with any other.
    near_keys(std::vector<std::optional<double>> keys, key_window window)
        : keys_(std::move(keys)), window_(window) {
        if (window_.period > 0)
            for (std::optional<double>& key : keys_)
                if (key) key = reduced(*key);
        sort();
    }

    // The indices after `i` whose keys lie within the width of its key, and those without a key, in
    // increasing order.
    std::vector<std::size_t> later_near(std::size_t i) const {
        if (!keys_[i] || bounds_nothing()) return all_after(i, keys_.size());
        std::vector<std::size_t> near;
        const double target = *keys_[i] + window_.offset;
        if (window_.period > 0) {
            const double centre = reduced(target);
            for (const double turn : {-window_.period, 0.0, window_.period}) collect(centre + turn, i, near);
        } else {
            collect(target, i, near);
        }
        for (std::size_t j : unkeyed_)
            if (j > i) near.push_back(j);
        std::sort(near.begin(), near.end());
        near.erase(std::unique(near.begin(), near.end()), near.end());
        return near;
    }

    // Every index after `i`, for a relation that no key bounds.
    static std::vector<std::size_t> all_after(std::size_t i, std::size_t count) {
        std::vector<std::size_t> later;
        for (std::size_t j = i + 1; j < count; ++j) later.push_back(j);
        return later;
    }

private:
    void sort() {
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            if (keys_[i])
                sorted_.push_back({*keys_[i], i});
            else
                unkeyed_.push_back(i);
        }
        std::sort(sorted_.begin(), sorted_.end());
    }

    double reduced(double key) const {
        const double r = std::fmod(key, window_.period);
        return r < 0 ? r + window_.period : r;
    }

    // On a circle of keys a window of half the period or more reaches every key.
    bool bounds_nothing() const { return window_.period > 0 && 2 * window_.width >= window_.period; }

    void collect(double centre, std::size_t i, std::vector<std::size_t>& near) const {
        auto at = std::lower_bound(sorted_.begin(), sorted_.end(),
                                   std::pair{centre - window_.width, std::size_t{0}});
        for (; at != sorted_.end() && at->first <= centre + window_.width; ++at)
            if (at->second > i) near.push_back(at->second);
    }

    std::vector<std::optional<double>> keys_;
    key_window window_;
    std::vector<std::pair<double, std::size_t>> sorted_;
    std::vector<std::size_t> unkeyed_;
};

} // namespace rkn
