// Puts a ring into the order of its members.
#pragma once

#include "foundation/ordered_queue.h"
#include "foundation/ring.h"

#include <type_traits>
#include <vector>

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
    queue.reserve(members.size());
    for (T& member : members) {
        queue.push(&member);
        member.sort_rings();
    }
    while (!queue.empty()) members.push_front(*queue.pop());
}

// The same order, with what `compare` reads of each member taken once into a `Key`: `Key(member)` holds it,
// `compare_keys(key, other key)` answers as `member.compare(other member)` would, and `key.number()` is the
// member's.
// Sorting a member's own rings must leave its key as it was.
template <class Key, class Ring>
void ring_sort_by_key(Ring& members) {
    using T = std::remove_pointer_t<decltype(members.first())>;
    std::vector<Key> keys;
    keys.reserve(static_cast<std::size_t>(members.size()));
    for (T& member : members) keys.emplace_back(member);
    const auto yields = [](const Key* a, const Key* b) {
        const int order = compare_keys(*a, *b);
        return order != 0 ? order == 1 : a->number() >= b->number();
    };
    ordered_queue<const Key*, decltype(yields)> queue(yields);
    queue.reserve(members.size());
    for (const Key& key : keys) {
        queue.push(&key);
        key.member().sort_rings();
    }
    while (!queue.empty()) members.push_front(static_cast<T&>(queue.pop()->member()));
}

} // namespace rkn
