#include "numeric/solve/newton.h"

#include "host/context.h"
#include "numeric/solve/ellipse_seed.h"
#include "numeric/solve/inequalities.h"
#include "numeric/solve/radius_guard.h"
#include "numeric/solve/system.h"

#include <utility>

namespace rkn {
namespace {

using equation = constraint_equation;

constexpr int max_steps = 40;
constexpr int max_steps_with_inequalities = 80;
constexpr int max_presolve_passes = 20;
constexpr int max_rank_retries = 7;
constexpr int max_profile_jigs = 10;

// A solve that still needs much back-tracking after its first steps is not going to converge.
constexpr int early_tries = 40;
constexpr int late_tries = 5;
constexpr int first_late_step = 5;
constexpr int presolve_tries = 10;

class newton_iteration {
public:
    newton_iteration(subproblem& problem, bool report, bool rank_retry)
        : sub_(problem), report_(report), rank_retry_(rank_retry) {}

    solve_result run() {
        ellipse_seed(sub_);
        set_fine_tolerances(sub_);
        forget_least_scale_holds(sub_);
        update_active_inequalities(sub_, residual_, true);
        tell(&equation::attach_parameter_owners);
        tell(&equation::resolve_degenerate_tangency);

        int limit = sub_.inequality_watches.empty() ? max_steps : max_steps_with_inequalities;
        if (sub_.row_count == 0) {
            result_ = solve_result::solved;
        } else if (sub_.row_count != sub_.assembled_row_count) {
            result_ = start_with_inequalities();
        } else if (sub_.row_count > sub_.unknown_count) {
            limit = 0;
        }
        if (!result_) measure();
        // Where the sharing of unknowns has left nothing to move, the rows that remain tie fixed geometry to
        // fixed geometry: they hold as they stand or not at all, and no count of rows against unknowns says
        // more.
        if (!result_ && sub_.unknown_count == 0 && sub_.inequality_watches.empty())
            result_ = converged(accuracy::fine) ? solve_result::solved : solve_result::failed;

        current_statistics().add(counter::subdiagram_num_calls, 1);
        const int steps = result_ ? 0 : take_steps(limit);
        current_statistics().add(counter::subdiagram_num_tot_loops, steps);
        current_statistics().raise_to(counter::worst_num_subdiagram_steps, steps);

        solve_result result = result_ ? *result_ : final_test();
        if (is_solved(result) && (some_set_held_at_least_scale(sub_) || some_set_shrunk_to_a_point(sub_)))
            result = solve_result::failed;
        if (is_solved(result)) {
            subdiagram_finish(sub_, result == solve_result::solved_loosely);
        } else {
            abandon_positions(sub_);
            tell(&equation::notify_parameters);
        }
        return result;
    }

private:
    enum class next { step, final_test, stop };

    template <class Operation>
    void tell(Operation operation) {
        for_each_equation(sub_.equations, operation);
    }
    bool ask(bool (equation::*question)()) { return ask_every_equation(sub_.equations, question); }
    void measure() { error_ = residual_norm2(sub_, residual_); }
    bool converged(accuracy wanted) { return subdiagram_converged(sub_, residual_, wanted); }

    next stop_with(solve_result result) {
        result_ = result;
        return next::stop;
    }

    // Answers the number of steps to count.
    int take_steps(int limit) {
        for (int k = 0; k < limit; ++k) {
            const next then = abort_requested() ? next::final_test : take_step(k);
            tell(&equation::drop_seam_links);
            if (then == next::final_test) return limit;
            if (then == next::stop) return gave_up_ ? limit + 1 : k;
        }
        return limit;
    }

