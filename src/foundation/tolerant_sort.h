// Sorting under an order that compares its items field by field, each field within a tolerance. Such an order
// need not be transitive, and then what a sort leaves depends on the algorithm: the engine's results depend
// on what `ordered_queue` leaves. Where the order is strict and total on the items at hand, every sort leaves
// the same sequence, and a merge sort, with half the comparisons of a heap and one an item for a sequence
// already in order, may stand in for the queue. `is_strictly_ordered` proves that of the sequence it left.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace rkn {

// One field of an item. The first field on which two items differ by more than its tolerance decides, the
// greater first; an exact field has no tolerance. A `layout` field is not compared: it says which fields
// follow it and what they hold, and items that tie on every field before it must agree on it.
struct order_field {
    double value = 0;
    double tolerance = 0;
    bool layout = false;
};

// 1 when `a` comes first, -1 when `b` does, 0 for a tie.
inline int greater_first(double a, double b, double tolerance) {
    return a > b + tolerance ? 1 : a < b - tolerance ? -1 : 0;
}

// Merges the run of `width` items copied out to `left`, which stood from `low`, with the run that follows it
// up to `high`, back into `items` from `low`; of two equal items the one from `left` goes first.
template <class T, class Before>
void merge_from(std::vector<T>& items, Before before, const T* left, std::size_t width, std::size_t low,
                std::size_t high) {
    std::size_t from_left = 0, from_right = low + width, out = low;
    while (from_left < width && from_right < high)
        items[out++] = before(items[from_right], left[from_left]) ? items[from_right++] : left[from_left++];
    while (from_left < width) items[out++] = left[from_left++];
}

// Leaves no item after one that comes `before` it, and no item before an equal one that preceded it. It is
// safe with any `before`, and finds a sequence in order with one comparison an item.
template <class T, class Before>
void merge_sort(std::vector<T>& items, Before before) {
    const std::size_t count = items.size();
    // Where the widest left run of a short sort of plain items fits, it is held on the stack.
    constexpr std::size_t on_stack = 32;
    if constexpr (std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>) {
        if (count >= 2 && std::bit_floor(count - 1) <= on_stack) {
            T left[on_stack];
            for (std::size_t width = 1; width < count; width *= 2)
                for (std::size_t low = 0; low + width < count; low += 2 * width) {
                    const std::size_t middle = low + width, high = std::min(low + 2 * width, count);
                    if (!before(items[middle], items[middle - 1])) continue;
                    std::copy(items.begin() + static_cast<std::ptrdiff_t>(low),
                              items.begin() + static_cast<std::ptrdiff_t>(middle), left);
                    merge_from(items, before, left, width, low, high);
                }
            return;
        }
    }
    std::vector<T> left;
    for (std::size_t width = 1; width < count; width *= 2)
        for (std::size_t low = 0; low + width < count; low += 2 * width) {
            const std::size_t middle = low + width, high = std::min(low + 2 * width, count);
            if (!before(items[middle], items[middle - 1])) continue;
            // Room at once for the widest run that a merge takes.
            if (left.capacity() == 0) left.reserve(std::bit_floor(count - 1));
            left.assign(items.begin() + static_cast<std::ptrdiff_t>(low),
                        items.begin() + static_cast<std::ptrdiff_t>(middle));
            merge_from(items, before, left.data(), left.size(), low, high);
        }
}

// True when every item of `sorted` comes strictly before each item after it, so that no other sequence of
// these items is in order. `Key` has `Key::order_fields` fields, read by `field(index)`, and `number()`, by
// which items that tie on every field go, the greater first. Each field must part the items that tie on the
// fields before it into clusters no wider than its tolerance and more than that apart.
template <class Key>
bool is_strictly_ordered(const Key* const* first, const Key* const* last, int index = 0) {
    if (last - first < 2) return true;
    if (index == Key::order_fields) {
        for (const Key* const* item = first + 1; item != last; ++item)
            if (item[-1]->number() <= item[0]->number()) return false;
        return true;
    }
    const order_field head = (*first)->field(index);
    if (head.layout) {
        for (const Key* const* item = first + 1; item != last; ++item)
            if ((*item)->field(index).value != head.value) return false;
        return is_strictly_ordered(first, last, index + 1);
    }
    // Each item's value is read once: the one that ends a cluster begins the next.
    const double tolerance = head.tolerance;
    double next_value = head.value;
    if (tolerance == 0) {
        // An exact field parts the items into runs of one value, falling from run to run.
        for (const Key* const* start = first; start != last;) {
            const double value = next_value;
            if (std::isnan(value)) return false;
            const Key* const* end = start + 1;
            for (; end != last; ++end) {
                next_value = (*end)->field(index).value;
                if (std::isnan(next_value) || next_value > value) return false;
                if (next_value < value) break;
            }
            if (end - start >= 2 && !is_strictly_ordered(start, end, index + 1)) return false;
            start = end;
        }
        return true;
    }
    bool after_cluster = false;
    double previous_low = 0;
    for (const Key* const* start = first; start != last;) {
        double low = next_value, high = low;
        if (std::isnan(low)) return false;
        const Key* const* end = start + 1;
        for (; end != last; ++end) {
            const double value = (*end)->field(index).value;
            if (std::isnan(value)) return false;
            if (greater_first(low, value, tolerance) == 1) {
                next_value = value;
                break;
            }
            low = std::min(low, value);
            high = std::max(high, value);
        }
        if (greater_first(high, low, tolerance) != 0 || greater_first(low, high, tolerance) != 0)
            return false;
        if (after_cluster && (greater_first(previous_low, high, tolerance) != 1 ||
                              greater_first(high, previous_low, tolerance) != -1))
            return false;
        if (end - start >= 2 && !is_strictly_ordered(start, end, index + 1)) return false;
        after_cluster = true;
        previous_low = low;
        start = end;
    }
    return true;
}

template <class Key>
bool is_strictly_ordered(const std::vector<const Key*>& sorted) {
    return is_strictly_ordered(sorted.data(), sorted.data() + sorted.size());
}

} // namespace rkn
