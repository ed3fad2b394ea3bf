// Figures that equal circles make with the lines and circles they touch, around a whole ring or along a
// chain.
#pragma once

#include "cascade/match/rule_context.h"

namespace rkn {

// Equal circles in the corners of a rectangle of tangent lines: opposite sides have one length, so a second
// constraint on that length is pruned.
void circle_ring_rule(g_node& circle, rule_context& rule);

// Two chains of equal circles that start on one tangent line and end with their centres on a parallel of it:
// the line through the middle centres of the chains is parallel to the tangent as well. When adding, that
// parallel is stated, with a line through the middle centres made where none is; when pruning, the incidence
// that puts a centre on the farther of the two parallels goes. `nodes` receive a line that is made.
void equal_radius_chain_rule(g_node& circle, node_list& nodes, rule_context& rule);

} // namespace rkn
