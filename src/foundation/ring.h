// Intrusive circular lists whose members know their owner. Nodes and half-edges move between such rings as
// they change partition, list or status.
//
// A member linked without a position goes to the FRONT; with one, BEFORE it.
//
// A member holds no pointer to a table of virtual functions: every walk along a ring of half-edges reads
// them, and a half-edge is destroyed as what it is. A kind of member that is destroyed through its base
// gives that base a virtual destructor, and a ring of such members deletes them as its type.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace rkn {

class ring_owner;
class traversal_mark;

class ring_member {
public:
    ring_member() = default;
    explicit ring_member(ring_owner* owner, ring_member* position = nullptr) { set_owner(owner, position); }
    ring_member(const ring_member&) = delete;
    ring_member& operator=(const ring_member&) = delete;
    // A member leaves its ring when it is destroyed.
    ~ring_member() { leave_ring(); }

    // The ring that holds the member, or that held it last.
    ring_owner* owner() const { return owner_; }
    bool is_linked() const { return next_ != nullptr; }
    // Circular; null when the member is in no ring.
    ring_member* next_member() const { return next_; }
    ring_member* previous_member() const { return previous_; }

    // Moves to the front of `owner`, or before `position` in that member's ring. Without a position, a member
    // of `owner` stays where it is. A null owner takes the member out of its ring.
    void set_owner(ring_owner* owner, ring_member* position = nullptr);
    void move_first();
    void move_last();
    // Keeps `owner()`. Does nothing to a member that is in no ring.
    void leave_ring();

    // One bit for each walk that has visited the member; see `traversal_mark`.
    std::uint64_t marks = 0;

private:
    friend class ring_owner;
    void link_before(ring_owner& owner, ring_member* position);

    ring_owner* owner_ = nullptr;
    ring_member* next_ = nullptr;
    ring_member* previous_ = nullptr;

public:
    // Scratch for walks, and for a sort of a partition's lists, which lends members their places while it
    // runs and gives the walks' numbers back when it ends. It comes last so that a derived class can
    // put small fields into the padding after it.
    int number = 0;
};

// Holds no pointer to a table of virtual functions, since a node holds several rings and every walk reads
// them: a ring is destroyed as what it is, never through this base.
class ring_owner {
public:
    ring_owner() = default;
    ring_owner(const ring_owner&) = delete;
    ring_owner& operator=(const ring_owner&) = delete;

    ring_member* first_member() const { return first_; }
    bool empty() const { return !first_; }
    int size() const { return size_; }
    // Moves on whenever a member joins or leaves the ring, so also when one changes its place in it.
    std::uint32_t revision() const { return revision_; }

    // Moves every member to the front of `target`, which REVERSES them; a null target lets them go.
    void move_all(ring_owner* target);
    // Moves every member to the end of `target`, in order; a null target lets them go.
    void move_members_to(ring_owner* target);
    // Puts the members into the order of `order`, which names each member of the ring once, through
    // `member_of(entry)`. The ring is left, revision and all, as moving each to the front from the last to
    // the first would leave it, but each member is written once and no neighbour it had before is touched.
    template <class Range, class Member>
    void take_order(const Range& order, Member member_of);

protected:
    // Members that are left are let go, not destroyed.
    ~ring_owner();

private:
    friend class ring_member;
    ring_member* first_ = nullptr;
    int size_ = 0;
    std::uint32_t revision_ = 0;
};

// Members move between rings on every pass, so the moves are inline.

// A null position is the end of the ring.
inline void ring_member::link_before(ring_owner& owner, ring_member* position) {
    owner_ = &owner;
    ++owner.size_;
    ++owner.revision_;
    if (!owner.first_) {
        owner.first_ = next_ = previous_ = this;
        return;
    }
    next_ = position ? position : owner.first_;
    previous_ = next_->previous_;
    previous_->next_ = next_->previous_ = this;
}

