// Carry a relation, or a symmetry, through chains of symmetries to the images of its geometry. A rule that
// adds gives the images the same; one that prunes takes it from them.
#pragma once

#include "cascade/symmetry/symmetry_view.h"

namespace rkn {

// A constraint that carries the mark is not pruned. Those that the walk adds or meets receive it.
void mirrored_relation_walk(d_node& relation, traversal_mark& handled, rule_context& rule);

// The same for the structure nodes of symmetries. True when it has made two images identical, and stopped.
bool mirrored_triple_walk(const symmetry& start, traversal_mark& handled, rule_context& rule);

} // namespace rkn
