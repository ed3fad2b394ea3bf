// Stand-ins for rules of cascade/equality that are still to be written. Each finds nothing.
#pragma once

#include "graph/node_list.h"

#include <vector>

namespace rkn {

class d_node;
class g_node;
class link_list;
class node_set;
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

// Equal radii. While the chain rule is a stand-in, the first phase visits no circle for it; this turns false
// when it is built.
inline constexpr bool equal_radius_chains_awaited = true;
inline void circle_ring_rule(g_node&, rule_context&) {}
inline void equal_radius_chain_rule(g_node&, rule_context&) {}

// Equal distances, in the first phase.
inline void equal_chord_rule(g_node&, rule_context&) {}
inline void circle_span_rules(g_node&, rule_context&) {}
inline void right_angle_rule_for_two_classes(g_node&, rule_context&) {}
inline void right_angle_rule_for_one_class(g_node&, rule_context&) {}

// Equal distances, over the length classes or from one span.
inline void prune_offset_family_equal_radii(const std::vector<g_node*>&, rule_context&) {}
inline void prune_aligned_equal_distances(const link&, rule_context&) {}
inline void prune_parallel_distance_chain(const link&, node_set&, rule_context&) {}

} // namespace rkn
