// Stand-ins for rules of cascade/equality that are still to be written. Each finds nothing.
#pragma once

#include "graph/node_list.h"

#include <vector>

namespace rkn {

class d_node;
class g_node;
class link_list;
class rule_context;
struct link;

// Rigid distances of equal value, tied together for the length of one cascade.
struct rigid_link {
    d_node* head;
    d_node* linked;
    d_node* head_span;
    d_node* linked_span;
};
using rigid_links = std::vector<rigid_link>;

inline bool link_rigid_dimensions(node_list&, constraint_ring&, constraint_ring&, rigid_links&) {
    return false;
}
inline void prune_zero_rigid_dimensions(node_list&, constraint_ring&) {}
inline void undo_rigid_links(rigid_links&) {}

inline bool prune_equal_distance_chains(node_list&) { return false; }

} // namespace rkn
