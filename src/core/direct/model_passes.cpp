/*
 * Enters the partitions one after another and runs a partition-level helper inside each scope, so
 * most functions here are thin drivers. `begin_direct_evaluation` decides whether a phase goes on
 * from the last evaluations or starts afresh, and `end_direct_evaluation` closes it and drops both
 * status registries. State passes between calls on the core: `notify_statuses_b` fills
 * `publication_in_progress` for `notify_statuses_a`, and the two registries hold the kept statuses
 * that `mark_new_failures` and `restore_node_states` read, so those must run before the phase
 * ends. The last two functions work on a caller's list of geometry instead, inside the partition
 * that owns each node.
 */
#include "core/direct/model_passes.h"

#include "core/edit_nodes.h"
#include "core/engine_core.h"
#include "core/evaluation_call.h"
#include "core/snapshot/tracking.h"
#include "core/transmit_driver.h"
#include "curves/measure/dependence.h"
#include "foundation/traversal_mark.h"
#include "geometry/geometry_copy.h"
#include "geometry/relations/identity_tests.h"
#include "graph/constraints/d_status.h"
#include "graph/constraints/kinds/equal_distance.h"
#include "graph/constraints/kinds/profile_constraint.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/node_predicates.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/r_node.h"
#include "graph/walks/status_visitors.h"
#include "kinds/splines/spline_node.h"
#include "numeric/circle_inversion.h"
#include "partition/chirality.h"
#include "partition/node_passes.h"
#include "partition/notify.h"
#include "partition/split.h"
#include "partition/status.h"
#include "partition/undo.h"

#include <rkn/extension.h>

#include <unordered_set>

