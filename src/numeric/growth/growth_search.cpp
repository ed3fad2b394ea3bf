#include "numeric/growth/growth_search.h"

#include "foundation/scoped_value.h"
#include "host/context.h"
#include "host/statistics.h"
#include "kinds/chains/chain_node.h"
#include "numeric/entries.h"
#include "numeric/growth/growth_round.h"
#include "numeric/growth/growth_walks.h"
#include "numeric/statuses.h"
#include "partition/partition.h"
#include "partition/partitioned_model.h"
#include "partition/solve_passes.h"

#include <algorithm>

namespace rkn {
namespace {

constexpr std::size_t most_members = 250;
constexpr double most_work = 1e6; // the sum, over all attempts, of the cube of the number of rows

// Puts the constraints and terms of a sub-problem back into the graph for as long as it lives.
class attachment_scope {
public:
    explicit attachment_scope(const subproblem& sub) {
        std::vector<half_edge*> terms;
        for (const member_record& member : sub.members)
            for (half_edge& term : member.node->terms.all()) terms.push_back(&term);
        const std::vector<d_node*> constraints = constraints_of(sub);
        for (auto constraint = constraints.rbegin(); constraint != constraints.rend(); ++constraint)
            for (half_edge* end : ends_of(**constraint)) attach(*end);
        for (auto term = terms.rbegin(); term != terms.rend(); ++term) attach(**term);
    }

    ~attachment_scope() {
        for (half_edge* edge : attached_) edge->detach();
    }

    attachment_scope(const attachment_scope&) = delete;
    attachment_scope& operator=(const attachment_scope&) = delete;

private:
    void attach(half_edge& edge) {
        if (edge.is_attached()) return;
        edge.attach();
        attached_.push_back(&edge);
    }

    std::vector<half_edge*> attached_;
};

// Takes a node back to where the pass started; one that is dragged, to where the host has put it. A
// re-evaluation starts its pass from where the evaluation before began: a node put back there would be
// solved afresh from a place that the host no longer shows, and an unchanged sketch would land elsewhere at
// every re-evaluation. There the node goes back to where the host has it, as a failure puts it back.
enum class rewind_target { pass_start, host_place };

void rewind(g_node& node, rewind_target target) {
    if (node.is_parameter_like()) return;
    if (has_free_move(node))
        node.geometry().reset_mode_transform();
    else
        node.geometry().refresh_mode_transform(target == rewind_target::host_place);
}

class grown_subproblem final : public subproblem {
public:
    explicit grown_subproblem(g_node& failed_node)
        : subproblem(nullptr, gather_scope::component), failed_node_(failed_node) {}

    bool solves_partition() const override { return true; }
    bool is_growth_search() const override { return true; }

    // What was dependent in the failed node's own sub-problem is dependent here too.
    void setup_members() override {
        subproblem::setup_members();
        if (const subproblem* own = failed_node_.subproblem_object())
            for (const constraint_entry& entry : own->entries)
                if (subproblem_has_entry(*this, *entry.node) && has_entry(*entry.node))
                    entry.node->solver_record()->state = entry.state;
    }

    void prepare_solve() override {
        partition& part = *failed_node_.owner_partition();
        const bool re_evaluation = part.kind == evaluation_kind::re_evaluation;
        const bool incremental = is_drag(part.kind) || re_evaluation;
        const rewind_target target = re_evaluation ? rewind_target::host_place : rewind_target::pass_start;
        node_set displaced;
        for (const member_record& member : members) {
            g_node& node = *member.node;
            if (node.is_parameter_like() ||
                !(incremental || node.is_ellipse() || node.is(geometry_kind::parametric)))
                continue;
            displaced.set(node);
            rewind(node, target);
            if (node.member_list())
                for (g_node& carried : *node.member_list()) rewind(carried, target);
        }
        for (const member_record& member : fixed_members) displaced.set(*member.node);
        if (!in_trial_mode()) return;
        // The failed node's own solve can leave it where the real pass has it, the trial's displacement
        // undone; left there, a node that nothing holds would read as held.
        displaced.set(failed_node_);
        jig_resolved(part, 1, &displaced);
    }

private:
    g_node& failed_node_;
};

class growth_search {
public:
    growth_search(g_node& failed_node, solve_request request)
        : failed_node_(failed_node), part_(*failed_node.owner_partition()), request_(request),
          grown_(failed_node), sub_(failed_node) {}

