/*
 * Turns each condition on two parameters into two residuals and their 2 by 2 Jacobian. Free
 * functions compute the terms from curve frames, and the problems between two curves and those
 * with an ellipse share them. Each problem also judges its residuals with tolerances that suit
 * their units. At a corner the equations give way to geometry: the corner methods find the foot of
 * the corner, or the nearest ellipse point, and ask the corner whether it takes that point. They
 * write the caller's parameter only when they succeed.
 */
#include "curves/solve/problems_2d.h"

#include "curves/search/ellipse_search.h"
#include "geometry/relations/curve_length.h"

namespace rkn {
namespace {

evaluation_record single_equation(double residual, double by_first, double by_second) {
    // The determinant is by_first - by_second, so the constant second row keeps the matrix regular
    // as long as the two slopes differ.
    return {residual, 0.0, by_first, by_second, 1.0, 1.0};
}

evaluation_record vector_equation(vec2 residual, vec2 by_first, vec2 by_second) {
    return {residual.x, residual.y, by_first.x, by_second.x, by_first.y, by_second.y};
}

bool both_within(double r1, double r2, double tolerance) {
    return std::abs(r1) <= tolerance && std::abs(r2) <= tolerance;
}

// Judges the residual as one vector, where both_within judges each part alone. With a tolerance of
// 1, (0.8, 0.8) passes both_within but fails here, as 0.64 + 0.64 = 1.28 is not below 1.
bool shorter_than(double r1, double r2, double tolerance) {
    return length_squared({r1, r2}) < tolerance * tolerance;
}

solve_result_1d foot_of_corner(double t, const internal_geometry& curve, const corner& at, corner_side side) {
    foot_problem foot(curve, at.point(), side);
    return solve_parameter(foot, t);
}

} // namespace

evaluation_record common_point_terms(const curve_frame& first, const curve_frame& second) {
    return vector_equation(first.point - second.point, first.first, -second.first);
}

// r1 is zero when the join is perpendicular to the first tangent, and r2 when the tangents are
// parallel; together they make the join normal to both curves. For points (3, 0) and (5, 2) on two
// horizontal lines the join is (-2, -2), so r1 is -2 and r2 is 0. Coinciding points make r1 zero
// whatever the tangents are.
evaluation_record common_normal_terms(const curve_frame& first, const curve_frame& second) {
    const tangent_frame a = tangent_of(first), b = tangent_of(second);
    const vec2 join = first.point - second.point;
    return {.r1 = dot(join, a.tangent),
            .r2 = cross(a.tangent, b.tangent),
            .j11 = dot(first.first, a.tangent) + dot(join, a.rate),
            .j12 = -dot(second.first, a.tangent),
            .j21 = cross(a.rate, b.tangent),
            .j22 = cross(a.tangent, b.rate)};
}

// r1 puts the first point on the normal of the second curve, and r2 makes the first tangent run
// along that normal. Both measure against the second tangent, so the rate of that tangent enters
// r1 only in the derivative by the second parameter.
evaluation_record touching_normal_terms(const curve_frame& first, const curve_frame& second) {
    const tangent_frame a = tangent_of(first), b = tangent_of(second);
    const vec2 join = first.point - second.point;
    return {.r1 = dot(join, b.tangent),
            .r2 = dot(a.tangent, b.tangent),
            .j11 = dot(first.first, b.tangent),
            .j12 = dot(join, b.rate) - dot(second.first, b.tangent),
            .j21 = dot(a.rate, b.tangent),
            .j22 = dot(a.tangent, b.rate)};
}

// Swaps the columns of the Jacobian only; the residuals do not depend on the order of the
// unknowns.
evaluation_record with_unknowns_exchanged(const evaluation_record& terms) {
    return {terms.r1, terms.r2, terms.j12, terms.j11, terms.j22, terms.j21};
}

bool common_point_problem::residual_small(double r1, double r2) const {
    return shorter_than(r1, r2, length_tolerance());
}

bool common_point_problem::residual_acceptable(double r1, double r2) const {
    return shorter_than(r1, r2, res_linear());
}

// The dimension's side applies, reversed, to its first geometry; the second may be on either.
corner_side common_normal_problem::side_for(bool first_curve) const {
    // This value holds for both curves alike and has no reverse.
    if (side_ == corner_side::outside) return side_;
    // first_curve counts in the problem's order, which in_order_ relates to the dimension's. With
    // in_order_ false and a left side, the first curve gets either and the second gets right.
    if (first_curve != in_order_ || side_ == corner_side::either) return corner_side::either;
    return side_ == corner_side::left ? corner_side::right : corner_side::left;
}

// The corner lies on the first curve, so the unknown left to find is t2 on the second. The sides
// go in as shape, then curve, and must be exchanged together with the curves, as the next method
// does.
bool common_normal_problem::solved_at_first_corner(interval_bound& bound, double& t2) {
    return corner_projection_with_sides(t2, *second_curve(), bound, *first_curve(), side_for(true),
                                        side_for(false));
}

bool common_normal_problem::solved_at_second_corner(double& t1, interval_bound& bound) {
    return corner_projection_with_sides(t1, *first_curve(), bound, *second_curve(), side_for(false),
                                        side_for(true));
}

bool touching_normal_problem::solved_at_first_corner(interval_bound& bound, double& t2) {
    return corner_projection_onto_curve(t2, *second_curve(), bound, *first_curve());
}

bool touching_normal_problem::solved_at_second_corner(double& t1, interval_bound& bound) {
    return corner_projection_onto_curve(t1, *first_curve(), bound, *second_curve());
}

std::optional<evaluation_record> equal_quantity_problem::residuals_and_jacobian(const curve_frame& a,
                                                                                const curve_frame& b) {
    // Both cases are driven to a + sign * b = 0: -1 makes the quantities equal, 1 makes them
    // opposite.
    const double sign = same_orientation_ ? -1.0 : 1.0;
    if (quantity_ == curve_quantity::first_derivative)
        return vector_equation(a.first + sign * b.first, a.second, sign * b.second);
    if (quantity_ == curve_quantity::second_derivative)
        return vector_equation(a.second + sign * b.second, third_derivative(*first_curve(), a.t),
                               sign * third_derivative(*second_curve(), b.t));

    const auto first = scalar_quantity(quantity_, *first_curve(), a);
    const auto second = scalar_quantity(quantity_, *second_curve(), b);
    // Reversing b turns its angle by half a turn but leaves the rate of that angle alone, so sign
    // is absent from the slopes. The difference is reduced to a principal angle, as directions on
    // either side of the cut in angle_of are close although their angles are not.
    if (quantity_ == curve_quantity::direction)
        return single_equation(principal_angle(angle_of(a.first) - angle_of(-sign * b.first)),
                               first ? first->slope : 1.0, second ? -second->slope : 1.0);
    // A curve without the quantity counts as 0 with slope 1, so the evaluation still succeeds and
    // the other curve is driven towards 0. For equal quantities, 0.5 with slope 2 against an
    // undefined one gives the residual 0.5 and the row (2, -1).
    constexpr value_and_slope undefined{0.0, 1.0};
    const value_and_slope p = first.value_or(undefined), q = second.value_or(undefined);
    return single_equation(p.value + sign * q.value, p.slope, sign * q.slope);
}

bool equal_quantity_problem::residual_small(double r1, double r2) const {
    // A direction residual is an angle, so a length tolerance would not fit it.
    return both_within(r1, r2, quantity_ == curve_quantity::direction ? res_epsilon : length_tolerance());
}

bool equal_quantity_problem::residual_acceptable(double r1, double r2) const {
    return both_within(r1, r2, quantity_ == curve_quantity::direction ? res_angular() : res_linear());
}

std::optional<evaluation_record> length_pair_problem::residuals_and_jacobian(const curve_frame& a,
                                                                             const curve_frame& b) {
    const internal_geometry& curve = *first_curve();
    const auto length = curve_length_between(curve, a.t, b.t);
    if (!length) return std::nullopt;
    const double excess = *length - target_, least = length_tolerance() * length_tolerance();
    const double at_start = curve.curve_speed(-excess, a.t), at_end = curve.curve_speed(excess, b.t);
    // Moving the start forward shortens the span, hence the minus sign. Length 12 for a target of
    // 10, with speeds 3 and 4, gives the residual 2 and the row (-3, 4). A speed that is nearly
    // zero is replaced by 1, so that no entry vanishes where the curve stands still.
    return single_equation(excess, at_start > least ? -at_start : 1.0, at_end > least ? at_end : 1.0);
}

parameter_interval* length_pair_problem::first_interval() {
    // second_interval returns this same pointer, so both parameters share one interval, or have
    // none on an unbounded curve.
    return first_curve()->is_bounded() ? curve_problem_2d::first_interval() : nullptr;
}

evaluation_record curve_ellipse_problem::terms(const curve_frame& on_curve, double angle) const {
    const curve_frame on_ellipse = axes_.frame(angle);
    if (condition_ == pair_condition::common_point) return common_point_terms(on_curve, on_ellipse);
    if (condition_ == pair_condition::common_normal) return common_normal_terms(on_curve, on_ellipse);
    // touching_normal_terms uses the normal of its second frame, which has to be the curve's. The
    // ellipse therefore goes first, and the exchange puts the derivatives by t1 back into the
    // first column.
    return with_unknowns_exchanged(touching_normal_terms(on_ellipse, on_curve));
}

std::optional<evaluation_record> curve_ellipse_problem::evaluate(double t1, double t2) {
    // t2 is an angle on the ellipse, so its frame is built from axes_ and not taken from the
    // second curve.
    return terms(first_curve()->frame_at(t1), t2);
}

bool curve_ellipse_problem::residual_small(double r1, double r2) const {
    if (condition_ == pair_condition::common_point) return shorter_than(r1, r2, length_tolerance());
    return curve_problem_2d::residual_small(r1, r2);
}

bool curve_ellipse_problem::residual_acceptable(double r1, double r2) const {
    if (condition_ == pair_condition::common_point) return shorter_than(r1, r2, res_linear());
    return curve_problem_2d::residual_acceptable(r1, r2);
}

bool curve_ellipse_problem::solved_at_first_bound(interval_bound& bound, double t2) {
    if (condition_ == pair_condition::common_point) return false;
    // The frame comes from the bound itself, while t2 stays as it is: the bound is a solution only
    // if the present angle already fits.
    const evaluation_record here = terms(bound.frame(*first_curve()), t2);
    return residual_small(here.r1, here.r2);
}

bool curve_ellipse_problem::solved_at_first_corner(interval_bound& bound, double& t2) {
    if (condition_ == pair_condition::common_point) return false;
    const corner at(bound, *first_curve());
    const closest_point nearest = ellipse_nearest_point(at.point(), *second_curve());
    if (!nearest.found || !at.takes_point(nearest.point, corner_side::outside)) return false;
    const double angle = ellipse_parameter_of_point(*second_curve(), nearest.point - axes_.centre);
    // An ellipse through the corner itself has no join to the corner to judge by: it touches the curve there
    // only when its tangent keeps both legs on one side of it, and crosses the curve otherwise.
    if (length(nearest.point - at.point()) < length_tolerance() &&
        !at.takes_direction(axes_.frame(angle).first))
        return false;
    t2 = angle;
    return true;
}

bool corner_projection_onto_curve(double& t, const internal_geometry& curve, const interval_bound& bound,
                                  const internal_geometry& shape) {
    const corner at(bound, shape);
    const solve_result_1d foot = foot_of_corner(t, curve, at, corner_side::either);
    // t keeps the caller's value when no foot is found or the corner refuses it, so it can still
    // serve as a start.
    if (!foot || !at.takes_point(curve.point_at(foot.t), corner_side::outside)) return false;
    t = foot.t;
    return true;
}

bool corner_projection_with_sides(double& t, const internal_geometry& curve, const interval_bound& bound,
                                  const internal_geometry& shape, corner_side side_of_shape,
                                  corner_side side_of_curve) {
    const corner at(bound, shape);
    const solve_result_1d foot = foot_of_corner(t, curve, at, side_of_curve);
    if (!foot) return false;
    const curve_frame frame = curve.evaluate_curve(foot.t, point_and_first);
    // A foot on a bound of the curve is judged by its point alone; elsewhere the tangent there has
    // to fit the corner too.
    const bool fits = foot.solution.bound_on(curve)
                          ? at.takes_point(frame.point, side_of_shape).holds
                          : at.takes_point_and_direction(frame.point, frame.first, side_of_shape).holds;
    if (fits) t = foot.t;
    return fits;
}

} // namespace rkn
