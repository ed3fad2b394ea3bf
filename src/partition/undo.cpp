#include "partition/undo.h"

#include "automation/drag/dynamic_evaluate.h"
#include "core/snapshot/records.h"
#include "curves/pairs/match.h"
#include "foundation/scoped_value.h"
#include "geometry/internal_geometry.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/r_node.h"
#include "host/context.h"
#include "partition/node_passes.h"
#include "resolution/proxy/proxy_model.h"

#include <algorithm>
#include <cassert>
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

// The outermost set that holds the node, or the node itself.
g_node& outermost_holder(g_node& node) {
    g_node* holder = &node;
    while (g_node* set = holder->home_set()) holder = set;
    return *holder;
}

// After an edit, fixed geometry stays where it was fixed, and so does each set that holds some, with all of
// its members: neither is free to move back. Their records become the identity, so that the host is told of
// no motion.
void keep_fixed_geometry(partition& p) {
    node_set held;
    for_each_node(p, [&](g_node& node) {
        if (node.is_fixed_geometry()) held.set(outermost_holder(node));
    });
    if (held.visited().empty()) return;
    for_each_node(p, [&](g_node& node) {
        if (held.is_set(outermost_holder(node)) && !node.is_parameter_like())
            node.geometry().reset_mode_transform();
    });
}

