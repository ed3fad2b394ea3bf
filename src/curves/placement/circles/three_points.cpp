/*
 * Finds the circle that meets three points or circles at given offsets, by way of a quadratic in
 * its radius. three_circle_configuration solves it for the present offsets and records which root
 * the circle is on; replace_circle_three_point_like solves it for the wanted offsets and takes
 * that root again. Both shift the origin, choose a pivot, and only then build the quadratic, once
 * from the points and once from nudged ones. The difference between the two helps to decide
 * whether the leading coefficient and the discriminant can be told from rounding.
 */
#include "curves/placement/circles/tangent_circles.h"

#include "curves/measure/dimension_values.h"
#include "geometry/internal_geometry.h"
#include "geometry/relations/kinds.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rkn {
namespace {

using rim_triple = std::array<rim_point, 3>;

// The parts of the configuration code.
constexpr int minus_root = 1;
// The exchanges record the pivot of the analysis. The construction tests only minus_root and picks
// its pivot afresh.
constexpr int first_and_second_exchanged = 2;
constexpr int first_and_third_exchanged = 4;

// Subtracting the third relation from the others leaves two that are linear in the centre and the radius.
// Put back into the third they give a r^2 + b r + c = 0.
class radius_quadratic {
public:
    explicit radius_quadratic(const rim_triple& rims) {
        const vec2 p3 = rims[2].point;
        const double s3 = rims[2].offset;
        for (int i = 0; i < 2; ++i) {
            const auto [p, s] = rims[i];
            // The squares of X and r cancel in the difference, which leaves dot(X, chord) =
            // constant + slope * r.
            chord_[i] = p - p3;
            constant_[i] = (length_squared(p) + s3 * s3 - s * s - length_squared(p3)) / 2;
            slope_[i] = s3 - s;
        }
        const auto [dx2, dy2] = chord_[1];
        const double k2 = constant_[1], a2 = slope_[1], l = length_squared(chord_[1]);
        // The centre's x is m r + n. Its y follows from the second chord by a division by dy2, and
        // the coefficients below are multiplied by dy2 squared to be rid of that division.
        const double m = solve(slope_[0], slope_[1]).x, n = solve(constant_[0], constant_[1]).x;
        a = l * m * m + a2 * a2 - 2 * dx2 * a2 * m - dy2 * dy2;
        b = 2 * (l * m * n + k2 * a2 - dx2 * (m * k2 + n * a2) - dy2 * dy2 * (m * p3.x + s3) -
                 dy2 * p3.y * (a2 - m * dx2));
        c = dy2 * dy2 * (length_squared(p3) - s3 * s3) + l * n * n + k2 * k2 - 2 * dx2 * k2 * n -
            2 * dy2 * ((k2 - n * dx2) * p3.y + dy2 * n * p3.x);
    }

    double discriminant() const { return b * b - 4 * a * c; }
    double root(double sign) const { return (-b + sign * std::sqrt(discriminant())) / (2 * a); }

    vec2 centre(double radius) const {
        return solve(constant_[0] + slope_[0] * radius, constant_[1] + slope_[1] * radius);
    }

    bool is_linear(const radius_quadratic& nudged) const {
        // Either 4 a c is lost beside b squared, or a nudge changes `a` by more than `a` itself,
        // so that dividing by it would give noise.
        return std::abs(4 * a * c) < res_epsilon * b * b || std::abs(a - nudged.a) > std::abs(a);
    }

    double a, b, c;

private:
    // The point whose dot products with the two chords are q1 and q2.
    vec2 solve(double q1, double q2) const {
        // The divisor vanishes when the three points are in line, which is why the analysis and
        // the re-placement test collinear() first.
        return (q1 * perp(chord_[1]) - q2 * perp(chord_[0])) / cross(chord_[0], chord_[1]);
    }

    vec2 chord_[2];
    double constant_[2];
    double slope_[2];
};

radius_quadratic nudged_quadratic(rim_triple rims) {
    for (int i = 0; i < 3; ++i) rims[i].point += length_tolerance() * nudge_directions[i];
    return radius_quadratic(rims);
}

// Every coefficient carries the square of the height between the last two points, so these must not be level.
int choose_pivot(rim_triple& rims) {
    const auto height = [&](int i, int j) { return std::abs(rims[i].point.y - rims[j].point.y); };
    // The greatest of the three heights is the sum of the other two, so a height that passes here
    // is at least half of it. Levels 0, 2, 2 fail, and exchanging the first two gives 2, 0, 2,
    // whose last two differ by 2.
    if (height(2, 0) <= height(1, 2)) return 0;
    const bool third = height(0, 1) > height(2, 0);
    std::swap(rims[0], rims[third ? 2 : 1]);
    return third ? first_and_third_exchanged : first_and_second_exchanged;
}

bool any_two_coincide(const rim_triple& rims) {
    // Must be tested before collinear(), which takes unit vectors of the differences.
    return std::min({distance(rims[0].point, rims[1].point), distance(rims[1].point, rims[2].point),
                     distance(rims[2].point, rims[0].point)}) < res_linear();
}

bool collinear(const rim_triple& rims) {
    return std::abs(cross(unit(rims[0].point - rims[1].point), unit(rims[0].point - rims[2].point))) <
           res_angular();
}

bool already_holds(const pair_problem& rim) {
    return std::abs(signed_radius_offset(rim) - signed_circle_offset(rim)) < res_linear();
}

} // namespace

