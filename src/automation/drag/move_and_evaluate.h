// Puts the listed nodes where the host asks and then evaluates the whole partition from there.
#pragma once

#include "automation/drag/dynamic_evaluate.h"

namespace rkn {

// Each span is parallel to `nodes`, or empty.
struct move_request {
    node_span nodes;
    std::span<const host_matrix> matrices;
    std::span<const double> first_values;  // radii and major radii
    std::span<const double> second_values; // minor radii
    solving_mode mode = solving_mode::standard;
};

move_outcome move_and_evaluate_partition(partition& part, const move_request& request);

// Lists the moved nodes in the partition: each with its motion, and with the changes of its radii as the
// motion's offsets, or as a curve to regenerate where it has neither.
void list_moved_nodes(partition& part, const move_request& request);

// The cascade runs some rules with the listed nodes moved and others with them where they were. The first
// returns false, and does nothing, outside a move.
bool apply_listed_transforms(partition& part);
void refresh_listed_positions(partition& part);

} // namespace rkn
