#pragma once

// Puts a node that has a closed form back onto its constraints, in the current position mode.

#include "curves/pairs/readiness.h"
#include "graph/resolution_codes.h"

namespace rkn {

class g_node;

constexpr mode_result as_mode_result(readiness r) { return static_cast<mode_result>(r); }

// A line of a circular pattern keeps its base point, and where it is free its distance, relative to the
// pattern's centre. True when the line moved.
bool line_follow_ups(g_node& node);

} // namespace rkn
