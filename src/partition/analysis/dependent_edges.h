#pragma once

// A dependent curve cannot move by itself, so a constraint that only its shape could satisfy either follows
// from what drives the curve or cannot be resolved.

#include "graph/node_list.h"

namespace rkn {

void check_dependent_edges(constraint_ring& constraints);

// Prunes the tangency of a line through two of a parametric curve's defining points, when the curve touches
// that line wherever those points are.
void retire_dependent_tangents(node_list& nodes);

} // namespace rkn
