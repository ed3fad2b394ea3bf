#pragma once

// Builds the cluster graph of what is connected to a node.

#include "graph/constraints/d_node.h"
#include "partition/cluster/cluster_graph.h"

namespace rkn {

// Which constraints tie two clusters together.
struct link_rule {
    bool counts(d_node& constraint) const;

    // Without them, pieces that only angles join can be solved apart, as long as none is turned afterwards.
    bool with_angles = true;
    // When not zero, the lines of this class end the graph: a piece may slide along them.
    int barrier_direction = 0;
};

// The constraint makes its two ends one vertex.
bool welds(const d_node& constraint);

// Each node that the graph takes in is given the mark.
void build_cluster_graph(cluster_graph& graph, g_node& start, link_rule rule, traversal_mark& reached);

// The node itself, or the members of a set.
node_stack bodies_of(g_node& node);

} // namespace rkn
