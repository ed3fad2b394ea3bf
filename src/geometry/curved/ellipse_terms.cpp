/*
 * Works out points, tangents and parameters of an ellipse from its centre and two axis vectors,
 * which axes_of builds from the four ellipse values. The queries for a point, a tangent or the
 * parameter of a point turn to the curve itself when it has an extension, since the closed forms
 * know only the plain ellipse. The radius derivatives go through ellipse_at, which holds the terms
 * they share at one parameter.
 */
#include "geometry/curved/ellipse_terms.h"

#include "geometry/internal_geometry.h"

#include <limits>

namespace rkn {
namespace {

// The quantities that the radius derivatives are written in.
struct ellipse_at {
    ellipse_at(const internal_geometry& ellipse, double t)
        : a(ellipse.ellipse_major_radius()), b(ellipse.ellipse_minor_radius()), c(std::cos(t)),
          s(std::sin(t)), u(ellipse.ellipse_direction()), n(left_of(u)), tangent(b * c * n - a * s * u),
          speed_squared(a * a * s * s + b * b * c * c) {}

    // Of the unit tangent, for a squared speed q.
    vec2 turn_a(double q) const { return (-s * u - a * s * s / q * tangent) / std::sqrt(q); }
    // The quotient rule on tangent / sqrt(q): as b grows, the tangent changes by c n and q by 2 b
    // c c.
    vec2 turn_b(double q) const { return (c * n - b * c * c / q * tangent) / std::sqrt(q); }

    // Members are initialised in this order, and the later ones are computed from the earlier, so
    // the order must stay.
    double a, b, c, s;
    vec2 u, n, tangent;
    double speed_squared;
};

} // namespace

curve_frame ellipse_axes::frame(double t) const {
    const double c = std::cos(t), s = std::sin(t);
    const vec2 radial = major * c + minor * s;
    return {t, centre + radial, minor * c - major * s, -radial};
}

ellipse_axes axes_of(const internal_geometry& ellipse, coords where) {
    const vec2 u = ellipse.ellipse_direction(where);
    const double a = ellipse.ellipse_major_radius(where), b = ellipse.ellipse_minor_radius(where);
    // A radius below res_epsilon gives a zero axis, which also keeps a direction that is not
    // finite out of the product.
    return {ellipse.ellipse_center(where), a < res_epsilon ? vec2{} : a * u,
            b < res_epsilon ? vec2{} : b * left_of(u)};
}

vec2 ellipse_point_at_parameter(const internal_geometry& ellipse, double t) {
    return ellipse.has_extension() ? ellipse.point_at(t) : axes_of(ellipse).point(t);
}

vec2 ellipse_tangent_at_parameter(const internal_geometry& ellipse, double t) {
    return ellipse.has_extension() ? ellipse.derivative_at(t) : axes_of(ellipse).tangent(t);
}

double ellipse_parameter_of_point(const internal_geometry& ellipse, vec2 from_centre) {
    const ellipse_axes axes = axes_of(ellipse);
    if (ellipse.has_extension()) return curve_nearest_sample_parameter(ellipse, axes.centre + from_centre);
    if (length(from_centre) < res_linear()) return 0.0;
    // Both cross products carry the factor a b, so it cancels. With a = 2, b = 1 along x, the
    // vector (0, -1) gives atan2(-2, 0) = -pi/2, returned as 3 pi/2.
    const double t = std::atan2(cross(axes.major, from_centre), cross(from_centre, axes.minor));
    return t < 0 ? t + two_pi : t;
}

double ellipse_parallel_tangent_parameter(vec2 direction, double start, const internal_geometry& ellipse) {
    double t = axes_of(ellipse).parallel_to(direction);
    // Solutions lie half a turn apart. From t = 0 with start = 7, two moves reach 6.28 and stop.
    // Four moves are enough for a start within 3.5 pi of zero; the result is not wrapped into one
    // turn.
    for (int moves = 0; moves < 4 && std::abs(start - t) > half_pi; ++moves) t += start > t ? pi : -pi;
    return t;
}

double curve_nearest_sample_parameter(const internal_geometry& curve, vec2 point) {
    constexpr int steps = 100;
    const curve_range range = curve.parameter_range();
    double best = range.lower, least = std::numeric_limits<double>::infinity();
    for (int i = 0; i <= steps; ++i) {
        const double t = range.lower + i * range.width() / steps;
        const double apart = length_squared(curve.point_at(t) - point);
        // The strict test keeps the lower of two equally near parameters.
        if (apart < least) {
            best = t;
            least = apart;
        }
    }
    return best;
}

radius_derivatives ellipse_point_derivative_terms(const internal_geometry& g, double t) {
    const ellipse_at e(g, t);
    // The floor keeps the divisions by q finite where the ellipse has no speed, as at the ends of
    // a flat one.
    const double q = std::max(e.speed_squared, length_tolerance() * length_tolerance());
    const vec2 turn_a = e.turn_a(q), turn_b = e.turn_b(q);
    const double offset = g.offset_distance();
    // The offset point adds offset times the perpendicular of the unit tangent, so its derivative
    // adds the same multiple of the turned tangent derivative.
    return {e.c * e.u + offset * perp(turn_a), e.s * e.n + offset * perp(turn_b), turn_a, turn_b};
}

} // namespace rkn
