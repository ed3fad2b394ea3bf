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

// The freedoms of `node` that the constraint removes, given the statuses around it.
int removed_freedoms_by(g_node& node, d_node_base& constraint);
// Whether the constraints leave the node no freedom, counting those that say the same only once.
bool constrained_by_count(g_node& node, const stack<d_node_base*>& constraints);
// The constraints on the node's bundle and proxies that remove a freedom, without equivalents.
void collect_effective_constraints(g_node& node, stack<d_node_base*>& constraints);
// Marks the node's bundle and proxies, pushes their constraints that remove a freedom, and sums what they
// remove.
int count_bundle_constraints(g_node& node, traversal_mark& mark, node_stack& nodes,
                             stack<d_node_base*>& constraints);
// Takes no part in the count.
bool constraint_is_passive(d_node_base& constraint);
// Two constraints at the node determine the same thing.
bool equivalent_constraints(g_node& node, d_node& first, d_node& second);
bool has_equivalent_in(g_node& node, d_node_base& constraint, const stack<d_node_base*>& others);

} // namespace rkn
