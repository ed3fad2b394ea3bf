// Decides whether nodes that no construction places can be solved numerically.
#include "curves/measure/dependence.h"
#include "graph/queries/collections.h"
#include "host/context.h"
#include "numeric/assembly/assembly.h"
#include "numeric/assembly/gauge.h"
#include "numeric/assembly/member_setup.h"
#include "numeric/assembly/unknown_sharing.h"
#include "numeric/entries.h"
#include "numeric/solve/damped_solve.h"
#include "numeric/solve/repeated_lengths.h"
#include "numeric/solve/screening.h"
#include "numeric/solve/system.h"
#include "numeric/statuses.h"
#include "resolution/apply_solution.h"

namespace rkn {
namespace {

constexpr int max_over_definition_size = 5000;

// Only curves with a driver that has moved are re-evaluated; the others keep their shape. It runs
// twice in a partition solve: before the members are prepared, and at the end in original position
// mode.
void fixed_dependent_refresh(const subproblem& sub) {
    for (const member_record& fixed : sub.fixed_members) {
        if (!is_dependent_curve(*fixed.node)) continue;
        node_stack drivers;
        mark_dependence_neighbours(*fixed.node, drivers, false);
        if (any_of(drivers, [](const g_node* driver) { return driver->is_moved(); }))
            node_reevaluate(*fixed.node, true);
    }
}

// Nothing holds it, and its rows leave no room for it to move as a whole.
bool overdetermined_though_free(const subproblem& sub) {
    // The cheap counts come first, and overdetermined_modulo_rigid runs only when they leave the
    // matter open. With 10 unknowns, 8 rows go on to that test (10 < 11), while 7 rows answer
    // false at once (10 < 10 fails).
    return sub.constant_count == 0 && sub.has_geometry && sub.unknown_count < sub.row_count + 3 &&
           overdetermined_modulo_rigid(sub);
}

// The order of the matrices that the analysis decomposes. Rows that are copies of another are folded into it
// first, so a length given many times over counts once.
int dense_order(const subproblem& sub) {
    if (sub.dimension() <= max_over_definition_size) return sub.dimension();
    // Copies are looked for only past the limit: 6000 rows with 1500 copies and 4000 unknowns give
    // max(4500, 4000) = 4500, which fits.
    const int copies = static_cast<int>(repeated_lengths(sub, twins_taken::merged).size());
    return std::max(sub.row_count - copies, sub.unknown_count);
}

bool is_candidate(const subproblem& sub, path_options options, bool special) {
    const bool surplus_rows = sub.row_count > sub.unknown_count;
    // Surplus rows rule out an unconstrained sub-problem unless this is the analysis pass and the
    // folded order stays within the limit. The test must precede the analyse_overdefined shortcut,
    // which would otherwise admit matrices of any size.
    if (surplus_rows && !sub.constrained &&
        (!options.analysis_pass || dense_order(sub) > max_over_definition_size))
        return false;
    if (options.analyse_overdefined) return true;
    if (!special && (surplus_rows || overdetermined_though_free(sub))) return false;
    return sub.scope == gather_scope::component || !walk_through_cycle(sub);
}

struct verdict {
    path_result result = path_result::not_solved;
    // Stays 0 where a solution is accepted without a rank ratio, as after the quick test for
    // driven curves.
    double conditioning = 0;
};

verdict find_over_definition(subproblem& sub, path_options options) {
    sub.independent_rows = rank_of_rows(sub, {.want_flags = true}).independent;
    // A partial solve needs some but not all rows independent: 4 of 6 qualifies, 0 or 6 of 6 does
    // not. The flags are stored in the sub-problem before subproblem_partial_solve is called.
    const auto rows = sub.independent_rows.begin();
    const auto independent = std::count(rows, rows + sub.row_count, true);
    const bool partly = independent > 0 && independent < sub.row_count && options.analysis_pass &&
                        options.analyse_overdefined && subproblem_partial_solve(sub);
    return {partly ? path_result::partly_solved : path_result::not_solved};
}

verdict judge_by_rank(subproblem& sub, path_options options) {
    jig_unknowns(sub, 1.0);
    const rank_result ranks = rank_of_rows(sub, {.strict = sub.nearly_singular});
    // Full row rank is accepted without a damped solve, for example rank 4 and gap 1 with 5 rows,
    // unless the sub-problem is free and still overdetermined.
    if (ranks.rank + ranks.gap == sub.row_count)
        return overdetermined_though_free(sub) ? verdict{} : verdict{path_result::solved, ranks.ratio};

    // A single row skips the damped solve and ends as not solved, since no count of independent
    // rows lies strictly between 0 and 1. Its independence flag is still recorded on the way.
    switch (sub.row_count == 1 ? damped_result::not_solved : partition_damped_solve(sub, ranks)) {
    case damped_result::solved_with_dependent_rows:
        // The first ratio serves again only if the sub-problem was left as it was first looked at;
        // otherwise the rows are ranked anew, so that the conditioning fits the present state.
        return {path_result::solved, sub.left_as_first_look ? ranks.ratio : rank_of_rows(sub).ratio};
    case damped_result::solved: return {path_result::solved};
    case damped_result::not_solved: return find_over_definition(sub, options);
    default: return {};
    }
}

int unused_freedom_count(const subproblem& sub) {
    int count = 0;
    for (const member_record& member : sub.members)
        for (int i = 0; i < member.freedom_count; ++i)
            count += member.freedoms[i].state == freedom_state::unused;
    return count;
}

// Twin points held on one spot by coincidences are taken as one where the drawing is too long for the search
// otherwise, as when many points stand on one spot. Their coincidences need no rows: all of them can hold at
// once whatever else holds, so none of them can be found dependent on the others.
bool build_for_analysis(subproblem& sub, assembly_purpose purpose) {
    sub.merges_twins = false;
    if (!subproblem_build_system(sub, {purpose}).built) return false;
    if (purpose != assembly_purpose::over_definition_analysis ||
        sub.unknown_count <= max_unknowns_to_search || !has_twin_points(sub))
        return true;
    // The first build has already set up the members, so they are reset before the system is built
    // again with twins merged.
    subproblem_reset_members(sub);
    sub.merges_twins = true;
    return subproblem_build_system(sub, {purpose}).built;
}

verdict analyse(subproblem& sub, path_options options, bool special) {
    const assembly_purpose purpose = options.analyse_overdefined ? assembly_purpose::over_definition_analysis
                                                                 : assembly_purpose::rank_analysis;
    if (!build_for_analysis(sub, purpose) || sub.unknown_count == 0) return {};
    // Unknowns without any row count as solved, unless all the entries are angular.
    if (sub.row_count == 0) return {entries_all_angular(sub) ? path_result::not_solved : path_result::solved};
    if (!is_candidate(sub, options, special)) return {};
    if (driven_curve_quick_test(sub)) {
        sub.pre_solved = true;
        return {path_result::solved};
    }
    const verdict found = judge_by_rank(sub, options);
    // Unused freedoms count as undetermined: 6 rows fully determine 5 unknowns with 1 unused
    // freedom, but not with none or 2.
    if (found.result == path_result::solved)
        sub.fully_determined = sub.row_count == sub.unknown_count + unused_freedom_count(sub);
    return found;
}

verdict analyse_and_put_back(subproblem& sub, path_options options) {
    const solve_links links(sub);
    // Must be set before the analysis, because judge_by_rank passes it on as the strict setting of
    // the rank test.
    sub.nearly_singular = any_of(sub.members, [&](const member_record& member) {
        const g_node& node = *member.node;
        return node.flags.hard_configuration ||
               (node.is_ellipse() && ellipse_near_circle(node, sub.model_size));
    });
    const bool special = has_special_entries(sub);
    const bool analysed = special || options.analyse_unsolved;
    const verdict found = analysed ? analyse(sub, options, special) : verdict{};

    for (const member_record& member : sub.members) member.node->refresh_mode_transform(false);
    for (const auto& equation : sub.equations) {
        equation->notify_parameters();
        equation->update_chirality();
    }
    // The system is built only when an analysis ran, so only then are the members reset, after the
    // equations have been notified.
    if (analysed) subproblem_reset_members(sub);
    return found;
}

} // namespace

path_result subproblem_solve_partition(subproblem& sub, double* conditioning, path_options options) {
    sub.gather();
    subproblem_collect_members(sub);
    if (subproblem_skip_test(sub)) return path_result::not_solved;
    sub.partition_mode = true;
    if (abort_requested()) return path_result::not_solved;

    fixed_dependent_refresh(sub);
    subproblem_prepare(sub);
    member_reorder(sub);
    const verdict found = analyse_and_put_back(sub, options);
    update_dependent_members(sub, true);
    // The scope lasts until the function returns, so the second refresh runs in original position
    // mode.
    const position_mode_scope as_drawn(position_mode::original);
    fixed_dependent_refresh(sub);

    // The caller's value is left untouched on every other result and on the early returns; a null
    // pointer is accepted.
    if (conditioning && found.result == path_result::solved) *conditioning = found.conditioning;
    return found.result;
}

} // namespace rkn
