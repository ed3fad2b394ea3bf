#pragma once

// Finds geometry that can only be placed together with its images: a symmetric pair, or a chain of
// reflections and pattern steps with one constraint at each end.

#include "graph/constraints/d_node.h"

namespace rkn {

// `mirror_pair`, `step_chain` or `none`. With a `representative`, a chain may be resolved from another node.
solve_code mirror_or_chain_candidate(g_node& node, g_node** representative);

// The constraints on a node with one symmetry member edge, and on its partner. One that joins the two is
// there once, at the node.
struct mirror_pair_edges {
    mirror_pair_edges(const g_node& node, bool with_equal_radii);

    half_edge* member = nullptr; // at the node; null when it has none
    g_node* partner = nullptr;
    edge_stack placing;
    bool partner_is_constrained = false;
};

// The chain that starts at a node. The half-edges at the start are pushed first.
struct chain_edges {
    chain_edges(g_node& start, cluster_relation relation);
    // The same, for a caller that has found already the steps out of the start's link and the constraints
    // that leave it.
    chain_edges(g_node& start, cluster_relation relation, const edge_stack& start_steps,
                const edge_stack& start_leaving);

    edge_stack steps; // each at the member that is nearer to the start
    edge_stack leaving;
    node_stack nodes;        // at which the steps arrive, and the start
    int most_link_steps = 0; // out of any one link that was followed

private:
    void follow(g_node& start, cluster_relation relation, const edge_stack* start_steps,
                const edge_stack* start_leaving);
};

// A symmetry, or a linear pattern, that relates the edge's node to another.
bool is_step_edge(const half_edge& edge);
// The constraints that hold one link of a chain together.
relation_class link_region(cluster_relation relation);

} // namespace rkn