    next take_step(int k) {
        tell(&equation::refresh_parameters);
        tell(&equation::retry_parameters);
        if (ask(&equation::take_changed)) measure();

        switch (update_active_inequalities(sub_, residual_, false)) {
        case inequality_update::unchanged: break;
        case inequality_update::changed: measure(); break;
        case inequality_update::too_many_rows: return stop_with(surplus_rows());
        case inequality_update::oscillating: return settle_oscillation();
        }

        if (converged(accuracy::fine))
            return stop_with(rank_step_ ? solve_result::solved_loosely : solve_result::solved);
        rank_step_ = false;
        if (ask(&equation::match_end_points)) measure();

        const linearisation jacobian = subproblem_fill_jacobian(sub_);
        std::optional<std::vector<double>> step = jacobian.newton_step(residual_);
        if (!step) {
            if (const std::optional<next> then = escape_singularity()) return *then;
            step = rank_reduced_step(jacobian);
        }
        if (!step) return switch_branch() ? next::step : give_up(solve_result::failed);

        if (k >= first_late_step) tries_ = late_tries;
        if (move_along(*step, jacobian, tries_)) return next::step;
        if (switch_branch()) return next::step;
        if (tries_ > 0) take_back_refused_step(*step);
        return next::final_test;
    }

    next give_up(solve_result result) {
        gave_up_ = true;
        return stop_with(result);
    }

    solve_result surplus_rows() {
        sub_.moved = true;
        if (!report_) return solve_result::failed;
        rows_dependent(sub_, true);
        return solve_result::dependent;
    }

    next settle_oscillation() {
        measure();
        if (converged(accuracy::resolution)) return stop_with(solve_result::solved_loosely);
        if (settle_oscillating_inequalities(sub_, report_))
            return give_up(report_ ? solve_result::dependent : solve_result::failed);
        measure();
        return next::step;
    }

    next jig(double factor) {
        jig_unknowns(sub_, factor);
        ++jig_count_;
        measure();
        return next::step;
    }

    // What to do about a singular Jacobian, short of a rank-reduced step.
    std::optional<next> escape_singularity() {
        if (!sub_.inequality_watches.empty()) {
            if (sub_.unknown_count >= sub_.row_count && jig_count_ == 0) return jig(10.0);
            if (rows_dependent(sub_, report_)) {
                sub_.moved = true;
                return stop_with(solve_result::dependent);
            }
        } else if (sub_.has_external_profile && jig_count_ < max_profile_jigs) {
            return jig(0.1);
        }
        if (converged(accuracy::resolution)) return stop_with(solve_result::solved_loosely);
        return std::nullopt;
    }

    std::optional<std::vector<double>> rank_reduced_step(const linearisation& jacobian) {
        if (!rank_retry_ || rank_retries_ == max_rank_retries) return std::nullopt;
        ++rank_retries_;
        std::optional<std::vector<double>> step = jacobian.rank_reduced_step(residual_);
        rank_step_ = step.has_value();
        return step;
    }

    // Once in a solve, the parameters that were parked at the ends of their curves are let go.
    bool switch_branch() { return !std::exchange(branch_switched_, true) && ask(&equation::release_frozen); }

    // Takes as much of the step as helps; false when none of it does.
    bool move_along(std::vector<double>& step, const linearisation& jacobian, int tries) {
        scale_step(step, std::min(1.0, jacobian.limit_ratio(step)));
        if (sub_.has_external_profile) reflect_radius_steps(sub_, step);

        if (!limit_step_for_radii(sub_, step, true)) {
            if (floor_small_radii(sub_, step, false)) measure();
            return true;
        }
        if (ask(&equation::take_changed)) {
            apply_step_to_members(sub_, step);
            floor_small_radii(sub_, step, true);
            measure();
            return true;
        }
        if (!back_track(step, tries)) return false;
        tell(&equation::snap_parameters);
        if (floor_small_radii(sub_, step, true)) measure();
        return true;
    }

    // Takes the step, then takes back half of what is left of it until the error is no larger than before.
    // When no part of it helps, the unknowns are left at the last part tried: a solve that goes on, on
    // another branch, goes on from there.
    bool back_track(std::vector<double>& step, int tries) {
        for (int attempt = 0; attempt < tries; ++attempt) {
            apply_step_to_members(sub_, step);
            tell(&equation::refresh_parameters);
            const double error = residual_norm2(sub_, residual_);
            if (error <= error_) {
                error_ = error;
                return true;
            }
            if (sub_.has_external_profile) undo_radius_reflections(sub_, step);
            scale_step(step, attempt == 0 ? -0.5 : 0.5);
            if (sub_.has_external_profile) reflect_radius_steps(sub_, step);
        }
        return false;
    }

