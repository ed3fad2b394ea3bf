// Passes over the whole model that the user of the direct interface runs between and around its own
// evaluations: the phase of a run of direct evaluations, status passes, satisfaction checks, rigid motions
// of listed geometry, position modes and the keeping of node states. Each visits the partitions in ring
// order, inside each partition's scope.
#pragma once

namespace rkn {

class d_node;
class engine_core;
class g_node;

// True when the phase starts afresh: every partition forgets its evaluation, and the statuses are saved.
bool begin_direct_evaluation(engine_core& core, unsigned kind);

void end_direct_evaluation(engine_core& core);
void evaluate_nodes_suspended(engine_core& core, int code);
// Every pattern of the host's or the extension's reads its values again.
bool refresh_owned_patterns(engine_core& core);
void notify_spline_updates(engine_core& core);
// Reads the dimension values again, as the evaluation that the code names would.
void prepare_constraint_statuses(engine_core& core, unsigned code);
void update_sign_codes(engine_core& core);
void update_circle_inversions(engine_core& core);
bool reset_evaluated_partitions(engine_core& core);
bool discard_positions(engine_core& core);
void clear_statuses(engine_core& core);
void prepare_derived_nodes(engine_core& core);
// Changes nothing.
bool check_all_satisfied(engine_core& core, unsigned mode);
void recheck_constraint_statuses(engine_core& core);
// Nodes that failed since the pending states were saved become not consistent.
void mark_new_failures(engine_core& core);
bool publish_statuses(engine_core& core);
bool compute_statuses(engine_core& core);
void notify_statuses_a(engine_core& core);
void notify_statuses_b(engine_core& core);
bool any_partition_pending(engine_core& core, unsigned kind);
void finish_statuses(engine_core& core, bool refresh);
void switch_transform_records(engine_core& core, unsigned kind);
bool spread_cleared_state_flags(engine_core& core);
// The position mode of the first partition as a public code, 0 to 5.
unsigned public_position_mode(engine_core& core);
void set_position_mode(engine_core& core, unsigned code);

// Statuses kept through the direct interface: the pending ones, which tracking the snapshots keeps, and those
// that `save_node_states` keeps.
enum class node_states { pending, saved };
bool save_node_states(engine_core& core);
// Puts the statuses back and forgets them; false when none were kept.
bool restore_node_states(engine_core& core, node_states which);

// Rigid motions and new radii for listed geometry. Any array but the nodes may be null.
struct listed_transforms {
    int n;
    g_node** nodes;
    double (**matrices)[3];
    const double* radii;
    const double* minor_radii;
};
void apply_transforms(const listed_transforms& listed);
// Whether none of the changes, each read as a placement from the geometry's base value, would move its
// geometry from where it is now.
bool transforms_keep_geometry(const listed_transforms& listed);

} // namespace rkn
