// Items sorted by a number in which two related items differ by no more than a width: so each item need be
// tested only against those near it in the sort. The answers keep the items' own order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace rkn {

class near_keys {
public:
    near_keys(std::vector<double> keys, double width) : keys_(std::move(keys)), width_(width) {
        for (std::size_t i = 0; i < keys_.size(); ++i) sorted_.push_back({keys_[i], i});
        std::sort(sorted_.begin(), sorted_.end());
    }

    // The indices after `i` whose keys lie within the width of its key, in increasing order.
    std::vector<std::size_t> later_near(std::size_t i) const {
        const double key = keys_[i];
        auto at = std::lower_bound(sorted_.begin(), sorted_.end(), std::pair{key - width_, std::size_t{0}});
        std::vector<std::size_t> near;
        for (; at != sorted_.end() && at->first <= key + width_; ++at)
            if (at->second > i) near.push_back(at->second);
        std::sort(near.begin(), near.end());
        return near;
    }

    // Every index after `i`, for a relation that no key bounds.
    static std::vector<std::size_t> all_after(std::size_t i, std::size_t count) {
        std::vector<std::size_t> later;
        for (std::size_t j = i + 1; j < count; ++j) later.push_back(j);
        return later;
    }

private:
    std::vector<double> keys_;
    double width_;
    std::vector<std::pair<double, std::size_t>> sorted_;
};

} // namespace rkn
