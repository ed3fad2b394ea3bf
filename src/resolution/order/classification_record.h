#pragma once

// The answer that the classification of a node gave last: its code and reason and the edges that place it.
// The resolution loop takes the node it classified last at once as often as not, and then the answer holds
// still: the node's resolution takes it instead of asking again.
//
// Owner: `g_node::update_solvability`, which keeps the answer it finds without a representative. Stale when
// `graph_revision` moves, after a relaxation or a numeric weighing, which change the graph for a while, and
// once any node is resolved, which may change statuses alone; an answer kept for another node replaces it.

#include "graph/g_node.h"

namespace rkn {

void keep_classification(const g_node& node, solve_code code, const edge_stack& edges);
void forget_classification();

// For the resolution of the node: the kept code, with the node's reason set and the edges filled in as the
// classification left them; nothing when the node was not the last one classified or the answer is stale.
// Either way the answer is forgotten.
std::optional<solve_code> take_classification(g_node& node, edge_stack& edges);

} // namespace rkn
