/*
 * Answers curvature and radius of curvature at one parameter, with closed formulas for ellipses
 * and circles and the cross product of the first two derivatives for other curves. Both public
 * functions test for ellipse, circle, non-curve and general curve in that order. Each picks its
 * own degenerate answers, so the two are not exact reciprocals there: a line has curvature 0 but
 * the radius flat_radius().
 */
#include "geometry/curved/curvature.h"

#include <algorithm>

namespace rkn {
namespace {

double sharpest_curvature() { return 1 / length_tolerance(); }

// The radius of the arc that strays by the length tolerance from a chord as long as the model.
double flat_radius() {
    const double size = res_linear() / res_angular();
    // A chord c and a stray s give the radius c * c / (8 * s) + s / 2; with c = 1000 and s = 0.01
    // that is 12500000.005.
    return size * size / (8 * length_tolerance()) + length_tolerance() / 2;
}

struct ellipse_place {
    ellipse_place(const internal_geometry& ellipse, double parameter)
        : a(ellipse.ellipse_major_radius()), b(ellipse.ellipse_minor_radius()),
          t(wrap_into_period(parameter, {0.0, two_pi})), resolution(ellipse.parameter_resolution()),
          speed(std::hypot(b * std::cos(t), a * std::sin(t))) {}

    // An ellipse that has collapsed to a segment turns at these two parameters only.
    bool at_vertex(double first) const {
        return std::abs(t - first) <= resolution || std::abs(t - first - pi) <= resolution;
    }

    // Members are initialised in this order, and speed reads a, b and t, so it has to stay last.
    double a, b, t, resolution, speed;
};

double ellipse_curvature(const ellipse_place& e) {
    const double tolerance = length_tolerance();
    if (e.speed <= tolerance) return sharpest_curvature();
    // With a = 2 and b = 1 the speed at t = 0 is 1, which gives curvature 2; at half_pi the speed
    // is 2, which gives 0.25.
    if (e.a >= tolerance && e.b >= tolerance) return e.a * e.b / (e.speed * e.speed * e.speed);
    return e.at_vertex(e.b < tolerance ? 0.0 : half_pi) ? sharpest_curvature() : 0.0;
}

double ellipse_radius(const ellipse_place& e) {
    const double tolerance = length_tolerance();
    if (e.a * e.b > tolerance * tolerance) return e.speed * e.speed * e.speed / (e.a * e.b);
    if (e.a <= tolerance && e.b <= tolerance) return tolerance;
    return e.at_vertex(e.a <= tolerance ? half_pi : 0.0) ? tolerance : flat_radius();
}

bool runs_straight_through(const internal_geometry& curve, double t, double speed, eval_side side,
                           coords where) {
    const curve_range range = curve.parameter_range();
    // The step is at least res_linear along the curve, expressed as a parameter, so speed must not
    // be zero; the caller tests that first.
    const double reach = std::max(res_linear() / speed, range.width() * res_angular());
    const auto tangent = [&](double at) {
        // Near an end of a bounded curve the step is cut off at the limit, so one of the tangents
        // may be the one at the end itself.
        return unit(curve.derivative_at(range.bounded ? range.clamp(at) : at, side, where));
    };
    return 1 - dot(tangent(t - reach), tangent(t + reach)) <= res_angular();
}

} // namespace

double curvature_at(const internal_geometry& g, double t, eval_side side, coords where) {
    const double tolerance = length_tolerance();
    if (g.is_ellipse()) return ellipse_curvature({g, t});
    if (g.is_circle()) return 1 / std::max(g.circle_radius(where), tolerance);
    if (!g.is_curve()) return g.is_line() ? 0.0 : sharpest_curvature();

    const curve_frame frame = g.evaluate_curve(t, derivatives_only, where, side);
    const double speed = length(frame.first), turn = cross(frame.first, frame.second);
    if (speed > tolerance) return turn / (speed * speed * speed);
    return std::abs(turn) >= tolerance * tolerance ? sharpest_curvature() : 0.0;
}

double radius_of_curvature_at(const internal_geometry& g, double t, eval_side side, coords where) {
    const double tolerance = length_tolerance();
    if (g.is_ellipse()) return ellipse_radius({g, t});
    if (g.is_circle()) return std::max(g.circle_radius(where), tolerance);
    if (!g.is_curve()) return g.is_line() ? flat_radius() : 0.0;

    const curve_frame frame = g.evaluate_curve(t, derivatives_only, where, side);
    const double speed = length(frame.first), turn = cross(frame.first, frame.second);
    if (std::abs(turn) > tolerance * tolerance) return speed * speed * speed / turn;
    // A vanishing turn alone does not prove a straight place, since the direction may still change
    // abruptly there, so the tangents before and after t must agree as well.
    if (speed >= tolerance && runs_straight_through(g, t, speed, side, where)) return flat_radius();
    return turn < 0 ? -tolerance : tolerance;
}

} // namespace rkn
