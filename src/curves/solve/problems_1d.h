// The conditions that one parameter of any curve can be asked to meet.
#pragma once

#include "curves/solve/problem.h"

namespace rkn {

// The foot of the perpendicular from a point.
class foot_problem : public curve_problem_1d {
public:
    foot_problem(const internal_geometry& curve, vec2 point, corner_side side = corner_side::either)
        : curve_problem_1d(&curve), point_(point), side_(side) {}
    std::optional<value_and_slope> value_and_derivative(const curve_frame& frame) override;
    bool solved_at_corner(interval_bound& bound, bool decisive) override;
    // The value is the rate at which the distance from the point changes along the curve, over the curve's
    // speed: where it changes sign, the distance is least or most, even across a cusp.
    bool root_at_sign_change() const override { return true; }
    // A positive value says the point comes nearer as the parameter grows.
    bool end_answers(double f, bool upper) const override { return upper ? f > 0 : f < 0; }

private:
    vec2 point_;
    corner_side side_;
};

// Where the function of the foot problem is stationary: between two such places it has one root at most.
class foot_turning_problem : public curve_problem_1d {
public:
    foot_turning_problem(const internal_geometry& curve, vec2 point)
        : curve_problem_1d(&curve), point_(point) {}
    std::optional<value_and_slope> value_and_derivative(const curve_frame& frame) override;

private:
    vec2 point_;
};

// A condition that is judged by the angular resolution.
class fine_problem : public curve_problem_1d {
public:
    using curve_problem_1d::curve_problem_1d;
    bool value_small(double f) const override { return std::abs(f) < res_epsilon; }
    bool value_acceptable(double f) const override { return std::abs(f) < res_angular(); }
};

// The tangent is parallel to a direction.
class parallel_tangent_problem : public fine_problem {
public:
    parallel_tangent_problem(const internal_geometry& curve, vec2 direction)
        : fine_problem(&curve), direction_(direction) {}
    std::optional<value_and_slope> value_and_derivative(const curve_frame& frame) override;
    bool solved_at_corner(interval_bound& bound, bool decisive) override;
    double derivative_tolerance(double) const override { return res_epsilon; }

private:
    vec2 direction_;
};

// Where the function of the parallel-tangent problem is stationary.
class tangent_turning_problem : public curve_problem_1d {
public:
    tangent_turning_problem(const internal_geometry& curve, vec2 direction)
        : curve_problem_1d(&curve), direction_(direction) {}
    std::optional<value_and_slope> value_and_derivative(const curve_frame& frame) override;

private:
    vec2 direction_;
};

class on_line_problem : public fine_problem {
public:
    on_line_problem(const internal_geometry& curve, vec2 point, vec2 direction)
        : fine_problem(&curve), point_(point), direction_(direction) {}
    std::optional<value_and_slope> value_and_derivative(const curve_frame& frame) override;

private:
    vec2 point_, direction_;
};

class on_circle_problem : public fine_problem {
public:
    on_circle_problem(const internal_geometry& curve, vec2 centre, double radius)
        : fine_problem(&curve), centre_(centre), radius_(radius) {}
    std::optional<value_and_slope> value_and_derivative(const curve_frame& frame) override;

protected:
    vec2 centre_;
    double radius_;
};

// A differential quantity of a curve.
enum class curve_quantity { direction, curvature, radius, first_derivative, second_derivative };

// The tangent's angle, the curvature or the radius of curvature, with its derivative. Nothing where the
// curve is too slow or too straight for it to be defined.
std::optional<value_and_slope> scalar_quantity(curve_quantity quantity, const internal_geometry& curve,
                                               const curve_frame& frame);

// An angle brought into (-pi, pi].
double principal_angle(double angle);

// One of the three scalar quantities has a given value.
class scalar_target_problem : public curve_problem_1d {
public:
    scalar_target_problem(const internal_geometry& curve, curve_quantity quantity, double target)
        : curve_problem_1d(&curve), quantity_(quantity), target_(target) {}
    std::optional<value_and_slope> value_and_derivative(const curve_frame& frame) override;
    bool value_small(double f) const override {
        return std::abs(f) <= (is_angle() ? res_epsilon : length_tolerance());
    }
    bool value_acceptable(double f) const override {
        return std::abs(f) <= (is_angle() ? res_angular() : res_linear());
    }
    bool refine_root() const override { return is_angle(); }

private:
    bool is_angle() const { return quantity_ == curve_quantity::direction; }

    curve_quantity quantity_;
    double target_;
};

// The first or the second derivative is a given vector.
class vector_target_problem : public curve_problem_1d {
public:
    vector_target_problem(const internal_geometry& curve, curve_quantity quantity, vec2 target)
        : curve_problem_1d(&curve), quantity_(quantity), target_(target) {}
    std::optional<value_and_slope> value_and_derivative(const curve_frame& frame) override;
    bool refine_root() const override { return false; }

private:
    curve_quantity quantity_;
    vec2 target_;
};

// The curve has a given length from a fixed parameter to the unknown, or from the unknown to it.
class length_problem : public curve_problem_1d {
public:
    length_problem(const internal_geometry& curve, bool unknown_is_start, double fixed, double target)
        : curve_problem_1d(&curve), unknown_is_start_(unknown_is_start), fixed_(fixed), target_(target) {}
    std::optional<value_and_slope> value_and_derivative(const curve_frame& frame) override;
    parameter_interval* interval() override;

private:
    bool unknown_is_start_;
    double fixed_;
    double target_;
};

} // namespace rkn
