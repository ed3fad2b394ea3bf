#pragma once

// How soon a node that has a closed form should be resolved, judged from the one to four constraints that
// would place it. A configuration that leaves the node undetermined is unresolvable.

#include "graph/g_node.h"

namespace rkn {

// Without `grade`, whatever is not degenerate is `waiting`.
resolution_level node_case_analysis(g_node& node, const edge_stack& edges, bool grade);

// Whether three constraints on a circle, or on a cluster with one, fail to determine it.
bool three_constraints_degenerate(g_node& node, half_edge& a, half_edge& b, half_edge& c);

} // namespace rkn