inline void ring_member::leave_ring() {
    if (!is_linked()) return;
    if (owner_->first_ == this) owner_->first_ = next_ == this ? nullptr : next_;
    --owner_->size_;
    ++owner_->revision_;
    previous_->next_ = next_;
    next_->previous_ = previous_;
    next_ = previous_ = nullptr;
}

inline void ring_member::set_owner(ring_owner* owner, ring_member* position) {
    if (position == this || (owner == owner_ && !position && is_linked())) return;
    leave_ring();
    if (!owner) return;
    link_before(position ? *position->owner_ : *owner, position);
    if (!position) owner->first_ = this;
}

inline void ring_member::move_first() {
    move_last();
    owner_->first_ = this;
}

// The ring is circular: the first member becomes the last by the ring starting after it, and the last one
// stays where it is. Either way the ring's revision moves on as though the member had left and joined again.
inline void ring_member::move_last() {
    if (!is_linked()) {
        link_before(*owner_, nullptr);
        return;
    }
    ring_owner& ring = *owner_;
    ring.revision_ += 2;
    if (ring.first_ == this) {
        ring.first_ = next_;
        return;
    }
    if (ring.first_->previous_ == this) return;
    previous_->next_ = next_;
    next_->previous_ = previous_;
    next_ = ring.first_;
    previous_ = next_->previous_;
    previous_->next_ = next_->previous_ = this;
}

template <class Range, class Member>
void ring_owner::take_order(const Range& order, Member member_of) {
    ring_member* first = nullptr;
    ring_member* last = nullptr;
    int count = 0;
    for (const auto& entry : order) {
        ring_member& member = member_of(entry);
        assert(member.owner_ == this && member.is_linked());
        if (last) {
            last->next_ = &member;
            member.previous_ = last;
        } else {
            first = &member;
        }
        last = &member;
        ++count;
    }
    assert(count == size_);
    if (!first) return;
    last->next_ = first;
    first->previous_ = last;
    first_ = first;
    // Each move to the front moves the revision two steps.
    revision_ += 2 * static_cast<std::uint32_t>(count);
}

// A ring whose members are all of type T.
template <class T>
class ring : public ring_owner {
public:
    // Visits from the first member to the last. The body of a loop may move or destroy the member being
    // visited, but not the one after it; members that it links are not visited.
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using reference = T&;
        using pointer = T*;

        iterator() = default;
        explicit iterator(const ring_owner& owner) : remaining_(owner.size()) {
            arrive_at(owner.first_member());
        }
        T& operator*() const { return static_cast<T&>(*current_); }
        T* operator->() const { return &**this; }
        iterator& operator++() { return arrive_at(--remaining_ > 0 ? following_ : nullptr), *this; }
        iterator operator++(int) {
            iterator before = *this;
            return ++*this, before;
        }
        bool operator==(const iterator& other) const { return current_ == other.current_; }

    private:
        void arrive_at(ring_member* member) {
            current_ = member;
            following_ = member ? member->next_member() : nullptr;
        }
        ring_member* current_ = nullptr;
        ring_member* following_ = nullptr;
        int remaining_ = 0;
    };

    iterator begin() const { return iterator(*this); }
    iterator end() const { return {}; }

    T* first() const { return static_cast<T*>(first_member()); }
    T* last() const { return empty() ? nullptr : static_cast<T*>(first_member()->previous_member()); }
    // Null after the last member.
    T* after(const T& member) const {
        ring_member* next = static_cast<const ring_member&>(member).next_member();
        return next == first_member() ? nullptr : static_cast<T*>(next);
    }
    bool holds(const T& member) const {
        const ring_member& m = member;
        return m.is_linked() && m.owner() == this;
    }

    void push_front(T& member) {
        ring_member& m = member;
        m.set_owner(this);
        m.move_first();
    }
    void push_back(T& member) {
        ring_member& m = member;
        m.set_owner(this);
        m.move_last();
    }
    void delete_members() {
        while (!empty()) delete first();
    }
};

} // namespace rkn
