/*
 * Turns each geometric condition into a function that vanishes where the condition holds, paired
 * with its derivative by the curve's parameter. The two turning problems take another problem's
 * slope as their value and so need one derivative more. The scalar target measures through
 * scalar_quantity and brings angle differences into one turn with principal_angle.
 */
#include "curves/solve/problems_1d.h"

#include "geometry/relations/curve_length.h"

namespace rkn {

std::optional<value_and_slope> foot_problem::value_and_derivative(const curve_frame& frame) {
    const auto [tangent, rate] = tangent_of(frame);
    const vec2 reach = point_ - frame.point;
    // The slope is the product rule, with the reach changing by minus the curve's first
    // derivative. A reach of (2, 4) on a tangent of (1, 0) gives 2: the foot lies ahead.
    return value_and_slope{dot(reach, tangent), dot(reach, rate) - dot(frame.first, tangent)};
}

bool foot_problem::solved_at_corner(interval_bound& bound, bool) {
    return corner(bound, *curve()).takes_point(point_, side_).holds;
}

std::optional<value_and_slope> foot_turning_problem::value_and_derivative(const curve_frame& frame) {
    const auto [tangent, rate] = tangent_of(frame);
    const vec2 reach = point_ - frame.point;
    // In the derivative the product of first derivative and rate comes twice, once from the
    // changing reach and once from the changing tangent.
    return value_and_slope{dot(reach, rate) - dot(frame.first, tangent),
                           dot(reach, tangent_second_rate(*curve(), frame)) - 2 * dot(frame.first, rate) -
                               dot(frame.second, tangent)};
}

std::optional<value_and_slope> parallel_tangent_problem::value_and_derivative(const curve_frame& frame) {
    const auto [tangent, rate] = tangent_of(frame);
    return value_and_slope{cross(direction_, tangent), cross(direction_, rate)};
}

bool parallel_tangent_problem::solved_at_corner(interval_bound& bound, bool) {
    return corner(bound, *curve()).takes_direction(direction_).holds;
}

std::optional<value_and_slope> tangent_turning_problem::value_and_derivative(const curve_frame& frame) {
    return value_and_slope{cross(direction_, tangent_of(frame).rate),
                           cross(direction_, tangent_second_rate(*curve(), frame))};
}

std::optional<value_and_slope> on_line_problem::value_and_derivative(const curve_frame& frame) {
    return value_and_slope{cross(frame.point - point_, direction_), cross(frame.first, direction_)};
}

std::optional<value_and_slope> on_circle_problem::value_and_derivative(const curve_frame& frame) {
    const vec2 radial = frame.point - centre_;
    // The value is not a distance: with radius 5, a point 5.1 from the centre gives 26.01 - 25 =
    // 1.01, about twice the radius times the gap of 0.1.
    return value_and_slope{length_squared(radial) - radius_ * radius_, 2 * dot(radial, frame.first)};
}

std::optional<value_and_slope> scalar_quantity(curve_quantity quantity, const internal_geometry& curve,
                                               const curve_frame& frame) {
    const double speed = length(frame.first), turn = cross(frame.first, frame.second),
                 tolerance = length_tolerance();
    if (quantity == curve_quantity::direction)
        return speed > tolerance
                   ? std::optional(value_and_slope{angle_of(frame.first), turn / (speed * speed)})
                   : std::nullopt;
    const bool radius = quantity == curve_quantity::radius;
    if (radius ? std::abs(turn) <= tolerance * tolerance : speed <= tolerance) return std::nullopt;

    const double cube = speed * speed * speed;
    // The numerator of the curvature's derivative by the quotient rule; the radius, as the
    // inverse, uses it with the sign changed. A circle of radius 2 run through by its angle has
    // speed 2 and turn 4, so its curvature is 4 / 8 and its radius 8 / 4.
    const double change = cross(frame.first, third_derivative(curve, frame.t)) * cube -
                          3 * speed * dot(frame.first, frame.second) * turn;
    if (radius) return value_and_slope{cube / turn, -change / (turn * turn)};
    return value_and_slope{turn / cube, change / (cube * cube)};
}

double principal_angle(double angle) {
    // The remainder can come out as either -pi or pi, and the next line folds the first onto the
    // second. An angle of 3.5 becomes about -2.78.
    angle = std::remainder(angle, two_pi);
    return angle <= -pi ? pi : angle;
}

std::optional<value_and_slope> scalar_target_problem::value_and_derivative(const curve_frame& frame) {
    const auto measured = scalar_quantity(quantity_, *curve(), frame);
    // Where the quantity is undefined the slope is 1 and, unless it is an angle, the value is the
    // whole target.
    const double slope = measured ? -measured->slope : 1.0;
    if (is_angle()) return value_and_slope{principal_angle(target_ - angle_of(frame.first)), slope};
    return value_and_slope{target_ - (measured ? measured->value : 0.0), slope};
}

std::optional<value_and_slope> vector_target_problem::value_and_derivative(const curve_frame& frame) {
    const bool first = quantity_ == curve_quantity::first_derivative;
    const vec2 miss = target_ - (first ? frame.first : frame.second);
    const double f = length(miss);
    // A length has no derivative at zero, and the slope below divides by it.
    if (f <= length_tolerance()) return value_and_slope{f, 1.0};
    return value_and_slope{f, -dot(miss, first ? frame.second : third_derivative(*curve(), frame.t)) / f};
}

std::optional<value_and_slope> length_problem::value_and_derivative(const curve_frame& frame) {
    const auto length = unknown_is_start_ ? curve_length_between(*curve(), frame.t, fixed_)
                                          : curve_length_between(*curve(), fixed_, frame.t);
    if (!length) return std::nullopt;
    const double f = *length - target_, speed = curve()->curve_speed(f, frame.t);
    if (speed <= length_tolerance() * length_tolerance()) return value_and_slope{f, 1.0};
    // Moving the start forwards shortens the stretch, hence the minus sign.
    return value_and_slope{f, unknown_is_start_ ? -speed : speed};
}

// A length may wind round a periodic curve, so its parameter must not be wrapped.
parameter_interval* length_problem::interval() {
    return curve()->is_bounded() ? curve_problem_1d::interval() : nullptr;
}

} // namespace rkn
