#include "core/snapshot/saved_states.h"

#include "core/engine_core.h"
#include "core/snapshot/records.h"
#include "core/snapshot/tracking.h"
#include "core/snapshot/walks.h"
#include "core/transmit_driver.h"
#include "curves/measure/dependence.h"
#include "geometry/curved/spline_geometry.h"
#include "graph/constraints/d_node.h"
#include "graph/dimensions/dimension_data.h"
#include "graph/dimensions/dimension_record.h"
#include "graph/g_node_update.h"
#include "graph/node_predicates.h"
#include "graph/unknowns/v_node.h"
#include "host/extension.h"
#include "host/journal/writer.h"
#include "kinds/splines/spline_node.h"
#include "partition/node_passes.h"

#include <array>

namespace rkn {
namespace {

using node_step = bool (*)(g_node&);

// The lists that hold a partition's geometry, in the order of the saved-state passes.
std::array<node_list*, 5> state_lists(partition& p) {
    return {&p.resolved_list, &p.unknown_list, &p.unresolved_list, &p.level_1_list, &p.unresolvable_list};
}

std::array<node_list*, 3> copy_lists(partition& p) {
    return {&p.resolved_list, &p.unknown_list, &p.unresolved_list};
}

bool is_base_node(const g_node& node) { return !node.stands_in(); }

bool is_copy(const internal_geometry& geometry) { return &geometry.copy_source() != &geometry; }

bool list_step(const node_list& list, node_origin which, node_step step) {
    return walk_nodes(list, [&](g_node& node) {
        if (!node.is_spline_node() && is_dependent_curve(node)) return true;
        if (is_base_node(node) != (which == node_origin::base)) return true;
        return step(node);
    });
}

using list_pass = bool (*)(const node_list&, node_origin);

bool nodes_step(partition& p, list_pass pass) {
    bool all = true;
    for (node_list* list : state_lists(p))
        for (node_origin which : {node_origin::base, node_origin::proxy}) all = pass(*list, which) && all;
    return all;
}

void refresh_state_lists(partition& p) {
    for (node_list* list : state_lists(p)) refresh_parametric_nodes(*list, refresh_group::all);
}

bool nodes_enter(partition& p, list_pass pass, int which_state) {
    bool all = nodes_step(p, pass);
    for (node_list* list : copy_lists(p)) all = list_sync_copies(*list, false) && all;
    if (extension* ext = current_context->extension) ext->saved_state_entered(which_state);
    const scoped_value suspended(current_context->regeneration_suspended, true);
    refresh_state_lists(p);
    return all;
}

using help_step = bool (*)(dimension_data&, pointer_set<help_position>*);

bool help_step_over(partition& p, help_step step) {
    bool all = true;
    pointer_set<help_position> seen;
    for (constraint_ring* list : {&p.constraint_list, &p.internal_constraint_list})
        for (d_node& constraint : *list)
            if (dimension_data* data = constraint.data()) all = step(*data, &seen) && all;
    return all;
}

template <class Step>
bool over_partitions(engine_core& core, Step step) {
    bool all = true;
    for (partition& part : core.partition_ring) all = within(part, step) && all;
    return all;
}

bool step_base(g_node& node) { return enter_base_state(node); }
bool step_raw(g_node& node) { return enter_raw_state(node); }
bool step_leave(g_node& node) { return leave_saved_state(node); }
bool help_base(dimension_data& d, pointer_set<help_position>* seen) { return enter_base_state(d, seen); }
bool help_raw(dimension_data& d, pointer_set<help_position>* seen) { return enter_raw_state(d, seen); }
bool help_leave(dimension_data& d, pointer_set<help_position>* seen) { return leave_saved_state(d, seen); }

// The parametric curves of a list that keep their own motion: the members of sets, not the sets.
template <class Treat>
bool walk_own_parametric(const node_list& list, Treat treat) {
    bool all = true;
    for (g_node& node : list) {
        if (const node_list* members = node.member_list()) {
            all = walk_own_parametric(*members, treat) && all;
            continue;
        }
        if (const proxy_model* model = node.rare().model.get())
            all = walk_own_parametric(model->proxies(), treat) && all;
        internal_geometry& curve = node.geometry();
        if (node.is(geometry_kind::parametric) && !is_dependent_curve(node) && !is_copy(curve) &&
            curve.snapshot)
            treat(*curve.snapshot);
    }
    return all;
}

bool in_snapshot_phase() { return current_context->snapshots && current_context->dimension_records; }

bool unsolved_geometry(const g_node& node) {
    const node_status s = node.status();
    return s != node_status::resolved && s != node_status::well_defined && s != node_status::under_defined;
}

template <class SwitchRecords, class SwitchDimensionRecords>
bool switch_frames(engine_core& core, pattern_refresh refresh_patterns, SwitchRecords switch_all,
                   SwitchDimensionRecords switch_dimension_records) {
    engine_context& context = core.context;
    if (!context.snapshots || !context.dimension_records) return false;
    const snapshot_mode_scope snapshot_mode(true);
    const bool frames = switch_all(*context.snapshots);
    const bool splines = write_back_splines(core, true);
    const bool copies = sync_copies(core, false);
    switch_dimension_records(*context.dimension_records);
    bool result = frames && splines && copies;
    if (refresh_patterns) result = refresh_patterns(core) && result;
    const bool curves = refresh_curves(core, 2, false);
    if (core.journal.has(RKN_JOU_OPT_ON) && core.journal.has(RKN_JOU_OPT_XMIT))
        write_transmit_for_journal(core, dump_moment::start_re_eval);
    return curves && result;
}

// The spline's record of its control points for the current position mode: the second in the modes that try
// things out, the first in the others.
const spline_state& mode_record_of(const spline_geometry& spline) {
    return spline.state(in_trial_mode() ? spline_slot::saved_b : spline_slot::saved_a);
}

void set_variable(v_node* variable, double value) {
    if (variable && variable->geometry().is_unflagged()) variable->record().set_value(value);
}

} // namespace

// ---- One list

bool list_enter_base_state(const node_list& list, node_origin which) {
    return list_step(list, which, step_base);
}
bool list_enter_raw_state(const node_list& list, node_origin which) {
    return list_step(list, which, step_raw);
}
bool list_leave_saved_state(const node_list& list, node_origin which) {
    return list_step(list, which, step_leave);
}

bool list_sync_copies(const node_list& list, bool parametric_only) {
    return walk_nodes(list, [parametric_only](g_node& node) {
        if (node.is_parameter_like() || !is_copy(node.geometry())) return true;
        if (parametric_only && !node.is(geometry_kind::parametric)) return true;
        return node.geometry().take_source_records();
    });
}

bool list_restore_parametric(const node_list& list) {
    if (!current_context->snapshots) return false;
    return walk_own_parametric(list, [](g_snapshot& record) { record.replay_curve_motion(); });
}

bool list_save_parametric(const node_list& list) {
    if (!current_context->snapshots) return false;
    return walk_own_parametric(list, [](g_snapshot& record) { record.record_curve_motion(); });
}

bool list_deactivate_unsolved(const node_list& list) {
    walk_nodes(list, [](g_node& node) {
        if (!unsolved_geometry(node)) return true;
        if (auto* variable = node_cast<v_node>(node)) {
            if (g_snapshot* record = variable->record().snapshot) record->active = false;
        } else if (!node.is_parameter_like() && !node.is_fixed_geometry()) {
            if (g_snapshot* record = node.geometry().snapshot) record->active = false;
        }
        return true;
    });
    return true;
}

// ---- One partition

bool partition_nodes_enter_base_state(partition& p) { return nodes_enter(p, list_enter_base_state, 0); }
bool partition_nodes_enter_raw_state(partition& p) { return nodes_enter(p, list_enter_raw_state, 1); }

bool partition_nodes_leave_saved_state(partition& p) {
    const bool all = nodes_step(p, list_leave_saved_state);
    if (extension* ext = current_context->extension) ext->saved_state_left();
    refresh_state_lists(p);
    return all;
}

bool partition_help_enter_base_state(partition& p) { return help_step_over(p, help_base); }
bool partition_help_enter_raw_state(partition& p) { return help_step_over(p, help_raw); }
bool partition_help_leave_saved_state(partition& p) { return help_step_over(p, help_leave); }

// ---- The whole model

bool enter_base_state(engine_core& core) {
    return over_partitions(core, [](partition& p) {
        const bool help = partition_help_enter_base_state(p);
        return partition_nodes_enter_base_state(p) && help;
    });
}

bool enter_raw_state(engine_core& core) {
    return over_partitions(core, [](partition& p) {
        const bool help = partition_help_enter_raw_state(p);
        return partition_nodes_enter_raw_state(p) && help;
    });
}

bool leave_saved_state(engine_core& core) {
    return over_partitions(core, [](partition& p) {
        const bool help = partition_help_leave_saved_state(p);
        return partition_nodes_leave_saved_state(p) && help;
    });
}

bool sync_copies(engine_core& core, bool parametric_only) {
    return over_partitions(core, [parametric_only](partition& p) {
        bool all = true;
        for (node_list* list : copy_lists(p)) all = list_sync_copies(*list, parametric_only) && all;
        return all;
    });
}

bool restore_parametric_snapshots(engine_core& core) {
    return over_partitions(core, [](partition& p) {
        bool all = true;
        for (node_list* list : state_lists(p)) all = list_restore_parametric(*list) && all;
        for (node_list* list : copy_lists(p)) all = list_sync_copies(*list, true) && all;
        return all;
    });
}

bool save_parametric_snapshots(engine_core& core) {
    return over_partitions(core, [](partition& p) {
        bool all = true;
        for (node_list* list : state_lists(p)) all = list_save_parametric(*list) && all;
        return all;
    });
}

bool activate_solved_only(engine_core& core) {
    engine_context& context = core.context;
    if (!in_snapshot_phase()) return false;
    activate_all_snapshots(*context.snapshots);
    context.dimension_records->mark_changed();
    over_partitions(core, [](partition& p) {
        for (node_list* list : {&p.resolved_list, &p.unknown_list, &p.unresolved_list, &p.level_1_list})
            list_deactivate_unsolved(*list);
        pointer_set<help_position> seen;
        for (constraint_ring* list : {&p.constraint_list, &p.internal_constraint_list})
            for (d_node& constraint : *list)
                if (dimension_data* data = constraint.data(); data && !status_is_solved(constraint.status()))
                    deactivate_help_records(*data, &seen);
        return true;
    });
    return true;
}

// ---- States through the direct interface

bool switch_snapshot_frames(engine_core& core, int frame, pattern_refresh refresh_patterns) {
    return switch_frames(
        core, refresh_patterns, [frame](snapshot_list& list) { return switch_all_frames(list, frame); },
        [frame](dimension_record_list& records) { records.restore_previous(frame != 0); });
}

bool switch_snapshot_frames_by_flag(engine_core& core, pattern_refresh refresh_patterns) {
    return switch_frames(
        core, refresh_patterns, [](snapshot_list& list) { return switch_all_frames_by_flag(list); },
        [](dimension_record_list& records) { records.restore_previous_by_state(); });
}

bool rebase_snapshots(engine_core& core, bool remeasure, bool update_record2) {
    snapshot_list* snapshots = core.context.snapshots;
    if (!snapshots) return false;
    const bool splines_in = apply_spline_mode_records(core);
    const bool rebased = rebase_all_snapshots(*snapshots, remeasure, update_record2);
    const bool splines_out = write_back_splines(core, false);
    const bool copies = sync_copies(core, false);
    return splines_in && rebased && splines_out && copies;
}

bool rebase_dimension_records(engine_core& core, bool force, bool with_trial) {
    dimension_record_list* records = core.context.dimension_records;
    if (!records) return false;
    records->rebase(force, with_trial);
    return true;
}

bool refresh_curves(engine_core& core, int mode, bool flag) {
    std::vector<partition*> partitions;
    for (partition& part : core.partition_ring) partitions.push_back(&part);
    bool all = true;
    for (auto at = partitions.rbegin(); at != partitions.rend(); ++at)
        all = within(**at,
                     [mode, flag](partition& p) {
                         if (p.counts.parametric_curves > 0)
                             for (node_list* list : {&p.unknown_list, &p.resolved_list, &p.unresolved_list})
                                 refresh_parametric_nodes(*list, static_cast<refresh_group>(mode));
                         return partition_refresh_splines(p, false, flag);
                     }) &&
              all;
    return all;
}

bool refresh_curves_a(engine_core& core) {
    const snapshot_mode_scope snapshot_mode(true);
    return refresh_curves(core, static_cast<int>(refresh_group::host), false);
}

bool refresh_curves_b(engine_core& core) {
    const snapshot_mode_scope snapshot_mode(true);
    return refresh_curves(core, static_cast<int>(refresh_group::extension_only), false);
}

bool write_back_splines(engine_core& core, bool with_conditions) {
    return over_partitions(core, [with_conditions](partition& p) {
        bool all = true;
        for (node_list* list : copy_lists(p))
            all = walk_nodes(*list,
                             [with_conditions](g_node& node) {
                                 return !node.is_spline_node() || write_back_spline(node, with_conditions);
                             }) &&
                  all;
        return all;
    });
}

bool write_back_spline(g_node& node, bool with_conditions) {
    if (!is_base_node(node)) return true;
    auto* spline = node_cast<spline_g_node>(node);
    spline_geometry* curve = spline ? node.geometry().as_spline() : nullptr;
    if (!curve) return false;
    const std::vector<vec2>& first = curve->state(spline_slot::saved_a).points;
    const std::vector<vec2>& second = curve->state(spline_slot::saved_b).points;
    const int n = spline->control_point_count();
    for (int i = 0; i < n; ++i) {
        g_node* point = spline->control_point_node(i);
        const auto at = static_cast<std::size_t>(i);
        if (!point || !point->geometry().is_unflagged() || at >= first.size() || at >= second.size())
            continue;
        vec2 solved;
        {
            const position_mode_scope in_solved(position_mode::solved);
            solved = curve->control_point(i);
        }
        internal_geometry& followed = point->geometry().copy_source();
        followed.set_point(first[at]);
        followed.record(record_slot::previous) = transform::translation_by(second[at] - first[at]);
        followed.move_point_to(solved);
    }
    if (!with_conditions) return true;
    for (interpolation_condition* condition : spline->conditions()) {
        if (!condition) continue;
        const vec2 v = condition->value_on_curve();
        if (g_node* geometry = condition->geometry(); geometry && geometry->geometry().is_unflagged()) {
            internal_geometry& placed = geometry->geometry();
            if (geometry->is_line())
                placed.move_line_to(placed.line_point(), unit(v));
            else if (geometry->is_point())
                placed.move_point_to(v);
        }
        v_node *a = condition->variable_a(), *b = condition->variable_b();
        const auto unflagged = [](v_node* variable) {
            return variable && variable->geometry().is_unflagged();
        };
        switch (condition->type) {
        case condition_type::first_derivative:
        case condition_type::second_derivative:
            if (unflagged(a) && unflagged(b)) {
                set_variable(a, v.x);
                set_variable(b, v.y);
            } else {
                set_variable(a, length(v));
            }
            break;
        case condition_type::curvature:
        case condition_type::tangent_length: set_variable(a, v.x); break;
        default: break;
        }
    }
    return true;
}

bool apply_spline_mode_records(engine_core& core) {
    std::vector<partition*> partitions;
    for (partition& part : core.partition_ring) partitions.push_back(&part);
    for (partition* part : partitions)
        within(*part, [](partition& p) {
            for (g_node& node : p.resolved_list) {
                if (!node.is(geometry_kind::spline) || node.geometry().is_unflagged()) continue;
                spline_geometry* curve = node.geometry().as_spline();
                if (!curve) continue;
                const spline_state& record = mode_record_of(*curve);
                const int n = std::min(curve->control_point_count(), static_cast<int>(record.points.size()));
                for (int i = 0; i < n; ++i)
                    curve->set_control_point(i, record.points[static_cast<std::size_t>(i)]);
                if (static_cast<int>(record.knots.size()) == curve->knot_count())
                    curve->set_knots(record.knots);
            }
        });
    return true;
}

} // namespace rkn
