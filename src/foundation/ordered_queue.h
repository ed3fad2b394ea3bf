// A priority queue whose treatment of ties is part of the engine's behaviour. Unlike the standard heaps it is
// safe with an order that has a tolerance, and so is no strict weak order.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace rkn {

// `yields(a, b)` is true when a may come out after b.
template <class T, class Yields = bool (*)(const T&, const T&)>
class ordered_queue {
public:
    explicit ordered_queue(Yields yields = Yields()) : yields_(std::move(yields)) {}

    bool empty() const { return heap_.empty(); }
    int size() const { return static_cast<int>(heap_.size()); }
    void clear() { heap_.clear(); }
    const T& top() const { return heap_.front(); }

    void push(T entry) {
        heap_.push_back(std::move(entry));
        for (std::size_t i = heap_.size(); i > 1 && !yields_(at(i), at(i / 2)); i /= 2)
            std::swap(at(i), at(i / 2));
    }

    // The queue must not be empty.
    T pop() {
        std::swap(heap_.front(), heap_.back());
        T first = std::move(heap_.back());
        heap_.pop_back();
        for (std::size_t i = 1, child; (child = 2 * i) <= heap_.size(); i = child) {
            if (child < heap_.size() && yields_(at(child), at(child + 1))) ++child;
            if (yields_(at(child), at(i))) break;
            std::swap(at(child), at(i));
        }
        return first;
    }

private:
    T& at(std::size_t position) { return heap_[position - 1]; }

    std::vector<T> heap_;
    Yields yields_;
};

} // namespace rkn
