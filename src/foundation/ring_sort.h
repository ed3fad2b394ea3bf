// Puts a ring into the order of its members.
#pragma once

#include "foundation/ordered_queue.h"
#include "foundation/ring.h"
#include "foundation/tolerant_sort.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <utility>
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

// Puts keys into the order of their exact ranks: `key.exact_rank()` gives a key's, a `Key::rank_words`,
// which compares with `<` as a strict weak order. A key keeps its rank, so the merge sort reads it there.
template <class Key>
void sort_by_exact_ranks(std::vector<const Key*>& keys) {
    merge_sort(keys, [](const Key* a, const Key* b) { return a->exact_rank() < b->exact_rank(); });
}

// The same order, with what `compare` reads of each member taken once into a `Key`: `Key(member)` holds it,
// `compare_keys(key, other key)` answers as `member.compare(other member)` would, and `key.number()` is the
// member's. `keys` holds one for each member, in ring order. They also give the order as fields
// (tolerant_sort.h); where these prove it strict on the members, a merge sort leaves what the queue would,
// and takes its place, and the answer is the keys in their new order. Else it is empty.
// Where the keys have exact ranks, they are sorted by those first, which costs a fraction of the merge sort
// under tolerances; where that proves to be the strict order, it is the one answer the merge sort could
// give, and the merge sort is spared. Else the merge sort starts from there.
// Sorting a member's own rings must leave its key as it was; the caller may sort them `later` instead.
enum class own_rings { now, later };
// The answer goes into `order`, whose room the caller may keep from one sort to the next.
template <class Key, class Ring>
void ring_sort_by_made_keys(Ring& members, const std::vector<Key>& keys, std::vector<const Key*>& order,
                            own_rings rings = own_rings::now) {
    using T = std::remove_pointer_t<decltype(members.first())>;
    order.clear();
    order.reserve(keys.size());
    for (const Key& key : keys) {
        order.push_back(&key);
        if (rings == own_rings::now) key.member().sort_rings();
    }
    // 1 when `a` comes first, -1 when `b` does: by the keys, and between equal keys the greater number first;
    // 0 only for a key against itself.
    const auto rank_order = [](const Key* a, const Key* b) {
        const int by_keys = compare_keys(*a, *b);
        return by_keys != 0 ? by_keys : (a->number() > b->number()) - (a->number() < b->number());
    };
    const auto sorted_and_strict = [&] {
        if constexpr (requires(const Key& key) { key.exact_rank(); }) {
            sort_by_exact_ranks(order);
            if (is_strictly_ordered(order)) return true;
        }
        merge_sort(order, [&](const Key* a, const Key* b) { return rank_order(a, b) == 1; });
        return is_strictly_ordered(order);
    };
    if (sorted_and_strict()) {
        members.take_order(order,
                           [](const Key* key) -> ring_member& { return static_cast<T&>(key->member()); });
        return;
    }
    order.clear();
    const auto yields = [&](const Key* a, const Key* b) { return rank_order(a, b) >= 0; };
    ordered_queue<const Key*, decltype(yields)> queue(yields);
    queue.reserve(members.size());
    for (const Key& key : keys) queue.push(&key);
    while (!queue.empty()) members.push_front(static_cast<T&>(queue.pop()->member()));
}

template <class Key, class Ring>
std::vector<const Key*> ring_sort_by_made_keys(Ring& members, const std::vector<Key>& keys,
                                               own_rings rings = own_rings::now) {
    std::vector<const Key*> order;
    ring_sort_by_made_keys(members, keys, order, rings);
    return order;
}

// The same, making the keys into `keys` first.
template <class Key, class Ring>
std::vector<const Key*> ring_sort_by_key(Ring& members, std::vector<Key>& keys,
                                         own_rings rings = own_rings::now) {
    using T = std::remove_pointer_t<decltype(members.first())>;
    keys.clear();
    keys.reserve(static_cast<std::size_t>(members.size()));
    for (T& member : members) keys.emplace_back(member);
    return ring_sort_by_made_keys(members, keys, rings);
}

template <class Key, class Ring>
void ring_sort_by_key(Ring& members) {
    std::vector<Key> keys;
    ring_sort_by_key(members, keys);
}

} // namespace rkn
