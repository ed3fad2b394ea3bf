// A queue of plain values that takes from its front and adds at either end, in a ring that keeps its first
// few items inside itself, so that a short one never allocates.
#pragma once

#include "foundation/small_vector.h"

#include <utility>

namespace rkn {

template <class T, int InlineRoom = 16>
class small_deque {
public:
    bool empty() const { return count_ == 0; }
    int size() const { return count_; }

    void push_front(T value) {
        make_room();
        head_ = (head_ + slots_.size() - 1) % slots_.size();
        slots_[head_] = value;
        ++count_;
    }
    void push_back(T value) {
        make_room();
        slots_[(head_ + count_) % slots_.size()] = value;
        ++count_;
    }
    T pop_front() {
        const T first = slots_[head_];
        head_ = (head_ + 1) % slots_.size();
        --count_;
        return first;
    }

private:
    // A full ring is laid out afresh, first item first, in twice the room.
    void make_room() {
        if (count_ < slots_.size()) return;
        small_vector<T, InlineRoom> larger;
        larger.reserve(2 * slots_.size());
        for (int i = 0; i < count_; ++i) larger.push_back(slots_[(head_ + i) % slots_.size()]);
        larger.resize(2 * slots_.size());
        slots_ = std::move(larger);
        head_ = 0;
    }

    small_vector<T, InlineRoom> slots_ = small_vector<T, InlineRoom>(InlineRoom);
    int head_ = 0, count_ = 0;
};

} // namespace rkn
