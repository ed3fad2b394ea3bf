/*
 * Turns the outcome of a solve or of a row analysis into statuses on the members, entries, radii
 * and parameter nodes of a sub-problem. Marking keeps one order: a plain status for everything
 * first, then over-definition from the flags of dependent rows, and last over_definition_spread,
 * which carries it along relations that have no rows. subproblem_partial_solve runs this whole
 * chain and reads the statuses back before it overwrites them. The lists that receive the nodes
 * belong to the caller.
 */
#include "numeric/statuses.h"

#include "foundation/deep_call.h"
#include "graph/constraints/parameters/p_node.h"
#include "host/context.h"
#include "numeric/entries.h"
#include "numeric/solve/system.h"
#include "resolution/internal/structure_node.h"

namespace rkn {
namespace {

void set_member_status(g_node& node, node_status status) {
    node.set_status(status);
    node.set_members_status(status);
    for (half_edge& edge : node.radius_edges.attached()) edge.holder().set_status(status);
}

void set_p_node_statuses(const subproblem& sub, const d_node& constraint, node_status status) {
    if (!constraint.has_p_node) return;
    // A parameter node follows the curve it lies on, so it is left alone when that curve is
    // neither a member nor a fixed member here.
    for (const half_edge* end : ends_of(constraint))
        if (p_node* parameter = p_node_at(*end); parameter && is_member_or_fixed(sub, end->node()))
            parameter->set_status(status);
}

void mark_dependent_equations(const equation_list& equations, const std::vector<bool>& independent) {
    for (const auto& equation : equations) {
        if (!equation->has_rows()) continue;
        // There may be fewer flags than rows. With first_row 4, row_count 3 and 6 flags, rows 4
        // and 5 are looked at and row 6 stays unjudged. One dependent row is enough to mark the
        // whole equation.
        const int end =
            std::min(equation->first_row + equation->row_count, static_cast<int>(independent.size()));
        for (int row = equation->first_row; row < end; ++row)
            if (!independent[row]) equation->mark_over_defined();
    }
}

// Nodes that share unknowns have no rows for the relations that make them do so. When two of them are over
// defined, so are the relations on the way from the one to the other.
class over_definition_spread {
public:
    over_definition_spread(subproblem& sub, relation_class relation) : sub_(sub), relation_(relation) {}

    void run() {
        for (const member_record& member : sub_.members) {
            g_node& node = *member.node;
            const int id = relation_ == relation_class::location ? node.location_id() : node.direction_id();
            if (id == 0 || !is_over_defined(node)) continue;
            // Each walk starts afresh, so a node that an earlier one reached still spreads its own.
            reached_.clear_all();
            walk(node).run();
        }
    }

private:
    static bool is_over_defined(g_node& node) { return member_node_of(node).is(node_status::over_defined); }

    // Goes depth first, with path_ holding the constraints from the start to the current node.
    // Each co_await finishes the far node's walk before the constraint is popped, so the path is
    // right whenever an over-defined node is met. The start is itself over defined, so meeting a
    // second such node condemns everything between them.
    deep_call walk(g_node& node) {
        reached_.set(node);
        for (half_edge& edge : node.all_edges()) {
            const half_edge& deciding = node.is_fixed_geometry() ? edge.partner() : edge;
            d_node& constraint = edge.constraint();
            if (deciding.is_detached() || !constraint.merges(relation_) || !has_entry(constraint) ||
                reached_.is_set(edge.far_node()))
                continue;
            path_.push_back(&constraint);
            if (is_over_defined(edge.far_node())) condemn_path();
            co_await walk(edge.far_node());
            path_.pop_back();
            condemned_ = std::min(condemned_, path_.size());
        }
        // Besides constraints, the walk follows merged members: from a merged node to its target,
        // and from a target to the twins merged into it. These steps put nothing on the path, as
        // no constraint stands for them. A merged node stops after its target, from which its
        // twins are reached.
        if (node.is_fixed_geometry() || !node.member) co_return;
        const member_record* target = node.member->merged_into;
        if (target && !reached_.is_set(*target->node)) co_await walk(*target->node);
        if (target) co_return;
        for (g_node* twin : members_of_original(sub_, node))
            if (twin->member->merged_into == node.member && !reached_.is_set(*twin)) co_await walk(*twin);
    }

    // Marks only what is new on the path. After a, b, c are condemned the count is 3; popping c
    // lowers it to 2, so if d comes next and is condemned, the loop starts at index 2 and touches
    // d alone.
    void condemn_path() {
        for (; condemned_ < path_.size(); ++condemned_) {
            d_node& constraint = *path_[condemned_];
            constraint.set_status(node_status::over_defined);
            for (const half_edge* end : ends_of(constraint)) {
                member_node_of(end->node()).set_status(node_status::over_defined);
                end->node().set_status(node_status::over_defined);
            }
        }
    }

