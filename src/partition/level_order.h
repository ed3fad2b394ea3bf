#pragma once

// The order in which the resolution loop takes the nodes that it has a choice about. A node that is taken
// earlier is placed later, from the others, and so is the one that moves.

#include "foundation/prefetch.h"
#include "geometry/internal_geometry.h"
#include "partition/partition.h"

namespace rkn {

level_entry make_level_entry(partition& p, g_node& node);

// Where the keys tie, as they do for most nodes of a regular sketch, the order reads the node's kind, class
// and geometry on its first two lines, then its geometry's kind and number on the first line of that, and the
// generic point, whose values follow the geometry's base. Forced inline, as `fetch_lines` is.
[[gnu::always_inline]] inline void level_order::fetch_first(const level_entry& entry) const {
    fetch_lines(entry.node, 2 * cache_line);
}

[[gnu::always_inline]] inline void level_order::fetch_second(const level_entry& entry) const {
    const internal_geometry& geometry = entry.node->geometry();
    fetch_lines(&geometry);
    fetch_lines(reinterpret_cast<const char*>(&geometry) + sizeof(internal_geometry));
}

} // namespace rkn
