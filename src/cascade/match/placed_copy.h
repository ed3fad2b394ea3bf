// Where a free geometry must go when its constraints tie it to fixed geometry, worked out on a copy before
// any solve. Nothing in the graph changes: the positions that are borrowed for the placement are given back.
#pragma once

#include "geometry/geometry_copy.h"

#include <span>

namespace rkn {

class d_node;
class g_node;
class half_edge;
class traversal_mark;

// How a near end stands on the copy: a line as it is, or turned to point the other way.
enum class copy_sense { as_is = 1, turned = 2 };

// `edges` holds one to three half-edges at `node` or at geometry bundled with it; the geometry at the first
// stands on the copy as `first` says, that at the second as `second` says, and with three all stand as they
// are. On true `placed` stands where the edges put the node, with every far end seen at the fixed geometry
// that holds it. With any other number of edges `placed` stays where the node is now, which also answers
// true. False when no placement applies.
bool place_from_constraints(g_node& node, std::span<half_edge* const> edges, copy_sense first,
                            copy_sense second, geometry_copy& placed);

// Moves `far` to where the fixed geometry that holds it through `link` stands, without passing through
// `near`. True when it needs no move or was moved; false when nothing fixed holds it.
bool anchor_far_end(g_node& far, g_node& near, d_node& link);

// For a point beside a line: its symmetry member edge whose axis is perpendicular to the line and held in
// direction, and whose partner is held in place, by fixed geometry reached without crossing `avoided`.
half_edge* mirror_member_edge(g_node& line, g_node& point, const traversal_mark& avoided);
// Moves the member of `member_edge` to the mirror image of where its partner is held.
void mirror_anchor(g_node& member, half_edge& member_edge);

} // namespace rkn
