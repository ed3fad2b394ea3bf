/*
 * Re-places a circle held by two rim constraints and by a centre at a given distance, the reach,
 * from a point, the anchor. Each configuration function reduces the present circle to a small code
 * for the side or root it is on, and the matching re-placement uses the code to choose between the
 * solutions. The two-line pair shares one solver between both steps, so its root order must stay
 * fixed. The pairs with a rim point measure sides directly, and their tests must agree in sign
 * with the re-placement.
 */
#include "curves/measure/dimension_values.h"
#include "curves/placement/circles/centre_constraint.h"
#include "geometry/internal_geometry.h"

#include <cmath>

namespace rkn {
namespace {

// A zero offset means that the rim passes through the point or touches the line, which the
// formulas for a rim point take for granted.
bool touches(const pair_problem& rim) { return std::abs(signed_radius_offset(rim)) <= res_linear(); }

double squared_resolution() { return res_linear() * res_linear(); }

// A circle through `point` and tangent to a line, its centre at `reach` from `anchor`.
struct point_line_case {
    vec2 point, origin, direction, anchor;
    double reach;
    unsigned side;        // of the line
    bool right_of_anchor; // the centre, looking along the line
    bool before_point;

    // The point lies on the line, so the centre lies on the normal there.
    std::optional<circle_shape> touching_at_point() const {
        // With the centre at point + u * normal, its distance from the anchor gives u^2 + b * u +
        // |w|^2 - reach^2 = 0. If the point is 3 along the line from the anchor and the reach is
        // 5, the discriminant is 64, u is 4 or -4 and the radius is 4.
        const vec2 w = point - anchor, normal = perp(direction);
        const double b = 2 * dot(w, normal);
        const double discriminant = b * b - 4 * (length_squared(w) - reach * reach);
        if (discriminant <= -squared_resolution()) return std::nullopt;
        const double root = discriminant < squared_resolution() ? 0.0 : std::sqrt(discriminant);

        vec2 centre = point + ((-b - root) / 2) * normal;
        const unsigned centre_side = cross(centre - origin, direction) < 0 ? 2 : 1;
        // The smaller root is kept only if it is on the wanted side of both the anchor and the
        // line.
        if ((cross(centre - anchor, direction) > 0) != right_of_anchor || centre_side != side)
            centre = point + ((root - b) / 2) * normal;
        const double from_anchor = cross(centre - anchor, direction);
        // A centre level with the anchor, to the resolution, passes for either side.
        if (std::abs(from_anchor) > res_linear() && (from_anchor > 0) != right_of_anchor) return std::nullopt;
        return circle_shape{centre, distance(centre, point)};
    }

