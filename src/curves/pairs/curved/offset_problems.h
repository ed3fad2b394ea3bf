// A point at a distance from a curve lies on the curve's offset, and a line at a distance touches it. These
// problems find where. Offsets are to the right of the curve.
//
// Of two points of one rigid body, the conditions are written for the second, and the first lies at `shift`
// from it. A problem notes where its root looks like a double one, at which Newton's method is inexact, and
// what it makes of a corner, round which the offset is an arc.
#pragma once

#include "curves/pairs/curved/help_place.h"
#include "curves/solve/problems_2d.h"

namespace rkn {

// The offset's point and derivative, with the curve's unit tangent and its rate of turning.
struct offset_point {
    offset_point(const curve_frame& frame, double offset);

    vec2 tangent, rate;
    vec2 point, derivative;
};

// The sine below which two things that bend this much touch within the resolution.
double touching_sine(double bend);

// The searches that pin down a double root. They never stop at a corner.
solve_result_1d smooth_foot(const internal_geometry& curve, vec2 point, double start);
solve_result_1d smooth_parallel_tangent(const internal_geometry& curve, vec2 direction, double start);
solve_result_2d smooth_common_normal(const internal_geometry& first, const internal_geometry& second,
                                     vec2 shift, vec2 starts);

struct corner_line {
    vec2 point;
    vec2 direction;
};

class touch_aware_problem : public curve_problem_1d {
public:
    using curve_problem_1d::curve_problem_1d;
    bool value_small(double f) const override {
        return tangency ? value_acceptable(f) : std::abs(f) < tight();
    }
    // Whether the root at t is as exact as rounding allows.
    bool converged_at(double t);

    std::optional<double> tangency;

protected:
    virtual double tight() const { return length_tolerance(); }
};

// The offset meets a circle.
class offset_circle_problem : public touch_aware_problem {
public:
    offset_circle_problem(const internal_geometry& curve, double offset, vec2 shift, vec2 centre,
                          double radius)
        : touch_aware_problem(&curve), offset_(offset), centre_(centre - shift), radius_(radius) {}
    std::optional<value_and_slope> value_and_derivative(const curve_frame& frame) override;
    bool value_acceptable(double f) const override { return std::abs(f) < squared(res_linear()); }
    bool solved_at_corner(interval_bound& bound, bool decisive) override;
    // How well the offset point at t lies on the circle.
    readiness check(double t, eval_side side) const;

    vec2 corner_point;
    std::optional<double> through_centre; // where the function has no slope to go by

private:
    double tight() const override { return squared(length_tolerance()); }
    double squared(double tolerance) const {
        return std::max(2 * tolerance * radius_, tolerance * tolerance);
    }

    double offset_;
    vec2 centre_;
    double radius_;
};

// The offset meets the parallel at `line_offset` to the right of a line.
class offset_line_problem : public touch_aware_problem {
public:
    offset_line_problem(const internal_geometry& curve, double offset, vec2 shift, corner_line line,
                        double line_offset)
        : touch_aware_problem(&curve), offset_(offset), line_{line.point - shift, line.direction},
          line_offset_(line_offset) {}
    std::optional<value_and_slope> value_and_derivative(const curve_frame& frame) override;
    bool solved_at_corner(interval_bound& bound, bool decisive) override;
    double miss(vec2 point) const { return cross(point - line_.point, line_.direction) - line_offset_; }

    vec2 corner_point;

private:
    double offset_;
    corner_line line_;
    double line_offset_;
};

// The curve's tangent has a point at `reach` to its left.
class point_tangent_problem : public touch_aware_problem {
public:
    point_tangent_problem(const internal_geometry& curve, vec2 point, double reach)
        : touch_aware_problem(&curve), point_(point), reach_(reach) {}
    std::optional<value_and_slope> value_and_derivative(const curve_frame& frame) override;
    bool solved_at_corner(interval_bound& bound, bool decisive) override;

    vec2 corner_direction;

private:
    bool looks_double(const curve_frame& frame, vec2 tangent) const;

    vec2 point_;
    double reach_;
};

// The offsets of two curves, with the pair of parameters at which they touch.
class two_offsets_problem : public curve_problem_2d {
public:
    two_offsets_problem(const internal_geometry& first, double first_offset, const internal_geometry& second,
                        double second_offset)
        : curve_problem_2d(&first, &second), first_offset_(first_offset), second_offset_(second_offset) {}
    bool converged_at(double t1, double t2);

    std::optional<vec2> tangency;

protected:
    double first_offset_, second_offset_;
};

// They meet.
class offset_pair_problem : public two_offsets_problem {
public:
    offset_pair_problem(const internal_geometry& first, double first_offset, const internal_geometry& second,
                        double second_offset, vec2 shift)
        : two_offsets_problem(first, first_offset, second, second_offset), shift_(shift) {}
    std::optional<evaluation_record> residuals_and_jacobian(const curve_frame& a,
                                                            const curve_frame& b) override;
    bool residual_small(double r1, double r2) const override;
    bool residual_acceptable(double r1, double r2) const override { return length({r1, r2}) < res_linear(); }
    bool solved_at_first_corner(interval_bound& bound, double& t2) override;
    bool solved_at_second_corner(double& t1, interval_bound& bound) override;

    vec2 corner_point; // of the first of the two points

private:
    vec2 shift_;
};

// One line touches both.
class common_tangent_problem : public two_offsets_problem {
public:
    using two_offsets_problem::two_offsets_problem;
    std::optional<evaluation_record> residuals_and_jacobian(const curve_frame& a,
                                                            const curve_frame& b) override;
    bool solved_at_first_corner(interval_bound& bound, double& t2) override;
    bool solved_at_second_corner(double& t1, interval_bound& bound) override;

    corner_line line_at_corner;

private:
    bool tangent_from_corner(const corner& at, double corner_offset, const internal_geometry& curve,
                             double offset, double& t);
};

inline bool ended_at_corner(const curve_solution& solution) {
    return solution.first_bound || solution.second_bound;
}

} // namespace rkn
