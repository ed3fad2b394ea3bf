#include "foundation/ring.h"

namespace rkn {

// A null position is the end of the ring.
void ring_member::link_before(ring_owner& owner, ring_member* position) {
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

void ring_member::leave_ring() {
    if (!is_linked()) return;
    if (owner_->first_ == this) owner_->first_ = next_ == this ? nullptr : next_;
    --owner_->size_;
    ++owner_->revision_;
    previous_->next_ = next_;
    next_->previous_ = previous_;
    next_ = previous_ = nullptr;
}

void ring_member::set_owner(ring_owner* owner, ring_member* position) {
    if (position == this || (owner == owner_ && !position && is_linked())) return;
    leave_ring();
    if (!owner) return;
    link_before(position ? *position->owner_ : *owner, position);
    if (!position) owner->first_ = this;
}

void ring_member::move_first() {
    move_last();
    owner_->first_ = this;
}

// The ring is circular: the first member becomes the last by the ring starting after it, and the last one
// stays where it is. Either way the ring's revision moves on as though the member had left and joined again.
void ring_member::move_last() {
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

ring_owner::~ring_owner() {
    while (ring_member* member = first_) {
        member->leave_ring();
        member->owner_ = nullptr;
    }
}

void ring_owner::move_all(ring_owner* target) {
    if (target == this) return;
    while (first_) first_->set_owner(target);
}

void ring_owner::move_members_to(ring_owner* target) {
    if (target == this) return;
    while (ring_member* member = first_) {
        member->leave_ring();
        if (target) member->link_before(*target, nullptr);
    }
}

} // namespace rkn
