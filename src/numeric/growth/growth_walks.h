// The walks over the graph by which a growth search finds what belongs to its sub-problem. Each may always
// cross a constraint that carries `chains`.
#pragma once

#include "numeric/growth/growth_lists.h"

namespace rkn {

class split_marker;

struct intake {
    bool ok = true;                // false when the walk met a node that must not join
    bool found_other_side = false; // solved geometry behind a proxy or a relation
};

// Lists the solved and the held geometry that follows from `start`; with `permissive` also what it follows
// from. Nodes that carry `visited` are not entered again.
intake take_in_neighbours(g_node& start, growth_lists& round, traversal_mark& visited,
                          const traversal_mark& chains, bool permissive);

// Whether something that carries `joined` follows from the node.
bool joins_back(g_node& node, const traversal_mark& joined, const traversal_mark& chains);

// False when the round's nodes tie the two sides of a split to each other.
bool split_stays_free(const split_marker& split, const growth_lists& round, const traversal_mark& chains);

// The nodes and all that follows from them, each once.
std::vector<g_node*> collect_followers(const std::vector<g_node*>& nodes, const traversal_mark& chains);

} // namespace rkn
