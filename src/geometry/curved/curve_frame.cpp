/*
 * Derives further values from a curve's point and derivatives: moved frames, unit tangents with
 * their rates, offset frames and a numerical third derivative. tangent_second_rate, and
 * offset_frame when the second derivative is wanted, go through third_derivative, which evaluates
 * the curve again, whereas tangent_of needs the given frame only. Where the first derivative
 * vanishes, the tangent functions divide by 1 and offset_frame returns the frame unmoved.
 */
#include "geometry/curved/curve_frame.h"

#include "geometry/curved/parameter_interval.h"
#include "geometry/curved/parametric.h"

namespace rkn {
namespace {

double speed_or_one(vec2 first) {
    const double speed = std::sqrt(length_squared(first));
    return speed < res_epsilon ? 1.0 : speed;
}

} // namespace

double curve_range::wrap(double t) const { return wrap_into_period(t, {lower, upper}); }

curve_frame mapped(curve_frame frame, const transform& motion) {
    if (motion.is_identity(precision::rounding)) return frame;
    return {frame.t, motion.apply_point(frame.point), motion.rotate_vector(frame.first),
            motion.rotate_vector(frame.second)};
}

tangent_frame tangent_of(const curve_frame& frame) {
    const double speed = speed_or_one(frame.first);
    const vec2 tangent = frame.first / speed;
    // The part of the second derivative along the tangent changes only the speed, so it is taken
    // out: first (2, 0) and second (3, 4) give the tangent (1, 0) and the rate (0, 2).
    return {tangent, (frame.second - dot(tangent, frame.second) * tangent) / speed};
}

vec2 tangent_second_rate(const internal_geometry& curve, const curve_frame& frame) {
    const auto [tangent, rate] = tangent_of(frame);
    const vec2 third = third_derivative(curve, frame.t);
    // This is first = speed * tangent differentiated twice and solved for the last term; the
    // bracket is the second derivative of the speed.
    return (third - 2 * dot(tangent, frame.second) * rate -
            (dot(tangent, third) + dot(rate, frame.second)) * tangent) /
           speed_or_one(frame.first);
}

curve_frame offset_frame(const internal_geometry& curve, const curve_frame& frame, double distance,
                         frame_parts wanted) {
    const double speed = length(frame.first);
    if (speed < res_epsilon) return frame;
    const vec2 normal = perp(frame.first / speed), bend = perp(frame.second);
    // k is the rate of change of the speed, so (bend - k * normal) / speed is the derivative of
    // the unit normal.
    const double k = dot(frame.first / speed, frame.second);
    curve_frame offset{frame.t, frame.point + distance * normal,
                       frame.first + distance / speed * (bend - k * normal)};
    if (wanted.second) {
        const vec2 third = third_derivative(curve, frame.t);
        const double across = 3 * k * k - dot(frame.first, third) - length_squared(frame.second);
        offset.second = frame.second +
                        distance / (speed * speed) * (speed * perp(third) - 2 * k * bend + across * normal);
    }
    return offset;
}

vec2 third_derivative(const internal_geometry& curve, double t, eval_side side,
                      const parameter_interval* interval) {
    double h = 100.0 * curve.parameter_resolution();
    if (!interval) interval = curve.curve_parameter_interval();
    const step_verdict verdict = interval ? interval->step_test(t, h) : step_verdict::stays_inside;
    if (verdict == step_verdict::already_outside) return {};
    if (verdict == step_verdict::leaves) h = -h;
    // At a discontinuity the side overrides the direction chosen above, since a difference taken
    // across the jump would divide the jump by a tiny h.
    if (side != eval_side::none && discontinuity_at_parameter(curve, t))
        h = side == eval_side::above ? std::abs(h) : -std::abs(h);
    const vec2 here = curve.second_derivative_at(t, side);
    return (curve.second_derivative_at(t + h, side) - here) / h;
}

} // namespace rkn
