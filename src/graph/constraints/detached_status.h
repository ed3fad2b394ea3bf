// A constraint that the analysis took out of the graph is never solved, so its status is inferred from the
// constraints that imply it, or from its ends.
#pragma once

#include "graph/constraints/d_node.h"

namespace rkn {

bool is_between_fixed_or_redundant(const d_node& edge);

std::optional<d_status> aggregate_status(d_node& edge);
// Merges that status in. Returns whether the constraint turned out broken, and its ends were told.
bool update_aggregated_status(d_node& edge);
// Lowers the internal status of a pruned or redundant constraint to that of what implies it.
void settle_redundant_status(d_node& edge);

} // namespace rkn