int three_circle_configuration(const pair_problem& a, const pair_problem& b, const pair_problem& c) {
    const circle_shape now = present_circle(a);
    rim_triple rims{present_rim_point(a), present_rim_point(b), present_rim_point(c)};
    // With the centre as origin the squared lengths stay smaller, and less is lost when they are
    // subtracted.
    for (rim_point& rim : rims) rim.point -= now.centre;
    if (any_two_coincide(rims) || collinear(rims)) return configuration_result::none;

    const int exchange = choose_pivot(rims);
    const radius_quadratic q(rims), nudged = nudged_quadratic(rims);
    if (q.is_linear(nudged)) return exchange;

    // The roots lie sqrt(discriminant) / |a| apart, so below the square of this they differ by
    // less than 2 res_linear, and the code leaves the root unmarked.
    const double resolved = 2 * res_linear() * q.a;
    const double noise = std::max(std::abs(q.discriminant() - nudged.discriminant()), resolved * resolved);
    if (q.discriminant() < noise) return exchange;
    // Equal distances count as the plus root. A circle on the minus root after an exchange of
    // first and third gets 4 | 1 = 5.
    const bool on_minus_root = std::abs(q.root(1) - now.radius) > std::abs(q.root(-1) - now.radius);
    return exchange | (on_minus_root ? minus_root : 0);
}

constructed_circle construct_circle_tangent_three(rim_triple rims, const internal_geometry& circle,
                                                  int code) {
    const vec2 centroid = (rims[0].point + rims[1].point + rims[2].point) / 3;
    for (rim_point& rim : rims) rim.point -= centroid;
    // The points may have turned since the analysis. Which root is which does not depend on the pivot.
    choose_pivot(rims);
    const radius_quadratic q(rims), nudged = nudged_quadratic(rims);
    const double noise = std::max({std::abs(q.discriminant() - nudged.discriminant()),
                                   res_epsilon * q.b * q.b, res_epsilon * 4 * q.a * q.c});

    double radius = 0.0;
    readiness result = readiness::degenerate;
    if (q.is_linear(nudged)) {
        // The single root that is left has no minus partner, so a code that names the minus root
        // cannot be followed.
        if ((code & minus_root) || std::abs(q.a - nudged.a) > std::abs(q.b)) return {};
        radius = -q.c / q.b >= res_linear() ? -q.c / q.b : circle.circle_radius();
    } else if (q.discriminant() < -std::max(noise, std::pow(2 * res_linear() * q.a, 2))) {
        return {};
    } else if (q.discriminant() < noise) {
        radius = -q.b / (2 * q.a);
    } else {
        const bool plus_allowed = is_beyond_resolution(circle, q.root(1));
        const bool minus_allowed = is_beyond_resolution(circle, q.root(-1));
        // A root that alone is allowed wins over the code. The code decides when both are allowed
        // or both refused, and in the latter case the check on the radius below turns the result
        // down.
        const bool minus = plus_allowed == minus_allowed ? (code & minus_root) != 0 : minus_allowed;
        radius = q.root(minus ? -1 : 1);
        // If the nudge makes the discriminant negative, its root is NaN, the comparison fails and
        // the result stays degenerate.
        if (std::abs(q.root(-1) - nudged.root(-1)) <= 10 * length_tolerance()) result = readiness::placed;
    }
    const vec2 centre = q.centre(radius) + centroid;
    if (!is_finite(centre) || !is_beyond_resolution(circle, radius)) return {};
    return {{centre, radius}, result};
}

readiness replace_circle_three_point_like(const pair_problem& a, const pair_problem& b, const pair_problem& c,
                                          int code, transform& motion) {
    const rim_triple rims{wanted_rim_point(a), wanted_rim_point(b), wanted_rim_point(c)};
    if (any_two_coincide(rims)) return readiness::not_placed;
    if (collinear(rims)) {
        // Points in line give no usable quadratic, so the one success here is a circle that need
        // not move.
        if (!already_holds(a) || !already_holds(b) || !already_holds(c)) return readiness::not_placed;
        motion = transform{};
        return readiness::degenerate;
    }
    const constructed_circle found = construct_circle_tangent_three(rims, *a.placed, code);
    return move_circle(a, found.circle, found.result, motion);
}

} // namespace rkn
