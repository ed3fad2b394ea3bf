// Many measurements and placements come down to finding the parameter of a curve, or of two, at which a
// function vanishes. A problem supplies the function; a damped Newton iteration finds the root, keeping to
// the smooth pieces of the curves.
#pragma once

#include "curves/solve/curve_solution.h"
#include "geometry/curved/parameter_interval.h"
#include "geometry/internal_geometry.h"

namespace rkn {

struct value_and_slope {
    double value = 0.0;
    double slope = 0.0;
};

// The starts from which a one-unknown solve works in turn.
enum class solve_phase { from_start = 0, first_restart = 1, second_restart = 2 };

// Override value_and_derivative for a function of the curve's frame, or evaluate for any other.
class curve_problem_1d {
public:
    explicit curve_problem_1d(const internal_geometry* curve) : curve_(curve) {}
    virtual ~curve_problem_1d() = default;

    const internal_geometry* curve() const { return curve_; } // may be null

    virtual std::optional<value_and_slope> evaluate(double t) {
        return value_and_derivative(curve_->frame_at(t));
    }
    virtual std::optional<value_and_slope> value_and_derivative(const curve_frame&) { return std::nullopt; }
    virtual parameter_interval* interval(); // the curve's own; null for one that never binds

    // The test of convergence, and the weaker one that a solve which cannot converge may still pass.
    virtual bool value_small(double f) const { return std::abs(f) < length_tolerance(); }
    virtual bool value_acceptable(double f) const { return std::abs(f) < res_linear(); }

    virtual bool solved_at_smooth_discontinuity(interval_bound& bound);
    // `decisive` is false when the solver is only looking for a direction to move in.
    virtual bool solved_at_corner(interval_bound&, bool /*decisive*/) { return false; }

    virtual std::optional<double> maximum_step() const; // a quarter turn on an ellipse
    // The slope that counts as zero, given the one that the solver proposes.
    virtual double derivative_tolerance(double proposed) const { return proposed; }
    virtual bool refine_root() const { return true; } // sharpens a root on a strongly curved piece
    // Whether a change of sign between neighbouring parameters is a root, where the function is so steep
    // that no parameter meets the tolerance. Not so for a function that may pass through a pole.
    virtual bool root_at_sign_change() const { return false; }
    // Whether, where the function keeps the sign of `f` all the way to an end of the curve, that end answers
    // the problem: the upper end when `upper`. Only a problem that knows what its sign means can say.
    virtual bool end_answers(double /*f*/, bool /*upper*/) const { return false; }
    virtual void begin_phase(solve_phase) {}
    virtual void accept_phase(solve_phase) {} // the result of a restart was taken

private:
    const internal_geometry* curve_;
};

// Two residuals and their derivatives: jab is that of residual a with respect to parameter b.
struct evaluation_record {
    double r1 = 0.0, r2 = 0.0;
    double j11 = 0.0, j12 = 0.0;
    double j21 = 0.0, j22 = 0.0;
};

// Override residuals_and_jacobian for a function of the two frames, or evaluate for any other.
class curve_problem_2d {
public:
    curve_problem_2d(const internal_geometry* first, const internal_geometry* second)
        : first_(first), second_(second) {}
    virtual ~curve_problem_2d() = default;

    const internal_geometry* first_curve() const { return first_; } // either may be null
    const internal_geometry* second_curve() const { return second_; }

    virtual std::optional<evaluation_record> evaluate(double t1, double t2);
    virtual std::optional<evaluation_record> residuals_and_jacobian(const curve_frame&, const curve_frame&) {
        return std::nullopt;
    }
    virtual parameter_interval* first_interval(); // the curves' own
    virtual parameter_interval* second_interval();
    virtual std::optional<double> first_maximum_step(double /*t1*/) const { return std::nullopt; }
    virtual std::optional<double> second_maximum_step(double /*t2*/) const { return std::nullopt; }

    // By default r1 is a length and r2 an angle.
    virtual bool residual_small(double r1, double r2) const;
    virtual bool residual_acceptable(double r1, double r2) const;

    // With one parameter at a smooth discontinuity. By default: whether the residuals of the frames are
    // small.
    virtual bool solved_at_first_bound(interval_bound& first, double t2);
    virtual bool solved_at_second_bound(double t1, interval_bound& second);
    // With one parameter at a corner; the other may be moved.
    virtual bool solved_at_first_corner(interval_bound&, double& /*t2*/) { return false; }
    virtual bool solved_at_second_corner(double& /*t1*/, interval_bound&) { return false; }

private:
    bool small_on(const curve_frame& first, const curve_frame& second);

    const internal_geometry* first_;
    const internal_geometry* second_;
};

// On failure the parameters are the starts; `solution` has those that were reached.
struct solve_result_1d {
    bool solved = false;
    double t = 0.0;
    curve_solution solution;
    explicit operator bool() const { return solved; }
};

struct solve_result_2d {
    bool solved = false;
    double t1 = 0.0;
    double t2 = 0.0;
    curve_solution solution;
    explicit operator bool() const { return solved; }
};

solve_result_1d solve_parameter(curve_problem_1d& problem, double start, solve_mode mode = solve_mode::plain);
solve_result_2d solve_parameters(curve_problem_2d& problem, double start1, double start2);

// Hands a solve's record to a caller that asked for it, and passes the result on.
template <class Result>
Result reported(Result result, curve_solution* record) {
    if (record) *record = result.solution;
    return result;
}

} // namespace rkn
