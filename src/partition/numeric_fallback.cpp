#include "partition/numeric_fallback.h"

#include "host/context.h"
#include "kinds/sets/set_node.h"
#include "numeric/statuses.h"
#include "partition/partition.h"
#include "resolution/internal/subproblem_node.h"

#include <algorithm>

namespace rkn {

bool can_seed_subproblem(const g_node& node) {
    if (node.is_a(node_class::internal_unknown)) return false;
    if (node.parent_set()) return true;
    // Nor does held geometry. A scalable set that its fixed members keep in place is reached from what hangs
    // on it, which a sub-problem may solve with the set held as they make it.
    if (held_where_it_lies(node)) return false;
    return !node.is(node_status::non_algebraic) && !node.is_resolved() &&
           (!node.is_parameter_like() || node.is_variable());
}

namespace {

bool may_solve_numerically(const partition& p, const subproblem& problem) {
    return current_options().solve_non_algebraic || p.order_mode == solving_mode::relaxation ||
           has_special_entries(problem);
}

bool frees_a_held_set(const subproblem& problem) {
    return std::any_of(problem.members.begin(), problem.members.end(),
                       [&](const member_record& member) { return frees_held_set(problem, *member.node); });
}

// A set that its fixed members keep in place is held as they make it where that solves, so that the
// shape as drawn is kept and only what hangs on it moves; otherwise it may take the scale or the turn they
// leave it. Where that does not solve either (the rank can call it solved where the only solution collapses
// the set onto its pivot), the set is held, and that judgement stands unless it finds nothing.
std::unique_ptr<subproblem> analysed_subproblem(g_node& seed, gather_scope scope, bool final,
                                                path_result& result) {
    const bool analyse = final && scope == gather_scope::component;
    const path_options options{.analysis_pass = analyse,
                               .analyse_unsolved = current_options().analyse_unsolved,
                               .analyse_overdefined = analyse && current_options().analyse_overdefined};
    auto problem = std::make_unique<subproblem>(&seed, scope);
    result = subproblem_solve_partition(*problem, nullptr, options);
    if (!frees_a_held_set(*problem)) return problem;
    auto held = std::make_unique<subproblem>(&seed, scope);
    held->frees_held_sets = false;
    const path_result held_result = subproblem_solve_partition(*held, nullptr, options);
    if (result == path_result::solved && held_result == path_result::solved && subdiagram_solves(*held))
        return held;
    if (result == path_result::solved && subdiagram_solves(*problem)) return problem;
    if (result == path_result::solved || held_result != path_result::not_solved) {
        result = held_result;
        return held;
    }
    return problem;
}

// Answers whether the resolution loop should take over again.
bool try_subproblem_around(partition& p, g_node& seed, gather_scope scope, bool final) {
    path_result result = path_result::not_solved;
    auto problem = analysed_subproblem(seed, scope, final, result);
    if (abort_requested()) return false;

    if (result == path_result::partly_solved) {
        new kept_subproblem_node(std::move(problem), p.resolved_list, p.unresolvable_list);
        return false;
    }
    if (result == path_result::not_solved) {
        subproblem_return_members(*problem, p.unresolved_list);
        return false;
    }
    if (!may_solve_numerically(p, *problem)) {
        if (final)
            subproblem_mark_non_algebraic(*problem, p.unresolvable_list, p.unknown_list);
        else
            subproblem_return_members(*problem, p.unresolved_list);
        return !p.unknown_list.empty();
    }

    const subproblem& planned =
        *plan_subproblem(std::move(problem), p.resolved_list, p.unknown_list).subproblem_object();
    if (p.balance_accounting) p.balance.removed -= subproblem_count_configurations(planned);
    return true;
}

} // namespace

bool numeric_solve_unresolved(partition& p, gather_scope scope, bool final) {
    node_list untried(&p);
    p.unresolved_list.move_members_to(&untried);
    bool progress = false;
    while (!progress && !untried.empty() && !abort_requested()) {
        g_node& seed = *untried.first();
        if (can_seed_subproblem(seed)) progress = try_subproblem_around(p, seed, scope, final);
        if (untried.holds(seed)) seed.move_to(p.unresolved_list);
    }
    if (abort_requested()) p.unresolvable_list.move_members_to(&p.unknown_list);
    untried.move_members_to(&p.unresolved_list);
    return progress;
}

} // namespace rkn
