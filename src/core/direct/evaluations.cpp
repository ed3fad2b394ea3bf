#include "core/direct/evaluations.h"

#include "automation/drag/dynamic_evaluate.h"
#include "automation/drag/move_and_evaluate.h"
#include "core/direct/drag_batch.h"
#include "core/direct/evaluation_steps.h"
#include "foundation/traversal_mark.h"
#include "graph/dimensions/dimension_record.h"
#include "partition/evaluate.h"
#include "partition/selection.h"
#include "partition/split.h"

namespace rkn {
namespace {

// What the three evaluations share: the snapshot mode, and the analysis left to the listed nodes.
class direct_call {
public:
    direct_call(engine_core& core, bool nodes_listed)
        : hold_(true),
          full_analysis_(core.full_analysis_enabled, core.full_analysis_enabled && !nodes_listed) {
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

bool re_evaluate_partition_direct(partition& part, node_span listed, solving_mode mode,
                                  direct_re_evaluation how) {
    const bool incremental = part.kind != evaluation_kind::none;
    if (!how.saved_state && !prepare_direct_evaluation(part, how.skip_saved)) {
        part.reset_evaluation();
        return incremental;
    }
    const bool evaluated_incrementally = re_evaluate_partition(part, listed, true, mode);
    finish_direct_evaluation(part, how.finish);
    return evaluated_incrementally;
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
        }
    }

    std::vector<g_node*> nodes;
    std::vector<host_matrix> matrices;
    std::vector<double> first_values;
    std::vector<double> second_values;
    std::vector<RKN_dragging_transformation> kinds;
};

// Whether a dragged geometry ended elsewhere than its record asked.
bool moved_from_request(const drag_snapshot& item) {
    if (!item.captured || !item.node->owner_partition()) return false;
    return within_owner_of(*item.node, [&](partition&) {
        const internal_geometry& geometry = item.node->geometry();
        if (geometry.is_circle() &&
            (item.code == drag_code::radius || item.code == drag_code::motion_and_radius))
            return std::abs(geometry.circle_radius() - item.value) > res_linear();
        if (!item.has_motion) return false;
        if (geometry.is_point()) return distance(geometry.point_point(), item.target_point) > res_linear();
        if (!geometry.is_line()) return false;
        // A line that slid along itself is where it was asked to be.
        const vec2 direction = unit(geometry.line_direction());
        return std::abs(cross(direction, item.target_direction)) > res_angular() ||
               std::abs(cross(geometry.line_point() - item.target_point, direction)) > res_linear();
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
    partition_stack partitions;
    for (partition& part : core.partition_ring) {
        if (may_skip && at_rest(part))
            call.count(true);
        else
            partitions.push(&part);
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
    bool any_moved = false;
    for (partition& part : core.partition_ring) {
        if (part.is_empty() || (uses >= 3 && selection.nodes(part).empty())) continue;
        within(part, [&](partition& p) {
            const bool prepared = prepare_direct_evaluation(p, no_apply);
            const drag_outcome outcome = dynamic_evaluate_partition(
                p, {selection.nodes(p), selection.companions(p, arrays.matrices.data()),
                    selection.companions(p, arrays.first_values.data()),
                    selection.companions(p, arrays.kinds.data()), RKN_DRAG_POSSIBLE, engine_mode(mode)});
            finish_direct_evaluation(p, batch->kind5);
            call.count(outcome.incremental && prepared);
        });
    }
    for (const drag_snapshot& item : batch->items) any_moved |= moved_from_request(item);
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
            if (!in_saved_state) prepare_direct_evaluation(p, skip_saved);
            move_and_evaluate_partition(
                p, {selection.nodes(p), selection.companions(p, arrays.matrices.data()),
                    selection.companions(p, arrays.first_values.data()),
                    selection.companions(p, arrays.second_values.data()), engine_mode(mode)});
            finish_direct_evaluation(p, false);
        });
    }
    core.last_evaluation_type = RKN_FULL_EVAL;
    return 0;
}

} // namespace rkn
