#include "geometry/internal_geometry.h"
#include "graph/g_node.h"
#include "host/context.h"
#include "numeric/assembly/freedom_layout.h"
#include "numeric/solve/inequalities.h"
#include "numeric/solve/newton.h"
#include "numeric/solve/radius_guard.h"
#include "numeric/solve/shrink_watch.h"
#include "numeric/solve/system.h"

#include <algorithm>
#include <cmath>

namespace rkn {
namespace {

using equation = constraint_equation;

constexpr int max_steps = 60;
constexpr int max_tries = 5;
constexpr double no_objective_value = -100.0; // no distance is near it
constexpr double held_place_margin = 0.01;    // of the distance, for equations held only to the resolution

bool all_negligible(std::span<const double> values, double tolerance) {
    return std::all_of(values.begin(), values.end(), [=](double v) { return std::abs(v) <= tolerance; });
}

class minimisation {
public:
    minimisation(subproblem& problem, equation& objective, row_curvature curvature, double& nearest_held)
        : sub_(problem), objective_(objective), curvature_(curvature), nearest_held_(nearest_held),
          n_(problem.unknown_count), shrinks_(problem), jacobian_(0, 0, 0) {}

    solve_result run() {
        set_fine_tolerances(sub_);
        forget_least_scale_holds(sub_);
        const bool has_rows = sub_.row_count > 0;
        update_active_inequalities(sub_, residual_, true);
        tell(&equation::attach_parameter_owners);

        // Where the merges have left nothing to move, nothing can come nearer.
        solve_result result = has_rows ? iterate() : n_ == 0 ? solve_result::solved : solve_result::failed;
        if (is_solved(result) &&
            (some_set_held_at_least_scale(sub_) || some_set_shrunk_to_a_point(sub_) ||
             farther_than_a_place_held() || still_shrinking_a_set() || shrinks_.lost_its_shape()))
            result = solve_result::failed;
        if (is_solved(result))
            subdiagram_finish(sub_, result == solve_result::solved_loosely);
        else
            abandon_positions(sub_);
        return result;
    }

private:
    template <class Operation>
    void tell(Operation operation) {
        for_each_equation(sub_.equations, operation);
    }
    bool ask(bool (equation::*question)()) { return ask_every_equation(sub_.equations, question); }

    solve_result iterate() {
        multipliers_.assign(static_cast<std::size_t>(sub_.row_count), 0.0);
        step_.assign(static_cast<std::size_t>(n_ + sub_.row_count), 1.0);
        evaluate();
        for (int k = 0; k < max_steps && !abort_requested(); ++k) {
            if (at_minimum(accuracy::fine)) return solve_result::solved;
            previous_objective_ = objective_.scale();
            tell(&equation::retry_parameters);
            const bool matched = ask(&equation::match_end_points);
            if (ask(&equation::take_changed) || matched) evaluate();

            bool moved = true;
            if (find_step())
                moved = take_step();
            else if (k == 0)
                restart();
            else
                return loose_result();
            tell(&equation::drop_seam_links);
            if (!moved) break;
        }
        const inequality_update update = update_active_inequalities(sub_, residual_, false);
        if (update == inequality_update::too_many_rows) return solve_result::failed;
        if (update != inequality_update::unchanged) residual_norm2(sub_, residual_);
        return loose_result();
    }

    solve_result loose_result() {
        return at_minimum(accuracy::resolution) ? solve_result::solved_loosely : solve_result::failed;
    }

    // The equations hold, and the multipliers or the objective have settled or the gradient vanishes.
    bool at_minimum(accuracy wanted) {
        if (!subdiagram_converged(sub_, residual_, wanted)) return false;
        const double tolerance = wanted == accuracy::fine ? res_angular() : res_linear();
        return all_negligible(multiplier_step(), tolerance) ||
               std::abs(previous_objective_ - objective_.scale()) < tolerance ||
               all_negligible(gradient_, tolerance);
    }

    // The steps were led off to a place that is no minimum, such as one where a set has shrunk to almost
    // nothing, when a place where the equations held came clearly nearer. Such a place holds them only to the
    // resolution, and so may come a shade nearer than the minimum itself.
    bool farther_than_a_place_held() const {
        return objective_.scale() > (1 + held_place_margin) * nearest_held_ + res_linear();
    }

    // A scalable set's scale has no floor above zero, so where the objective still falls as a set that has
    // shrunk shrinks further, the steps have stalled on the way to a set of no size, where nothing is a
    // minimum. The gradient is measured as the loose test measures it.
    bool still_shrinking_a_set() const {
        if (gradient_.empty()) return false;
        return std::any_of(sub_.members.begin(), sub_.members.end(), [&](const member_record& member) {
            return member.node->is(geometry_kind::scalable_set) && member.has_unknown(scale_freedom) &&
                   member.node->geometry().mode_transform().scale < 1 &&
                   gradient_[static_cast<std::size_t>(member.column(scale_freedom))] > res_linear();
        });
    }

