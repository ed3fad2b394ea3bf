// A priority queue whose treatment of ties is part of the engine's behaviour. Unlike the standard heaps it is
// safe with an order that has a tolerance, and so is no strict weak order.
#pragma once

#include "foundation/small_vector.h"

#include <type_traits>
#include <utility>
#include <vector>

namespace rkn {

// An order whose comparisons read what its entries point to, far in memory, may have that fetched some
// steps before the comparisons that read it: `fetch_first(entry)` asks for what the entry points to, and
// `fetch_second(entry)` for what that points to in turn, once the first stage has brought it in.
template <class Order, class T>
concept fetches_ahead = requires(const Order& order, const T& entry) {
    order.fetch_first(entry);
    order.fetch_second(entry);
};

// `yields(a, b)` is true when a may come out after b.
template <class T, class Yields = bool (*)(const T&, const T&)>
class ordered_queue {
public:
    explicit ordered_queue(Yields yields = Yields()) : yields_(std::move(yields)) {}

    bool empty() const { return heap_.empty(); }
    int size() const { return static_cast<int>(heap_.size()); }
    void clear() { heap_.clear(); }
    // Room for `count` entries, so that filling the queue takes one allocation at most.
    void reserve(int count) { heap_.reserve(count); }
    const T& top() const { return heap_.front(); }

    void push(T entry) {
        heap_.push_back(std::move(entry));
        for (int i = size(); i > 1 && !yields_(at(i), at(i / 2)); i /= 2) std::swap(at(i), at(i / 2));
    }

    // The queue must not be empty.
    T pop() {
        std::swap(heap_.front(), heap_.back());
        T first = std::move(heap_.back());
        heap_.pop_back();
        for (int i = 1, child; (child = 2 * i) <= size(); i = child) {
            if constexpr (fetches_ahead<Yields, T>) fetch_below(i);
            if (child < size() && yields_(at(child), at(child + 1))) ++child;
            if (yields_(at(child), at(i))) break;
            std::swap(at(child), at(i));
        }
        return first;
    }

private:
    // Plain entries, such as pointers, are kept inside the queue while they are few: most queues sort a
    // node's handful of edges.
    using storage = std::conditional_t<std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                                       small_vector<T, 8>, std::vector<T>>;

    T& at(int position) { return heap_[position - 1]; }

    // From `position` the sift compares two children now, two grandchildren at the next step and two
    // great-grandchildren at the one after, not knowing which ones yet: each stage is asked for all that may
    // be read, one step before the stage that reads it.
    void fetch_below(int position) {
        const int last = size();
        for (int below = 4 * position; below < 4 * position + 4 && below <= last; ++below)
            yields_.fetch_second(at(below));
        for (int below = 8 * position; below < 8 * position + 8 && below <= last; ++below)
            yields_.fetch_first(at(below));
    }

    storage heap_;
    Yields yields_;
};

} // namespace rkn