    // The point and the anchor lie on one normal of the line. A root without a circle gets radius -1.
    circle_candidates on_common_normal() const {
        // Signed distances to the line from the point and the anchor. The signs sigma and tau fold
        // the arrangements of the two and the side of the line into one quadratic for the radius;
        // this needs the point to lie on the circle's side.
        const double a1 = cross(origin - point, direction), a3 = cross(origin - anchor, direction);
        const double l = distance(point, anchor);
        const double sigma = a1 * a3 > 0 && std::abs(a3) > std::abs(a1) ? -1 : 1;
        const double tau = side == (sigma > 0 ? 2u : 1u) ? -1 : 1;
        const double k = tau * a1;
        // For a point 4 from the line, an anchor on the line and a reach of 7, sigma is 1, k is -4
        // and l is 4. The discriminant is 49 + 32 = 81 and the radii are -13 and 5.
        const double discriminant = reach * reach - 2 * k * l;
        if (discriminant < 0) return {};

        circle_candidates found{.result = readiness::placed};
        const auto circle = [&](double radius) {
            // Squared distance along the line from the point to the centre. It is negative when
            // the radius is under half the point's distance from the line, since no such circle
            // touches the line and reaches the point.
            const double squared_run = -(2 * sigma * radius + k) * k;
            if (squared_run < 0) {
                // Set while the circles are being built, so one missing root lowers the result for
                // the pair.
                found.result = readiness::degenerate;
                return circle_shape{point, -1};
            }
            const double run = before_point ? -std::sqrt(squared_run) : std::sqrt(squared_run);
            return circle_shape{point + ((sigma * radius + k) * tau) * perp(direction) + run * direction,
                                radius};
        };
        found.circles = {circle(-sigma * l - std::sqrt(discriminant)),
                         circle(-sigma * l + std::sqrt(discriminant))};
        return found;
    }
};

// Between lines that face each other the radius is known, and the centre lies on the line midway.
circle_candidates between_parallels(const pair_problem& rim, rim_line a, rim_line b, vec2 anchor,
                                    double reach) {
    const vec2 d = a.direction;
    const double radius = (cross(b.point - a.point, d) - a.offset - b.offset) / 2;
    if (dot(d, b.direction) > 0 || !radius_allowed(rim, radius)) return {};

    const double height = cross(a.point - anchor, d) + radius + a.offset;
    const double squared_run = (reach - height) * (reach + height);
    const bool single = std::abs(squared_run) < squared_resolution();
    // Negative means that the midway line is farther from the anchor than the reach.
    if (!single && squared_run < 0) return {};
    const vec2 foot = anchor + height * perp(d), run = single ? vec2{} : std::sqrt(squared_run) * d;
    const bool exact = !single && std::abs(cross(b.direction, d)) <= res_epsilon;
    return {{{{foot + run, radius}, {foot - run, radius}}},
            exact ? readiness::placed : readiness::degenerate};
}

// Both lines fix the centre as a linear function of the radius r, and its distance from the anchor
// then gives a quadratic in r. Negative radii are not filtered out here.
circle_candidates two_lines_candidates(const pair_problem& rim, rim_line a, rim_line b, vec2 anchor,
                                       double reach) {
    const double c = dot(b.direction, a.direction), s = cross(b.direction, a.direction);
    if (std::abs(s) < res_angular()) return between_parallels(rim, a, b, anchor, reach);

    const double h1 = cross(a.point - anchor, a.direction) + a.offset;
    const double h2 = cross(b.point - anchor, b.direction) + b.offset;
    const auto circle = [&](double r) {
        return circle_shape{anchor + ((h1 + r) * b.direction - (h2 + r) * a.direction) / s, r};
    };
    const auto single = [&](double r) {
        return circle_candidates{{circle(r), circle(r)}, readiness::degenerate};
    };

    // The centre's distance gives qa r^2 + 2 qb r + qc = 0.
    const double qa = (1 - c) * (1 - c) + s * s, qb = (h1 + h2) * qa / 2;
    const double qc = length_squared(h1 * b.direction - h2 * a.direction) - s * s * reach * reach;
    if (qa < squared_resolution())
        return std::abs(qb) < res_linear() ? circle_candidates{} : single(-qc / (2 * qb));
    const double discriminant = qb * qb - qa * qc;
    if (std::abs(discriminant) < squared_resolution()) return single(-qb / qa);
    if (discriminant < 0) return {};
    const double root = std::sqrt(discriminant);
    // qa is positive, so the larger radius comes first; the stored code depends on this order.
    return {{circle((root - qb) / qa), circle((-qb - root) / qa)}, readiness::placed};
}

// From the anchor towards a circle that must pass through one point only.
vec2 direction_for_one_point(vec2 point, vec2 anchor, vec2 present_centre) {
    const vec2 present = present_centre - anchor;
    // With the point on the anchor, each direction gives a circle through it, so the present one
    // is kept, or a fixed one if the centre is there too.
    if (distance(point, anchor) <= res_linear())
        return length(present) > res_linear() ? unit(present) : vec2{1, 0};
    const vec2 u = unit(point - anchor);
    // Of the two centres on the line through the anchor and the point, takes the one on the
    // present centre's side.
    return dot(u, present) < res_linear() ? -u : u;
}

} // namespace

int centre_distance_two_points_configuration(const pair_problem& a, const pair_problem& b,
                                             const pair_problem& centre) {
    const vec2 chord = a.given->generic_point() - b.given->generic_point();
    // Coinciding points have no chord to take a side from. The re-placement reads 0 as a request
    // to use the present side.
    if (length(chord) < res_linear()) return 0;
    return cross(present_circle(a).centre - centre.given->generic_point(), chord) < 0 ? 2 : 1;
}

readiness replace_circle_two_points_centre_distance(const pair_problem& a, const pair_problem& b,
                                                    const pair_problem& centre, int code, transform& motion) {
    if (!touches(a) || !touches(b)) return readiness::not_placed;
    const vec2 p1 = a.given->generic_point(), p2 = b.given->generic_point();
    const vec2 anchor = centre.given->generic_point(), present = present_circle(a).centre;
    const double reach = std::abs(centre.value);
    const auto place = [&](vec2 x, readiness result) {
        return move_circle(a, {x, distance(x, p1)}, result, motion);
    };
    if (distance(p1, p2) < res_linear())
        return place(anchor + reach * direction_for_one_point(p1, anchor, present), readiness::degenerate);

    const vec2 n = unit(p1 - p2);
    // The centre lies on the bisector of the points; this vector leads from the anchor to the
    // nearest spot on it.
    const vec2 to_bisector = dot(n, (p1 + p2) / 2 - anchor) * n;
    const double h = length(to_bisector);
    if (reach < h - res_linear()) return readiness::not_placed;
    if (reach <= h + res_linear()) return place(anchor + to_bisector, readiness::degenerate);

    // Code 2 stands for a negative cross product and so for a step against perp(n). A negative
    // value exchanges the two sides.
    const bool left = code == 0 ? cross(present - anchor, n) < 0 : (code > 1) != (centre.value < 0);
    // An anchor 3 from the bisector and a reach of 5 put the centres 4 to either side of the foot.
    const double run = std::sqrt((reach - h) * (reach + h));
    return place(anchor + to_bisector + (left ? -run : run) * perp(n), readiness::placed);
}

int centre_distance_point_line_configuration(const pair_problem& point, const pair_problem& line,
                                             const pair_problem& centre) {
    const vec2 c = present_circle(point).centre, d = line.given->line_direction();
    // The two bits make codes 1 to 4, and the re-placement reads them back as right_of_anchor and
    // before_point.
    return 1 + (cross(c - centre.given->generic_point(), d) > 0 ? 1 : 0) +
           (dot(point.given->generic_point() - c, d) > 0 ? 2 : 0);
}

readiness replace_circle_point_line_centre_distance(const pair_problem& point, const pair_problem& line,
                                                    const pair_problem& centre, int code, transform& motion) {
    if (!touches(point) || !touches(line)) return readiness::not_placed;
    const point_line_case given{.point = point.given->generic_point(),
                                .origin = line.given->line_point(),
                                .direction = line.given->line_direction(),
                                .anchor = centre.given->generic_point(),
                                .reach = centre.value,
                                .side = line.side(),
                                .right_of_anchor = ((code - 1) & 1) != 0,
                                .before_point = ((code - 1) & 2) != 0};
    if (std::abs(cross(given.point - given.origin, given.direction)) < res_linear()) {
        const std::optional<circle_shape> circle = given.touching_at_point();
        return circle ? move_circle(point, *circle, readiness::degenerate, motion) : readiness::not_placed;
    }
    if (std::abs(dot(given.point - given.anchor, given.direction)) >= res_linear())
        return readiness::not_placed;

    // The code cannot tell two valid roots apart, so the present radius does.
    const circle_candidates found = given.on_common_normal();
    const double first = found.circles[0].radius, second = found.circles[1].radius;
    const double now = present_circle(point).radius;
    // The second root is taken when the first has no usable radius, or when it is usable and
    // nearer to the present radius.
    const bool second_is_nearer = second > res_linear() && std::abs(second - now) < std::abs(first - now);
    return move_circle(point, found, first <= res_linear() || second_is_nearer, motion);
}

int centre_distance_two_lines_configuration(const pair_problem& a, const pair_problem& b,
                                            const pair_problem& centre) {
    const vec2 present = present_circle(a).centre, anchor = centre.given->generic_point();
    // The reach is the present distance rather than the wanted one, so that the present circle can
    // be among the roots.
    return two_lines_candidates(a, present_rim_line(a), present_rim_line(b), anchor,
                                distance(present, anchor))
        .code_nearest(present);
}

readiness replace_circle_two_lines_centre_distance(const pair_problem& a, const pair_problem& b,
                                                   const pair_problem& centre, int code, transform& motion) {
    // A negative value exchanges the roots: code 1 then picks the second and code 2 the first.
    const int index = centre.value < 0 ? 2 - code : code - 1;
    const circle_candidates found = two_lines_candidates(
        a, wanted_rim_line(a), wanted_rim_line(b), centre.given->generic_point(), std::abs(centre.value));
    return move_circle(a, found, index != 0, motion);
}

} // namespace rkn
