// Adds the constraints that the host did not state but that the analysis has found to hold.
#pragma once

#include "graph/constraints/d_type.h"
#include "graph/g_node.h"

namespace rkn {

// Makes and activates the constraint. `third` is the axis of a symmetry; a midpoint is `a`, between `b` and
// `third`. With `merge`, a bundle edge brings a's cluster into b's; no other class is joined.
d_node& make_internal_d_node(g_node& a, g_node& b, d_type type, constraint_ring& target,
                             g_node* third = nullptr, bool merge = true);
// The same, and b's class takes a's id. `identical` is `add_identical`.
d_node& add_internal_d_node(g_node& a, d_type type, g_node& b, constraint_ring& target);
// A coincidence that makes two nodes of one kind one geometry. Here a's classes take b's ids.
d_node& add_identical(g_node& a, g_node& b, constraint_ring& target);
// An internal parallel between two geometries with a direction. Making it sets its sides up from the two
// directions as they stand.
d_node& make_implied_parallel(g_node& a, g_node& b, constraint_ring& target);
// A stand-in for a relation that holds elsewhere.
d_node& make_relation_node(g_node& a, g_node& b, constraint_ring& target, d_type type);

// The point at the node's location; a help point is made when there is none.
g_node& centre_point_node(g_node& node, constraint_ring& target);
g_node& add_centre_point_node(g_node& node, constraint_ring& target);

// Makes the lines of one marked component parallel where no constraint says so yet. Answers how many it
// added.
int add_implied_parallels(g_node& line, constraint_ring& target);
// First erases those that were added before, unless `keep`.
void rebuild_implied_parallels(g_node& line, constraint_ring& target, bool keep);
// After a split: restores the implied parallels of a line, or thins out the radius records of circles.
void refresh_cluster(g_node& node, constraint_ring& target);
// Circles that are one geometry need only one internal radius node between them.
void keep_one_radius_record(const node_stack& circles);

} // namespace rkn
