/*
 * Carries out the changes that rules make to a partition. Removals set a status and detach the
 * constraint in one step, while additions go into the list that the context holds and are counted
 * as they are made.
 */
#include "cascade/match/rule_context.h"

#include "cascade/match/image_pruning.h"
#include "cascade/match/incidence.h"
#include "graph/constraints/kinds/shared_value.h"
#include "graph/implied_constraints.h"
#include "resolution/proxy/internal_unknown.h"

namespace rkn {
namespace {

bool take_out(constraint_ref constraint, node_status status) {
    if (!constraint) return false;
    // Read before the call below detaches the constraint; pruning the same one a second time
    // therefore answers false and is not counted twice.
    const bool was_attached = constraint->is_attached();
    return constraint->set_status_and_detach(status) && was_attached;
}

} // namespace

bool prune(constraint_ref constraint) { return take_out(constraint, node_status::pruned); }
bool make_redundant(constraint_ref constraint) { return take_out(constraint, node_status::redundant); }

bool prune_with_images(constraint_ref constraint, const witnesses& keep) {
    // Images and copies are followed only when this call took the constraint off, so a repeat
    // stops here.
    if (!prune(constraint)) return false;
    prune_images(*constraint, keep);
    prune_offset_copies(*constraint, keep);
    return true;
}

void mark_unresolvable(std::initializer_list<node_ref> nodes,
                       std::initializer_list<constraint_ref> constraints) {
    for (node_ref node : nodes)
        if (node) node->set_status(node_status::not_resolvable);
    for (constraint_ref constraint : constraints)
        if (constraint) constraint->set_status(node_status::not_resolvable);
}

// Needs a context that is adding, as implied() dereferences the list, and both ends must be
// present.
d_node* rule_context::imply(d_type type, node_ref a, node_ref b) {
    note();
    return &add_internal_d_node(*a, type, *b, implied());
}

d_node* rule_context::state(d_type type, node_ref a, node_ref b, node_ref third) {
    note();
    return &make_internal_d_node(*a, *b, type, implied(), third.get());
}

d_node* rule_context::imply_length(node_ref a, node_ref b, g_node& length) {
    note();
    return &make_value_constraint(*a, *b, *node_cast<internal_unknown>(length), implied(), nullptr);
}

g_node& rule_context::centre_point(node_ref node) { return centre_point_node(*node, implied()); }

} // namespace rkn
