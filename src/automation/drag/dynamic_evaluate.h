// Dragging one partition. The first call of a drag plans the solve; each further call with the same request
// moves the listed nodes and solves again only what follows from them.
#pragma once

#include <span>

#include "graph/move_record.h"
#include "partition/evaluate.h"

#include <rkn/enums.h>

namespace rkn {

struct listed_node;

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

// The pieces of a drag step, for the flows that run them in an order of their own. A drag step begins a drag
// (`begin_drag`, then the listing and `resolve_drag`) or goes on with one, and then solves:
// `begin_drag_solve`, the dependent curves and the motions with the constraints in the graph, and
// `finish_drag_solve`.
void begin_drag(partition& part, evaluation_kind kind);
// Lists the step's nodes in the partition, each with its kind of move.
void list_dragged_nodes(partition& part, const drag_step& step, std::span<const move_kind> kinds);
// Plans the drag with the listed nodes held, and lets every node that was fixed to hold it go again. False
// when the host aborts; what was done to hold the nodes is then taken back.
bool resolve_drag(partition& part);
// Finds what follows from the listed nodes, by a trial pass where a step before has not found it, and sets up
// the real pass. False when the host aborts.
bool begin_drag_solve(partition& part);
// The curves that depend on a listed node follow it; the nodes are taken from the last to the first.
void mark_dependent_curves(partition& part);
// Every listed node that is resolved, fixed or frozen takes its motion, from the last to the first.
void apply_listed_motions(partition& part);
// Solves what follows from the motions. False when that fails or the host aborts.
bool finish_drag_solve(partition& part);

// Sets up a solve pass of a drag; see `partition_begin_solve_pass`. False when the host aborts.
bool partition_commit_drag_step(partition& part, int pass, bool keep_data = false);
// Takes back the last step; a second call redoes it.
void partition_undo_to_previous(partition& part);

// Displaces each listed node by a small amount of its own: at once, or `as_drag` as a step of the drag would.
void jig_listed_nodes(partition& part, bool as_drag);
// The set that the jig moves, with all of its members, for a listed member moved at once; null for a node in
// no set, or one whose set the jig leaves alone.
const g_node* set_moved_by_jig(const listed_node& entry);

} // namespace rkn
