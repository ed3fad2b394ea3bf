// A set that is tied at one or two places is split there: the tied members leave it, to be solved as ordinary
// geometry, and proxies take their places. A split marker later carries the set onto the solved members.
#pragma once

#include "graph/g_node.h"

namespace rkn {

class set_g_node;

// The lists of the resolution loop.
struct split_lists {
    node_list& resolved;
    node_list& unknown;
    constraint_ring& internal;
};

// With `angular`, the angular constraints stay with the set and turn it. Each says whether it could split.
bool resolve_set_one_anchor(set_g_node& set, bool angular, split_lists lists);
bool resolve_set_two_anchors(set_g_node& set, bool angular, split_lists lists);
bool resolve_set_coincident_members(set_g_node& set, split_lists lists);
// Merges the earlier split whose relation lies between two members.
bool resolve_set_member_pairs(set_g_node& set, node_list& unknown);

} // namespace rkn
