#include "partition/undo.h"

#include "automation/drag/dynamic_evaluate.h"
#include "curves/pairs/match.h"
#include "foundation/scoped_value.h"
#include "geometry/internal_geometry.h"
#include "graph/unknowns/r_node.h"
#include "host/context.h"
#include "partition/node_passes.h"
#include "pending/snapshots.h"
#include "resolution/proxy/proxy_model.h"

#include <utility>

namespace rkn {
namespace {

void invert_solution(partition& p) {
    for_each_node(p, [](g_node& node) { node.invert_mode_transform(); });
    traversal_mark flipped;
    for (d_node& constraint : p.constraint_list) constraint.flip_increments(flipped);
    for (d_node& constraint : p.constraint_list) {
        constraint.unmark_parts(flipped);
        flipped.clear(constraint);
    }
    partition_swap_saved_statuses(p);
}

void undo_to_initial(partition& p) {
    set_position_mode(position_mode::solved);
    swap_initial_inversions(p);
    if (!holds_solution(p.stage)) {
        p.forget_evaluation();
        return invert_solution(p);
    }
    invert_solution(p);
    const bool redone = p.stage == solve_stage::at_initial;
    p.previous_stage = std::exchange(p.stage, redone ? p.previous_stage : solve_stage::at_initial);
    if (redone) p.statuses_stale = true;
}

position_mode mode_of_last_solve(partition& p) {
    const partition_settings& settings = p.settings();
    return settings.mode == position_mode::original ? settings.saved_mode : settings.mode;
}

bool is_inverted_circle(const g_node& node) { return node.is_circle() && node.geometry().inversion.now; }

bool needs_directions_again(const partition& p, evaluation_flow flow) {
    if (p.kind == evaluation_kind::none) return true;
    switch (flow) {
    case evaluation_flow::evaluate: return true;
    case evaluation_flow::undo: return false;
    case evaluation_flow::old_drag:
    case evaluation_flow::drag: return !holds_solution(p.stage);
    default:
        return p.kind != evaluation_kind::full && p.kind != evaluation_kind::old_re_evaluation &&
               p.kind != evaluation_kind::re_evaluation;
    }
}

} // namespace

g_node& answering_node(const partition& p, g_node& node) {
    for (g_node* stand_in : p.node_stack)
        if (&stand_in->original_node() == &node) return *stand_in;
    return node;
}

void partition_undo_evaluation(partition& p, undo_mode mode) {
    if (mode == undo_mode::to_initial) {
        undo_to_initial(p);
        p.publication = publication_mode::against_saved;
    } else if (mode == undo_mode::to_previous) {
        partition_undo_to_previous(p);
        p.publication = publication_mode::against_previous;
    }
    partition_refresh_splines(p, true, true);
    partition_refresh_parametric(p);
    p.status_done = false;
}

bool partition_takes_part_in_undo(const partition& p, undo_mode mode) {
    return mode != undo_mode::to_previous || p.stage != solve_stage::at_initial;
}

std::optional<enquired_transform> partition_enquire_transform(partition& p, g_node& node) {
    if (p.settings().check_mode) return enquired_transform{};
    g_node& answering = answering_node(p, node);
    const position_mode_scope solved(mode_of_last_solve(p));

    const std::optional<transform> motion = current_context->snapshot_mode
                                                ? snapshot_current_motion(answering.geometry())
                                                : answering.geometry().mode_transform();
    if (!motion) return std::nullopt;
    enquired_transform answer{*motion, is_inverted_circle(answering)};
    if (g_node* proxy = p.group_proxy_model ? p.group_proxy_model->proxy_for(answering) : nullptr) {
        transform onto_proxy;
        transform_by_kind(answering.geometry(), proxy->geometry(), onto_proxy);
        answer.motion.then(onto_proxy);
    }
    if (const transform frame = proxy_frame(p.core); !frame.is_negligible()) answer.motion.then(frame);
    return answer;
}

enquired_transform partition_transform_from_initial(partition& p, g_node& node) {
    if (p.stage == solve_stage::none || p.stage == solve_stage::at_initial)
        return {{}, is_inverted_circle(node)};
    const g_node& answering = answering_node(p, node);
    const position_mode_scope solved(mode_of_last_solve(p));
    return {answering.geometry().reported_mode_record(), is_inverted_circle(answering)};
}

void refresh_dimension_values(partition& p, evaluation_flow flow) {
    const bool in_full = needs_directions_again(p, flow);
    for (d_node& constraint : p.constraint_list) constraint.refresh(in_full);
    for (r_node& radius : p.radius_list) radius.refresh();
    for (d_node& constraint : p.extension_constraint_list) constraint.refresh(false);
}

void host_reads::note_propagation(g_node& node) {
    g_node& original = node.proxy_original();
    // A parameter's propagation does nothing, but for a variable's, which asks its value too.
    if (original.is_parameter_like() && !original.is_variable()) return;
    others_.push_back({alone_.size(), &original, original.has_partition_copies()});
}

void host_reads::propagate(const propagation& other, node_set& refreshed) const {
    if (!other.shared || refreshed.set(*other.original)) other.original->propagate_geometry(true);
}

void host_reads::read_partition(std::size_t index, node_set& refreshed) const {
    const partition_end start = index == 0 ? partition_end{0, 0} : partition_ends_[index - 1];
    const partition_end end = partition_ends_[index];
    std::size_t other = start.others;
    for (std::size_t alone = start.alone; alone < end.alone; ++alone) {
        for (; other < end.others && others_[other].before == alone; ++other)
            propagate(others_[other], refreshed);
        read_from_host(*alone_[alone]);
    }
    for (; other < end.others; ++other) propagate(others_[other], refreshed);
}

void partition_sync_geometry(partition& p, node_set& refreshed, bool forget_inversion_answers) {
    for_each_node(p, [&](g_node& node) {
        g_node& original = node.proxy_original();
        if (!node.is_offset_node() && (!original.has_partition_copies() || refreshed.set(original)))
            original.propagate_geometry(true);
        if (forget_inversion_answers) node.geometry().clear_inversion_cache();
    });
}

} // namespace rkn
