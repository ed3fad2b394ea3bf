/*
 * Places a circle from three rim relations of which one, two or three are to lines. With one line,
 * the centre runs along a hyperbola and the line picks positions on it; with two, a closed formula
 * gives both circles; with three, the relations are linear and give one. The first two cases have
 * an analysis that answers 1 or 2 for the candidate nearer to the present circle, and the
 * re-placement uses that number to pick again. The candidates must therefore come out in the same
 * order in both, which the signs given to the roots decide.
 */
#include "curves/placement/circles/tangent_circles.h"

#include "geometry/internal_geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rkn {
namespace {

// Two point relations hold the centre on a hyperbola, on which t measures the distance from the line of the
// two points. The line relation then gives a t^2 + 2 b t + c = 0.
struct hyperbola_and_line {
    hyperbola_and_line(rim_point p1, rim_point p2, rim_line line)
        : v(p1.point - p2.point), middle((p1.point + p2.point) / 2), l(length_squared(v)),
          spread(p2.offset - p1.offset), mean((p1.offset + p2.offset) / 2), along(dot(v, line.direction)) {
        const double across = cross(v, line.direction);
        const double f = spread * spread / l - 1;
        // With w = r + mean, the line relation reads k w = along * t + e. circle_at divides by k,
        // so a re-placement refuses a k near zero.
        k = 1 - spread * across / l;
        e = cross(((p1.point - line.point) + (p2.point - line.point)) / 2, line.direction) - line.offset +
            mean;
        // Equals l k^2 + along^2 f, which for a unit direction folds into a square, so `a` cannot
        // come out negative.
        a = (across - spread) * (across - spread);
        b = e * along * f;
        c = (e * e - k * k * l / 4) * f;
    }

    double discriminant() const { return b * b - a * c; }

    std::array<double, 2> roots(double root_of_discriminant, bool linear) const {
        // Both entries are the same, so either code finds the single root.
        if (linear) return {-c / (2 * b), -c / (2 * b)};
        // As `a` is not negative, the greater root comes first for positive k and the smaller for
        // negative k. With a = 1, b = -3, c = 5 the discriminant is 4 and the order is 5, 1, or 1,
        // 5 when k is negative.
        const double signed_root = k < 0 ? -root_of_discriminant : root_of_discriminant;
        return {(signed_root - b) / a, (-b - signed_root) / a};
    }

    circle_shape circle_at(double t) const {
        const double w = (t * along + e) / k;
        // t counts in lengths of v: for points 10 apart, t = 0.5 puts the centre 5 off their line.
        return {middle + (w * spread / l) * v + t * perp(v), w - mean};
    }

    vec2 v, middle;
    double l, spread, mean, along, k, e, a, b, c;
};

// `shift` rotates which position takes which nudge.
hyperbola_and_line nudged(rim_point p1, rim_point p2, rim_line line, int shift) {
    // Shift 0 gives nudges 0, 1, 2 to p1, p2 and the line; shift 1 gives 2, 0, 1; shift 2 gives 1,
    // 2, 0.
    p1.point += res_linear() * nudge_directions[(3 - shift) % 3];
    p2.point += res_linear() * nudge_directions[(4 - shift) % 3];
    line.point += res_linear() * nudge_directions[(5 - shift) % 3];
    line.direction = transform::rotation(res_angular()).rotate_vector(line.direction);
    return {p1, p2, line};
}

circle_candidates point_and_two_lines(rim_point p, rim_line a, rim_line b) {
    const double c = dot(a.direction, b.direction), s = cross(a.direction, b.direction);
    const double q = ((1 - c) * (1 - c) + s * s) / 2; // 1 - c, without the cancellation
    // Lines with the same direction leave nothing to divide by. Opposite directions give q = 2 and
    // can be solved.
    if (q < res_angular() * res_angular()) return {};

    circle_candidates found{.result = readiness::placed};
    const auto clearance = [&](rim_line line) {
        // With R = |X - P| = r + p.offset, e equals R - cross(X - P, d). That cannot be negative
        // while R is not, so clearances of opposite signs have no circle.
        const double e = (p.offset - line.offset) - cross(line.point - p.point, line.direction);
        if (std::abs(e) >= res_linear()) return e;
        // A clearance within resolution is taken as exactly zero, which makes the root zero and
        // the two candidates equal.
        found.result = readiness::degenerate;
        return 0.0;
    };
    const double ea = clearance(a), eb = clearance(b);
    if (ea * eb < 0) return {};

    const vec2 base = (ea * c + eb) * perp(a.direction) + (ea * s) * a.direction;
    // For c = 0, s = 1, q = 1 and clearances 1 and 2 the root is 2, and the radii are 3 - 2 = 1
    // and 3 + 2 = 5 before p.offset is taken off.
    const double root = (eb < 0 ? -1 : 1) * std::sqrt(2 * ea * eb / q);
    const auto circle = [&](double r) {
        return circle_shape{p.point + (base + r * (a.direction - b.direction)) / q,
                            (ea + eb + r * s) / q - p.offset};
    };
    found.circles = {circle(-root), circle(root)};
    return found;
}

} // namespace

