// The steps of the cascade that reason about equal radii and equal distances. Each answers whether it changed
// the partition.
#pragma once

#include "graph/node_list.h"

namespace rkn {

bool imply_from_equal_radii(node_list& nodes, constraint_ring& implied);
bool prune_by_equal_radii(node_list& nodes);

// Lines that equal distances put in one place.
bool identify_equidistant_lines(node_list& nodes, constraint_ring& implied);
bool imply_from_equal_distances(node_list& nodes, constraint_ring& implied);
bool prune_by_equal_distances(node_list& nodes, constraint_ring& implied);
// Spans implied by chains of tangent, coincident and mirrored geometry that repeat the shape of another.
bool prune_equal_distance_chains(node_list& nodes);

// Two spans between the same geometry are one length: joins their classes and prunes the second.
void merge_duplicate_spans(node_list& nodes);

} // namespace rkn
