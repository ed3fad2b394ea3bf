/*
 * Expresses one condition on a rational B-spline as one or two rows of a residual vector, with
 * their derivatives by the control points. The constructor works out how much each control point
 * contributes to the position and the first two derivatives at the parameter. Linear kinds take
 * their gradients from these shares alone, while the others also evaluate the curve as it stands.
 * The shares depend on knots, weights and parameter but not on control point positions, so they
 * stay valid while only positions move.
 */
#include "kinds/splines/fitting/condition_term.h"

#include <cmath>

#include "foundation/bspline.h"
#include "foundation/resolutions.h"

namespace rkn {

// The columns and the curve are kept by address and must outlive the term. The row count relies on
// the three two-component kinds coming first in the enumeration.
condition_term::condition_term(term_kind kind, int row, const std::vector<int>& columns,
                               const bspline_record& curve, double parameter, vec2 target, term_scales scales)
    : kind_(kind), row_(row), row_count_(kind <= term_kind::second_derivative ? 2 : 1), columns_(&columns),
      curve_(&curve), parameter_(parameter), target_(target), scales_(scales) {
    const bspline_basis basis = curve.basis_at(parameter, knot_side::lower, 2);
    last_point_ = basis.span;
    // Only degree + 1 control points act at a parameter: for a cubic with span 5 these are points
    // 2 to 5.
    first_point_ = basis.span - curve.degree();

    // The quotient rule for C = A / W, applied to the part of A that each control point gives.
    const auto homogeneous = curve.evaluate_homogeneous(parameter, knot_side::lower, 2);
    const double w0 = homogeneous[0].w, w1 = homogeneous[1].w, w2 = homogeneous[2].w;
    for (int k = 0; k <= curve.degree(); ++k) {
        const double weight = curve.control_points()[first_point_ + k].w;
        share point;
        // Each line uses the ones before it, so the order matters. If all weights are 1, then w0
        // is 1, w1 and w2 are 0, and the shares are plain basis values.
        point.position = weight * basis.values[0][k] / w0;
        point.first = (weight * basis.values[1][k] - w1 * point.position) / w0;
        point.second = (weight * basis.values[2][k] - 2 * w1 * point.first - w2 * point.position) / w0;
        shares_.push_back(point);
    }
}

bool condition_term::is_linear() const {
    return kind_ != term_kind::curvature && kind_ != term_kind::tangent_direction &&
           kind_ != term_kind::tangent_length;
}

vec2 condition_term::residual() const {
    const auto c = curve_->evaluate(parameter_, knot_side::lower, 2);
    switch (kind_) {
    case term_kind::position: return c[0] - target_;
    case term_kind::first_derivative: return c[1] - target_;
    case term_kind::second_derivative: return c[2] - target_;
    case term_kind::curvature:
        return {scales_.curvature * (cross(c[1], c[2]) / (length(c[1]) * length_squared(c[1])) - target_.x),
                0};
    case term_kind::tangent_direction:
        // The remainder takes the short way round: angles of 3.1 and -3.1 differ by 6.2, which
        // becomes about -0.08.
        return {scales_.angle * std::remainder(angle_of(c[1]) - angle_of(target_), two_pi), 0};
    case term_kind::tangent_length: return {length(c[1]) - target_.x, 0};
    // The single-component kinds find their scalar target in x, those for the y component
    // included.
    case term_kind::first_derivative_x: return {c[1].x - target_.x, 0};
    case term_kind::first_derivative_y: return {c[1].y - target_.x, 0};
    case term_kind::second_derivative_x: return {c[2].x - target_.x, 0};
    case term_kind::second_derivative_y: return {c[2].y - target_.x, 0};
    }
    return {};
}

void condition_term::write_residual(std::span<double> residuals) const {
    const vec2 rows = residual();
    residuals[row_] = rows.x;
    if (row_count_ == 2) residuals[row_ + 1] = rows.y;
}

bool condition_term::is_satisfied(std::span<const double> residuals) const {
    for (int r = row_; r < row_ + row_count_; ++r)
        if (!(std::abs(residuals[r]) < res_linear())) return false;
    return true;
}

// The result has one entry for each share, in control point order from first_point_. The row
// matters only to kinds with two rows.
std::vector<vec2> condition_term::gradients(int term_row) const {
    vec2 first, second;
    if (!is_linear()) {
        const auto c = curve_->evaluate(parameter_, knot_side::lower, 2);
        first = c[1];
        second = c[2];
    }
    std::vector<vec2> result;
    for (const share& point : shares_) result.push_back(gradient_of(point, term_row, first, second));
    return result;
}

vec2 condition_term::gradient_of(const share& point, int term_row, vec2 first, vec2 second) const {
    constexpr vec2 x_axis{1, 0}, y_axis{0, 1};
    const vec2 axis = term_row == 0 ? x_axis : y_axis;
    const double speed = length(first);
    switch (kind_) {
    case term_kind::position: return point.position * axis;
    case term_kind::first_derivative: return point.first * axis;
    case term_kind::second_derivative: return point.second * axis;
    case term_kind::first_derivative_x: return point.first * x_axis;
    case term_kind::first_derivative_y: return point.first * y_axis;
    case term_kind::second_derivative_x: return point.second * x_axis;
    case term_kind::second_derivative_y: return point.second * y_axis;
    case term_kind::tangent_length:
        // A tangent that vanishes may grow in any direction.
        return speed > length_tolerance() ? point.first * first / speed : vec2{point.first, point.first};
    // Turning the tangent takes a change across it, and the same change turns a long tangent less,
    // hence the division by the squared speed.
    case term_kind::tangent_direction:
        return speed > 0 ? scales_.angle * point.first * left_of(first) / (speed * speed) : vec2{};
    case term_kind::curvature: {
        if (speed == 0) return {};
        // The product rule on cross(first, second), whose two factors both depend on the control
        // point.
        const vec2 of_cross = point.first * perp(second) + point.second * left_of(first);
        // Comes from differentiating 1 / speed cubed, which yields the factor 3. One power of
        // speed is divided out here and three in the return.
        const vec2 of_speed = 3 * point.first * cross(first, second) * first / (speed * speed);
        return scales_.curvature * (of_cross - of_speed) / (speed * speed * speed);
    }
    }
    return {};
}

} // namespace rkn
