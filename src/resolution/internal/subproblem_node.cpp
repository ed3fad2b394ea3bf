/*
 * Runs a numerically solved group of nodes as a single step of the plan, and keeps groups that
 * cannot be solved so that their statuses are given anew. plan_subproblem() makes the node,
 * numbers it and hands the members over; each later pass then calls apply_solution(), which
 * solves, lowers the statuses and reports changes to the partition. Both node types own their
 * sub-problem and write themselves into the resolving_node of its members. A later claim
 * overwrites an earlier one, and the kept node reads that field to see which members are still its
 * own.
 */
#include "resolution/internal/subproblem_node.h"

#include "graph/analysis/rigid_motion.h"
#include "graph/constraints/d_node.h"
#include "graph/unknowns/e_node.h"
#include "host/context.h"
#include "numeric/statuses.h"
#include "numeric/subproblem.h"
#include "partition/partition.h"
#include "resolution/apply_solution.h"

#include <algorithm>

namespace rkn {
namespace {

void claim_members(const subproblem& problem, g_node& owner) {
    for (const member_record& member : problem.members) member.node->resolving_node = &owner;
}

// Linear equations do not count; one non-linear equation among the entries is enough.
bool has_host_equation(const subproblem& problem) {
    return std::any_of(problem.entries.begin(), problem.entries.end(), [](const constraint_entry& entry) {
        return entry.node->as_e_node() && !entry.node->as_e_node()->is_linear();
    });
}

// The fixed members are not solved for here, but motion in them changes what the solved members
// are measured against.
bool boundary_has_moved(const subproblem& problem) {
    return std::any_of(
        problem.fixed_members.begin(), problem.fixed_members.end(),
        [](const member_record& fixed) { return fixed.node->flags.changed || fixed.node->is_moved(); });
}

// The half-edges, at the members, of the constraints that lead out of the sub-problem.
edge_stack leaving_edges(const subproblem& problem) {
    edge_stack leaving;
    for (const constraint_entry& entry : problem.entries) {
        // Equations and constraints without a half-edge have no end to follow, so they are passed
        // over.
        if (!entry.node->as_d_node() || !entry.node->first_half_edge) continue;
        const d_node& constraint = entry.node->as_d_node()->source_d_node();
        const bool first_inside = subproblem_has_member(problem, constraint.first());
        // Differing answers mean that the constraint crosses the boundary, and the half-edge on
        // the inner side is taken. With both ends inside, or both outside, nothing is pushed.
        if (first_inside != subproblem_has_member(problem, constraint.second()))
            leaving.push(first_inside ? &constraint.first_edge() : &constraint.second_edge());
    }
    return leaving;
}

bool holds_member_of_unchanged_set(const subproblem& problem) {
    return std::any_of(problem.members.begin(), problem.members.end(),
                       [](const member_record& member) { return left_a_set_not_changed(*member.node); });
}

} // namespace

subproblem_node::subproblem_node(std::unique_ptr<subproblem> problem, node_list& resolved)
    : internal_node(resolved, class_tag, internal_node_kind::subproblem), problem_(std::move(problem)) {
    // The parameter was emptied by the move above, so the body reads the member problem_.
    claim_members(*problem_, *this);
    set_status(node_status::resolved);
    // An iteration starts from where the last solve ended.
    for (const member_record& member : problem_->members) member.node->refresh_geometry(false, false, true);
    for (const constraint_entry& entry : problem_->entries) entry.node->set_position_state(false);
}

subproblem_node::~subproblem_node() = default;

// A false result is kept for a solve that failed. A dependent system and a set put back earlier
// both answer true, after recording their state on the partition or the members.
bool subproblem_node::apply_solution(const solve_request& request) {
    if (!is_resolved()) return true;
    // A member that left its set is one body with it: once a failure earlier in this pass has put the set
    // back and reported it not changed, the problem is not solved, and its members stay where they were.
    if (holds_member_of_unchanged_set(*problem_)) {
        // A check must leave statuses and marks untouched.
        if (request.check_only) return true;
        subproblem_mark_members(*problem_, false);
        for (const member_record& member : problem_->members) member.node->set_not_changed(true);
        set_status(node_status::under_defined);
        return true;
    }
    partition& p = *owner_partition();
    const solve_result result = subdiagram_solve(*problem_, {request.report, request.move});
    if (result == solve_result::dependent) {
        // This path returns before demote_resolved(), which would otherwise notify the
        // constraints.
        notify_constraints();
        if (request.mark_changed) p.value_state = changed_values::all_affected;
        p.solve_ok = false;
        return true;
    }
    // The statuses are lowered before the result is tested, so a failed solve leaves its members
    // under-defined too.
    demote_resolved();
    if (result == solve_result::failed) return false;

    if (request.mark_changed) {
        // A non-linear equation can carry a change to values beyond this group, so all values are
        // reported as affected.
        if (has_host_equation(*problem_)) p.value_state = changed_values::all_affected;
        // The group counts as changed if its own members moved or if something on its fixed
        // boundary did.
        if (problem_->moved || boundary_has_moved(*problem_)) mark_changed();
    }
    return true;
}

void subproblem_node::demote_resolved() {
    subproblem_member_pass(*problem_, node_status::under_defined);
    subproblem_mark_repeating(*problem_);
    set_status(node_status::under_defined);
    notify_constraints();
}

void subproblem_node::notify_constraints() {
    for (const constraint_entry& entry : problem_->entries) entry.node->attach_unknown();
}

// The help points of coincidences are brought up to date first, because the solve that follows
// starts from them. The argument is not used.
bool subproblem_node::snap_to_neighbours(bool) {
    for (const constraint_entry& entry : problem_->entries)
        if (d_node* constraint = entry.node->as_d_node(); constraint && constraint->is(d_type::coincident))
            constraint->update_help_points();
    return is_solved(subdiagram_solve(*problem_, {}));
}

// Internal unknowns are skipped because they stand for no geometry; a group made up of them alone
// gives null, which both callers test for.
g_node* subproblem_node::first_geometry_member() const {
    for (const member_record& member : problem_->members)
        if (!member.node->is_a(node_class::internal_unknown)) return member.node;
    return nullptr;
}

void subproblem_node::walk_parameters(bool move_back, g_node* second, bool strict, traversal_mark* mark) {
    if (g_node* member = first_geometry_member()) member->walk_parameters(move_back, second, strict, mark);
}

void subproblem_node::refresh_marked_component(traversal_mark& mark) {
    if (g_node* member = first_geometry_member()) member->refresh_marked_component(mark);
}

// The members take the status first, and it then spreads through the constraints that lead out of
// the group.
void subproblem_node::spread_status(node_status code) {
    subproblem_member_pass(*problem_, code);
    propagate_over_cycle(*this, leaving_edges(*problem_), code);
}

void subproblem_node::record_statistics() {
    current_statistics().raise_to(counter::max_subdiagram_size, static_cast<int>(problem_->members.size()));
}

bool subproblem_node::counts_as_well_defined() { return subproblem_chirality_decided(*problem_); }

bool subproblem_node::search_edges(edge_stack& edges) {
    for (half_edge* edge : leaving_edges(*problem_)) edges.push(edge);
    return false;
}

kept_subproblem_node::kept_subproblem_node(std::unique_ptr<subproblem> problem, node_list& resolved,
                                           node_list& unresolvable)
    : internal_node(resolved, class_tag, internal_node_kind::kept_subproblem), problem_(std::move(problem)),
      partition_(*owner_partition()) {
    // The members go back to the unresolvable list before this node claims them, and the partition
    // is given a plain pointer while ownership stays here.
    subproblem_return_and_mark(*problem_, unresolvable);
    claim_members(*problem_, *this);
    partition_.kept_subproblems.push_back(problem_.get());
}

// The body runs before problem_ is destroyed, so the pointer can still be compared. The partition
// must outlive this node.
kept_subproblem_node::~kept_subproblem_node() { std::erase(partition_.kept_subproblems, problem_.get()); }

// Nothing is solved here, so the result is true in every pass.
bool kept_subproblem_node::apply_solution(const solve_request& request) {
    demote_resolved();
    if (request.mark_changed) mark_changed();
    return true;
}

void kept_subproblem_node::demote_resolved() {
    // A member that a later sub-problem took over and solved is that one's to report: marking it not
    // changed here would hide its motion from the host. Once every member is taken over, so are the
    // constraints between them.
    const auto still_held = [this](const member_record& member) {
        return member.node->resolving_node == this;
    };
    // With three members of which a later sub-problem claimed two, the marking still runs for the
    // third, and passing this node lets the pass tell them apart. With all three claimed it is
    // skipped.
    if (std::any_of(problem_->members.begin(), problem_->members.end(), still_held))
        subproblem_mark_members(*problem_, false, this);
    if (is_resolved()) set_status(node_status::under_defined);
}

subproblem_node& plan_subproblem(std::unique_ptr<subproblem> problem, node_list& resolved,
                                 node_list& unknown) {
    // The local pointer is empty after this call, so the hand-over below reaches the sub-problem
    // through the node.
    subproblem_node& node = *new subproblem_node(std::move(problem), resolved);
    node.serial = node.owner_partition()->next_resolution_number();
    subproblem_hand_over(*node.subproblem_object(), resolved, unknown);
    return node;
}

} // namespace rkn
