// Tracking the model for the direct interface: every geometry and variable gets its snapshot record, every
// help position of a dimension its dimension record, and every node's statuses are kept, so that the user can
// later go back and forth between saved and present states. Also what a single node or dimension does when
// the model enters its captured base or raw state, or leaves it again.
#pragma once

#include "foundation/pointer_set.h"
#include "graph/records/status_records.h"

#include <vector>

namespace rkn {

class dimension_data;
class dimension_record_list;
class engine_core;
class g_node;
class help_position;
class internal_geometry;
class node_list;
class partition;
class snapshot_list;

// ---- Setting up

// With `fresh`, starts a tracking phase: new lists of records, a record for every node and help position of
// every partition, and new pending statuses. Otherwise the existing records capture the present state and
// only the pending statuses are made afresh. True.
bool track_snapshots(engine_core& core, bool fresh);
// The work of `track_snapshots` after the spline records are captured, over the partitions of `partitions`
// from the last; true when every step succeeded.
bool start_snapshot_tracking(engine_core& core, const std::vector<partition*>& partitions, bool fresh);
bool partition_track_snapshots(partition& p, snapshot_list& snapshots, dimension_record_list& records);
bool list_take_snapshots(const node_list& list, snapshot_list& snapshots);
// The node's record: none for a parameter-like kind (true), false without a list, and one of a set carries
// its members. A variable gets the record of its value.
bool take_node_snapshot(g_node& node, snapshot_list* snapshots);
// Each help position of the data once: those already in `seen` are skipped.
bool take_dimension_records(dimension_data& data, dimension_record_list& records,
                            pointer_set<help_position>* seen);

// The geometries of a set's members, each once, skipping parameter-like kinds; with `replace_dependent` a
// dependent curve is replaced by what drives it.
bool collect_member_geometries(const node_list* members, std::vector<internal_geometry*>* gathered,
                               bool replace_dependent);

// ---- Statuses kept for later

// The registry of the core's statuses in the slot (the pending statuses are the first), made afresh.
status_registry& renew_status_registry(engine_core& core, status_registry::slot_number slot);
void drop_status_registry(engine_core& core, status_registry::slot_number slot);
bool partition_save_node_states(partition& p, status_registry& registry);

// ---- Entering and leaving a saved state, one object at a time. Geometry and variable nodes answer true.

// Keeps the present state and puts the captured base value in.
bool enter_base_state(g_node& node);
// Keeps the present state and puts the raw value, as the geometry reported it, in.
bool enter_raw_state(g_node& node);
// Puts the kept state back.
bool leave_saved_state(g_node& node);

// The same for the help positions of a dimension: false for one without a record. Positions in `seen` are
// skipped, and each one treated is added.
bool enter_base_state(dimension_data& data, pointer_set<help_position>* seen);
bool enter_raw_state(dimension_data& data, pointer_set<help_position>* seen);
bool leave_saved_state(dimension_data& data, pointer_set<help_position>* seen);
// The help positions' records stop being active.
bool deactivate_help_records(dimension_data& data, pointer_set<help_position>* seen);

// The direct interface's restore of one geometry: false for a null node or one without a partition.
bool restore_g_snapshot(g_node* node);
// Keeps the present state of the node's geometry in its record; false without one.
bool save_g_snapshot_state(g_node& node);
// The active flag of the node's record: false, and not set, outside a snapshot phase, for a null or
// parameter-like node, or without a record.
bool g_snapshot_tracked(const g_node* node);
void set_g_snapshot_tracked(g_node* node, bool tracked);

// Runs `build` with the model in its saved state: the raw one when `last` is 4, else the base one.
// `build` is given whether `last` is 5.
template <class Build>
void in_saved_state(engine_core& core, int last, Build build);

} // namespace rkn

#include "core/snapshot/saved_states.h"

namespace rkn {

template <class Build>
void in_saved_state(engine_core& core, int last, Build build) {
    constexpr int raw_state_wanted = 4, final_batch = 5;
    if (last == raw_state_wanted)
        enter_raw_state(core);
    else
        enter_base_state(core);
    build(last == final_batch);
    leave_saved_state(core);
}

} // namespace rkn
