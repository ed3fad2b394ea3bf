#include "core/direct/evaluation_steps.h"

#include "automation/drag/dynamic_evaluate.h"
#include "core/direct/extension_ownership.h"
#include "core/engine_core.h"
#include "core/snapshot/records.h"
#include "core/snapshot/saved_states.h"
#include "curves/measure/dependence.h"
#include "curves/pairs/pair_sides.h"
#include "foundation/traversal_mark.h"
#include "graph/constraints/sides.h"
#include "graph/incident_queries.h"
#include "graph/move_record.h"
#include "numeric/subproblem.h"
#include "partition/evaluate.h"
#include "partition/node_passes.h"
#include "resolution/internal/rigid_cluster_node.h"

#include <rkn/extension.h>

namespace rkn {
namespace {

bool belongs_to(const d_node& constraint, ownership which) {
    if (which == ownership::all) return true;
    return is_extension_side_constraint(constraint) == (which == ownership::extension);
}

// The line along which the partition's numeric solve measures a distance between two points, where it does.
g_node* line_of_solved_distance(partition& part, const d_node& distance) {
    if (!distance.is(d_type::distance) || !distance.first().is_point() || !distance.second().is_point())
        return nullptr;
    for (g_node& node : part.resolved_list) {
        const subproblem* sub = node.is_subproblem_node() ? node.subproblem_object() : nullptr;
        if (sub && subproblem_has_entry(*sub, distance) && subproblem_has_member(*sub, distance.first()) &&
            subproblem_has_member(*sub, distance.second()))
            return subproblem_distance_line(*sub, distance);
    }
    return nullptr;
}

// A distance that a numeric solve measures along a line keeps the order in which its points now lie on it;
// any other constraint records the sides that it now shows.
void refresh_constraint_value(partition& part, d_node& constraint) {
    if (g_node* line = line_of_solved_distance(part, constraint)) {
        dimension_data& sides = constraint.sign_record();
        store_side_code(constraint.first().geometry(), constraint.second().geometry(), line->geometry(),
                        sides);
        sides.record_sign(sides.current_sign());
    } else {
        refresh_sign_code(constraint);
    }
    d_node_setup_flags(constraint);
}

bool list_refresh_constraint_values(partition& part, constraint_ring& list, ownership which) {
    for (d_node& constraint : list)
        if (constraint.data() && belongs_to(constraint, which)) refresh_constraint_value(part, constraint);
    return true;
}

// The half-edges by which a node's placement is decided: those at the node, at the members of its sets and,
// for a rigid cluster, those that leave it and those at their ends. The ones a cluster lists count however
// they are attached.
struct placing_edge {
    half_edge* edge;
    bool listed;
};

std::vector<placing_edge> placing_edges(g_node& node) {
    std::vector<placing_edge> found;
    const auto gather = [&](g_node& at) {
        edge_stack edges;
        collect_incident_edges(at, edges);
        for (half_edge* edge : edges) found.push_back({edge, false});
    };
    gather(node);
    if (node_list* members = node.member_list())
        for (g_node& member : *members) gather(member);
    if (const auto* cluster = node_cast<rigid_cluster_node>(&node))
        for (half_edge* edge : cluster->leaving_edges()) {
            found.push_back({edge, true});
            gather(edge->node());
        }
    return found;
}

// Whether the constraints that place the node are all on the extension's side, and there is one.
bool placed_by_extension_constraints(g_node& node) {
    bool some = false;
    for (const placing_edge& at : placing_edges(node)) {
        half_edge& edge = *at.edge;
        if (!(edge.is_attached() || at.listed) || !edge.has_partner() || edge.partner().is_attached())
            continue;
        if (!is_extension_side_constraint(edge.constraint())) return false;
        some = true;
    }
    return some;
}

// A node is the extension's when the constraints that place it are, and its geometry (or, for a rigid
// cluster, the geometry where one of its constraints leaves) carries an item of the extension's.
bool owned_by_extension(g_node& node) {
    if (!placed_by_extension_constraints(node)) return false;
    if (const auto* cluster = node_cast<rigid_cluster_node>(&node)) {
        for (half_edge* edge : cluster->leaving_edges())
            if (component_has_extension_item(edge->node())) return true;
        return false;
    }
    return component_has_extension_item(node);
}

// The closed-form solution that the node's present position is in, where it has one to choose.
void refresh_orientation(g_node& node) {
    if (node.orientation == no_orientation) return;
    const int code = node.place(nullptr);
    if (code != no_orientation) node.orientation = code;
}

void refresh_orientation_and_companion(g_node& node) {
    refresh_orientation(node);
    if (g_node* companion = node.move().anchor) refresh_orientation(*companion);
}

bool orientation_refreshable(const g_node& node) {
    const bool cluster = node.is_a(node_class::rigid_cluster);
    if (node.is_parameter_like() && !cluster) return false;
    if (!node.is_parameter_like() && node.fixity == fixed_state::fixed) return false;
    const node_status s = node.status();
    if (s != node_status::resolved && s != node_status::well_defined && s != node_status::under_defined)
        return false;
    // Nodes placed as a whole by a wrapped constraint, a derived node, a numeric solve or a condition replay
    // have no solution of their own to keep.
    using enum internal_node_kind;
    const internal_node_kind by = node.resolving_kind();
    return by != scale_wrap && by != derived && by != subproblem && by != kept_subproblem &&
           by != condition_replay;
}

void list_refresh_orientations(node_list& list, ownership which) {
    for (g_node& node : list) {
        if (!orientation_refreshable(node)) continue;
        if (which != ownership::all && owned_by_extension(node) != (which == ownership::extension)) continue;
        refresh_orientation_and_companion(node);
    }
}

// Between `begin_values` and `end_values` the extension brings its own values into the partition.
bool apply_values(partition& part, ownership which) {
    extension* active = current_context->extension;
    if (!active || !active->is_active()) return false;
    bool result = active->begin_values();
    result &= refresh_constraint_values(part, which);
    list_refresh_orientations(part.resolved_list, which);
    return active->end_values() && result;
}

bool apply_values_in_saved_state(partition& part, ownership which) {
    bool result = partition_help_enter_base_state(part);
    result &= partition_nodes_enter_base_state(part);
    jig_listed_nodes(part, false);
    result &= refresh_constraint_values(part, which);
    list_refresh_orientations(part.resolved_list, which);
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
    const bool constraints = list_refresh_constraint_values(part, part.constraint_list, which);
    return list_refresh_constraint_values(part, part.internal_constraint_list, which) && constraints;
}

bool prepare_direct_evaluation(partition& part, bool skip_saved) {
    if (in_trial_mode(part)) return true;
    extension* installed = current_context->extension;
    if (!installed) return false;
    // Constraints that carry a value node of their own stand out of the graph while the values come in.
    for (g_node& node : part.resolved_list.deep()) node.detach_constraints();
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
    // The plan stands or has just been made: the commit puts the constraints back into the graph and applies
    // the chirality requests to it.
    partition_commit_evaluation(part);
    return result && installed->is_active() && installed->accept_evaluation();
}

bool refresh_d_value(d_node* constraint, bool with_orientations) {
    if (!constraint || !constraint->owner_partition()) return false;
    within_owner_of(*constraint, [&](partition& part) {
        refresh_constraint_value(part, *constraint);
        if (!with_orientations) return;
        for (g_node* end : {constraint->end_1(), constraint->end_2(), constraint->symmetry_axis()})
            if (end) refresh_orientation_and_companion(*end);
    });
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