    // Before the final test, the unknowns go back to where a step refused at every length began, so that
    // the residual it reads is that of the place the solve had reached. The last try of the step left them
    // at minus twice the part that would have come next.
    void take_back_refused_step(std::vector<double>& step) {
        if (sub_.has_external_profile) undo_radius_reflections(sub_, step);
        scale_step(step, 2.0);
        if (sub_.has_external_profile) reflect_radius_steps(sub_, step);
        apply_step_to_members(sub_, step);
        tell(&equation::refresh_parameters);
        measure();
    }

    solve_result final_test() {
        const inequality_update update = update_active_inequalities(sub_, residual_, false);
        if (update == inequality_update::too_many_rows) return solve_result::failed;
        if (update != inequality_update::unchanged) measure();
        return converged(accuracy::resolution) ? solve_result::solved_loosely : solve_result::failed;
    }

    // ---- A start with violated inequalities: the logical constraints go first, and may mend them.

    enum class presolve { failed, still_violated, satisfied };

    std::optional<solve_result> start_with_inequalities() {
        const presolve outcome = staged_presolve();
        if (outcome == presolve::failed) return solve_result::failed;
        if (outcome == presolve::still_violated && report_) return surplus_rows();
        return std::nullopt;
    }

    presolve staged_presolve() {
        number_up_to(value_mode::at_once);
        const bool overfull = update_active_inequalities(sub_, {}, true) == inequality_update::too_many_rows;
        const presolve outcome = overfull ? presolve::still_violated : presolve_passes();

        std::vector<equation*> on_demand;
        for (const auto& e : sub_.equations)
            if (e->admission_mode() == value_mode::on_demand) on_demand.push_back(e.get());
        number_up_to(value_mode::deferred);
        for (equation* e : on_demand) move_to_end(*e, sub_.pending_equations);
        update_active_inequalities(sub_, {}, true);
        return sub_.assembled_row_count == sub_.row_count ? presolve::satisfied : outcome;
    }

    void number_up_to(value_mode latest) {
        sub_.row_count = 0;
        for (const auto& e : sub_.equations) {
            if (e->admission_mode() <= latest)
                sub_.row_count = e->take_rows(sub_.row_count);
            else
                e->state = row_state::deferred;
        }
        sub_.assembled_row_count = sub_.row_count;
    }

    presolve presolve_passes() {
        tell(&equation::attach_parameter_owners);
        measure();
        for (int pass = 0; pass < max_presolve_passes; ++pass) {
            tell(&equation::retry_parameters);
            if (ask(&equation::take_changed)) measure();

            const inequality_update update = update_active_inequalities(sub_, residual_, false);
            if (update > inequality_update::changed) return presolve::failed;
            if (update == inequality_update::changed) {
                if (sub_.row_count == sub_.assembled_row_count) return presolve::satisfied;
                measure();
            }
            if (converged(accuracy::fine)) break;

            const linearisation jacobian = subproblem_fill_jacobian(sub_);
            std::optional<std::vector<double>> step = jacobian.newton_step(residual_);
            if (!step || !move_along(*step, jacobian, presolve_tries)) return presolve::failed;
            if (ask(&equation::take_changed)) measure();
        }
        return presolve::still_violated;
    }

    subproblem& sub_;
    const bool report_;
    const bool rank_retry_;

    std::vector<double> residual_;
    double error_ = 0; // the sum of its squares
    std::optional<solve_result> result_;
    int tries_ = early_tries;
    int jig_count_ = 0;
    int rank_retries_ = 0;
    bool rank_step_ = false; // the last step ignored a singular direction
    bool branch_switched_ = false;
    bool gave_up_ = false;
};

} // namespace

solve_result subdiagram_iterate(subproblem& sub, bool report_rank_deficiency, bool rank_retry) {
    return newton_iteration(sub, report_rank_deficiency, rank_retry).run();
}

} // namespace rkn
