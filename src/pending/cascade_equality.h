// Stand-ins for rules of cascade/equality that are still to be written. Each finds nothing.
#pragma once

#include "graph/node_list.h"

#include <vector>

namespace rkn {

class d_node;
class g_node;
class link_list;
class node_set;
class rule_context;
struct link;

// Equal distances around one point, line, circle or ellipse, given its incidences.
inline void prune_second_tangent_segment_pair(g_node&, const link_list&, rule_context&) {}
inline void prune_crossing_strip_widths(g_node&, const link_list&, rule_context&) {}
inline void prune_pentagram_distances(g_node&, const link_list&, rule_context&) {}

// Equal distances, over the length classes or from one span.
inline void prune_offset_tangent_distance(const link&, rule_context&) {}

} // namespace rkn
