/*
 * Answers which fixed geometry a node's component holds with one search, then files the answer
 * under each node the search passed, so asking about those again is only a lookup.
 */
#include "cascade/match/anchor_index.h"

#include "cascade/match/match.h"
#include "graph/edge_walk.h"

namespace rkn {

g_node* anchor_index::anchor(g_node& node) {
    if (g_node* const* known = anchors_.find(&node)) return *known;
    if (anchors_.empty()) anchors_.reserve(expected_);
    passed_nodes passed{&node};
    g_node* found = is_anchor(node) ? &node : first_anchor_reached(node, passed);
    // If a search from A passes B and stops at fixed C, all three now map to C.
    for (const g_node* member : passed) anchors_.assign(member, found);
    return found;
}

g_node* anchor_index::first_anchor_reached(g_node& start, passed_nodes& passed) const {
    visited_nodes entered;
    entered.add(start);
    for (edge_walk walk(start.attached_edges()); half_edge* edge = walk.next();) {
        // The constraint is tested first, so a node behind an edge that does not join is not
        // marked as entered and a joining edge can still reach it.
        if (!edge->constraint().merges(joined_by_) || !entered.add(edge->far_node())) continue;
        g_node& reached = edge->far_node();
        passed.push_back(&reached);
        if (is_anchor(reached)) return &reached;
        walk.descend(reached.attached_edges());
    }
    return nullptr;
}

} // namespace rkn
