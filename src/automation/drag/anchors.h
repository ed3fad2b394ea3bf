// The first step of a drag plans the solve with every dragged node held in place, by fixing it or by tying it
// to an anchor, and then lets go of the holds one at a time until the rest can be resolved. What still holds
// a node at the end is what the drag moves.
#pragma once

#include "foundation/vec2.h"
#include "graph/move_record.h"

namespace rkn {

class node_list;
class partition;
class spline_hold;

// Before the solve cascade, and after it, for all of the partition's listed nodes.
void mark_listed_nodes(partition& part);
void prepare_listed_changes(partition& part);

// After the first resolution loop: frees held spline points and, in a drag, the first `count` listed nodes,
// resolving as it goes. False when the host aborts.
bool release_listed_anchors(partition& part, int count, spline_hold* splines);

// ---- The holds

enum class anchor_shape { point, line };

// An anchor that is not tied yet.
g_node& make_point_anchor(g_node& node, vec2 position);
// Returns the anchor, tied to the node.
g_node& make_drag_anchor(g_node& node, anchor_shape shape);
void make_helper_line(g_node& node, bool fresh_ids);
// Asks for the least distance between the node's anchor and `other`, by default the node or a point of its
// set.
void tie_to_anchor_by_distance(g_node& node, g_node* other = nullptr);
void convert_anchor_line_to_point(g_node& anchor);
void make_radius_value_constraint(g_node& node, move_kind kind);
double anchor_parameter_on_curve(g_node& curve);

enum class release_result { nothing, more, last };

// Takes one hold off the node. `last` is for the node that is let go last, which then stays as near as it
// can.
release_result release_anchor_step(g_node& node, move_kind kind, bool last, node_list& unknown);

} // namespace rkn
