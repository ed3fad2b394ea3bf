#include "core/direct/evaluation_steps.h"

#include "core/direct/extension_ownership.h"
#include "core/engine_core.h"
#include "core/snapshot/records.h"
#include "core/snapshot/saved_states.h"
#include "curves/measure/dependence.h"
#include "graph/constraints/kinds/equal_distance.h"
#include "graph/constraints/sides.h"
#include "partition/evaluate.h"
#include "partition/node_passes.h"

#include <rkn/extension.h>

namespace rkn {
namespace {

bool belongs_to(const d_node& constraint, ownership which) {
    if (which == ownership::all) return true;
    return is_extension_side_constraint(constraint) == (which == ownership::extension);
}

void refresh_constraint_value(d_node& constraint) {
    refresh_sign_code(constraint);
    d_node_setup_flags(constraint);
}

bool list_refresh_constraint_values(constraint_ring& list, ownership which) {
    for (d_node& constraint : list)
        if (constraint.data() && belongs_to(constraint, which)) refresh_constraint_value(constraint);
    return true;
}

// Between `begin_values` and `end_values` the extension brings its own values into the partition.
bool apply_values(partition& part, ownership which) {
    extension* active = current_context->extension;
    if (!active || !active->is_active()) return false;
    bool result = active->begin_values();
    result &= refresh_constraint_values(part, which);
    return active->end_values() && result;
}

bool apply_values_in_saved_state(partition& part, ownership which) {
    bool result = partition_help_enter_base_state(part);
    result &= partition_nodes_enter_base_state(part);
    result &= refresh_constraint_values(part, which);
    result &= partition_help_leave_saved_state(part);
    return partition_nodes_leave_saved_state(part) && result;
}

// Positions that show nothing to the host are not prepared.
bool in_trial_mode(partition& part) { return is_trial(part.settings().mode); }

// Without an extension nothing gives the snapshot's values.
bool extension_gives_saved_values(bool flag) {
    extension* installed = current_context->extension;
    return installed && installed->evaluation_state(flag) == 1;
}

void restore_curve(g_node& node, bool flag, bool saved_values) {
    internal_geometry& geometry = node.geometry();
    if (!geometry.snapshot || &geometry.copy_source() != &geometry) return;
    if (saved_values) {
        geometry.snapshot->switch_frame(flag && !geometry.state_flag() ? 1 : 0);
        return;
    }
    if (!node.is(geometry_kind::parametric)) return;
    {
        const position_mode_scope incremental(position_mode::incremental);
        snapshot_replay_curve_motion(geometry);
    }
    if (is_trial(current_position_mode()))
        geometry.record(record_slot::trial) = geometry.record(record_slot::solved);
}

void list_restore_curves(node_list& list, bool flag, bool saved_values) {
    for (g_node& node : list) {
        if (node_list* members = node.member_list()) list_restore_curves(*members, flag, saved_values);
        if (node.is_parametric_or_spline() && !is_dependent_curve(node))
            restore_curve(node, flag, saved_values);
    }
}

} // namespace

bool finish_direct_evaluation(partition& part, bool flag) {
    const bool saved_values = extension_gives_saved_values(flag);
    for (node_list* list : {&part.resolved_list, &part.unknown_list, &part.unresolved_list,
                            &part.level_1_list, &part.unresolvable_list})
        list_restore_curves(*list, flag, saved_values);
    bool result = true;
    for (node_list* list : {&part.resolved_list, &part.unknown_list, &part.unresolved_list})
        result &= list_sync_copies(*list, true);
    return result;
}

bool refresh_constraint_values(partition& part, ownership which) {
    // Both lists are refreshed, whatever the first answers.
    const bool constraints = list_refresh_constraint_values(part.constraint_list, which);
    return list_refresh_constraint_values(part.internal_constraint_list, which) && constraints;
}

bool prepare_direct_evaluation(partition& part, bool skip_saved) {
    if (in_trial_mode(part)) return true;
    extension* installed = current_context->extension;
    if (!installed) return false;
    bool result;
    if (installed->evaluation_kind() == 6 && installed->evaluation_state(false) == 1) {
        result = apply_values_in_saved_state(part, ownership::all);
    } else if (!skip_saved) {
        result = apply_values_in_saved_state(part, ownership::host);
        result &= apply_values(part, ownership::extension);
    } else {
        result = apply_values(part, ownership::all);
    }
    partition_reset_dimension_flags(part);
    return result && installed->is_active() && installed->accept_evaluation();
}

bool refresh_d_value(d_node* constraint, bool) {
    if (!constraint || !constraint->owner_partition()) return false;
    within_owner_of(*constraint, [&](partition&) { refresh_constraint_value(*constraint); });
    return true;
}

void refresh_all_d_values(engine_core& core) {
    within_each_partition(core, [](partition& part) { refresh_constraint_values(part, ownership::all); });
}

bool refresh_d(d_node* constraint) {
    if (!constraint || !constraint->owner_partition()) return false;
    within_owner_of(*constraint, [&](partition&) { constraint->refresh(true); });
    return true;
}

} // namespace rkn
