// Comparing two solves gives a first verdict on which geometry is well defined. This corrects it from the
// structure of the graph: what its constraints leave no freedom is well defined after all, and a few
// configurations that only seem to be are not.
#pragma once

#include "foundation/traversal_mark.h"
#include "graph/g_node.h"

namespace rkn {

// Bits of the under-defined status; see `geometry_change`.
inline constexpr int free_to_resize = 1;
inline constexpr int free_to_turn = 8;
inline constexpr int free_to_move = 16;

// Looks again at the neighbours of a bundle that has become well defined.
void analyse_neighbours_of(g_node& node);
// A circle that is held only by two points, which in turn it holds, is under defined with them. Says
// whether it was.
bool recheck_circle_on_two_points(g_node& circle);
// Whether analysing the node's definedness, as the statuses stand, would change nothing.
bool definedness_is_settled(const g_node& node);

// Marks the node's bundle and proxies, pushes their attached constraints that remove a freedom, leaving out
// each that determines the same as one pushed before it, and sums what those pushed remove.
int count_bundle_constraints(g_node& node, traversal_mark& mark, node_stack& nodes,
                             stack<d_node_base*>& constraints);
// The constraints on the node's bundle and proxies, detached ones too, that remove a freedom, without
// equivalents.
void collect_effective_constraints(g_node& node, stack<d_node_base*>& constraints);

} // namespace rkn
