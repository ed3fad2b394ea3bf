#pragma once

// Equivalences that hold as drawn between the nodes of a list. Each node is related to the first of its class
// only, by a retired constraint; the list ends up sorted class by class.

#include "graph/constraints/d_type.h"
#include "graph/node_list.h"

namespace rkn {

// Unless `unconstrained_too`, geometry that is neither fixed nor constrained is left out. With `merge`, two
// nodes found to be one geometry are put into one identity cluster.
void implied_identities(node_list& nodes, constraint_ring& implied, bool unconstrained_too,
                        bool merge = true);
void implied_directions(node_list& nodes, constraint_ring& implied, bool unconstrained_too);
void implied_centres(node_list& nodes, constraint_ring& implied, bool unconstrained_too);
void implied_equal_radii(node_list& nodes, constraint_ring& implied);
// Whether `node` is of the kind that `implied_equal_radii` relates; a list that holds none keeps its order.
bool may_have_equal_radius(const g_node& node);

// Records a relation that holds and needs no solving; `merge` as for `make_internal_d_node`.
d_node& add_retired(g_node& a, g_node& b, d_type type, constraint_ring& implied, bool merge = true);
// Two nodes of the list are one geometry.
void add_retired_identity(g_node& a, g_node& b, const node_list& list, constraint_ring& implied,
                          bool merge = true);

} // namespace rkn
