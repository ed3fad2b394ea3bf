// The one-unknown solver: damped Newton steps within one smooth piece of a curve, steps across its bounds,
// and further runs from other starts.
#pragma once

#include "curves/solve/bound_view.h"
#include "curves/solve/problem.h"

namespace rkn {

class parameter_solver_1d {
public:
    explicit parameter_solver_1d(curve_problem_1d& problem);

    solve_result_1d solve(double start, solve_mode mode);

private:
    // ---- One run of Newton's method
    solve_result_1d newton(double start);
    bool set_up();
    std::optional<double> corner_at_start(double x);
    solve_result_1d conclude(double start, bool start_good, int steps);
    solve_result_1d result(bool solved, double t) const { return {solved, t, solution_}; }
    bool choose_step(bool first);
    bool converged_beside();
    bool slope_is_flat(double tolerance);
    double substitute_slope();
    bool end_is_solution(bound_view end);
    bool line_search();
    bool take_trial(double at, bool any);
    void note_sign_change(double at, bool moving);
    bool converged_in_bracket();
    std::optional<value_and_slope> sample(double t);
    bool evaluate_here();
    bool iterating() const { return solution_.code == solve_outcome::iterating; }
    double normalised(double t) const { return curve_ ? curve_->normalise_parameter(t) : t; }
    double resolution() const { return curve_ ? curve_->parameter_resolution() : res_epsilon; }
    // Whether the Newton target lies at or beyond `limit` in that direction. No division, as df may be 0.
    bool aims_past(double limit, double outwards) const;

    // ---- Steps that meet a bound
    void aim_at(bound_view end);
    void aim_at_stop(bound_view end);
    void aim_at_wrap(bound_view end);
    void aim_at_discontinuity(bound_view end);
    bool solved_at(bound_view end);
    bool after_step();
    bool answer_at_end(bound_view end);
    void cross_wrap(bound_view end);
    void cross_discontinuity(bound_view end);

    // ---- Other starts, and the root nearest the start
    enum class march_end { failed, new_start, at_corner };
    march_end march(double& x, bool uphill);
    bool leave_piece(double& x, bool upper);
    bool is_nearer(double candidate, double rival, double start) const;
    enum class step_model { to_extremum, to_root };
    std::optional<double> step_estimate(double x, step_model model);
    std::optional<double> second_derivative(double x, value_and_slope here);
    void find_brackets();
    std::optional<double> sign_change_from(double f0, double step);
    void clamp_to_brackets();
    void refine_root();
    void bisect(double a, double b);
    double value_at(double t);

    static constexpr double first_probe = 0.001;

    curve_problem_1d& problem_;
    const internal_geometry* curve_;
    parameter_interval* interval_ = nullptr;
    std::optional<fixed_interval> own_interval_;
    interval_piece piece_;
    std::optional<bound_view> target_;
    curve_solution solution_;
    double x_ = 0.0, f_ = 0.0, df_ = 0.0, step_ = 0.0;
    bool flat_ = false;
    bool started_at_bound_ = false;
    double probe_ = first_probe; // how far a step goes where the function is flat
    std::optional<double> bracket_low_, bracket_high_;
    std::optional<double> sign_change_; // f has the other sign there, within the piece
};

} // namespace rkn