namespace rkn {
namespace {

// The geometry lists, each node with the members of its sets.
template <class Visit>
void visit_geometry_deep(node_list& list, Visit&& visit) {
    // A set is replaced by its members, however deeply sets nest, and the visitor never receives
    // the set node itself. A pass that must also touch the set, as `list_save_status_deep` does,
    // needs a recursion of its own.
    for (g_node& node : list) {
        if (node_list* members = node.member_list())
            visit_geometry_deep(*members, visit);
        else
            visit(node);
    }
}

template <class Visit>
void visit_all_geometry(partition& part, Visit&& visit) {
    for (node_list* list :
         {&part.unknown_list, &part.level_1_list, &part.resolved_list, &part.unresolved_list})
        visit_geometry_deep(*list, visit);
}

// Where a status of 0 to 15 may be worse than the present one, it fails the satisfaction check.
bool member_holds(d_node_base& member, unsigned mode, bool by_check_only) {
    // A solved member is measured in the given pass. An unsolved one holds without measuring if
    // the caller judges by the check alone, or if its status places it between fixed geometry or
    // between members of a set.
    const node_status s = member.status();
    if (status_is_solved(s)) return member.check_satisfied({.pass = static_cast<check_pass>(mode)});
    if (by_check_only) return true;
    return s == node_status::between_fixed || s == node_status::between_set_members;
}

// Stops at the first member that does not hold. Retired constraints and those between fixed
// geometry are passed over. An unsolved profile constraint does not spoil the result, because it
// is judged by the check alone, while an unsolved radius or equation does.
bool partition_all_satisfied(partition& part, unsigned mode) {
    for (d_node& d : part.constraint_list)
        if (!d.retired && !d.is(node_status::between_fixed) && !member_holds(d, mode, false)) return false;
    for (d_node& d : part.extension_constraint_list)
        if (d.is_profile_constraint() && !member_holds(d, mode, true)) return false;
    for (auto& r : part.radius_list)
        if (!member_holds(r, mode, false)) return false;
    for (auto& e : part.equation_list)
        if (!member_holds(e, mode, false)) return false;
    return true;
}

// The internal status is first turned into a public one, then the worse of that and the published
// status counts. A member that looks solved inside but was published as something worse is
// therefore not treated as solved by the recheck.
d_status present_status(const d_node_base& member) {
    return worse_d_status(member.public_status, public_d_status(member.status()));
}

// A member that does not hold any more is not consistent; one between fixed and frozen geometry is set so
// outright, the others only lowered to it. The geometry it moves is marked as changed.
void recheck_member(d_node_base& member, g_node* moved_from, g_node* second, bool outright) {
    if (member.check_satisfied()) return;
    if (moved_from) moved_from->walk_parameters(true, second, true, nullptr);
    // Profile constraints and equations come with no moved geometry, so both walks are skipped for
    // them and a failure changes just their status.
    if (const d_node* constraint = member.as_d_node(); constraint && moved_from)
        walk_back_from_second_pair(*constraint);
    if (outright)
        member.set_status(node_status::not_consistent_unknown);
    else
        member.lower_status(node_status::not_consistent_unknown);
}

void recheck_partition_constraints(partition& p) {
    // Members whose status is not solved are not checked.
    std::unordered_set<const d_node_base*> unchecked, outright;
    // Both sets are filled before the first check, because a failed check changes statuses and
    // marks geometry. Each constraint is thus judged by the status it had when the pass began.
    for (d_node& constraint : p.constraint_list) {
        const bool between_held = constraint.ends_fixed_relation() == fixity::frozen;
        // With frozen ends, a solved constraint goes into `outright` and is checked, and a failure
        // sets its status directly. With frozen ends and `not_changed` it is in neither set, so it
        // is still checked but a failure merely lowers it. With other ends, anything but solved
        // goes into `unchecked` and is left alone.
        const d_status s = present_status(constraint);
        if (!between_held && s != d_status::solved) unchecked.insert(&constraint);
        if (between_held && s != d_status::not_changed) outright.insert(&constraint);
    }
    const auto check = [&](d_node_base& member, g_node* moved_from, g_node* second) {
        if (!unchecked.count(&member))
            recheck_member(member, moved_from, second, outright.count(&member) != 0);
    };
    // Two sweeps over the same ring: constraints that are not fully attached go first, the fully
    // attached ones second. Geometry marked by failures in the first sweep is already marked when
    // the second one checks.
    for (const bool attached : {false, true})
        for (d_node& constraint : p.constraint_list)
            if (constraint.is_fully_attached() == attached)
                check(constraint, constraint.end_1(), constraint.end_2());
    for (d_node& constraint : p.extension_constraint_list)
        if (constraint.is_profile_constraint() && present_status(constraint) == d_status::solved)
            check(constraint, nullptr, nullptr);
    // A radius hands over its own node as the moved geometry, so a failed radius marks that node
    // as changed.
    for (r_node& radius : p.radius_list)
        if (present_status(radius) == d_status::solved) check(radius, &radius.node(), nullptr);
    for (e_node& equation : p.equation_list)
        if (present_status(equation) == d_status::solved) check(equation, nullptr, nullptr);
}

// The index in this table is the public code, read in both directions by `public_position_mode`
// and `set_position_mode`. Reordering the entries would change what the callers' codes mean. Code
// 5 lies just past the end and stands for a mode that is not listed.
constexpr position_mode modes_by_code[] = {position_mode::original, position_mode::solved,
                                           position_mode::previous, position_mode::incremental,
                                           position_mode::incremental_trial};

template <class Pass>
void over_all_partitions(engine_core& core, Pass&& pass) {
    const partition_stack partitions = all_partitions(core);
    for (partition* part : partitions) within(*part, pass);
}

} // namespace

namespace {

// Whether a partition's last evaluation can go on in a phase of this kind: 2 and 3 follow evaluations, 4
// and 5 drags.
bool continues_in_phase(unsigned phase, evaluation_kind last) {
    using enum evaluation_kind;
    // After a `re_evaluation`, phase 3 goes on but phase 4 does not; after a `dynamic_drag` it is
    // the other way round. Any other phase code gives false, which asks for a fresh start.
    if (phase == 2 || phase == 3) return last == full || last == old_re_evaluation || last == re_evaluation;
    if (phase == 4 || phase == 5) return last == transform_drag || last == dynamic_drag;
    return false;
}

// One partition whose last evaluation does not fit is enough to restart the phase for all of them.
// Phase 1 restarts even when there are no partitions; with the other codes an empty ring means
// that nothing needs a reset.
bool partitions_need_direct_reset(engine_core& core, unsigned phase) {
    if (phase == 1) return true;
    return std::any_of(core.partition_ring.begin(), core.partition_ring.end(),
                       [&](const partition& part) { return !continues_in_phase(phase, part.kind); });
}

} // namespace

namespace {

// Sets keep the statuses of their members and curves those of their parameter nodes, each before its own.
void list_save_status_deep(node_list& list) {
    for (g_node& node : list) {
        if (node_list* members = node.member_list()) list_save_status_deep(*members);
        for (p_node& parameter : node.p_nodes()) parameter.save_status();
        node.save_status();
    }
}

template <class Ring>
void ring_save_status(Ring& ring) {
    for (auto& member : ring) member.save_status();
}

void partition_save_all_statuses(partition& part) {
    for (node_list* list :
         {&part.unknown_list, &part.level_1_list, &part.resolved_list, &part.unresolved_list})
        list_save_status_deep(*list);
    ring_save_status(part.constraint_list);
    ring_save_status(part.internal_constraint_list);
    ring_save_status(part.internal_radius_list);
    ring_save_status(part.radius_list);
    ring_save_status(part.equation_list);
    ring_save_status(part.internal_equation_list);
    ring_save_status(part.extension_constraint_list);
}

} // namespace

bool begin_direct_evaluation(engine_core& core, unsigned kind) {
    // Stays set until `end_direct_evaluation` clears it, also when this function returns false. A
    // caller that begins a continued phase therefore still has to end it.
    core.context.keep_chirality_requests = true;
    reset_marks_of_new_work();
    // The partitions and their geometry are brought up to date before the reset test, which reads
    // the kind of evaluation that each partition had last.
    evaluate_partitions(core);
    sync_geometry(all_partitions(core), !core.context.snapshot_mode);
    // A continued phase leaves the evaluation requests, the saved statuses and the chirality
    // requests as they stand.
    if (!partitions_need_direct_reset(core, kind)) return false;
    core.drop_evaluation_requests();
    // Forgetting comes before saving, so the statuses that are saved are those which the
    // forgetting leaves behind.
    within_each_partition(core, [](partition& part) { part.forget_evaluation(); });
    within_each_partition(core, partition_save_all_statuses);
    within_each_partition(core, drop_marked_chirality_requests);
    return true;
}

void end_direct_evaluation(engine_core& core) {
    // The chirality requests are marked while the flag that keeps them is still set. Once the
    // registries below are dropped, `restore_node_states` has nothing to put back and returns
    // false.
    within_each_partition(core, mark_chirality_requests);
    core.context.keep_chirality_requests = false;
    drop_status_registry(core, status_registry::first);
    drop_status_registry(core, status_registry::second);
    if (core.journal.has(RKN_JOU_OPT_ON) && core.journal.has(RKN_JOU_OPT_XMIT))
        write_transmit_for_journal(core, dump_moment::end_re_eval);
}

// Every geometry is read again, and none gets a new snapshot record meanwhile. The flag is left clear
// afterwards, whatever it was before.
void evaluate_nodes_suspended(engine_core& core, int) {
    core.context.snapshots_suspended = true;
    sync_geometry(all_partitions(core), !core.context.snapshot_mode);
    core.context.snapshots_suspended = false;
}

bool refresh_owned_patterns(engine_core& core) {
    within_each_partition(core, [](partition& part) {
        visit_all_geometry(part, [](g_node& node) {
            const bool pattern =
                node.is(geometry_kind::linear_pattern) || node.is(geometry_kind::circular_pattern);
            // Patterns inside sets are reached too, since the visit goes down into members. A
            // pattern whose geometry is unflagged keeps its present values.
            if (pattern && !node.geometry().is_unflagged()) node.propagate_geometry(false);
        });
    });
    return true;
}

void notify_spline_updates(engine_core& core) {
    over_all_partitions(core, [](partition& part) { notify_spline_statuses(part); });
}

// The codes name the phase of the user's evaluation, and choose how far the values are read again. Code 6,
// like the codes of no phase, reads every dimension in full, however its partition was last evaluated.
void prepare_constraint_statuses(engine_core& core, unsigned code) {
    // Codes 2 and 3 share one flow, but 4 and 5 do not, although `continues_in_phase` treats those
    // two alike. Code 4 gives `old_drag` and code 5 gives `drag`, while 0, 1 or 6 falls through to
    // `evaluate`.
    const evaluation_flow flow = code == 2 || code == 3 ? evaluation_flow::old_re_evaluate
                                 : code == 4            ? evaluation_flow::old_drag
                                 : code == 5            ? evaluation_flow::drag
                                                        : evaluation_flow::evaluate;
    over_all_partitions(core, [&](partition& part) { refresh_dimension_values(part, flow); });
}

void update_sign_codes(engine_core& core) {
    within_each_partition(core, [](partition& part) { partition_reset_dimension_flags(part); });
}

// A solved circle reports its inversion; any other comes out of it.
void update_circle_inversions(engine_core& core) {
    within_each_partition(core, [](partition& part) {
        for (g_node& node : part.resolved_list.deep()) circle_report_or_clear(node);
    });
}

bool reset_evaluated_partitions(engine_core& core) {
    within_each_partition(core, [](partition& part) {
        // Partitions at any other stage are left untouched. For a published one the transforms are
        // reset before the spline records are captured, so the records describe the splines
        // without the motion of the last evaluation.
        if (part.stage != solve_stage::published) return;
        partition_reset_transforms(part);
        partition_free_geometry_buffers(part);
        capture_initial_spline_records(part, true);
        capture_previous_spline_records(part, true);
    });
    return true;
}

// The splines keep the control points that they have at their base.
bool discard_positions(engine_core& core) {
    // The scope object lives until the function returns and so covers all the partitions. Unlike
    // `reset_evaluated_partitions`, this pass takes in partitions at any stage and leaves their
    // geometry buffers in place.
    const snapshot_mode_scope hold(true);
    within_each_partition(core, [](partition& part) {
        partition_reset_transforms(part);
        capture_initial_spline_records(part);
        capture_previous_spline_records(part);
    });
    return true;
}

void clear_statuses(engine_core& core) {
    const snapshot_mode_scope hold(true);
    within_each_partition(core, [](partition& part) { partition_clear_public_statuses(part); });
}

void prepare_derived_nodes(engine_core& core) {
    within_each_partition(core, [](partition& part) {
        decompose_equal_distances_all(part);
        create_profile_nodes(part);
    });
}

// Ends at the first partition that does not hold, and gives true for a model without partitions.
// The mode is cast to `check_pass` further down, so it must be the number of one of that enum's
// values.
bool check_all_satisfied(engine_core& core, unsigned mode) {
    for (partition& part : core.partition_ring)
        if (!within(part, [&](partition& p) { return partition_all_satisfied(p, mode); })) return false;
    return true;
}

void recheck_constraint_statuses(engine_core& core) {
    over_all_partitions(core, recheck_partition_constraints);
}

namespace {

// A member that has failed since the pending states were kept, as neither of its kept codes had.
bool marked_as_failed_since_kept(graph_element& member) {
    // A member without a record in the first registry has nothing to be compared with and is left
    // alone. If both kept codes were solved and the status is now unresolved, the member becomes
    // not consistent and the result is true. If either kept code was already unresolved, the
    // failure is an old one and nothing changes.
    const status_record* kept = member.status_records[status_registry::first];
    if (!kept || !status_is_unresolved(member.status())) return false;
    if (status_is_unresolved(kept->recorded_status()) || status_is_unresolved(kept->recorded_saved_status()))
        return false;
    member.set_status(node_status::not_consistent_unknown);
    return true;
}

// The members of a set are looked at only when the set itself has failed.
void mark_failures_in_list(node_list& list) {
    for (g_node& node : list)
        if (marked_as_failed_since_kept(node))
            if (node_list* members = node.member_list()) mark_failures_in_list(*members);
}

template <class Ring>
void mark_failures_in_ring(Ring& ring) {
    for (auto& member : ring) marked_as_failed_since_kept(member);
}

} // namespace

// Compares with the first registry, so it has to run before the pending states are restored or the
// phase is ended, as both drop that registry.
void mark_new_failures(engine_core& core) {
    within_each_partition(core, [](partition& part) {
        for (node_list* list :
             {&part.resolved_list, &part.unknown_list, &part.unresolved_list, &part.level_1_list})
            mark_failures_in_list(*list);
        mark_failures_in_ring(part.constraint_list);
        mark_failures_in_ring(part.internal_constraint_list);
        mark_failures_in_ring(part.internal_radius_list);
        mark_failures_in_ring(part.radius_list);
        mark_failures_in_ring(part.equation_list);
        mark_failures_in_ring(part.internal_equation_list);
    });
}

bool publish_statuses(engine_core& core) {
    over_all_partitions(core, publish_and_recheck_statuses);
    return true;
}

bool compute_statuses(engine_core& core) {
    over_all_partitions(core, compute_partition_status);
    return true;
}

// The statuses, from what `notify_statuses_b` found; when it has not run since the model last changed, its
// walks run first.
void notify_statuses_a(engine_core& core) {
    // With three partitions and an empty list, 0 differs from 3 and the walks run; straight after
    // `notify_statuses_b` the sizes agree and its findings are used. Entry and partition are
    // matched by position, so both functions must go through `all_partitions` in the same order.
    const partition_stack partitions = all_partitions(core);
    if (core.publication_in_progress.size() != static_cast<std::size_t>(partitions.size()))
        notify_statuses_b(core);
    auto found = core.publication_in_progress.begin();
    for (partition* part : partitions)
        within(*part, [&](partition& p) {
            // Both calls read the same entry, and the iterator moves on in the second one. A call
            // added after it that needs the findings must come before that step.
            notify_geometry_statuses(p, *found);
            notify_constraint_statuses(p, *found++);
            notify_extension_statuses(p);
        });
    // The findings serve once: with the list empty, the next call on a model that has partitions
    // runs the walks again.
    core.publication_in_progress.clear();
}

// Dimension values and geometry transforms; the statuses follow in `notify_statuses_a`.
void notify_statuses_b(engine_core& core) {
    const partition_stack partitions = all_partitions(core);
    // Gives every partition a fresh entry and discards what an earlier run left, so calling this
    // twice in a row does not mix two sets of findings.
    core.publication_in_progress.assign(partitions.size(), {});
    auto found = core.publication_in_progress.begin();
    host_reads to_read;
    for (partition* part : partitions)
        within(*part, [&](partition& p) {
            notify_dimension_values(p, *found);
            notify_geometry_transforms(p, *found++, to_read);
        });
    // A second sweep, started after the values and transforms of all the partitions have been
    // notified.
    within_each_partition(core, [](partition& part) { partition_refresh_circle_inversions(part); });
}

// For kind 1 a partition is pending until its stage is published. For any other kind the presence
// of a partition is enough, so the result is false just for an empty ring.
bool any_partition_pending(engine_core& core, unsigned kind) {
    for (const partition& part : core.partition_ring)
        if (kind != 1 || part.stage != solve_stage::published) return true;
    return false;
}

void finish_statuses(engine_core& core, bool refresh) { publish_results(all_partitions(core), refresh); }

// The records turn as an undo turns them: 0 inverts the present mode's records, and the help positions'
// increments with them; 1 exchanges the first two records, inverted, and the help positions' offsets of the
// two modes.
void switch_transform_records(engine_core& core, unsigned kind) {
    // Kinds above 1 change nothing. With records A and B, kind 1 leaves B inverted in the first
    // place and A inverted in the second.
    if (kind > 1) return;
    within_each_partition(core, [&](partition& part) {
        for_each_node(part, [&](g_node& node) {
            if (kind == 0)
                node.invert_mode_transform();
            else
                node.swap_inverted_transforms();
        });
        // A part that several constraints share turns once.
        traversal_mark turned;
        for (d_node& constraint : part.constraint_list) {
            if (kind == 0)
                constraint.flip_increments(turned);
            else
                constraint.swap_mode_offsets(turned);
        }
        // The marks come off in a loop of their own, after all the constraints have turned.
        // Unmarking within the first loop would let a part shared by two constraints turn twice,
        // which for an inversion would undo it.
        for (d_node& constraint : part.constraint_list) {
            constraint.unmark_parts(turned);
            turned.clear(constraint);
        }
    });
}

namespace {

// A node whose state flag is clear clears that of whatever stands for it or takes its shape from it: its
// proxies, the node it copies, what its dependences drive, a spline's control points, its set and the members
// of its own. Every node reached is marked and kept in `reached`.
void spread_cleared_flag_from(g_node& start, traversal_mark& mark, node_stack& reached) {
    node_stack to_visit;
    const auto reach = [&](g_node* next) {
        // Marking doubles as the test for nodes already seen, so a node enters the stack once.
        // Links that run both ways, such as from a set to a member and back, therefore cannot keep
        // the loop going.
        if (!next || !mark.set(*next)) return;
        reached.push(next);
        to_visit.push(next);
    };
    reach(&start);
    while (!to_visit.empty()) {
        g_node& node = *to_visit.pop();
        node.refresh_geometry(false, false, false);
        // The proxies are taken by index up to the first null one.
        for (int i = 0; g_node* proxy = node.sub_node_at(i); ++i) reach(proxy);
        if (node.stands_in()) reach(&node.original_node());
        for (half_edge& edge : node.all_edges())
            if (edge.constraint().is(d_type::dependence) || edge.constraint().is(d_type::simple_dependence))
                reach(&edge.far_node());
        if (const auto* spline = node_cast<spline_g_node>(&node))
            for (g_node* control_point : spline->control_point_nodes) reach(control_point);
        // One clear member is enough to reach a whole set: from a point in a set of three, the
        // parent set is reached first, and the set then reaches the other two, unless they are
        // parameter-like. A node without a set passes null, which `reach` ignores.
        reach(node.parent_set());
        if (node_list* members = node.member_list())
            for (g_node& member : *members)
                if (!member.is_parameter_like()) reach(&member);
    }
}

void list_spread_cleared_flags(node_list& list, traversal_mark& mark, node_stack& reached) {
    for (g_node& node : list) {
        if (node_list* members = node.member_list()) list_spread_cleared_flags(*members, mark, reached);
        // A node reached from an earlier start has been dealt with. Since the mark and the stack
        // are shared by the four lists, this holds across lists as well.
        if (mark.is_set(node) || node.is_parameter_like() || node.geometry().state_flag()) continue;
        spread_cleared_flag_from(node, mark, reached);
    }
}

} // namespace

bool spread_cleared_state_flags(engine_core& core) {
    within_each_partition(core, [](partition& part) {
        traversal_mark mark;
        node_stack reached;
        for (node_list* list :
             {&part.resolved_list, &part.unknown_list, &part.unresolved_list, &part.level_1_list})
            list_spread_cleared_flags(*list, mark, reached);
        // `reached` holds exactly the nodes that were marked, so this leaves no mark behind for
        // the next traversal.
        for (g_node* node : reached) mark.clear(*node);
    });
    return true;
}

// The first partition answers for the model, which fits `set_position_mode` writing one mode to
// all of them. It is read without a test, so the model must have a partition.
unsigned public_position_mode(engine_core& core) {
    const position_mode mode = core.first_partition->settings().mode;
    for (unsigned code = 0; code < std::size(modes_by_code); ++code)
        if (modes_by_code[code] == mode) return code;
    return 5;
}

void set_position_mode(engine_core& core, unsigned code) {
    // Code 5 is what `public_position_mode` gives for an unlisted mode, so reading a mode and
    // writing it back leaves such a mode alone. A code above 5, say 7, selects `original`.
    if (code == 5) return;
    const position_mode mode =
        code < std::size(modes_by_code) ? modes_by_code[code] : position_mode::original;
    within_each_partition(core, [&](partition& part) { part.settings().mode = mode; });
}

bool save_node_states(engine_core& core) {
    // Renewing the registry discards the states of an earlier save. If a partition fails, the pass
    // stops there with the states of the earlier partitions already kept.
    status_registry& saved = renew_status_registry(core, status_registry::second);
    for (partition& part : core.partition_ring)
        if (!within(part, [&](partition& p) { return partition_save_node_states(p, saved); })) return false;
    return true;
}

bool restore_node_states(engine_core& core, node_states which) {
    const auto slot = which == node_states::saved ? status_registry::second : status_registry::first;
    status_registry* kept = core.status_registries[slot];
    if (!kept) return false;
    // The two slots go back by different registry operations, reapplying for the saved states and
    // restoring for the pending ones. The slot is dropped in both cases, so a second call returns
    // false.
    if (which == node_states::saved)
        kept->reapply_all();
    else
        kept->restore_all();
    drop_status_registry(core, slot);
    return true;
}

namespace {

// The change of one listed geometry: its motion, and the changes of its radii from `present`.
transform listed_change(const listed_transforms& listed, int i, const internal_geometry& geometry,
                        coords where, bool keep_rule) {
    transform change = listed.matrices ? transform::from_matrix(listed.matrices[i]) : transform{};
    // Turns a wanted size into an offset. With the rule and a present radius of 5, a wanted 8
    // gives 3, a wanted 0 gives -5 and so a radius of zero, and a wanted -1 gives 0, which keeps
    // the radius. Without the rule, -1 gives -6.
    const auto size_change = [&](double wanted, double present) {
        if (!keep_rule) return wanted - present;
        if (wanted <= -res_linear()) return 0.0;
        return std::abs(wanted) < res_linear() ? -present : wanted - present;
    };
    if (listed.radii && geometry.is_circle())
        change.offset0 = size_change(listed.radii[i], geometry.circle_radius(where));
    if (listed.radii && geometry.is_ellipse())
        change.offset0 = size_change(listed.radii[i], geometry.ellipse_major_radius(where));
    if (listed.minor_radii && geometry.is_ellipse())
        change.offset1 = size_change(listed.minor_radii[i], geometry.ellipse_minor_radius(where));
    return change;
}

} // namespace

void apply_transforms(const listed_transforms& listed) {
    for (int i = 0; i < listed.n; ++i) {
        g_node* node = listed.nodes[i];
        if (!node || !node->owner_partition()) continue;
        within_owner_of(*node, [&](partition&) {
            const bool no_motion = !listed.matrices || !listed.matrices[i];
            // A parametric curve or spline without a matrix reads its geometry again, and no
            // change is composed for it. Null nodes and nodes without an owner partition were
            // skipped above.
            if (node->is_parametric_or_spline() && no_motion) return node->propagate_geometry(false);
            node->geometry().compose_mode_transform(
                listed_change(listed, i, node->geometry(), coords::current, true));
        });
    }
}

bool transforms_keep_geometry(const listed_transforms& listed) {
    for (int i = 0; i < listed.n; ++i) {
        g_node* node = listed.nodes[i];
        if (!node || !node->owner_partition() || node->is_parameter_like() || is_dependent_curve(*node))
            continue;
        const bool kept = within_owner_of(*node, [&](partition&) {
            const internal_geometry& geometry = node->geometry();
            geometry_copy moved(geometry);
            // The change replaces the mode transform of a copy, so it counts from the base and the
            // radii are measured there too. `apply_transforms` composes onto the present transform
            // instead and measures at the current position. The node itself is not altered.
            moved.set_mode_transform(listed_change(listed, i, geometry, coords::base, false));
            return geometries_identical(moved, geometry);
        });
        if (!kept) return false;
    }
    return true;
}

} // namespace rkn
