/*
 * Creates shapeless nodes directly in the resolved list, hands out places in the plan, and
 * supplies the default way of taking such a node back out of it.
 */
#include "resolution/internal/internal_node.h"

#include "partition/partition.h"

namespace rkn {

internal_node::internal_node(node_list& resolved, node_class tag, internal_node_kind family)
    : g_node(resolved, geometry_kind::internal), family_(family) {
    add_class(tag);
}

void internal_node::demote_resolved() {
    attach_constraints();
    notify_constraints();
    if (is_resolved()) set_status(node_status::under_defined);
}

void enter_into_plan(g_node& node, node_list& resolved) {
    // The newest entry stands first, and its number comes from its own partition's counter.
    resolved.push_front(node);
    node.serial = node.owner_partition()->next_resolution_number();
}

} // namespace rkn
