/*
 * Supplies what a problem falls back on when it overrides nothing: the curves' own intervals,
 * evaluation through frames, the tolerances and the tests at a smooth bound. The frame functions
 * are virtual calls into the derived problem, so one override there serves both ordinary steps and
 * bounds. A null curve yields a null interval and, with two unknowns, no solution at a smooth
 * bound.
 */
#include "curves/solve/problem.h"

namespace rkn {

parameter_interval* curve_problem_1d::interval() {
    return curve_ ? curve_->curve_parameter_interval() : nullptr;
}

// Where the two tangents differ by rounding, the root may have slipped between them.
bool curve_problem_1d::solved_at_smooth_discontinuity(interval_bound& bound) {
    if (!bound.nearly_smooth()) {
        const auto here = value_and_derivative(bound.frame(*curve_));
        return here && value_small(here->value);
    }
    const auto before = value_and_derivative(bound.side_frame(discontinuity_side::lower, *curve_));
    if (before && value_small(before->value)) return true;
    const auto after = value_and_derivative(bound.side_frame(discontinuity_side::upper, *curve_));
    // Values of 0.3 before and -0.2 after give a negative product, so the root is taken to lie in
    // the gap between the two tangents.
    return after && (value_small(after->value) || (before && before->value * after->value < 0));
}

std::optional<double> curve_problem_1d::maximum_step() const {
    return curve_ && curve_->is_ellipse() ? std::optional(half_pi) : std::nullopt;
}

// Neither curve may be null here; a problem that lacks one has to override this.
std::optional<evaluation_record> curve_problem_2d::evaluate(double t1, double t2) {
    const curve_frame first = first_->frame_at(t1);
    return residuals_and_jacobian(first, second_->frame_at(t2));
}

parameter_interval* curve_problem_2d::first_interval() {
    return first_ ? first_->curve_parameter_interval() : nullptr;
}

parameter_interval* curve_problem_2d::second_interval() {
    return second_ ? second_->curve_parameter_interval() : nullptr;
}

bool curve_problem_2d::residual_small(double r1, double r2) const {
    return std::abs(r1) < length_tolerance() && std::abs(r2) < res_epsilon;
}

bool curve_problem_2d::residual_acceptable(double r1, double r2) const {
    return std::abs(r1) < res_linear() && std::abs(r2) < res_angular();
}

bool curve_problem_2d::solved_at_first_bound(interval_bound& first, double t2) {
    return first_ && second_ && small_on(first.frame(*first_), second_->frame_at(t2));
}

bool curve_problem_2d::solved_at_second_bound(double t1, interval_bound& second) {
    return first_ && second_ && small_on(first_->frame_at(t1), second.frame(*second_));
}

// Goes through the frames and not through evaluate, so a problem that overrides only evaluate gets
// false here.
bool curve_problem_2d::small_on(const curve_frame& first, const curve_frame& second) {
    const auto terms = residuals_and_jacobian(first, second);
    return terms && residual_small(terms->r1, terms->r2);
}

} // namespace rkn