    growth_result run() {
        if (!grow_until_solved()) return growth_result::gave_up;
        return solve_followers() ? growth_result::solved : growth_result::follow_up_failed;
    }

private:
    bool grow_until_solved() {
        std::array<std::size_t, 3> tried{};
        double work = 0;
        for (bool first = true; work <= most_work; first = false) {
            if (!grown_.grow(sub_) || !(first || grown_.has_grown()) || sub_.members.size() > most_members)
                return false;
            const std::array sizes{sub_.members.size(), sub_.entries.size(), sub_.fixed_members.size()};
            if (std::exchange(tried, sizes) == sizes) continue;
            if (try_solve()) return true;
            work += std::pow(sub_.row_count, 3);
        }
        return false;
    }

    solve_result solve() {
        const attachment_scope attached(sub_);
        subproblem_detect_constrained(sub_);
        return subdiagram_solve(
            sub_,
            {.report_rank_deficiency = request_.report, .realign = request_.move, .restore_first = true});
    }

    bool try_solve() {
        subproblem_prepare(sub_);
        solve_result result = solve();
        if (!is_solved(result) && grown_.let_set_copies_go(sub_)) {
            subproblem_prepare(sub_);
            result = solve();
        }
        if (!is_solved(result) || !dependents_hold()) return false;

        if (!in_trial_mode()) {
            part_.core.last_chance_used = true;
            current_statistics().add(counter::last_chance_solv_used);
        }
        const bool exact = result == solve_result::solved && all_of(sub_.fixed_members, [](const auto& held) {
                               return held.node->current_mode_word() != mode_result::partial;
                           });
        for (const member_record& member : sub_.members)
            member.node->set_mode_value(exact ? mode_result::full : mode_result::partial);
        flag_followers();
        failed_node_.set_status(node_status::under_defined);
        subproblem_member_pass(sub_, node_status::under_defined);
        return true;
    }

    // A row left out as following from the others was judged so where the solve began: where the solve ends
    // it must hold too, or the wider problem met only the rest.
    bool dependents_hold() const {
        return std::all_of(sub_.entries.begin(), sub_.entries.end(), [](const constraint_entry& entry) {
            return entry.state != entry_state::value_bound || entry.node->check_satisfied({});
        });
    }

    void flag_followers() const {
        std::vector<g_node*> members;
        for (const member_record& member : sub_.members) members.push_back(member.node);
        const std::vector<g_node*> reached = collect_followers(members, grown_.chains);
        const bool any_stale = any_of(reached, [](const g_node* node) {
            return !node->is_parameter_like() && !node->geometry().state_flag();
        });
        for (g_node* node : reached) {
            if (!any_stale && !subproblem_has_member(sub_, *node))
                node->flags.solve_again = true;
            else if (any_stale || request_.mark_changed)
                node->flags.changed = true;
        }
    }

    bool solve_followers() {
        node_set suspended, none;
        for (g_node& node : part_.resolved_list) {
            if (&node == &failed_node_) break;
            if (subproblem_has_member(sub_, node)) continue;
            node.detach_constraints();
            suspended.set(node);
        }
        for (ring_member* node : grown_.dropped.visited())
            static_cast<g_node*>(node)->set_status(node_status::resolved);
        const bool dropped_solved = solve_again(grown_.dropped, suspended);
        // A touched marker carries its set onto the sources that the solve moved, whatever became of the
        // dropped nodes: left alone, the set would stay where its members no longer are.
        return solve_again(grown_.touched, none) && dropped_solved;
    }

    // Goes through the plan, giving the suspended nodes their links back as their turn comes.
    bool solve_again(const node_set& chosen, const node_set& suspended) {
        const scoped_value no_nesting(part_.growth_search_allowed, false);
        bool all_solved = true;
        for (g_node& node : part_.resolved_list) {
            if (suspended.is_set(node)) node.attach_constraints();
            if (!chosen.is_set(node)) continue;
            const bool solved = solve_node(node);
            if (part_.solved_mark && solved) part_.solved_mark->set(node);
            if (part_.solved_mark && !solved) part_.solved_mark->clear(node);
            all_solved &= solved;
        }
        part_.solve_ok &= all_solved;
        return all_solved;
    }

    bool solve_node(g_node& node) const {
        node.clear_bound_flags();
        if (auto* chain = node_cast<chain_node>(node))
            return chain->apply_unlocked({.report = request_.report, .mark_changed = request_.mark_changed});
        return partition_solve_node(part_, node, request_.report, request_.mark_changed);
    }

    g_node& failed_node_;
    partition& part_;
    solve_request request_;
    growth_set grown_; // owns constraints that the sub-problem refers to
    grown_subproblem sub_;
};

} // namespace

growth_result growth_search_run(g_node& failed_node, bool report_rank_deficiency, bool realign,
                                bool flag_members) {
    return growth_search(failed_node,
                         {.report = report_rank_deficiency, .move = realign, .mark_changed = flag_members})
        .run();
}

} // namespace rkn
