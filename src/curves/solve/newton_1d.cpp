#include "curves/solve/sign_change.h"
#include "curves/solve/solver_1d.h"
#include "host/context.h"

#include <algorithm>
#include <cmath>

namespace rkn {

parameter_solver_1d::parameter_solver_1d(curve_problem_1d& problem)
    : problem_(problem), curve_(problem.curve()), solution_(nullptr, 1, curve_) {
    solution_.set(solve_outcome::started);
}

std::optional<value_and_slope> parameter_solver_1d::sample(double t) {
    const auto here = std::isfinite(t) ? problem_.evaluate(t) : std::nullopt;
    return here && std::isfinite(here->value) && std::isfinite(here->slope) ? here : std::nullopt;
}

bool parameter_solver_1d::evaluate_here() {
    const auto here = sample(x_);
    if (!here) return false;
    f_ = here->value;
    df_ = here->slope;
    return true;
}

bool parameter_solver_1d::set_up() {
    interval_ = problem_.interval();
    if (!interval_) interval_ = own_interval_ ? &*own_interval_ : &own_interval_.emplace();
    if (!interval_->locate(x_, piece_, true)) return false;
    target_.reset();
    interval_->clear_marks();
    return true;
}

std::optional<double> parameter_solver_1d::corner_at_start(double x) {
    const bool at_lower = x < piece_.lower_limit() + interval_->tolerance();
    if (!at_lower && x <= piece_.upper_limit() - interval_->tolerance()) return std::nullopt;
    const bound_view end = end_of(piece_, !at_lower);
    if (!end.bound.is_corner() || !problem_.solved_at_corner(end.bound, true)) return std::nullopt;
    solution_.set(solve_outcome::at_discontinuity);
    solution_.first_bound = &end.bound;
    solution_.first_parameter = x;
    return end.near_value();
}

solve_result_1d parameter_solver_1d::newton(double start) {
    x_ = normalised(start);
    solution_.first_bound = nullptr;
    const bool located = set_up();
    solution_.first_parameter = start = x_;
    solution_.set(located ? solve_outcome::started : solve_outcome::none);
    if (!located) return result(false, x_);
    if (const auto corner = corner_at_start(x_)) return result(true, *corner);

    find_brackets();
    sign_change_.reset();
    if (!evaluate_here()) {
        solution_.set(solve_outcome::failed);
        return result(false, start);
    }
    const bool start_good = problem_.value_acceptable(f_);
    solution_.set(solve_outcome::iterating);
    int steps = 0;
    for (; steps < most_newton_steps; ++steps) {
        if (problem_.value_small(f_)) solution_.set(solve_outcome::converged);
        if (!iterating() || !choose_step(steps == 0) || converged_beside()) break;
        clamp_to_brackets();
        if (!line_search() || !after_step()) break;
    }
    current_statistics().add(counter::nr1_calls);
    current_statistics().add(counter::nr1_tot_loops, steps);
    current_statistics().raise_to(counter::worst_nr1_steps, steps);
    return conclude(start, start_good, steps);
}

solve_result_1d parameter_solver_1d::conclude(double start, bool start_good, int steps) {
    using enum solve_outcome;
    const solve_outcome code = solution_.code;
    bool solved = true;
    if (code == converged) {
        if (problem_.refine_root() && curve_ && is_parametric_kind(curve_->kind()) && !curve_->is_offset())
            refine_root();
    } else if (code == at_discontinuity) {
        // The parameter is already there.
    } else if (start_good) {
        solution_.set(start_acceptable);
        x_ = start;
    } else if (problem_.value_acceptable(f_)) {
        solution_.set(acceptable);
    } else {
        solved = false;
        if (code == first_at_lower || code == first_at_upper) {
            x_ = end_of(piece_, code == first_at_upper).near_value();
        } else if (steps == most_newton_steps) {
            solution_.set(iteration_limit);
        }
    }
    solution_.first_parameter = x_;
    return result(solved, solved ? x_ : start);
}

bool parameter_solver_1d::aims_past(double limit, double outwards) const {
    const double target = std::abs(df_) * x_ - (df_ < 0 ? -f_ : f_);
    return outwards * (target - limit * std::abs(df_)) >= 0;
}

// A slope that changes by as much as itself within the resolution is noise.
bool parameter_solver_1d::slope_is_flat(double tolerance) {
    if (std::abs(df_) <= tolerance) return true;
    const double beside = x_ - resolution() < piece_.lower_limit() ? x_ + resolution() : x_ - resolution();
    const auto there = sample(beside);
    return there && std::abs(df_) <= tolerance + 0.5 * std::abs(there->slope - df_);
}

bool parameter_solver_1d::choose_step(bool first) {
    const double lower = piece_.lower_limit(), upper = piece_.upper_limit(), width = std::abs(upper - lower);
    const bool near_lower = lower + resolution() > x_, near_upper = x_ > upper - resolution();
    if (first) started_at_bound_ = near_lower || near_upper;

    // From the end of a piece, a step of many times its width says only that the function is flat there.
    const bool at_end = started_at_bound_ && (near_lower || near_upper) && interval_->range().bounded &&
                        width >= resolution();
    const bool untrusted =
        at_end && (std::abs(df_) <= res_epsilon || std::abs(f_) > 10 * width * std::abs(df_));
    flat_ = untrusted || slope_is_flat(problem_.derivative_tolerance(std::abs(f_) * res_epsilon));
    if (flat_ && problem_.value_acceptable(f_)) return false;

    const bool substituted = flat_ && !at_end;
    if (substituted) df_ = substitute_slope();
    probe_ = substituted ? probe_ * 10 : first_probe;

    const bool stuck = flat_ && at_end;
    if (stuck ? near_lower : aims_past(lower, -1)) {
        aim_at(end_of(piece_, false));
    } else if (stuck ? near_upper : aims_past(upper, 1)) {
        aim_at(end_of(piece_, true));
    } else {
        step_ = -f_ / df_;
        if (const auto longest = problem_.maximum_step()) step_ = std::clamp(step_, -*longest, *longest);
    }
    if (target_) probe_ = first_probe;
    return iterating();
}

// Where one step of the parameter's rounding moves the value by more than the tolerance, no parameter meets
// it. When the Newton step reaches no further than the neighbouring parameter and the value changes sign
// there, the root lies between the two, to all the precision there is: the one of smaller value is taken.
bool parameter_solver_1d::converged_beside() {
    if (target_ || !problem_.root_at_sign_change()) return false;
    const double beside = std::nextafter(x_, step_ < 0 ? -HUGE_VAL : HUGE_VAL);
    if (!(std::abs(step_) <= std::abs(beside - x_))) return false;
    if (beside <= piece_.lower_limit() || beside >= piece_.upper_limit()) return false;
    const auto there = sample(beside);
    if (!there || there->value * f_ > 0) return false;
    if (std::abs(there->value) < std::abs(f_)) {
        x_ = beside;
        f_ = there->value;
        df_ = there->slope;
    }
    solution_.set(solve_outcome::converged);
    return true;
}

bool parameter_solver_1d::end_is_solution(bound_view end) {
    if (end.bound.is_corner()) return problem_.solved_at_corner(end.bound, false);
    const auto there = sample(end.near_value());
    return there && problem_.value_small(there->value);
}

// A slope that makes the next Newton step go by the probe distance in the more promising direction.
double parameter_solver_1d::substitute_slope() {
    const double tolerance = interval_->tolerance(), lower = piece_.lower_limit(),
                 upper = piece_.upper_limit();
    const bool near_lower = lower + tolerance > x_, near_upper = x_ > upper - tolerance;
    if (!near_lower && !near_upper) {
        const bool above = end_is_solution(end_of(piece_, true)),
                   below = end_is_solution(end_of(piece_, false));
        const bool upwards = above && (!below || std::abs(upper - x_) <= std::abs(lower - x_));
        if (above || below) return (upwards ? -f_ : f_) / probe_;
    }
    const curve_range range = interval_->range();
    const double before = (near_upper ? piece_.upper : piece_.lower)->upper_end_value() - tolerance;
    const double after = (near_lower ? piece_.lower : piece_.upper)->lower_end_value() + tolerance;
    const bool downwards =
        std::abs(value_at(range.confine(after))) > std::abs(value_at(range.confine(before)));
    const double base = near_lower   ? piece_.lower->upper_end_value()
                        : near_upper ? piece_.upper->lower_end_value()
                                     : x_;
    return f_ / (x_ - (base + (downwards ? -probe_ : probe_)));
}

double parameter_solver_1d::value_at(double t) {
    const auto there = sample(t);
    return there ? there->value : f_;
}

// Takes the step if the function at `at` is smaller, or with `any` if it can be evaluated at all.
bool parameter_solver_1d::take_trial(double at, bool any) {
    const auto there = sample(at);
    solution_.set(there ? solve_outcome::no_decrease : solve_outcome::failed);
    if (!there) return false;
    const bool across = there->value * f_ < 0;
    if (!(any || std::abs(there->value) < std::abs(f_))) {
        if (across && at == x_ + step_) note_sign_change(at, false);
        return false;
    }
    if (across) note_sign_change(x_, true);
    solution_.set(solve_outcome::iterating);
    x_ += step_;
    f_ = there->value;
    df_ = there->slope;
    return true;
}

// Keeps the nearest parameter of the piece at which the function has the other sign than at x, for a problem
// that takes a sign change for a root. When x itself moves across, the one it leaves is that parameter.
void parameter_solver_1d::note_sign_change(double at, bool moving) {
    if (!problem_.root_at_sign_change()) return;
    const bool within = at >= piece_.lower_limit() && at <= piece_.upper_limit();
    if (moving) {
        sign_change_ = within ? std::optional(at) : std::nullopt;
    } else if (within && (!sign_change_ || std::abs(at - x_) < std::abs(*sign_change_ - x_))) {
        sign_change_ = at;
    }
}

// A Newton step that leaves a bracket across which the function changes sign does not trust the bracket's
// root: as across the cusp of a curve that turns back on itself, where the function jumps, the steps would
// only swing from side to side of it, each a little nearer. The bracket is halved instead.
bool parameter_solver_1d::converged_in_bracket() {
    if (!sign_change_) return false;
    const double low = std::min(x_, *sign_change_), high = std::max(x_, *sign_change_);
    const double trial = x_ + step_;
    if (trial >= low && trial <= high) return false;
    sign_change_.reset();
    const bracketed_root root = root_between(problem_, low, high);
    const auto there = root.found ? sample(root.t) : std::nullopt;
    if (!there) return false;
    x_ = root.t;
    f_ = there->value;
    df_ = there->slope;
    target_.reset();
    solution_.set(solve_outcome::converged);
    return true;
}

bool parameter_solver_1d::line_search() {
    constexpr int halvings = 19;
    if (!std::isfinite(step_)) {
        solution_.set(solve_outcome::failed);
        return false;
    }
    if (converged_in_bracket()) return false;
    for (int trial = 0; trial < halvings; ++trial, step_ *= 0.5)
        if (take_trial(normalised(x_ + step_), flat_ || std::abs(step_) < res_epsilon)) return true;

    const double least = std::max(std::abs(x_), 1.0) * res_epsilon;
    for (bool last = false;;) {
        if (curve_ && curve_->parameter_in_gap(x_ + step_)) {
            solution_.set(solve_outcome::failed);
        } else if (take_trial(x_ + step_, flat_)) {
            return true;
        }
        if (last) return false;
        step_ *= 0.1;
        last = std::abs(step_) < least;
        if (last) step_ = std::copysign(least, step_);
    }
}

} // namespace rkn