int line_two_circle_configuration(const pair_problem& point_a, const pair_problem& point_b,
                                  const pair_problem& line) {
    const rim_point p1 = present_rim_point(point_a), p2 = present_rim_point(point_b);
    const rim_line rim = present_rim_line(line);
    if (distance(p1.point, p2.point) < res_linear()) return configuration_result::none;

    const hyperbola_and_line q(p1, p2, rim), other = nudged(p1, p2, rim, 0);
    const bool linear = std::abs(other.a - q.a) > std::abs(q.a);
    if (linear && std::abs(other.b - q.b) > std::abs(q.b)) return configuration_result::none;
    // The placed circle is taken to be a solution already, so the sign of a slightly negative
    // discriminant is dropped instead of failing.
    const auto [t1, t2] = q.roots(std::sqrt(std::abs(q.discriminant())), linear);
    // The cross product with v drops the part of the centre that lies along v, which leaves its t
    // on the hyperbola.
    const double t = cross(present_circle(point_a).centre - p1.point, q.v) / q.l;
    return std::abs(t - t1) > std::abs(t - t2) ? 2 : 1;
}

readiness replace_circle_line_two_point_like(const pair_problem& point_a, const pair_problem& point_b,
                                             const pair_problem& line, int code, transform& motion) {
    const rim_point p1 = wanted_rim_point(point_a), p2 = wanted_rim_point(point_b);
    const rim_line rim = wanted_rim_line(line);
    if (distance(p1.point, p2.point) < res_linear()) return readiness::not_placed;
    const hyperbola_and_line q(p1, p2, rim);
    if (std::abs(q.k) < res_linear()) return readiness::not_placed;

    double noise_a = 0, noise_b = 0, noise = 0;
    // The worst of three nudges counts, since a single one may happen to leave a coefficient
    // almost unchanged.
    for (int shift = 0; shift < 3; ++shift) {
        const hyperbola_and_line other = nudged(p1, p2, rim, shift);
        noise_a = std::max(noise_a, std::abs(other.a - q.a));
        noise_b = std::max(noise_b, std::abs(other.b - q.b));
        noise = std::max(noise, std::abs(other.discriminant() - q.discriminant()));
    }
    const bool linear = noise_a > std::abs(q.a);
    if (q.discriminant() < -noise || (linear && noise_b > std::abs(q.b))) return readiness::not_placed;
    // A discriminant within the noise on either side of zero counts as a double root.
    const auto roots = q.roots(q.discriminant() < noise ? 0.0 : std::sqrt(q.discriminant()), linear);
    return move_circle(point_a, q.circle_at(roots[code == 1 ? 0 : 1]), readiness::placed, motion);
}

int two_line_circle_configuration(const pair_problem& point, const pair_problem& line_a,
                                  const pair_problem& line_b) {
    return point_and_two_lines(present_rim_point(point), present_rim_line(line_a), present_rim_line(line_b))
        .code_nearest(present_circle(point).centre);
}

readiness replace_circle_two_lines_point_like(const pair_problem& point, const pair_problem& line_a,
                                              const pair_problem& line_b, int code, transform& motion) {
    pair_problem positive = point;
    int index = code - 1;
    // A negative value is solved as its opposite with the candidates exchanged: code 1 then takes
    // the second circle and code 2 the first.
    if (point.value < -res_linear()) {
        positive.value = -point.value;
        index = 1 - index;
    }
    const circle_candidates found =
        point_and_two_lines(wanted_rim_point(positive), wanted_rim_line(line_a), wanted_rim_line(line_b));
    return move_circle(point, found, index != 0, motion);
}

readiness replace_circle_three_lines(const pair_problem& a, const pair_problem& b, const pair_problem& c,
                                     transform& motion) {
    const std::array<rim_line, 3> lines{wanted_rim_line(a), wanted_rim_line(b), wanted_rim_line(c)};
    const vec2 centroid = (lines[0].point + lines[1].point + lines[2].point) / 3;

    // Line i says cross(X, d) = height + r; its weight is the sine between the other two.
    std::array<double, 3> height{}, weight{};
    double sum = 0, weighted = 0;
    for (int i = 0; i < 3; ++i) {
        height[i] = cross(lines[i].point - centroid, lines[i].direction) + lines[i].offset;
        // The three directions multiplied by these weights add up to zero, so weighting the
        // relations in the same way removes X and leaves weighted + r * sum = 0. Equal weights
        // with heights -1, -2, -3 give r = 2.
        weight[i] = cross(lines[(i + 1) % 3].direction, lines[(i + 2) % 3].direction);
        sum += weight[i];
        weighted += weight[i] * height[i];
    }
    // Two lines with the same direction end here: their weights are opposite and the third is
    // zero, so the radius is not determined.
    if (std::abs(sum) < res_angular()) return readiness::not_placed;
    const double radius = -weighted / sum;

    int spare = 0; // the centre comes from the two lines that cross most steeply
    for (int i : {1, 2})
        if (std::abs(weight[i]) > std::abs(weight[spare])) spare = i;
    // weight[spare] is the cross product of directions i and j in this cyclic order. Exchanging i
    // and j would turn the sign of the numerator below but not of the divisor.
    const int i = (spare + 1) % 3, j = (spare + 2) % 3;
    const vec2 centre =
        ((height[j] + radius) * lines[i].direction - (height[i] + radius) * lines[j].direction) /
        weight[spare];
    return move_circle(a, {centroid + centre, radius}, readiness::placed, motion);
}

} // namespace rkn
