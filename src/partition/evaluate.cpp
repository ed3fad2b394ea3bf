#include "partition/evaluate.h"
#include "partition/evaluation_steps.h"

#include "automation/drag/changes.h"
#include "geometry/internal_geometry.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/constraints/sides.h"
#include "graph/records/component_transforms.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/r_node.h"
#include "host/context.h"
#include "partition/analysis/cascade.h"
#include "partition/balance.h"
#include "partition/chirality.h"
#include "partition/node_passes.h"
#include "partition/resolution_loop.h"
#include "partition/solve_passes.h"
#include "partition/status.h"
#include "partition/stepping.h"

#include <limits>
#include <utility>
#include <vector>

namespace rkn {

void begin_full_evaluation(partition& p, evaluation_kind kind, bool keep_help_positions) {
    // The analyses of the automatic operations take no step that an undo could take back.
    if (kind == evaluation_kind::full)
        p.begin_step_afresh();
    else
        p.invalidate();
    p.kind = kind;
    set_position_mode(position_mode::solved);
    partition_sort_and_reset_nodes(p, keep_help_positions);
}

bool has_reusable_plan(const partition& p) {
    return holds_solution(p.stage) &&
           (p.kind == evaluation_kind::full || p.kind == evaluation_kind::re_evaluation ||
            p.kind == evaluation_kind::old_re_evaluation);
}

namespace {

// The plan stands. The statuses and spline shapes of the last evaluation become the previous ones, and the
// curve caches go off. With `keeps_previous_state`, the nodes and the host's constraints keep their statuses
// and inversions on the walks that start the first pass instead.
publication_mode begin_incremental_evaluation(partition& p, evaluation_kind kind, bool keeps_previous_state) {
    const bool from_initial = kind == evaluation_kind::old_re_evaluation;
    const bool leaves_solution =
        from_initial && (p.stage == solve_stage::published || p.stage == solve_stage::at_previous);
    if (leaves_solution) set_position_mode(position_mode::solved);
    p.forget_additions_before_last_step();
    if (p.stage == solve_stage::at_initial) {
        partition_swap_saved_statuses(p);
        partition_swap_spline_records(p);
    }
    if (keeps_previous_state) {
        partition_disable_curve_caches(p);
        keep_previous_state_of_radii_equations_and_extension_constraints(p);
    } else {
        partition_keep_previous_state(p);
    }
    capture_previous_spline_records(p);
    const bool against_previous = p.stage == solve_stage::published || leaves_solution;

    if (leaves_solution) p.settings().re_evaluating = true;
    if (from_initial) {
        set_position_mode(position_mode::original);
        for_each_node(p, [](g_node& node) { node.reset_public_status(); });
        set_position_mode(position_mode::solved);
    }
    p.kind = kind;
    p.stage = from_initial ? solve_stage::at_initial : solve_stage::published;
    return against_previous ? publication_mode::against_previous : publication_mode::against_saved;
}

// Where no constraint keeps help positions, the reset of a constraint before a pass forgets only its failure
// and its public status. Neither the resets of the nodes nor any update of the chirality reads those (a
// dependent curve asks only whether a constraint is pruned, which the reset never makes or unmakes), so the
// resets can wait for the walk of the chirality update. A parameter node can hand a fixed position on to
// another constraint.
bool resets_only_statuses(const partition& p) {
    return !p.counts.may_keep_help_positions() && p_node::live_count() == 0;
}

// Whether the nodes and the host's constraints of an incremental evaluation may keep the statuses and
// inversions of the last one as the previous ones at the start of the first pass, where the walks that reset
// them can do it too. Until then nothing reads or writes them: committing the plan attaches constraints, and
// the start of the pass asks radii and equations for nothing of the kind. Left out are an evaluation from the
// initial state, which clears the public statuses of the nodes first; a chirality request, which may place a
// circle again; splines, which are asked about their host items in between; and an evaluation whose first
// step is no pass.
bool keeps_state_at_pass_start(const partition& p, evaluation_kind kind, bool first_step_is_pass) {
    return first_step_is_pass && kind != evaluation_kind::old_re_evaluation && p.chirality_requests.empty() &&
           p.counts.splines == 0;
}

// A node with a shape attaches and detaches no constraints but those that own unknowns: every kind of node
// that does more has no shape. So while no constraint owns an unknown, the walks that attach and detach
// constraints need visit only the nodes of these kinds and, since only sets have members, the sets.
constexpr kind_mask shapeless_and_set_kinds = [] {
    kind_mask mask = 0;
    for (int kind = 0; kind < std::numeric_limits<kind_mask>::digits; ++kind) {
        const auto k = static_cast<geometry_kind>(kind);
        if (is_parameter_like(k) || k == geometry_kind::set || k == geometry_kind::scalable_set)
            mask |= 1u << kind;
    }
    return mask;
}();

// The resolved nodes that the start of a pass detaches from their constraints once the chirality is updated,
// noted on the walk that resets them. The note lives for one start of a pass. It is stale once the resolved
// list has changed or a constraint that owns an unknown has been made, and the nodes are then walked again.
class shapeless_resolved_nodes {
public:
    explicit shapeless_resolved_nodes(const partition& p)
        : resolved_(p.resolved_list), revision_(p.resolved_list.revision()),
          noting_(unknown_owned_count::live() == 0) {}