    void note_if_held() {
        if (subdiagram_converged(sub_, residual_, accuracy::resolution))
            nearest_held_ = std::min(nearest_held_, objective_.scale());
    }

    std::span<const double> multiplier_step() const {
        return std::span(step_).subspan(static_cast<std::size_t>(n_));
    }

    void evaluate() {
        merit_ = residual_norm2(sub_, residual_);
        jacobian_ = subproblem_fill_jacobian(sub_);
        gradient_ = objective_gradient();
        for (int row = 0; row < jacobian_.rows(); ++row)
            for (const auto& [column, value] : jacobian_.row(row))
                gradient_[column] -= value * multipliers_[row];
        for (double g : gradient_) merit_ += g * g;
        note_if_held();
        shrinks_.note();
    }

    std::vector<double> objective_gradient() {
        linearisation row(1, n_, res_linear() / res_angular());
        objective_.take_rows(0);
        objective_.first_derivatives(row);
        for (const auto& e : sub_.equations) e->active = false;
        objective_.active = true;
        for_each_equation(sub_.gradient_terms, &equation::first_derivatives, row);
        objective_.active = false;
        for (const auto& e : sub_.equations) e->active = true;

        std::vector<double> gradient(static_cast<std::size_t>(n_));
        for (const auto& [column, value] : row.row(0)) gradient[column] = value;
        return gradient;
    }

    void add_row_hessians(linearisation& hessian) const {
        std::vector<double> weights(multipliers_.size());
        for (std::size_t row = 0; row < weights.size(); ++row) weights[row] = -multipliers_[row];
        for (const auto& e : sub_.equations)
            if (e->has_rows()) e->weighted_second_derivatives(hessian, weights);
        hessian.set_weight(1);
    }

    // Solves H dx - J' dl = -g and J dx = -r.
    bool find_step() {
        const int size = n_ + jacobian_.rows();
        linearisation conditions(size, size, res_linear() / res_angular());
        objective_.second_derivatives(conditions, 0);
        if (curvature_ == row_curvature::followed) add_row_hessians(conditions);
        std::vector<double> right = gradient_;
        for (int row = 0; row < jacobian_.rows(); ++row) {
            for (const auto& [column, value] : jacobian_.row(row)) {
                conditions.add(column, n_ + row, -value);
                conditions.add(n_ + row, column, -value);
            }
            right.push_back(-residual_[row]);
        }
        std::optional<std::vector<double>> step = conditions.newton_step(right);
        if (!step) step = conditions.rank_reduced_step(right);
        if (step) step_ = std::move(*step);
        return step.has_value();
    }

    void restart() {
        jig_unknowns(sub_, 1.0);
        std::fill(multipliers_.begin(), multipliers_.end(), 1.0);
        previous_objective_ = no_objective_value;
        evaluate();
    }

    void advance() {
        apply_step_to_members(sub_, step_);
        for (std::size_t i = 0; i < multipliers_.size(); ++i) multipliers_[i] += multiplier_step()[i];
    }

    bool take_step() {
        scale_step(step_, std::min(1.0, jacobian_.limit_ratio(step_)));
        if (!limit_step_for_radii(sub_, step_, true)) {
            if (floor_small_radii(sub_, step_, false)) evaluate();
            return true;
        }
        if (ask(&equation::take_changed)) {
            advance();
            floor_small_radii(sub_, step_, true);
            evaluate();
            return true;
        }
        if (!back_track()) return false;
        tell(&equation::snap_parameters);
        const bool floored = floor_small_radii(sub_, step_, true);
        if (ask(&equation::take_changed) || floored) evaluate();
        return true;
    }

    // The merit may rise on the way to a minimum, so a try is refused only when it cannot be evaluated.
    bool back_track() {
        for (int attempt = 0; attempt < max_tries; ++attempt) {
            advance();
            evaluate();
            if (std::isfinite(merit_)) return true;
            scale_step(step_, attempt == 0 ? -0.5 : 0.5);
        }
        return false;
    }

    subproblem& sub_;
    equation& objective_;
    const row_curvature curvature_;
    double& nearest_held_; // the least objective where the equations held, over the attempts of one solve
    const int n_;
    shrink_watch shrinks_;

    std::vector<double> residual_;
    linearisation jacobian_;
    std::vector<double> gradient_; // of the Lagrangian
    std::vector<double> multipliers_;
    std::vector<double> step_; // of the unknowns, then of the multipliers
    double merit_ = 0;
    double previous_objective_ = no_objective_value;
};

} // namespace

solve_result subproblem_constrained_solve(subproblem& sub, row_curvature curvature, double& nearest_held) {
    if (sub.objective_terms.empty()) return solve_result::failed;
    return minimisation(sub, *sub.objective_terms.front(), curvature, nearest_held).run();
}

} // namespace rkn
