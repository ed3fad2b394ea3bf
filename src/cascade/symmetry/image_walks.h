// Carry a relation, or a symmetry, through chains of symmetries to the images of its geometry. A rule that
// adds gives the images the same; one that prunes takes it from them.
#pragma once

#include "cascade/symmetry/symmetry_view.h"

#include <cstdint>

namespace rkn {

// A constraint that carries the mark is not pruned. Those that the walk adds or meets receive it.
void mirrored_relation_walk(d_node& relation, traversal_mark& handled, rule_context& rule);

// The axis of every symmetry in a ring, read again once the rule or anything else has changed the graph. Null
// where they mirror about two axes or more, or where an axis is in no identity cluster.
class sole_axis {
public:
    g_node* of(constraint_ring& symmetries, const rule_context& rule);

private:
    bool known_ = false;
    g_node* axis_ = nullptr;
    int changes_ = 0;
    std::uint64_t revision_ = 0;
};

// The same for the structure nodes of symmetries. True when it has made two images identical, and stopped.
// Where all symmetries share `sole` as their axis, no pair has an image under another, and there is no walk.
bool mirrored_triple_walk(const symmetry& start, traversal_mark& handled, rule_context& rule, g_node* sole);

} // namespace rkn
