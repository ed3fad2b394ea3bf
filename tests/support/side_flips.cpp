/*
 * Collects the constraints from both rings of a partition and marks their data directly, without
 * going through an update.
 */
#include "support/side_flips.h"

#include "graph/constraints/d_node.h"
#include "graph/dimensions/dimension_data.h"

namespace rkn::test {

std::vector<d_node*> constraints_of(partition& p) {
    std::vector<d_node*> found;
    for (constraint_ring* list : {&p.constraint_list, &p.internal_constraint_list})
        for (d_node& constraint : *list) found.push_back(&constraint);
    return found;
}

void flip_every_side(partition& p) {
    // Sets the flag and does not toggle it, so a second call changes nothing.
    for (d_node* constraint : constraints_of(p)) constraint->data()->side_flipped = true;
}

} // namespace rkn::test
