// Puts a ring into the order of its members.
#pragma once

#include "foundation/ordered_queue.h"
#include "foundation/ring.h"

namespace rkn {

// A member supplies `compare(other)` (1: it comes first, 0: undecided, else: the other does), `get_number()`,
// by which the undecided ones end in decreasing order, and `sort_rings()` for the rings that it owns.
template <class Ring>
void ring_sort(Ring& members) {
    using T = std::remove_pointer_t<decltype(members.first())>;
    const auto yields = [](T* a, T* b) {
        const int order = a->compare(*b);
        return order != 0 ? order == 1 : a->get_number() >= b->get_number();
    };
    ordered_queue<T*, decltype(yields)> queue(yields);
    for (T& member : members) {
        queue.push(&member);
        member.sort_rings();
    }
    while (!queue.empty()) members.push_front(*queue.pop());
}

} // namespace rkn
