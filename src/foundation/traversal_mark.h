// A graph walk holds one bit of a process-wide mask while it runs and sets that bit in the members it has
// visited, so that walks can nest without disturbing each other.
#pragma once

#include "foundation/ring.h"
#include "foundation/stack.h"

#include <cstdint>

namespace rkn {

// The bits that the marks alive now hold.
inline std::uint64_t held_mark_bits = 0;

// Ends the process: the code nests walks to a fixed, small depth, so no model can use the mask up.
[[noreturn]] void too_many_nested_walks();

// The walk must clear the mark from what it marked before the mark goes; `node_set` does that by itself.
class traversal_mark {
public:
    traversal_mark() : bit_(~held_mark_bits & (held_mark_bits + 1)) {
        if (bit_ == 0) too_many_nested_walks();
        held_mark_bits |= bit_;
    }
    ~traversal_mark() { held_mark_bits &= ~bit_; }
    traversal_mark(const traversal_mark&) = delete;
    traversal_mark& operator=(const traversal_mark&) = delete;

    bool is_set(const ring_member& member) const { return member.marks & bit_; }
    // Marks the member and answers whether it was unmarked.
    bool set(ring_member& member) {
        if (is_set(member)) return false;
        member.marks |= bit_;
        if (record_) record_->push(&member);
        return true;
    }
    void clear(ring_member& member) const { member.marks &= ~bit_; }

protected:
    // From now on, each member is pushed on `record` as it is marked.
    void record_into(stack<ring_member*>& record) { record_ = &record; }

private:
    std::uint64_t bit_;
    stack<ring_member*>* record_ = nullptr;
};

// A mark that remembers what it marked and leaves no trace. What it marked must outlive it.
class node_set : public traversal_mark {
public:
    // Written out, so that a set made in place (as `std::optional` makes it) is not filled with zeros first.
    node_set() { record_into(visited_); }
    ~node_set() { clear_all(); }

    void clear_all() {
        while (!visited_.empty()) clear(*visited_.pop());
    }
    const stack<ring_member*>& visited() const { return visited_; }

private:
    stack<ring_member*> visited_;
};

// A flag that a walk raises for its caller. Every call into the library starts with it down.
inline bool walk_flag = false;

// Every mark is free again and the walk flag is down: the start of a piece of work that no walk encloses,
// after which a bit that a mark kept by mistake is used again.
inline void marks_reset() {
    held_mark_bits = 0;
    walk_flag = false;
}

} // namespace rkn
