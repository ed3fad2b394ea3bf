// A stable sort that allocates nothing for a short range. The library's stable sort asks for a buffer of half
// the range at every call, however short the range; the walks that sort a handful of items many times over
// pay more for that than for the sort.
#pragma once

#include <algorithm>
#include <iterator>
#include <utility>

namespace rkn {

// Sorts [first, last) into increasing order under `before`, equal items keeping their order. A stable order
// under a strict weak order is unique, so this gives what `std::stable_sort` gives, by insertion up to
// `short_range` items and by `std::stable_sort` beyond.
template <class Iterator, class Before>
void short_stable_sort(Iterator first, Iterator last, Before before) {
    constexpr std::ptrdiff_t short_range = 32;
    if (std::distance(first, last) > short_range) return std::stable_sort(first, last, before);
    if (first == last) return;
    for (Iterator next = std::next(first); next != last; ++next) {
        auto item = std::move(*next);
        Iterator place = next;
        for (Iterator before_place = std::prev(place); before(item, *before_place); --before_place) {
            *place = std::move(*before_place);
            place = before_place;
            if (place == first) break;
        }
        *place = std::move(item);
    }
}

} // namespace rkn
