// The last-in-first-out list on which the engine collects nodes and edges. Depth 0 is the newest entry, and a
// range-for runs from the newest to the oldest: that order decides which of two equal constraints is pruned.
#pragma once

#include "foundation/small_vector.h"

#include <iterator>

namespace rkn {

template <class T, int InlineRoom = 16>
class stack {
public:
    using value_type = T;

    // Walks by position, so entries pushed during a walk neither disturb it nor are visited by it.
    template <class Items>
    class walker {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using reference = std::conditional_t<std::is_const_v<Items>, const T&, T&>;
        using pointer = std::remove_reference_t<reference>*;

        walker() = default;
        walker(Items& items, int remaining) : items_(&items), remaining_(remaining) {}
        reference operator*() const { return (*items_)[remaining_ - 1]; }
        pointer operator->() const { return &**this; }
        walker& operator++() { return --remaining_, *this; }
        walker operator++(int) { return {*items_, remaining_--}; }
        bool operator==(const walker& other) const { return remaining_ == other.remaining_; }

    private:
        Items* items_ = nullptr;
        int remaining_ = 0;
    };
    using storage = small_vector<T, InlineRoom>;

    int size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    bool contains(const T& value) const { return items_.contains(value); }

    T& operator[](int depth) { return items_[size() - 1 - depth]; }
    const T& operator[](int depth) const { return items_[size() - 1 - depth]; }
    T& top() { return items_.back(); }
    const T& top() const { return items_.back(); }

    void push(T value) { items_.push_back(value); }
    // Room for `count` entries, so that pushing up to that many moves none.
    void reserve(int count) { items_.reserve(count); }
    // The stack must not be empty.
    T pop() {
        T value = items_.back();
        items_.pop_back();
        return value;
    }
    void clear() { items_.clear(); }
    // Drops the newest entries until `count` are left.
    void truncate(int count) {
        while (size() > count) items_.pop_back();
    }
    // Removes the newest entry equal to `value`, if there is one, and keeps the order of the others.
    bool remove(const T& value) {
        for (int i = size() - 1; i >= 0; --i)
            if (items_[i] == value) return items_.erase_at(i), true;
        return false;
    }

    walker<storage> begin() { return {items_, size()}; }
    walker<storage> end() { return {items_, 0}; }
    walker<const storage> begin() const { return {items_, size()}; }
    walker<const storage> end() const { return {items_, 0}; }
    // The entries in the order in which they were pushed.
    storage& oldest_first() { return items_; }
    const storage& oldest_first() const { return items_; }

private:
    storage items_;
};

} // namespace rkn