void undo_to_initial(partition& p) {
    set_position_mode(position_mode::solved);
    swap_initial_inversions(p);
    if (!holds_solution(p.stage)) {
        const bool edited = partition_keeps_fixed_geometry_in_undo(p, undo_mode::to_initial);
        p.forget_evaluation();
        p.forgotten_for_edit = edited;
        invert_solution(p);
        if (edited) keep_fixed_geometry(p);
        return;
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

// A node with copies in other partitions propagates once for all of them.
void propagate_once(g_node& original, bool has_copies, node_set& refreshed) {
    if (!has_copies || refreshed.set(original)) original.propagate_geometry(true);
}

// A shape that `propagates_alone` is read in place; any other node propagates.
void read_node_from_host(g_node& node, node_set& refreshed) {
    if (propagates_alone(node)) {
        note_radius_dimension(node);
        return read_from_host(node.geometry());
    }
    g_node& original = node.proxy_original();
    propagate_once(original, original.has_partition_copies(), refreshed);
}

} // namespace

g_node& answering_node(const partition& p, g_node& node) {
    for (g_node* stand_in : p.node_stack)
        if (&stand_in->original_node() == &node) return *stand_in;
    return node;
}

namespace {

// Curves follow the points that define them where they are now read.
void refresh_curves_taken_back(partition& p) {
    partition_refresh_splines(p, true, true);
    partition_refresh_parametric(p);
    p.status_done = false;
}

// The statuses that an undo puts back are those of the geometry it puts back, solved for the values of then.
// The host may have changed a value since, and has read it again for the undo: a constraint, radius or
// equation that reads solved but does not hold at the value that the host holds now is not solved.
// With `tell_host`, the host hears of each status lowered, as no publication tells it.
void lower_statuses_that_no_longer_hold(partition& p, bool tell_host = false) {
    const auto lower = [&](d_node_base& constraint, bool holds) {
        if (!holds) constraint.replace_public_status(d_status::not_solved, tell_host);
    };
    for (d_node& constraint : p.constraint_list)
        if (constraint.public_status == d_status::solved)
            lower(constraint, constraint.check_satisfied({.ends = check_ends::recorded}));
    for (r_node& radius : p.radius_list)
        if (radius.public_status == d_status::solved) lower(radius, radius.check_satisfied());
    for (e_node& equation : p.equation_list)
        if (equation.public_status == d_status::solved) lower(equation, equation.check_satisfied());
}

} // namespace

// The move read the host's values before it solved, so the statuses that it takes back, like an undo's, are
// judged at the values of now.
void partition_take_back_move(partition& p) {
    const position_mode moved_in = current_position_mode();
    partition_undo_to_previous(p);
    set_position_mode(moved_in);
    p.publication = publication_mode::against_previous;
    refresh_curves_taken_back(p);
    lower_statuses_that_no_longer_hold(p);
}

void partition_undo_evaluation(partition& p, undo_mode mode) {
    if (mode == undo_mode::to_initial) {
        undo_to_initial(p);
        p.publication = publication_mode::against_saved;
    } else if (mode == undo_mode::to_previous) {
        // Edits since the evaluation that were all taken back leave its step, but not its plan.
        const bool forgotten = p.stage == solve_stage::none;
        partition_undo_to_previous(p);
        if (forgotten) p.stage = solve_stage::none;
        p.publication = publication_mode::against_previous;
    }
    refresh_curves_taken_back(p);
    lower_statuses_that_no_longer_hold(p);
}

void partition_lower_statuses_left_by_undo(partition& p, bool tell_host) {
    lower_statuses_that_no_longer_hold(p, tell_host);
}

bool partition_takes_part_in_undo(const partition& p, undo_mode mode) {
    // An edit since the last step (a geometry fixed, a set made, a constraint added or erased), as a reset or
    // a failed step does, forgets the evaluation and with it the step: the motion kept from then would carry
    // fixed geometry and the members of a new set where they no longer belong. Edits that were all taken back
    // (a constraint added and erased again) leave the model as the step found it.
    // A deduction since the edit analyses the partition again, and leaves the edit in force.
    if (mode != undo_mode::to_previous) return true;
    if (p.forgotten_for_edit) return p.edits_taken_back();
    return p.stage != solve_stage::at_initial && p.stage != solve_stage::none;
}

bool partition_keeps_fixed_geometry_in_undo(const partition& p, undo_mode mode) {
    return mode == undo_mode::to_initial && !holds_solution(p.stage) && p.forgotten_for_edit;
}

std::optional<enquired_transform> partition_enquire_transform(partition& p, g_node& node) {
    if (p.settings().check_mode) return enquired_transform{};
    g_node& answering = answering_node(p, node);
    const position_mode_scope solved(mode_of_last_solve(p));

    const std::optional<transform> motion =
        current_context->snapshot_mode ? snapshot_current_motion(node.geometry(), answering.geometry())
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
    if (!in_full && p.value_refresh.is_current(p.constraint_list))
        p.value_refresh.refresh_values();
    else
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

namespace {

std::array<std::uint32_t, 3> node_list_revisions(const partition& p) {
    return {p.unknown_list.revision(), p.resolved_list.revision(), p.unresolved_list.revision()};
}

} // namespace

void host_reads::expect_partition(const partition& p) {
    const std::size_t nodes =
        static_cast<std::size_t>(p.unknown_list.size() + p.resolved_list.size() + p.unresolved_list.size());
    // Room for at least twice the notes so far, so that a model of many partitions grows the list as seldom
    // as one partition would.
    if (alone_.size() + nodes > alone_.capacity())
        alone_.reserve(std::max(2 * alone_.size(), alone_.size() + nodes));
}

void host_reads::end_partition(const partition& p) {
    partition_ends_.push_back(
        {alone_.size(), static_cast<std::size_t>(others_.size()), node_list_revisions(p)});
}

void host_reads::read_partition([[maybe_unused]] const partition& p, std::size_t index,
                                node_set& refreshed) const {
    assert(index < partition_ends_.size() && partition_ends_[index].list_revisions == node_list_revisions(p));
    const std::size_t first_alone = index == 0 ? 0 : partition_ends_[index - 1].alone;
    const std::size_t first_other = index == 0 ? 0 : partition_ends_[index - 1].others;
    const partition_end& end = partition_ends_[index];
    std::size_t other = first_other;
    const auto other_note = [&](std::size_t i) -> const propagation& { return others_[static_cast<int>(i)]; };
    const auto propagate_other = [&](std::size_t i) {
        propagate_once(*other_note(i).original, other_note(i).shared, refreshed);
    };
    // Each read writes the whole of its geometry, which lies apart from the one before, from the host's item,
    // which lies apart from both: the item is fetched once the geometry that points to it is in.
    constexpr std::size_t geometry_ahead = 8, item_ahead = 4;
    for (std::size_t alone = first_alone; alone < end.alone; ++alone) {
        if (alone + geometry_ahead < end.alone)
            fetch_lines(alone_[alone + geometry_ahead], walk_fetch::measured_geometry_bytes);
        if (alone + item_ahead < end.alone)
            if (const void* item = alone_[alone + item_ahead]->application_pointer())
                fetch_lines(item, host_item_lines * cache_line);
        for (; other < end.others && other_note(other).before == alone; ++other) propagate_other(other);
        read_from_host(*alone_[alone]);
    }
    for (; other < end.others; ++other) propagate_other(other);
}

void land_scalable_sets_together(partition& p) {
    if (!current_context->shrink_put_aside) return;
    for_each_node(p, [](g_node& set) {
        const node_list* members = set.is_a(node_class::scalable_set) ? set.member_list() : nullptr;
        if (!members) return;
        bool rewritten = false, scaled = false;
        for (const g_node& member : *members) {
            if (member.is_parameter_like()) continue;
            rewritten = rewritten || member.geometry().shrink_put_aside();
            scaled = scaled || member.geometry().shrink_left_scaled();
        }
        if (!rewritten || !scaled) return;
        for (g_node& member : *members)
            if (!member.is_parameter_like()) member.geometry().put_back_shrink();
    });
}

void partition_sync_geometry(partition& p, node_set& refreshed, bool forget_inversion_answers) {
    for_each_node_fetching_host_items(p, [&](g_node& node) {
        // An offset is read with the curve that it is built on.
        if (!node.is_offset_node()) read_node_from_host(node, refreshed);
        if (forget_inversion_answers) node.geometry().clear_inversion_cache();
    });
    land_scalable_sets_together(p);
}

} // namespace rkn
