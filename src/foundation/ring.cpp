/*
 * Empties rings from the front, releasing members or relinking them elsewhere.
 */
#include "foundation/ring.h"

namespace rkn {

ring_owner::~ring_owner() {
    while (ring_member* member = first_) {
        member->leave_ring();
        // `leave_ring` keeps the owner, which would dangle after this.
        member->owner_ = nullptr;
    }
}

void ring_owner::move_all(ring_owner* target) {
    if (target == this) return;
    while (first_) first_->set_owner(target);
}

void ring_owner::move_members_to(ring_owner* target) {
    // Relinking into the same ring would never empty it.
    if (target == this) return;
    while (ring_member* member = first_) {
        member->leave_ring();
        if (target) member->link_before(*target, nullptr);
    }
}

} // namespace rkn
