#include "core/direct/evaluations.h"

#include "automation/drag/changes.h"
#include "automation/drag/dynamic_evaluate.h"
#include "automation/drag/move_and_evaluate.h"
#include "automation/drag/moves.h"
#include "core/direct/drag_batch.h"
#include "core/direct/evaluation_steps.h"
#include "core/direct/model_passes.h"
#include "core/evaluation_call.h"
#include "foundation/traversal_mark.h"
#include "graph/dimensions/dimension_record.h"
#include "graph/records/component_transforms.h"
#include "partition/evaluate.h"
#include "partition/evaluation_steps.h"
#include "partition/node_passes.h"
#include "partition/resolution_loop.h"
#include "partition/selection.h"
#include "partition/solve_passes.h"
#include "partition/split.h"
#include "partition/status.h"
#include "partition/stepping.h"

#include <optional>

namespace rkn {
namespace {

// What the three evaluations share: the snapshot mode, and the analysis left to the listed nodes.
class direct_call {
public:
    direct_call(engine_core& core, bool nodes_listed)
        : hold_(true),
          full_analysis_(core.full_analysis_enabled, core.full_analysis_enabled && !nodes_listed) {
        reset_marks_of_new_work();
        core.last_evaluation_type = RKN_EVAL_ABORTED;
    }

    void count(bool incremental) { ++counted_, incremental_ += incremental; }
    RKN_evaluation_type type() const {
        if (incremental_ == 0) return RKN_FULL_EVAL;
        return incremental_ < counted_ ? RKN_PARTIALLY_INCREMENTAL_EVAL : RKN_FULLY_INCREMENTAL_EVAL;
    }

private:
    snapshot_mode_scope hold_;
    scoped_value<bool> full_analysis_;
    int counted_ = 0;
    int incremental_ = 0;
};

bool announces_change(const partition& part) {
    return part.change_kind != pending_change::none && part.change_kind != pending_change::unknown;
}

// Solved twice over, with nothing announced since.
bool at_rest(const partition& part) {
    return part.stage == solve_stage::published && part.previous_stage == solve_stage::published &&
           part.change_kind == pending_change::none && part.saved_change_kind == pending_change::none &&
           part.chirality_requests.empty();
}

constexpr move_kind move_kind_of(drag_code code) {
    // The batch's general move is that of a dynamic drag.
    return code == drag_code::general ? move_kind::general : static_cast<move_kind>(code);
}

// The batch as arrays parallel to its nodes.
struct batch_arrays {
    explicit batch_arrays(const drag_snapshot_batch& batch) {
        for (const drag_snapshot& item : batch.items) {
            nodes.push_back(item.node);
            matrices.push_back(item.has_motion ? const_cast<double(*)[3]>(item.matrix) : nullptr);
            first_values.push_back(item.value);
            second_values.push_back(item.second_value);
            const bool general = item.code == drag_code::general || item.code == drag_code::motion_and_radius;
            kinds.push_back(general ? RKN_DT_GENERAL : static_cast<RKN_dragging_transformation>(item.code));
            move_kinds.push_back(move_kind_of(item.code));
        }
    }

