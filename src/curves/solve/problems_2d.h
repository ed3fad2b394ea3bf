// The conditions that the parameters of two curves can be asked to meet. One that is a single equation has a
// second residual of 0 and a second Jacobian row (1, 1).
#pragma once

#include "curves/solve/problems_1d.h"
#include "geometry/curved/ellipse_terms.h"

namespace rkn {

// The residuals of three relations between two frames.
evaluation_record common_point_terms(const curve_frame& first, const curve_frame& second);
evaluation_record common_normal_terms(const curve_frame& first, const curve_frame& second);
// The normal of the second touches the first.
evaluation_record touching_normal_terms(const curve_frame& first, const curve_frame& second);

// The same equations with the roles of the two parameters exchanged.
evaluation_record with_unknowns_exchanged(const evaluation_record& terms);

class common_point_problem : public curve_problem_2d {
public:
    common_point_problem(const internal_geometry& first, const internal_geometry& second)
        : curve_problem_2d(&first, &second) {}
    std::optional<evaluation_record> residuals_and_jacobian(const curve_frame& a,
                                                            const curve_frame& b) override {
        return common_point_terms(a, b);
    }
    bool residual_small(double r1, double r2) const override;
    bool residual_acceptable(double r1, double r2) const override;
};

// The segment between the two points is normal to both curves. `side` and `in_order` are a dimension's.
class common_normal_problem : public curve_problem_2d {
public:
    common_normal_problem(const internal_geometry& first, const internal_geometry& second,
                          corner_side side = corner_side::either, bool in_order = true)
        : curve_problem_2d(&first, &second), side_(side), in_order_(in_order) {}
    std::optional<evaluation_record> residuals_and_jacobian(const curve_frame& a,
                                                            const curve_frame& b) override {
        return common_normal_terms(a, b);
    }
    bool solved_at_first_corner(interval_bound& bound, double& t2) override;
    bool solved_at_second_corner(double& t1, interval_bound& bound) override;

private:
    corner_side side_for(bool first_curve) const;

    corner_side side_;
    bool in_order_;
};

// The normal of the second curve touches the first.
class touching_normal_problem : public curve_problem_2d {
public:
    touching_normal_problem(const internal_geometry& first, const internal_geometry& second)
        : curve_problem_2d(&first, &second) {}
    std::optional<evaluation_record> residuals_and_jacobian(const curve_frame& a,
                                                            const curve_frame& b) override {
        return touching_normal_terms(a, b);
    }
    bool solved_at_first_corner(interval_bound& bound, double& t2) override;
    bool solved_at_second_corner(double& t1, interval_bound& bound) override;
};

// A quantity is equal on the two curves, or opposite.
class equal_quantity_problem : public curve_problem_2d {
public:
    equal_quantity_problem(const internal_geometry& first, const internal_geometry& second,
                           curve_quantity quantity, bool same_orientation)
        : curve_problem_2d(&first, &second), quantity_(quantity), same_orientation_(same_orientation) {}
    std::optional<evaluation_record> residuals_and_jacobian(const curve_frame& a,
                                                            const curve_frame& b) override;
    bool residual_small(double r1, double r2) const override;
    bool residual_acceptable(double r1, double r2) const override;

private:
    curve_quantity quantity_;
    bool same_orientation_;
};

// One curve has a given length between the two parameters.
class length_pair_problem : public curve_problem_2d {
public:
    length_pair_problem(const internal_geometry& curve, double target)
        : curve_problem_2d(&curve, &curve), target_(target) {}
    std::optional<evaluation_record> residuals_and_jacobian(const curve_frame& a,
                                                            const curve_frame& b) override;
    parameter_interval* first_interval() override;
    parameter_interval* second_interval() override { return first_interval(); }
    bool residual_small(double r1, double) const override { return std::abs(r1) <= length_tolerance(); }
    bool residual_acceptable(double r1, double) const override { return std::abs(r1) <= res_linear(); }

private:
    double target_;
};

enum class pair_condition { common_point, common_normal, touching_normal };

// Between any curve and a whole ellipse, whose angle is the second unknown. The normal that touches is the
// curve's.
class curve_ellipse_problem : public curve_problem_2d {
public:
    curve_ellipse_problem(const internal_geometry& curve, const internal_geometry& ellipse,
                          pair_condition condition)
        : curve_problem_2d(&curve, &ellipse), axes_(axes_of(ellipse)), angles_(ellipse),
          condition_(condition) {}
    std::optional<evaluation_record> evaluate(double t1, double t2) override;
    parameter_interval* second_interval() override { return &angles_; }
    bool residual_small(double r1, double r2) const override;
    bool residual_acceptable(double r1, double r2) const override;
    bool solved_at_first_bound(interval_bound& bound, double t2) override;
    bool solved_at_second_bound(double, interval_bound&) override { return false; }
    bool solved_at_first_corner(interval_bound& bound, double& t2) override;

private:
    evaluation_record terms(const curve_frame& on_curve, double angle) const;

    ellipse_axes axes_;
    ellipse_interval angles_;
    pair_condition condition_;
};

// Whether the corner at `bound` of `shape` is the nearest point to its own foot on `curve`, which is sought
// from t and, if so, left in t.
bool corner_projection_onto_curve(double& t, const internal_geometry& curve, const interval_bound& bound,
                                  const internal_geometry& shape);
// The same where the tangent at the foot must also fit the corner, and each curve has a side to keep.
bool corner_projection_with_sides(double& t, const internal_geometry& curve, const interval_bound& bound,
                                  const internal_geometry& shape, corner_side side_of_shape,
                                  corner_side side_of_curve);

} // namespace rkn
