// A stable sort and a stable partition that allocate nothing for a short range. The library's stable sort and
// partition ask for a buffer at every call, however short the range; the walks that order a handful of items
// many times over pay more for that than for the ordering.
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

// Moves the items that `keeps` accepts before the others, each part keeping its order, and gives the first of
// the others. `keeps` is asked once of each item, in order, as `std::stable_partition` asks it.
template <class Iterator, class Keeps>
Iterator short_stable_partition(Iterator first, Iterator last, Keeps keeps) {
    constexpr std::ptrdiff_t short_range = 32;
    if (std::distance(first, last) > short_range) return std::stable_partition(first, last, keeps);
    // The items kept before the first that is not stay where they are.
    while (first != last && keeps(*first)) ++first;
    if (first == last) return first;
    Iterator kept_end = first;
    for (Iterator next = std::next(first); next != last; ++next)
        if (keeps(*next)) {
            auto item = std::move(*next);
            std::move_backward(kept_end, next, std::next(next));
            *kept_end++ = std::move(item);
        }
    return kept_end;
}

} // namespace rkn