    std::vector<g_node*> nodes;
    std::vector<host_matrix> matrices;
    std::vector<double> first_values;
    std::vector<double> second_values;
    std::vector<RKN_dragging_transformation> kinds;
    std::vector<move_kind> move_kinds; // the batch's codes are those of the moves
};

// The start of a direct re-evaluation. A partition whose plan stands keeps it, and the statuses and shapes of
// its last evaluation become the previous ones; any other is analysed afresh. False when the host aborts.
bool prepare_re_evaluation_direct(partition& part) {
    part.status_done = false;
    if (abort_requested()) return false;
    partition_disable_curve_caches(part);
    if (!has_reusable_plan(part)) {
        begin_full_evaluation(part, evaluation_kind::full, /*keep_help_positions=*/true);
        return true;
    }
    part.forget_additions_before_last_step();
    if (part.stage == solve_stage::at_initial) {
        partition_swap_saved_statuses(part);
        partition_swap_spline_records(part);
    }
    partition_keep_previous_state(part);
    capture_previous_spline_records(part);
    part.stage = solve_stage::published;
    part.kind = evaluation_kind::re_evaluation;
    return true;
}

// The position mode of a direct pass. A pass in the saved state solves into the trial records and gives the
// mode back; the real pass leaves its mode, in which the solved positions are read and reported afterwards.
class direct_pass_mode {
public:
    explicit direct_pass_mode(bool saved_state) {
        if (saved_state)
            trial_.emplace(position_mode::incremental_trial);
        else
            set_position_mode(position_mode::incremental);
    }

private:
    std::optional<position_mode_scope> trial_;
};

// One pass in the position mode of the scope: in the saved state a jigged pass that reports no failure and
// leaves the host's positions alone; otherwise the real pass, whose positions the components then take.
bool solve_direct_pass(partition& part, node_span listed, bool fresh, bool saved_state, bool finish_flag) {
    partition_begin_solve_pass(part, 1, /*keep_data=*/true);
    refresh_curve_dimension_records(part);
    prepare_stepping(part);
    if (!finish_direct_evaluation(part, finish_flag)) return false;
    if (saved_state) jig_partition(part);
    if (!partition_solve_stepped(part, {.report_failures = !saved_state})) return false;
    if (!saved_state) {
        if (fresh)
            partition_reapply_transforms(part, {}, record_renewal::keep);
        else
            partition_reapply_transforms(part, listed, record_renewal::renew_where_changed);
        // No trial pass has told well from under defined geometry for this solution.
        part.statuses_stale = true;
    }
    finish_partition_statuses(part, saved_state);
    return true;
}

// Answers whether the partition was evaluated by the plan that it had.
bool re_evaluate_partition_direct(partition& part, node_span listed, solving_mode mode,
                                  direct_re_evaluation how) {
    part.order_mode = mode;
    part.identical.dirty = true;
    partition_refresh_change_kind(part);
    part.saved_change_kind = part.change_kind;
    part.growth_search_allowed = true;

    const bool was_published = part.stage == solve_stage::published;
    const auto failed = [&](bool answer) {
        part.reset_evaluation();
        return answer;
    };
    if (!prepare_re_evaluation_direct(part)) return failed(was_published);
    const bool fresh = part.kind == evaluation_kind::full;
    if (fresh && !partition_resolve(part, listed)) return failed(false);
    if (!how.saved_state && !prepare_direct_evaluation(part, how.skip_saved)) return failed(!fresh);
    if (fresh) {
        if (!partition_incremental_check(part, listed)) return failed(false);
        partition_reset_transforms(part);
    }
    {
        const direct_pass_mode pass_mode(how.saved_state);
        if (!solve_direct_pass(part, listed, fresh, how.saved_state, how.finish)) return failed(!fresh);
    }
    partition_settle_changes(part, true);
    if (!fresh) partition_mark_all_nodes(part);
    return !fresh;
}

// A drag of the direct interface: the batch's items of one partition, with the batch's settings.
struct direct_drag {
    drag_step step;
    std::span<const move_kind> kinds;
    unsigned batch_mode = 0;
    bool common_transform = false;
    bool kind5 = false; // the drag goes on from the solved positions
    bool no_apply = false;
};

drag_request request_of(const direct_drag& drag) {
    drag_request request{
        {}, static_cast<int>(drag.batch_mode), drag.step.mode, drag.common_transform, drag.kind5, {}};
    for (std::size_t i = 0; i < drag.step.nodes.size(); ++i) {
        g_node* node = drag.step.nodes[i];
        request.entries.push_back({node, node->get_number(), drag.kinds[i]});
        const transform motion = transform::from_matrix(drag.step.matrices[i]);
        request.targets.insert(request.targets.end(),
                               {motion.cos, motion.sin, motion.tx, motion.ty, drag.step.values[i]});
    }
    return request;
}

// The statuses and shapes of the last step become the previous ones. After an undo the statuses of the step
// undone come back first.
void continue_direct_drag(partition& part) {
    part.forget_additions_before_last_step();
    switch (part.stage) {
    case solve_stage::at_previous:
        partition_swap_previous_statuses(part);
        swap_previous_inversions(part);
        capture_previous_spline_records(part);
        break;
    case solve_stage::at_initial:
        partition_swap_saved_statuses(part);
        swap_spline_mode_records(part);
        capture_initial_spline_records(part);
        swap_initial_inversions(part);
        if (part.previous_stage == solve_stage::at_previous) {
            partition_swap_previous_statuses(part);
            swap_previous_inversions(part);
        } else {
            partition_save_previous_statuses(part);
            keep_inversions_as_previous(part);
        }
        break;
    default:
        partition_save_previous_statuses(part);
        keep_inversions_as_previous(part);
        capture_previous_spline_records(part);
        break;
    }
    part.stage = solve_stage::published;
}

// Answers whether the partition was dragged on by the plan of the step before; `changed` receives whether a
// status changed on the re-check of the solution, or the drag failed.
bool dynamic_evaluate_partition_direct(partition& part, const direct_drag& drag, bool& changed) {
    drag_request request = request_of(drag);
    const bool goes_on = is_drag(part.kind) && holds_solution(part.stage) && request == part.drag;
    changed = true;
    part.status_done = false;
    if (goes_on)
        continue_direct_drag(part);
    else
        begin_drag(part, drag.kind5 ? evaluation_kind::dynamic_drag : evaluation_kind::transform_drag);
    partition_enable_curve_caches(part);
    part.drag = std::move(request);
    part.common_transform = drag.common_transform;
    part.order_mode = drag.step.mode;
    part.identical.dirty = true;
    list_dragged_nodes(part, drag.step, drag.kinds);

    const auto failed = [&] {
        part.listed.clear();
        part.reset_evaluation();
        return false;
    };
    if (!goes_on) {
        if (!resolve_drag(part) || !prepare_direct_evaluation(part, drag.no_apply)) return failed();
        partition_reset_transforms(part);
    } else {
        partition_notify_resolved(part);
        if (!prepare_direct_evaluation(part, drag.no_apply)) return failed();
    }

    if (!begin_drag_solve(part)) return failed();
    for (g_node& node : part.resolved_list.deep()) node.attach_constraints();
    mark_dependent_curves(part);
    const bool curves_followed = finish_direct_evaluation(part, drag.kind5);
    if (!drag.no_apply) apply_listed_motions(part);
    for (g_node& node : part.resolved_list.deep()) node.detach_constraints();
    if (!curves_followed || !finish_drag_solve(part)) return failed();

    part.statuses_stale = true;
    changed = finish_partition_statuses(part, false);
    if (goes_on) partition_mark_all_nodes(part);
    return goes_on;
}

// Puts the listed nodes where the batch asks and solves the partition from there: afresh, or in the saved
// state by the plan that stands, in one jigged pass. False when that failed.
bool move_evaluate_partition_direct(partition& part, const move_request& request, bool in_saved_state,
                                    bool skip_saved) {
    part.order_mode = request.mode;
    part.identical.dirty = true;
    part.status_done = false;
    partition_disable_curve_caches(part);
    if (!in_saved_state) {
        part.invalidate();
        clear_inversions(part);
    }
    part.kind = evaluation_kind::move;
    set_position_mode(position_mode::solved);
    if (!in_saved_state) partition_reset_nodes(part, /*keep_data=*/true);
    list_moved_nodes(part, request);

    const auto failed = [&] {
        part.listed.clear();
        part.reset_evaluation();
        return false;
    };
    if (!in_saved_state && !partition_resolve(part, request.nodes)) return failed();
    // The components follow the listed nodes by the motions that the listing took.
    std::vector<transform> motions;
    for (const listed_node& entry : part.listed) motions.push_back(entry.motion);
    if (!partition_incremental_check(part, request.nodes, motions)) return failed();
    if (!in_saved_state && !prepare_direct_evaluation(part, skip_saved)) return failed();

    const direct_pass_mode pass_mode(in_saved_state);
    partition_begin_solve_pass(part, 1, /*keep_data=*/true);
    if (!finish_direct_evaluation(part, false)) return failed();
    apply_listed_transforms(part);
    refresh_curve_dimension_records(part);
    if (in_saved_state) jig_partition(part);
    if (!partition_solve_stepped(part, {.report_failures = !in_saved_state})) return failed();
    if (!in_saved_state) {
        partition_reapply_transforms(part, {}, record_renewal::keep);
        reset_spline_mode_records(part);
        part.statuses_stale = true;
    }
    finish_partition_statuses(part, false);
    return true;
}

bool away_from(double value, double asked) { return std::abs(value - asked) > res_linear(); }

// Whether the item's geometry is away from where the record asked: its place before the drag moved by the
// record's motion (a point, a centre and an axis; a line may have slid along itself), or the radius that it
// was given.
bool away_from_request(const drag_snapshot& item, const internal_geometry& geometry) {
    const drag_code code = item.code;
    if (geometry.is_circle() && (code == drag_code::radius || code == drag_code::motion_and_radius) &&
        away_from(geometry.circle_radius(), item.value))
        return true;
    if (geometry.is_ellipse() && code == drag_code::major_radius &&
        away_from(geometry.ellipse_major_radius(), item.value))
        return true;
    if (geometry.is_ellipse() && code == drag_code::minor_radius &&
        away_from(geometry.ellipse_minor_radius(), item.second_value))
        return true;
    const bool placed =
        code == drag_code::general || code == drag_code::motion_and_radius || code == drag_code::translation;
    if (!item.has_motion || !placed) return false;
    const auto before = [&](auto read) {
        const position_mode_scope base(position_mode::original);
        return read();
    };
    const auto away = [&](vec2 solved, auto read_before) {
        return distance(solved, item.motion.apply_point(before(read_before))) > res_linear();
    };
    const auto turned_away = [&](vec2 solved, auto read_before) {
        const vec2 target = item.motion.apply_direction(before(read_before));
        return std::abs(cross(unit(solved), unit(target))) > res_angular();
    };
    if (geometry.is_point()) return away(geometry.point_point(), [&] { return geometry.point_point(); });
    if (geometry.is_circle()) return away(geometry.circle_center(), [&] { return geometry.circle_center(); });
    if (geometry.is_ellipse())
        return away(geometry.ellipse_center(), [&] { return geometry.ellipse_center(); }) ||
               turned_away(geometry.ellipse_direction(), [&] { return geometry.ellipse_direction(); });
    if (!geometry.is_line()) return false;
    const vec2 target = item.motion.apply_point(before([&] { return geometry.line_point(); }));
    const vec2 direction = unit(geometry.line_direction());
    return turned_away(direction, [&] { return geometry.line_direction(); }) ||
           std::abs(cross(geometry.line_point() - target, direction)) > res_linear();
}

// Whether a dragged geometry ended elsewhere than its record asked: it, or what stands for it or carries its
// radius, is not solved; or, where the batch asks for the very targets, it is away from them.
bool moved_from_request(const drag_snapshot& item, unsigned batch_mode) {
    if (!item.node->owner_partition()) return false;
    return within_owner_of(*item.node, [&](partition&) {
        if (drag_left_unsolved(*item.node, move_kind_of(item.code))) return true;
        return batch_mode == RKN_DRAG_SPECIFIC && item.captured &&
               away_from_request(item, item.node->geometry());
    });
}

} // namespace

RKN_evaluation_type re_evaluate_direct(engine_core& core, node_span listed, RKN_solving_mode mode,
                                       direct_re_evaluation how) {
    direct_call call(core, !listed.empty());
    // A solve in the saved state leaves the help positions where they were.
    dimension_record_list* help_records = how.saved_state ? core.context.dimension_records : nullptr;
    if (help_records) help_records->capture_second();
    core.dynamic_request.drop();
    evaluate_partitions(core);

    const int uses = core.re_evaluation_request.repeat({listed, {}, 0, mode}, mode);
    const bool may_skip =
        uses >= 3 && std::any_of(core.partition_ring.begin(), core.partition_ring.end(), announces_change);
    // Stacked from the last partition of the ring, so that they are solved in ring order.
    partition_stack partitions;
    for (partition* part : all_partitions(core)) {
        if (may_skip && at_rest(*part))
            call.count(true);
        else
            partitions.push(part);
    }
    std::vector<g_node*> kept;
    for (g_node* node : listed)
        if (node && !(may_skip && at_rest(*node->owner_partition()))) kept.push_back(node);
    const partition_selection selection(kept);
    for (partition* part : partitions)
        within(*part, [&](partition& p) {
            call.count(re_evaluate_partition_direct(p, selection.nodes(p), engine_mode(mode), how));
        });
    if (help_records) help_records->apply_second();
    return core.last_evaluation_type = call.type();
}

RKN_evaluation_type dynamic_evaluate_direct(engine_core& core, RKN_solving_mode mode, unsigned* moved,
                                            bool no_apply) {
    const drag_snapshot_batch* batch = core.drag_batch.get();
    direct_call call(core, batch && !batch->items.empty());
    core.re_evaluation_request.drop();
    if (moved) *moved = 1;
    if (abort_requested_afresh() || !batch) return core.last_evaluation_type;

    const batch_arrays arrays(*batch);
    evaluate_partitions(core);
    std::vector<int> codes(arrays.kinds.begin(), arrays.kinds.end());
    const int uses =
        core.dynamic_request.repeat({arrays.nodes, codes, static_cast<int>(batch->mode), mode}, mode);
    const partition_selection selection(arrays.nodes);
    // Two steps settle the partitions that the drag does not touch; after that they are left out.
    const partition_stack partitions = uses >= 3 ? partitions_holding(arrays.nodes) : all_partitions(core);
    bool any_moved = false;
    for (partition* part : partitions) {
        if (part->is_empty()) continue;
        within(*part, [&](partition& p) {
            const std::vector<host_matrix> matrices = selection.companions(p, arrays.matrices.data());
            const std::vector<double> values = selection.companions(p, arrays.first_values.data());
            const std::vector<move_kind> kinds = selection.companions(p, arrays.move_kinds.data());
            const direct_drag drag{
                {selection.nodes(p), matrices, values, {}, RKN_DRAG_POSSIBLE, engine_mode(mode)},
                kinds,
                batch->mode,
                batch->common_transform,
                batch->kind5,
                no_apply};
            bool changed = true;
            call.count(dynamic_evaluate_partition_direct(p, drag, changed));
            any_moved |= changed;
        });
    }
    for (const drag_snapshot& item : batch->items) any_moved |= moved_from_request(item, batch->mode);
    if (moved) *moved = any_moved;
    return core.last_evaluation_type = call.type();
}

unsigned move_evaluate_direct(engine_core& core, RKN_solving_mode mode, bool in_saved_state,
                              bool skip_saved) {
    const drag_snapshot_batch* batch = core.drag_batch.get();
    const direct_call call(core, batch && !batch->items.empty());
    core.drop_evaluation_requests();
    if (abort_requested_afresh() || !batch) return core.last_evaluation_type;

    const batch_arrays arrays(*batch);
    evaluate_partitions(core);
    const partition_selection selection(arrays.nodes);
    for (partition& part : core.partition_ring) {
        if (part.is_empty()) continue;
        within(part, [&](partition& p) {
            const std::vector<host_matrix> matrices = selection.companions(p, arrays.matrices.data());
            const std::vector<double> first_values = selection.companions(p, arrays.first_values.data());
            const std::vector<double> second_values = selection.companions(p, arrays.second_values.data());
            move_evaluate_partition_direct(
                p, {selection.nodes(p), matrices, first_values, second_values, engine_mode(mode)},
                in_saved_state, skip_saved);
        });
    }
    core.last_evaluation_type = RKN_FULL_EVAL;
    return 0;
}

} // namespace rkn