    // Called for each resolved node, in the order of a deep walk; keeps the shapeless ones.
    void note(g_node& node) {
        if (noting_ && node.is_parameter_like()) nodes_.push(&node);
    }

    void detach_constraints() {
        if (noting_ && unknown_owned_count::live() == 0 && resolved_.revision() == revision_) {
            for (g_node* node : nodes_.oldest_first()) node->detach_constraints();
            return;
        }
        for (g_node& node : resolved_.deep()) node.detach_constraints();
    }

private:
    const node_list& resolved_;
    std::uint32_t revision_;
    bool noting_;
    node_stack nodes_;
};

// Attaches the constraints of the resolved nodes, and of the members of sets among them, in the order of a
// deep walk. While no constraint owns an unknown, only shapeless nodes attach any, and they and the sets are
// found by the list's index of kinds.
void attach_resolved_constraints(partition& p) {
    if (unknown_owned_count::live() != 0) {
        for (g_node& node : p.resolved_list.deep()) node.attach_constraints();
        return;
    }
    const auto attach_if_shapeless = [](g_node& node) {
        if (node.is_parameter_like()) node.attach_constraints();
    };
    p.resolved_list.visit_members_of_kinds(shapeless_and_set_kinds, [&](g_node& node) {
        attach_if_shapeless(node);
        if (const node_list* members = node.member_list())
            for (g_node& member : *members) attach_if_shapeless(member);
    });
}

bool plan(partition& p, node_span listed) {
    if (!partition_resolve(p, listed) || !partition_incremental_check(p, listed)) return false;
    partition_commit_evaluation(p);
    partition_reset_transforms(p);
    return true;
}

// As `partition_begin_solve_pass`. With `keeps_previous_state`, the nodes and the host's constraints first
// keep their statuses and inversions as the previous ones.
geometry_followers begin_solve_pass(partition& p, int pass, bool keep_data, bool keeps_previous_state) {
    refresh_spline_data(p);
    const bool first = pass == 1;
    const trial_start start = first ? trial_start::solved : trial_start::undone;
    const bool resets_with_chirality = resets_only_statuses(p);
    // A constraint whose reset does more is reset before the nodes, and the previous state is kept first.
    if (keeps_previous_state && !resets_with_chirality) {
        keep_previous_state_of_nodes_and_constraints(p);
        keeps_previous_state = false;
    }
    if (!resets_with_chirality)
        for_each_constraint(p,
                            [&](d_node& constraint) { constraint.reset_status_and_data(start, keep_data); });
    for_each_in([](d_node_base& constraint) { constraint.reset_public_status(); }, p.radius_list,
                p.autodim_radius_list, p.internal_radius_list, p.equation_list, p.internal_equation_list);

    const bool goes_on_from_last_solution =
        in_incremental_mode() && p.stage != solve_stage::none &&
        (p.kind == evaluation_kind::full || p.kind == evaluation_kind::dynamic_drag ||
         p.kind == evaluation_kind::re_evaluation);
    // Each node resets only its own status, records and flags, and the constraints read none of them, so
    // one walk does it all; the dependent splines then read only the positions of points.
    shapeless_resolved_nodes shapeless(p);
    for (node_list* list : {&p.unknown_list, &p.resolved_list, &p.unresolved_list}) {
        const bool is_unknown = list == &p.unknown_list, is_resolved = list == &p.resolved_list;
        for_each_deep_fetching_geometry(*list, [&](g_node& node) {
            if (keeps_previous_state) keep_previous_state(node);
            if (is_resolved) {
                node.set_status(node_status::resolved);
                shapeless.note(node);
            }
            if (goes_on_from_last_solution) {
                node.begin_status(first);
            } else if (!is_unknown) {
                node.reset_mode_word_and_geometry(first);
                node.set_proxy_flag(false);
            }
            restore_previous_inversion(node);
        });
    }
    refresh_dependent_splines(p);
    geometry_followers followers =
        resets_with_chirality
            ? reset_and_update_chirality_unless_dependent(p, start, keep_data, keeps_previous_state)
            : update_partition_chirality_unless_dependent(p);
    reapply_unresolved_statuses(p);
    shapeless.detach_constraints();
    return followers;
}

// The constraints whose chirality follows the geometry. With `keeps_previous_state`, the walks that start the
// pass finish what `begin_incremental_evaluation` left to them.
geometry_followers set_up_pass(partition& p, position_mode mode, int pass,
                               bool keeps_previous_state = false) {
    set_position_mode(mode);
    geometry_followers followers = begin_solve_pass(p, pass, false, keeps_previous_state);
    refresh_curve_dimension_records(p);
    return followers;
}

// Solves from slightly displaced positions. What then ends up elsewhere than in the real pass is under
// defined. The sides that the trial takes for the real pass are kept in `taken`.
bool run_trial_pass(partition& p, position_mode mode, sides_taken_from_trial& taken,
                    bool keeps_previous_state = false) {
    const geometry_followers followers = set_up_pass(p, mode, 1, keeps_previous_state);
    prepare_stepping(p);
    jig_partition(p, &followers);
    const std::vector<length_inside_circle> inside_circles = lengths_recorded_inside_circles(
        {&p.internal_constraint_list, &p.constraint_list, &p.autodim_constraint_list});
    // The real pass follows at once, and its start derives every chirality afresh.
    if (!partition_solve_stepped(p, {.report_failures = false, .next_pass_rederives_chirality = &followers}))
        return false;
    // A point or circle that the trial's circles left outside is measured by the real pass on the side that
    // the pair shows, so that what is published is what a next evaluation reads.
    taken = rederive_sides_left_outside(inside_circles);
    return true;
}

// Every caller moves the components back after the pass, and that derives every chirality afresh.
bool run_real_pass(partition& p, position_mode mode, bool after_trial, bool keeps_previous_state = false) {
    const geometry_followers followers = set_up_pass(p, mode, after_trial ? 2 : 1, keeps_previous_state);
    prepare_stepping(p);
    return partition_solve_stepped(p, {.next_pass_rederives_chirality = &followers});
}

// The real pass of a full evaluation, after its trials, with the parameter bounds of the resolved geometry
// refreshed for it; the statuses follow from its solution. As in every real pass, moving the components back
// derives every chirality afresh. With `fixed_alone`, the partition holds only fixed geometry that no pass
// moves, and no trial ran.
bool run_pass_after_trials(partition& p, bool fixed_alone = false) {
    const geometry_followers followers = set_up_pass(p, position_mode::incremental, 2);
    for (g_node& node : p.resolved_list.deep()) node.geometry().refresh_parameter_bounds();
    if (!partition_solve_stepped(p, {.next_pass_rederives_chirality = &followers})) return false;
    fixed_alone ? compute_status_of_unmoved_partition(p) : compute_partition_status(p);
    return true;
}

// Fixed geometry that no constraint holds ends every pass where it began, so no trial can show any of it
// under defined.
bool holds_fixed_geometry_alone(const partition& p) {
    if (!cascade_meets_no_constraint(p) || !p.chirality_requests.empty()) return false;
    for (const g_node& node : p.unknown_list)
        if (!node.is_fixed_geometry()) return false;
    return true;
}

// A partition that holds nothing: no geometry, no constraint of any kind, nothing left of an analysis and
// nothing asked of it, as the pool is once the split has handed out all of its nodes. Its evaluation places
// nothing and tells the host nothing, so only its bookkeeping is left to do. Where the host may abort, the
// full evaluation asks it at each of its steps, and so runs instead.
bool holds_nothing(const partition& p) {
    return evaluation_short_paths && !current_options().abort && p.is_empty() &&
           p.autodim_constraint_list.empty() && p.autodim_radius_list.empty() &&
           p.unresolvable_list.empty() && p.chain_list.empty() && p.identical.identical_list.empty() &&
           p.identical.dont_need_list.empty() && p.move_records.empty() && p.listed.empty() &&
           p.kept_subproblems.empty() && !patterns_live();
}

// What the full evaluation leaves in a partition that holds nothing: the reset of no nodes counts nothing and
// finds no fixed front, the analysis numbers no class and no cluster and counts no freedom, the pass solves
// nothing and derives no chirality but takes its derivation, and the publication finds nothing to tell.
void evaluate_holding_nothing(partition& p) {
    p.begin_step_afresh();
    p.kind = evaluation_kind::full;
    p.counts.reset();
    p.unknown_fixed_front = {&p.unknown_list, p.unknown_list.standing_revision(), graph_revision, 0};
    p.level_queue.clear();
    p.resolution_counter = 1;
    p.update_extent();

    p.bias_refreshed = true;
    p.internal_variable_counter = 1;
    p.identity_cluster_count = 1;
    p.class_count = 0;
    p.radius_class_count = 0;
    p.direction_pairs.clear();
    count_constraint_balance(p);

    set_position_mode(position_mode::incremental);
    update_partition_chirality_unless_dependent(p);
    p.solve_ok = true;

    p.publication = publication_mode::against_saved;
    p.settings().saved_mode = p.settings().mode;
    p.previous_stage = std::exchange(p.stage, solve_stage::published);
}

bool run_full_evaluation(partition& p, node_span listed, evaluation_kind kind = evaluation_kind::full,
                         bool publish = true) {
    begin_full_evaluation(p, kind);
    const bool fixed_alone = holds_fixed_geometry_alone(p);
    sides_taken_from_trial taken;
    if (!plan(p, listed) || (!fixed_alone && !run_trial_pass(p, position_mode::incremental_trial, taken)))
        return false;
    const bool solved = run_pass_after_trials(p, fixed_alone);
    taken.put_back_after_real_pass(solved);
    if (!solved) return false;
    if (!publish) return true;
    publish_with_component_records(p, publication_mode::against_saved);
    return true;
}

// The two jigs of automatic constraining take their amounts from different counts, so that they differ.
constexpr int first_jig_limit = 37, second_jig_limit = 41;

bool run_jigged_pass(partition& p, position_mode mode, int jig_limit) {
    const geometry_followers followers = set_up_pass(p, mode, 1);
    prepare_stepping(p);
    jig_partition_limited(p, jig_limit, &followers);
    return partition_solve_stepped(p,
                                   {.report_failures = false, .next_pass_rederives_chirality = &followers});
}

// The start of the real pass makes the previous record of every geometry the step back from its solution,
// which is where the second jigged solution is kept. The records are kept aside meanwhile.
class kept_previous_records {
public:
    explicit kept_previous_records(partition& p) {
        for (node_list* list : {&p.unknown_list, &p.resolved_list, &p.unresolved_list})
            for (g_node& node : list->deep())
                if (!node.is_parameter_like())
                    kept_.emplace_back(&node.geometry(),
                                       std::as_const(node.geometry()).record(record_slot::previous));
    }
    void put_back() const {
        for (const auto& [geometry, record] : kept_) geometry->record(record_slot::previous) = record;
    }

private:
    std::vector<std::pair<internal_geometry*, transform>> kept_;
};

// The second jig goes first: the start of a pass in its mode sets out the trial values of variables and help
// positions afresh, which the first jig then writes.
bool run_evaluation_with_two_jigs(partition& p) {
    begin_full_evaluation(p, evaluation_kind::autoconstrain);
    if (!plan(p, {}) || !run_jigged_pass(p, position_mode::second_trial, second_jig_limit) ||
        !run_jigged_pass(p, position_mode::trial, first_jig_limit))
        return false;
    const kept_previous_records second_solution(p);
    if (!run_pass_after_trials(p)) return false;
    second_solution.put_back();
    return true;
}

bool replan_and_solve(partition& p, node_span listed, bool want_statuses) {
    begin_full_evaluation(p);
    if (!plan(p, listed)) return false;
    sides_taken_from_trial taken;
    if (want_statuses && !run_trial_pass(p, position_mode::incremental_trial, taken)) return false;
    const bool solved = run_real_pass(p, position_mode::incremental, want_statuses);
    taken.put_back_after_real_pass(solved);
    if (!solved) return false;
    if (want_statuses) compute_partition_status(p);
    publish_with_component_records(p, publication_mode::against_saved);
    return true;
}

bool solve_by_plan(partition& p, node_span listed, bool want_statuses, evaluation_kind kind) {
    const bool keeps_previous_state =
        keeps_state_at_pass_start(p, kind, want_statuses || !partition_has_only_evaluate_changes(p));
    const publication_mode publication = begin_incremental_evaluation(p, kind, keeps_previous_state);
    const bool onwards = kind == evaluation_kind::re_evaluation || p.settings().re_evaluating;
    const position_mode real_mode = onwards ? position_mode::incremental : position_mode::solved;
    partition_commit_evaluation(p);
    partition_notify_resolved(p);

    if (want_statuses) {
        sides_taken_from_trial taken;
        if (!run_trial_pass(p, onwards ? position_mode::incremental_trial : position_mode::trial, taken,
                            keeps_previous_state))
            return false;
        const bool solved = run_real_pass(p, real_mode, true);
        taken.put_back_after_real_pass(solved);
        if (!solved) return false;
        compute_partition_status(p);
    } else if (partition_has_only_evaluate_changes(p)) {
        set_position_mode(real_mode);
        p.length_stepper.reset();
        p.angle_stepper.reset();
        if (!partition_resolve_changed_values(p)) return false;
    } else if (!run_real_pass(p, real_mode, false, keeps_previous_state)) {
        return false;
    }
    partition_renew_transforms(p, listed);
    publish_with_component_records(p, publication);
    return true;
}

void record_request(partition& p, node_span listed, solving_mode mode) {
    p.request = {mode, {listed.begin(), listed.end()}};
}

void take_new_request(partition& p, node_span listed, solving_mode mode) {
    const evaluation_request::match match = p.request.compare(mode, listed);
    if (match == evaluation_request::match::other_mode) {
        p.forget_evaluation();
        record_request(p, listed, mode);
    } else if (match == evaluation_request::match::other_nodes &&
               current_options().manage_changing_soft_references) {
        for (g_node& node : p.resolved_list.deep())
            if (!node.is_parameter_like()) node.refresh_mode_transform(false);
        record_request(p, listed, mode);
    }
    p.order_mode = mode;
    p.identical.dirty = true;
}

bool re_evaluate(partition& p, node_span listed, bool want_statuses, solving_mode mode,
                 evaluation_kind kind) {
    p.settings().re_evaluating = false;
    take_new_request(p, listed, mode);
    partition_refresh_change_kind(p);
    p.saved_change_kind = p.change_kind;
    p.status_done = false;
    if (abort_requested()) return false;

    const bool incremental = has_reusable_plan(p);
    if (!incremental) partition_disable_curve_caches(p);
    if (incremental ? solve_by_plan(p, listed, want_statuses, kind)
                    : replan_and_solve(p, listed, want_statuses)) {
        p.statuses_stale = !want_statuses;
        partition_settle_changes(p, true);
        if (incremental) partition_mark_all_nodes(p);
    } else {
        p.reset_evaluation();
    }
    p.settings().re_evaluating = false;
    return incremental;
}

} // namespace

void evaluate_partition(partition& p, node_span listed, solving_mode mode) {
    p.order_mode = mode;
    record_request(p, listed, mode);
    p.identical.dirty = true;
    partition_disable_curve_caches(p);
    if (abort_requested()) return p.reset_evaluation();
    if (holds_nothing(p))
        evaluate_holding_nothing(p);
    else if (!run_full_evaluation(p, listed))
        return p.reset_evaluation();
    p.statuses_stale = false;
    partition_settle_changes(p, false);
}

bool solve_partition_for(partition& p, evaluation_kind kind, bool publish) {
    p.identical.dirty = true;
    partition_disable_curve_caches(p);
    if (abort_requested() || !run_full_evaluation(p, {}, kind, publish)) {
        p.reset_evaluation();
        return false;
    }
    p.statuses_stale = false;
    return true;
}

bool solve_partition_with_two_jigs(partition& p) {
    p.identical.dirty = true;
    partition_disable_curve_caches(p);
    if (abort_requested() || !run_evaluation_with_two_jigs(p)) {
        p.reset_evaluation();
        return false;
    }
    p.statuses_stale = false;
    return true;
}

bool re_evaluate_partition(partition& p, node_span listed, bool want_statuses, solving_mode mode) {
    const bool from_initial = p.stage == solve_stage::at_initial;
    return re_evaluate(p, listed, want_statuses, mode,
                       from_initial ? evaluation_kind::old_re_evaluation : evaluation_kind::re_evaluation);
}

bool old_re_evaluate_partition(partition& p, node_span listed, bool want_statuses, solving_mode mode) {
    return re_evaluate(p, listed, want_statuses, mode, evaluation_kind::old_re_evaluation);
}

void partition_commit_evaluation(partition& p) {
    attach_resolved_constraints(p);
    apply_chirality_requests(p);
    p.drop_chirality_requests();
}

geometry_followers partition_begin_solve_pass(partition& p, int pass, bool keep_data) {
    return begin_solve_pass(p, pass, keep_data, false);
}

void refresh_curve_dimension_records(partition& p) {
    // Only dimensions to parametric curves and splines keep such records.
    if (!parametric_curves_or_splines_live()) return;
    for (d_node& constraint : p.constraint_list) refresh_curve_dimension_records(constraint, in_trial_mode());
}

} // namespace rkn
