// Passes that put a whole model, or one partition, into one of its saved states and back, and that keep the
// model consistent after its records changed it: copies follow their sources, parametric curves their saved
// motions, and the geometry that stands for a spline's control points and conditions follows the spline.
// The passes never stop at a failure; they answer whether every step succeeded.
#pragma once

namespace rkn {

class engine_core;
class g_node;
class node_list;
class partition;

// Which nodes a walk over a list treats: every node is visited twice, base nodes in the first visit.
enum class node_origin { proxy = 0, base = 1 };

// ---- One list

bool list_enter_base_state(const node_list& list, node_origin which);
bool list_enter_raw_state(const node_list& list, node_origin which);
bool list_leave_saved_state(const node_list& list, node_origin which);
// Copies take their sources' values; with `parametric_only` only copies of parametric curves.
bool list_sync_copies(const node_list& list, bool parametric_only);
bool list_restore_parametric(const node_list& list);
bool list_save_parametric(const node_list& list);
// The records of unsolved free geometry and variables stop being active.
bool list_deactivate_unsolved(const node_list& list);

// ---- One partition, in its scope

bool partition_nodes_enter_base_state(partition& p);
bool partition_nodes_enter_raw_state(partition& p);
bool partition_nodes_leave_saved_state(partition& p);
bool partition_help_enter_base_state(partition& p);
bool partition_help_enter_raw_state(partition& p);
bool partition_help_leave_saved_state(partition& p);

// ---- The whole model, each partition in its scope

bool enter_base_state(engine_core& core);
bool enter_raw_state(engine_core& core);
bool leave_saved_state(engine_core& core);
bool sync_copies(engine_core& core, bool parametric_only);
bool restore_parametric_snapshots(engine_core& core);
bool save_parametric_snapshots(engine_core& core);
// Only the records of solved or fixed geometry stay active. False outside a snapshot phase.
bool activate_solved_only(engine_core& core);

// ---- States of the whole model through the direct interface; each fails outside a snapshot phase

// The refresh of the extension's patterns, which the frame switches may ask for.
using pattern_refresh = bool (*)(engine_core& core);

// Puts every record into frame `frame`, then brings splines, copies and curves in line.
bool switch_snapshot_frames(engine_core& core, int frame, pattern_refresh refresh_patterns);
// The same with each record's frame chosen by its geometry's state flag.
bool switch_snapshot_frames_by_flag(engine_core& core, pattern_refresh refresh_patterns);
bool rebase_snapshots(engine_core& core, bool remeasure, bool update_record2);
bool rebase_dimension_records(engine_core& core, bool force, bool with_trial);
// The parametric curves and splines of every partition, last partition first.
bool refresh_curves(engine_core& core, int mode, bool flag);
bool refresh_curves_a(engine_core& core);
bool refresh_curves_b(engine_core& core);
bool write_back_splines(engine_core& core, bool with_conditions);
bool write_back_spline(g_node& spline, bool with_conditions);
bool apply_spline_mode_records(engine_core& core);

} // namespace rkn
