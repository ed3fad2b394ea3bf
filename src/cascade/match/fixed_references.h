// What fixed geometry already settles about a line: its direction, or the whole of it.
#pragma once

#include "cascade/match/links.h"
#include "foundation/vec2.h"
#include "geometry/basic_geometry.h"

#include <optional>

namespace rkn {

// The attached constraints of `links`, then those of the node's own that were retired as lying between fixed
// geometry or between members of one set, which still hold.
link_list held_links(node_ref node, d_type type, kinds far_kinds = kinds::any);
// The first of them that leads into b's identity cluster.
link held_link(node_ref a, d_type type, node_ref b);

// The direction of an anchor of the line's direction class, turned a quarter turn for a perpendicular one.
std::optional<vec2> fixed_direction(node_ref line);

// The line that fixed data place: its anchor, else two fixed points on it, or one with the direction of a
// parallel or perpendicular line that is so placed in turn.
std::optional<internal_line> determined_line(g_node& line);

} // namespace rkn
