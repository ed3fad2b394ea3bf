// Dragging one partition. The first call of a drag plans the solve; each further call with the same request
// moves the listed nodes and solves again only what follows from them.
#pragma once

#include <span>

#include "partition/evaluate.h"

#include <rkn/enums.h>

namespace rkn {

// The host's 3 by 3 matrix, or null for none.
using host_matrix = double (*)[3];

// Each span is parallel to `nodes`, or empty.
struct drag_step {
    node_span nodes;
    std::span<const host_matrix> matrices;
    std::span<const double> values;
    std::span<const RKN_dragging_transformation> kinds; // general when empty
    RKN_dragging_option option = RKN_DRAG_POSSIBLE;
    solving_mode mode = solving_mode::standard;
};

struct drag_outcome {
    bool incremental = false; // the plan of an earlier step was used
    bool succeeded = false;
};

// Each step's transforms count from where the drag began. The host is told what each step changes.
drag_outcome dynamic_evaluate_partition(partition& part, const drag_step& step);

// The older calls, which report motions from where the drag began. The last two take no kinds: they set the
// radius of a circle that has a value. The last is for one matrix, repeated for every node.
drag_outcome transform_and_evaluate_partition(partition& part, const drag_step& step);
drag_outcome transform_and_evaluate_value_codes(partition& part, const drag_step& step);
drag_outcome transform_and_evaluate_common_transform(partition& part, const drag_step& step);

// Sets up a solve pass of a drag; see `partition_begin_solve_pass`. False when the host aborts.
bool partition_commit_drag_step(partition& part, int pass, bool keep_data = false);
// Takes back the last step; a second call redoes it.
void partition_undo_to_previous(partition& part);

// Displaces each listed node by a small amount of its own: at once, or `as_drag` as a step of the drag would.
void jig_listed_nodes(partition& part, bool as_drag);

} // namespace rkn
