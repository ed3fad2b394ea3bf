// Stand-ins for rules of cascade/implied that are still to be written. Each finds nothing.
#pragma once

#include "graph/node_list.h"

namespace rkn {

class g_node;

inline bool rule_fixed_points_on_placed_line(node_list&, constraint_ring&) { return false; }

inline void rule_lines_through_fixed_points(node_list&) {}

} // namespace rkn
