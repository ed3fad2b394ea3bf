// A B-spline curve as knots and homogeneous control points, with its basis functions and its evaluation.
#pragma once

#include "foundation/algebra/matrix.h"
#include "foundation/vec2.h"

#include <array>
#include <span>
#include <vector>

namespace rkn {

// (w x, w y, w)
struct homogeneous_point {
    vec2 xy;
    double w = 1;

    vec2 position() const { return xy / w; }
};

// Which span an inner knot belongs to.
enum class knot_side { lower, upper };

// Which knots `knot_runs` looks at.
enum class knot_class { all, in_range, inner };

struct knot_run {
    double value;
    int multiplicity;
};

struct bspline_basis {
    int span = 0;
    // `values[k][j]` is the k-th derivative of the basis function of control point span - degree + j.
    dense_matrix values;
};

// The knots must not decrease, and must number control points + degree + 1.
class bspline_record {
public:
    // -1 until there are knots.
    int degree() const { return degree_; }
    const std::vector<double>& knots() const { return knots_; }
    const std::vector<homogeneous_point>& control_points() const { return control_points_; }
    int control_count() const { return static_cast<int>(knots_.size()) - degree_ - 1; }
    bool is_rational() const { return rational_; }
    parameter_range range() const { return {knot(degree_), knot(control_count())}; }

    // With multiplicities, each value is repeated that often.
    void set_knots(int degree, std::span<const double> values, std::span<const int> multiplicities = {});
    void set_control_points(std::span<const homogeneous_point> points);
    void set_control_point(int index, homogeneous_point point);
    void transform_control_points(const double (*matrix)[3]);

    // The index of the non-empty span that holds t; the first or the last for a t out of range.
    int find_span(double t, knot_side side) const;
    bspline_basis basis_at(double t, knot_side side, int derivatives) const {
        return basis_in_span(span_at(t, side), t, derivatives);
    }
    bspline_basis basis_in_span(int span, double t, int derivatives) const;

    // The point, then its derivatives.
    small_vector<homogeneous_point, 4> evaluate_homogeneous(double t, knot_side side, int derivatives) const;
    small_vector<vec2, 4> evaluate(double t, knot_side side, int derivatives) const;
    // The same as evaluate(t, side, 1)[1], to the bit, with no basis or point to keep where the curve is
    // polynomial and of degree 3 at most.
    vec2 first_derivative(double t, knot_side side) const;
    vec2 start_point() const { return evaluate(range().lower, knot_side::lower, 0)[0]; }
    vec2 end_point() const { return evaluate(range().upper, knot_side::lower, 0)[0]; }

    // The distinct knots that are repeated at least so often, ascending.
    std::vector<knot_run> knot_runs(int least_multiplicity, knot_class which) const;

private:
    double knot(int i) const { return knots_[static_cast<std::size_t>(i)]; }
    int span_at(double t, knot_side side) const;
    void cache_span(int span) const;
    void closed_form_basis(int span, double t, dense_matrix& values) const;
    // One row of that: the derivatives of one order of the span's functions, at a = t - the span's upper knot
    // and b = t - its lower knot. Inline, since a length reads it at every node of its quadrature.
    [[gnu::always_inline]] void closed_form_row(int order, double a, double b, std::span<double> row) const;
    void recurrence_basis(int span, double t, dense_matrix& values) const;
    void update_rational();

    int degree_ = -1;
    std::vector<double> knots_;
    std::vector<homogeneous_point> control_points_;
    bool rational_ = false;

    // The span last used and the coefficients of its basis functions up to degree 3; stale when the knots
    // change.
    mutable int cached_span_ = -1;
    mutable std::array<double, 6> coefficients_{};
};

// The derivatives of a rational curve from those of its homogeneous form.
small_vector<vec2, 4> rational_derivatives(std::span<const homogeneous_point> homogeneous);

int binomial(int n, int k);

} // namespace rkn