    subproblem& sub_;
    relation_class relation_;
    node_set reached_;
    std::vector<d_node*> path_;
    std::size_t condemned_ = 0; // of the path, from its start
};

} // namespace

void spread_over_definition(subproblem& sub) {
    over_definition_spread(sub, relation_class::location).run();
    over_definition_spread(sub, relation_class::direction).run();
}

void subproblem_member_pass(subproblem& sub, node_status status, node_list* list) {
    const node_status capped = std::min(status, node_status::resolved);
    for (const member_record& member : sub.members) {
        set_member_status(*member.node, status);
        // set_member_status has just given the uncapped status to all attached radii, so the cap
        // for walk-through ones has to come after it. An inconsistent status is left as it is.
        if (status_is_not_consistent(status)) continue;
        for (half_edge& edge : member.node->radius_edges.attached())
            if (edge.holder().walk_through()) edge.holder().set_status(capped);
    }
    for (const constraint_entry& entry : sub.entries) {
        entry.node->set_status(capped);
        if (const d_node* constraint = entry.node->as_d_node()) set_p_node_statuses(sub, *constraint, status);
    }
    if (list) subproblem_return_members(sub, *list);
}

void subproblem_return_members(subproblem& sub, node_list& list) {
    for (const member_record& member : sub.members) member.node->move_to(list);
    for (const member_record& fixed : sub.fixed_members) {
        g_node& node = *fixed.node;
        if (!node.is_fixed_or_frozen() && !node.parent_set()) node.move_to(list);
    }
}

void subproblem_mark_members(subproblem& sub, bool spread, const g_node* holder) {
    // The reset has to come before the rows are marked, or it would wipe out their over-defined
    // marks, and the spread comes last because it starts from those marks. The holder filter
    // applies to members only; entries are reset in either case.
    for (const member_record& member : sub.members)
        if (!holder || member.node->resolving_node == holder)
            set_member_status(*member.node, node_status::not_changed);
    for (const constraint_entry& entry : sub.entries) entry.node->set_status(node_status::not_changed);
    mark_dependent_equations(sub.equations, sub.independent_rows);
    mark_dependent_equations(sub.inequality_watches, sub.independent_rows);
    if (spread) spread_over_definition(sub);
}

void subproblem_return_and_mark(subproblem& sub, node_list& list) {
    subproblem_return_members(sub, list);
    subproblem_mark_members(sub, false);
}

void subproblem_mark_non_algebraic(subproblem& sub, node_list& unresolvable, node_list& unknown) {
    for (const member_record& member : sub.members) {
        set_member_status(*member.node, node_status::non_algebraic);
        member.node->move_to(unresolvable);
    }
    for (const constraint_entry& entry : sub.entries) {
        entry.node->set_status(node_status::non_algebraic);
        entry.node->set_status_and_release(node_status::non_algebraic);
    }
    // This waits for a second loop, so that all entries are released before the first one is asked
    // whether it is unlinked.
    for (const constraint_entry& entry : sub.entries) entry.node->pass_if_unlinked(unknown);
}

bool subproblem_partial_solve(subproblem& sub) {
    // A row counts as independent only when it is so at a second position too.
    jig_unknowns(sub, 0.1);
    const rank_result nearby = rank_of_rows(sub, {.want_flags = true});
    subproblem_member_pass(sub, node_status::not_changed);
    mark_dependent_equations(sub.equations, sub.independent_rows);
    mark_dependent_equations(sub.equations, nearby.independent);
    spread_over_definition(sub);

    // Writes back to the flags what the second position and the spread have added. An entry with
    // served_by of 0 or more has its rows in the equation of the entry at that index, so that
    // equation's first row is the one cleared.
    for (const constraint_entry& entry : sub.entries) {
        const constraint_equation* equation =
            (entry.served_by < 0 ? entry : sub.entries[entry.served_by]).equation;
        if (entry.node->is(node_status::over_defined) && equation && equation->has_rows() &&
            equation->first_row < static_cast<int>(sub.independent_rows.size()))
            sub.independent_rows[equation->first_row] = false;
    }
    // The answer has to be taken here, while sound items still read not_changed; the pass below
    // sets them all to unresolved.
    const auto is_sound = [](const auto& item) { return item.node->is(node_status::not_changed); };
    const bool something_left = any_of(sub.members, is_sound) || any_of(sub.entries, is_sound);
    subproblem_member_pass(sub, node_status::unresolved);
    return something_left;
}

// Whether a repeat holds is asked of the solve: a re-evaluation measures it where the solve put its ends, as
// an evaluation does.
void subproblem_mark_repeating(subproblem& sub) {
    for (d_node_base* node : sub.repeating) {
        if (!node->check_satisfied({.pass = check_pass::shared_value_only, .ends = check_ends::solved}))
            continue;
        node->set_status(node_status::over_defined);
        if (const d_node* constraint = node->as_d_node())
            for (const half_edge* end : ends_of(*constraint))
                end->node().set_status(node_status::over_defined);
    }
}

int subproblem_count_configurations(const subproblem& sub) {
    int total = 0;
    node_set counted;
    for (const constraint_entry& entry : sub.entries) {
        if (entry.state != entry_state::value_bound) continue;
        if (entry.node->as_r_node()) ++total;
        d_node* constraint = entry.node->as_d_node();
        if (!constraint) continue;
        structure_node* structure = constraint->structure();
        // A structure adds its configuration once, however many of its constraints are bound:
        // three bound constraints with configuration 2 add 2, not 6. Those of a midpoint node are
        // each counted, and so are constraints without a structure.
        if (!structure || structure->is_midpoint_node() || counted.set(*structure))
            total += constraint->configuration();
    }
    if (total > 0) current_statistics().add(counter::num_occ_used);
    return total;
}

} // namespace rkn
