// The engine's sort. It leaves equal items in the same order on every platform, and is safe with an order
// that has a tolerance.
#pragma once

#include <functional>
#include <iterator>
#include <utility>

namespace rkn {

// Sorts anything with `operator[]` and `size()` into increasing order under `before(a, b)`.
template <class Items, class Before = std::less<>>
void heap_sort(Items&& items, Before before = {}) {
    const auto sift_down = [&](int i, int count) {
        auto sinking = std::move(items[i]);
        for (int child; (child = 2 * i + 1) < count; i = child) {
            if (child + 1 < count && before(items[child], items[child + 1])) ++child;
            if (before(items[child], sinking)) break;
            items[i] = std::move(items[child]);
        }
        items[i] = std::move(sinking);
    };
    const int count = static_cast<int>(std::size(items));
    for (int i = count / 2 - 1; i >= 0; --i) sift_down(i, count);
    for (int last = count - 1; last > 0; --last) {
        std::swap(items[0], items[last]);
        sift_down(0, last);
    }
}

} // namespace rkn
