// The places of a list that can be struck out for good, with a step over those struck. Each struck place
// keeps one further on from which to look again, and every search points the places it passed straight at
// what it found: a long run of struck places is crossed once, not at every search that starts before it.
#pragma once

#include <cstddef>
#include <numeric>
#include <utility>
#include <vector>

namespace rkn {

class struck_places {
public:
    explicit struck_places(std::size_t size) : next_(size + 1) { std::iota(next_.begin(), next_.end(), 0); }

    bool is_struck(std::size_t place) const { return next_[place] != place; }
    // Of a place before the end.
    void strike(std::size_t place) {
        if (!is_struck(place)) next_[place] = place + 1;
    }

    // The first place from `place` on that is not struck, or the size when all are.
    std::size_t first_open_from(std::size_t place) {
        std::size_t open = place;
        while (next_[open] != open) open = next_[open];
        while (next_[place] != open && place != open) place = std::exchange(next_[place], open);
        return open;
    }

private:
    std::vector<std::size_t> next_; // a place's own while it is open; the end is never struck
};

} // namespace rkn
