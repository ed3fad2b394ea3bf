#pragma once

// What the internal nodes that move several geometries as one body have in common.

#include "graph/g_node.h"

namespace rkn {

// Whether a motion may carry the rigid sets that the pass has placed on nodes of the cluster, as one body
// with them. A motion that may not cannot move such a body without tearing it.
enum class set_carry { none, placed_sets };

// Moves what the relation joins to `start`, except nodes that are held or still to be solved, and, with
// `placed_sets`, the placed sets that have rejoined any node it moves, whole, with what they hold in turn.
// Only `sized_circle`, what is identical to it and circular patterns take the change of radius or step.
void move_cluster(g_node& start, cluster_relation relation, const transform& motion, mode_result quality,
                  const g_node* sized_circle = nullptr, set_carry carry = set_carry::none);
// The nodes that `move_cluster` reaches from `start` (it goes on from the members of each set it carries),
// found by the component walk, and by a shorter walk of its own that it takes where that serves (false where
// it does not). The two must find the same nodes.
void collect_moved_nodes_by_walk(g_node& start, cluster_relation relation, node_stack& moved);
bool collect_moved_nodes(g_node& start, cluster_relation relation, node_stack& moved);
// Whether `move_cluster` would move a node that a failure has left where it put it back, would reach one
// that a set the pass leaves unplaced holds through a copy, or would leave behind a placed set that has
// rejoined a node it moves: it keeps such a node or set in place, and moving the rest of the body without it
// would part them. Either way the body had best stay whole. Geometry that a failure has taken back with a set
// counts as left unchanged too, unless the motion brings a copy of it in the body onto it; the body then
// moves onto it, and `move_cluster` leaves it where it stands. `carrying` is the motion, where it may carry
// the placed sets along; a rigid set goes along only with a motion that keeps its shape.
bool would_move_a_node_left_unchanged(g_node& start, cluster_relation relation,
                                      const transform* carrying = nullptr);

// The placement searches on a curve, so the cluster starts each solve from where the last one left it.
void start_cluster_from_last_solve(g_node& start, cluster_relation relation);

// The constraints count as resolved and leave their far ends.
void take_over_constraints(std::span<half_edge* const> edges);

// The worst of how well the far ends were placed.
mode_result far_end_quality(std::span<half_edge* const> edges);

edge_stack as_stack(std::span<half_edge* const> edges);

} // namespace rkn
