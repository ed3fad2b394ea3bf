#pragma once

// Finds rigid clusters: nodes that one relation holds together, with few enough constraints leaving them to
// be placed as one body.

#include "graph/constraints/d_predicates.h"
#include "graph/g_node.h"

namespace rkn {

// Whether the node, or with a `representative` another of its cluster, can be resolved as a rigid cluster.
// The edges become those that leave the cluster, and the representative's `reason` the relation.
bool cluster_candidate(g_node& node, g_node** representative, edge_stack& edges);

// Marks and pushes what the relation joins to the node. False when that includes a member of a set.
bool collect_rigid_cluster(g_node& node, cluster_relation relation, node_set& mark, node_stack& nodes);

// The node and those identical to it are circles whose radius is found together with the cluster's position.
bool free_circle_cluster_test(g_node& node, cluster_relation relation);

// Two constraints that say the same about a position, so that they cannot fix it.
bool constraints_are_dependent(half_edge& a, half_edge& b);

// Some of the constraints take their values from one unknown that only they determine, or from linked
// variables.
bool has_shared_variable_or_unknown(const edge_stack& edges);

// Whether the constraint holds its ends together by the relation. The cluster walks ask it of every
// constraint that they pass.
[[gnu::always_inline]] inline bool joins_by(const d_node& constraint, cluster_relation relation) {
    return d_end_test_by_kind(constraint, relation);
}

} // namespace rkn
