/*
 * Moves rows in and out of a sub-problem as its bounds are violated or met. The rows past
 * assembled_row_count are numbered afresh on each update, so after a reported change the residual
 * must be computed again. Watches that keep switching are instead given rows at the end and
 * pinned, provided that the rank shows no dependency. Whether the solve follows a dimension shows
 * in the list that holds it, sub.equations or sub.pending_equations.
 */
#include "numeric/solve/inequalities.h"

#include "numeric/equations/inequality_equation.h"
#include "numeric/solve/system.h"
#include "numeric/statuses.h"

namespace rkn {
namespace {

inequality_equation& as_watch(const std::unique_ptr<constraint_equation>& equation) {
    return static_cast<inequality_equation&>(*equation);
}

// The watch's partner, whose variable is brought up to date when the solve does not follow it.
constraint_equation* measured_partner(subproblem& sub, const inequality_equation& watch) {
    const auto [equation, variable] = watch.partner();
    if (equation && equation->list == &sub.pending_equations) equation->write_back(*variable);
    return equation;
}

void append_rows(subproblem& sub, constraint_equation& equation, int& next_row) {
    next_row = equation.take_rows(next_row);
    // A watch stays in its own list, which the callers are looping over.
    if (equation.form() != equation_form::inequality) move_to_end(equation, sub.equations);
}

} // namespace

inequality_update update_active_inequalities(subproblem& sub, std::span<const double> residual,
                                             bool release_at_once) {
    int next_row = sub.assembled_row_count;
    bool changed = false, oscillating = false;
    for (const auto& item : sub.inequality_watches) {
        inequality_equation& watch = as_watch(item);
        // Comes before must_hold, as it may refresh the variable being bounded.
        constraint_equation* partner = measured_partner(sub, watch);
        const bool enforced = watch.must_hold();
        changed |= watch.record_state(enforced);
        oscillating |= watch.oscillates();

        if (enforced) {
            if (partner) {
                // Has to be asked before append_rows gives the partner its rows.
                changed |= !partner->has_rows();
                append_rows(sub, *partner, next_row);
            }
            append_rows(sub, watch, next_row);
            continue;
        }
        watch.state = row_state::deferred;
        if (!partner || partner->list != &sub.equations) continue;
        // Judged before append_rows renumbers the partner, while its rows still match the
        // residual. An unconverged dimension keeps its rows although its inequality has lost its
        // own.
        if (!release_at_once && partner->has_rows() && !partner->converged(residual, fine_tolerances(sub))) {
            append_rows(sub, *partner, next_row);
        } else {
            partner->state = row_state::deferred;
            move_to_end(*partner, sub.pending_equations);
            changed = true;
        }
    }
    sub.row_count = next_row;
    // Too many rows outranks oscillation, which outranks a plain change.
    if (sub.row_count > sub.unknown_count) return inequality_update::too_many_rows;
    if (oscillating) return inequality_update::oscillating;
    return changed ? inequality_update::changed : inequality_update::unchanged;
}

bool settle_oscillating_inequalities(subproblem& sub, bool report) {
    for (const auto& item : sub.inequality_watches) {
        inequality_equation& watch = as_watch(item);
        if (watch.has_rows() || !watch.oscillates()) continue;
        constraint_equation* partner = measured_partner(sub, watch);
        // Passing row_count itself makes it advance with each equation added.
        if (partner && partner->list == &sub.pending_equations) append_rows(sub, *partner, sub.row_count);
        append_rows(sub, watch, sub.row_count);
    }
    if (rows_dependent(sub, report)) return true;
    // Pinned only once the rows are known to be independent; this includes oscillating watches
    // that had rows already.
    for (const auto& item : sub.inequality_watches)
        if (as_watch(item).oscillates()) as_watch(item).forced = true;
    return false;
}

bool rows_dependent(subproblem& sub, bool report) {
    // Leaves independent_rows as it was.
    if (sub.row_count == 0) return false;
    rank_result ranking = rank_of_rows(sub, {.want_flags = true});
    sub.independent_rows = std::move(ranking.independent);
    const bool dependent = ranking.rank != sub.row_count;
    if (dependent && report) subproblem_mark_members(sub, true);
    return dependent;
}

} // namespace rkn
