// A graph walk holds one bit of a process-wide mask while it runs and sets that bit in the members it has
// visited, so that walks can nest without disturbing each other.
#pragma once

#include "foundation/ring.h"
#include "foundation/stack.h"

#include <cstdint>

namespace rkn {

// The walk must clear the mark from what it marked before the mark goes; `node_set` does that by itself.
class traversal_mark {
public:
    traversal_mark();
    virtual ~traversal_mark();
    traversal_mark(const traversal_mark&) = delete;
    traversal_mark& operator=(const traversal_mark&) = delete;

    bool is_set(const ring_member& member) const { return member.marks & bit_; }
    // Marks the member and answers whether it was unmarked.
    bool set(ring_member& member) {
        if (is_set(member)) return false;
        member.marks |= bit_;
        visit(member);
        return true;
    }
    void clear(ring_member& member) const { member.marks &= ~bit_; }

protected:
    // Told of each member as it is marked.
    virtual void visit(ring_member&) {}

private:
    std::uint64_t bit_;
};

// A mark that remembers what it marked and leaves no trace. What it marked must outlive it.
class node_set : public traversal_mark {
public:
    // Written out, so that a set made in place (as `std::optional` makes it) is not filled with zeros first.
    node_set() {}
    ~node_set() override { clear_all(); }

    void clear_all() {
        while (!visited_.empty()) clear(*visited_.pop());
    }
    const stack<ring_member*>& visited() const { return visited_; }

protected:
    void visit(ring_member& member) override { visited_.push(&member); }

private:
    stack<ring_member*> visited_;
};

// A flag that a walk raises for its caller. Every call into the library starts with it down.
inline bool walk_flag = false;

} // namespace rkn
