/*
 * Finds pairs of positions on two geometries that cross, lie at extreme distance, have a normal
 * touching the other, or are extreme along a direction. The entry points at the end pass a worker
 * to `in_order`, which rejects unsuitable input, sorts the two geometries from simple to complex,
 * trims the answer and restores the caller's order. The workers rely on that sorting, so each
 * tests just the combinations that can still reach it. Points, lines, circles and whole ellipses
 * are mostly solved in closed form, with refinement for some ellipse cases. Other curves go to the
 * scans and grids of pair_scans.h.
 */
#include "geometry/relations/pairs.h"

#include "curves/search/ellipse_search.h"
#include "foundation/algebra/polynomial_roots.h"
#include "geometry/basic_geometry.h"
#include "geometry/curved/ellipse.h"
#include "geometry/relations/pair_scans.h"

#include <algorithm>

namespace rkn {
namespace {

// In the order in which the workers take their geometries. An arc of an ellipse is a curve.
enum class sort { point, line, circle, ellipse, curve, other };

// The whole ellipse must be tested before `is_curve`, so that an arc falls through to `curve`
// while the full ellipse keeps its closed-form treatment.
sort sort_of(const internal_geometry& g) {
    if (g.is_point()) return sort::point;
    if (g.is_line()) return sort::line;
    if (g.is_circle()) return sort::circle;
    if (g.is_ellipse() && !g.has_extension()) return sort::ellipse;
    return g.is_curve() ? sort::curve : sort::other;
}

// Hands the worker the simpler geometry first, and the caller its pairs in its own order.
template <class Worker>
position_pairs in_order(const internal_geometry& first, const internal_geometry& second, int capacity,
                        Worker worker) {
    // As `other` is the greatest value, the maximum reveals it on either side. Points and lines
    // alone end here too, so a worker can count on its second geometry being at least a circle.
    const sort higher = std::max(sort_of(first), sort_of(second));
    if (higher <= sort::line || higher == sort::other || capacity < 1) return {};
    // Equal sorts are not exchanged. A circle given before a point is: the worker sees (point,
    // circle), and the swap below puts the circle's position first again.
    const bool exchanged = sort_of(first) > sort_of(second);
    position_pairs pairs = exchanged ? worker(second, first) : worker(first, second);
    if (std::ssize(pairs) > capacity) pairs.resize(capacity);
    if (exchanged)
        for (position_pair& pair : pairs) std::swap(pair.first, pair.second);
    return pairs;
}

position_record at_parameter(const internal_geometry& curve, double t) {
    position_record position(curve);
    position.set_parameter(t);
    return position;
}

position_pair at_points(vec2 first, vec2 second) { return {position_record(first), position_record(second)}; }

// Mirrors the point in the centre: with centre (1, 0), the point (3, 0) gives (-1, 0).
vec2 antipode(const internal_geometry& circle, vec2 point) { return 2 * circle.circle_center() - point; }

// The extremes of a point, a circle or a whole ellipse along a direction, the greater first.
std::vector<position_record> extremes_along(const internal_geometry& g, vec2 direction) {
    if (g.is_point()) return {position_record(g.point_point())};
    if (g.is_circle()) {
        // The direction has to be of unit length, or these points would miss the circle.
        const vec2 radial = g.circle_radius() * direction;
        return {position_record(g.circle_center() + radial), position_record(g.circle_center() - radial)};
    }
    // An ellipse is symmetric about its centre, so the opposite extreme lies half a turn further
    // in the parameter.
    const double t = axes_of(g).extreme_along(direction);
    return {at_parameter(g, t), at_parameter(g, t + pi)};
}

// The extremes of a curve along a direction, as those of its distance from a line across that.
std::vector<position_record> scanned_extremes(const internal_geometry& curve, vec2 through, vec2 direction,
                                              int capacity) {
    // Distance from this line is the size of the component along `direction`, measured from
    // `through`, so both become extreme at the same places on the curve.
    const internal_line across(through, perp(direction));
    std::vector<position_record> extremes;
    for (const position_pair& pair : curve_extreme_scan(across, curve, pair_search::distance, capacity))
        extremes.push_back(pair.second);
    return extremes;
}

position_pairs along_direction(const internal_geometry& a, const internal_geometry& b, vec2 direction,
                               int capacity) {
    position_pairs pairs;
    // A line runs on without end and has no extreme point. The second geometry cannot be a line,
    // since `in_order` has turned such pairs away.
    if (a.is_line()) return pairs;
    if (sort_of(b) != sort::curve) {
        for (const position_record& second : extremes_along(b, direction))
            for (const position_record& first : extremes_along(a, direction))
                pairs.push_back({first, second});
        return pairs;
    }
    const bool both_curves = sort_of(a) == sort::curve;
    // Each curve gets the whole part of the square root, so that the combinations stay within the
    // capacity: 20 allows 4 on each and at most 16 pairs.
    const int each = static_cast<int>(std::sqrt(capacity));
    const auto firsts = both_curves ? scanned_extremes(a, {}, direction, each) : extremes_along(a, direction);
    // Depends on `firsts` being filled already: for a whole ellipse the line of the scan passes
    // through its first extreme.
    const vec2 through = both_curves ? vec2{} : a.is_ellipse() ? firsts[0].point() : a.generic_point();
    // The division is reached just when the first geometry is not a curve. It then has one or two
    // extremes, so the divisor is not zero, whereas a scan of two curves may leave `firsts` empty.
    const auto seconds = scanned_extremes(b, through, direction,
                                          both_curves ? each : capacity / static_cast<int>(firsts.size()));
    for (const position_record& first : firsts)
        for (const position_record& second : seconds) pairs.push_back({first, second});
    return pairs;
}

// A point in the frame of an ellipse's axes.
struct seen_from_ellipse {
    // x runs along the major axis and y along the minor. For centre (1, 1), direction (1, 0) and
    // point (4, 3) they are 3 and 2.
    seen_from_ellipse(const internal_geometry& ellipse, vec2 point)
        : a(ellipse.ellipse_major_radius()), b(ellipse.ellipse_minor_radius()),
          x(dot(point - ellipse.ellipse_center(), ellipse.ellipse_direction())),
          y(cross(ellipse.ellipse_direction(), point - ellipse.ellipse_center())) {}

    // Where the normals through the point meet the ellipse: a quartic in tan(t / 2).
    roots normal_feet() const {
        // The normal at t passes through the point where b*y*cos t - a*x*sin t + k*sin t*cos t =
        // 0. Putting z = tan(t / 2) and dividing by -b*y gives the quartic with leading
        // coefficient 1 whose others are passed here. Hence b*y must not be zero, which callers
        // check first.
        const double k = a * a - b * b;
        roots feet = quartic_roots_scaled(2 * (a * x + k) / (b * y), 0, 2 * (a * x - k) / (b * y), -1);
        for (double& z : feet) z = 2 * std::atan(z);
        return feet;
    }

    roots normal_feet_from_major_axis() const {
        const double k = a * a - b * b;
        // With y = 0 the condition becomes sin t * (k*cos t - a*x) = 0. For a = 5, b = 3 and x =
        // 1.6, k is 16 and cos t is 0.5, which adds two feet to the vertices; x = 4 would need
        // 1.25 and adds none. A near circle has k close to zero and must not reach the division.
        if (std::abs(k) <= res_linear() || std::abs(a * x / k) > 1) return {0.0, pi};
        return {0.0, pi, std::acos(a * x / k), -std::acos(a * x / k)};
    }

    double a, b, x, y;
};

void add_refined(position_pairs& pairs, const internal_geometry& g, vec2 point,
                 const internal_geometry& ellipse, double t) {
    // The parameter is a starting value. A pair that `refine_pair` cannot settle is dropped, so
    // there may be fewer pairs than feet.
    position_pair pair{position_record(point), at_parameter(ellipse, t)};
    if (refine_pair(g, ellipse, pair, pair_search::distance)) pairs.push_back(pair);
}

position_pairs point_ellipse_extremes(const internal_geometry& point, const internal_geometry& ellipse) {
    const seen_from_ellipse seen(ellipse, point.point_point());
    // The term b*y vanishes for a flat ellipse as well as for a point on the major axis, so both
    // take the branch that does not divide by it.
    const bool on_axis = std::abs(seen.y) <= res_linear() || seen.b <= res_epsilon;
    position_pairs pairs;
    for (const double t : on_axis ? seen.normal_feet_from_major_axis() : seen.normal_feet())
        add_refined(pairs, point, point.point_point(), ellipse, t);
    return pairs;
}

position_pairs circle_ellipse_extremes(const internal_geometry& circle, const internal_geometry& ellipse) {
    const seen_from_ellipse seen(ellipse, circle.circle_center());
    const bool on_axis = std::abs(seen.b * seen.y) <= res_angular();
    position_pairs pairs;
    for (const double t : on_axis ? roots{0.0, half_pi, pi, -half_pi} : seen.normal_feet()) {
        // A link of extreme length meets the circle along a radius, so feet are sought from the
        // centre. Each one is paired with the near and the far side of the circle.
        const vec2 nearest = point_on_circle_towards(ellipse.point_at(t), circle);
        add_refined(pairs, circle, nearest, ellipse, t);
        add_refined(pairs, circle, antipode(circle, nearest), ellipse, t);
    }
    return pairs;
}

// The pairs of a circle and a circle or an ellipse at which the second's normal touches the first.
position_pairs circle_normal_pairs(const internal_geometry& circle, const internal_geometry& other) {
    constexpr int most = 4;
    const auto round = internal_ellipse::of_circle(circle);
    // Both choices below need an ellipse to exist. When `other` is no circle, this one is merely
    // filled from the first circle and not used.
    const auto other_round = internal_ellipse::of_circle(other.is_circle() ? other : circle);
    position_pairs pairs =
        curve_pair_extreme_grid(round, other.is_circle() ? other_round : other, pair_search::normal, most);
    for (position_pair& pair : pairs) {
        // The grid worked on ellipses local to this function. Plain points replace their records,
        // so that the caller gets no parameter on a geometry it never passed.
        pair.first = position_record(pair.first.point());
        if (other.is_circle()) pair.second = position_record(pair.second.point());
    }
    return pairs;
}

position_pairs line_extremes(const internal_geometry& line, const internal_geometry& round,
                             pair_search search) {
    if (round.is_circle() && search == pair_search::distance) {
        const point_pair nearest = g_nearest_points(round, line);
        // The far side of the circle lies on the same perpendicular, so both pairs share one foot
        // on the line.
        return {at_points(nearest.second, nearest.first),
                at_points(nearest.second, antipode(round, nearest.first))};
    }
    const vec2 along = line.line_direction();
    position_pairs pairs;
    // At an extreme along the line the tangent is perpendicular to it, so the line's normal there
    // touches the round geometry. For the x axis and a circle of radius 2 about (5, 4), the feet
    // are (7, 0) and (3, 0). The sign of `along` merely decides which pair comes first.
    for (const position_record& extreme : extremes_along(round, search == pair_search::distance ? perp(along)
                                                                : round.is_circle()             ? along
                                                                                                : -along))
        pairs.push_back({position_record(point_foot_on_line(extreme.point(), line)), extreme});
    return pairs;
}

position_pairs extremes(const internal_geometry& a, const internal_geometry& b, pair_search search,
                        int capacity) {
    // The order of these tests matters: each line assumes that the earlier combinations are gone.
    // What passes them all is a point or a circle against a circle.
    if (a.is_curve()) return curve_pair_extreme_grid(a, b, search, capacity);
    if (sort_of(b) == sort::curve) return curve_extreme_scan(a, b, search, capacity);
    if (a.is_line()) return line_extremes(a, b, search);
    if (a.is_circle() && search == pair_search::normal) return circle_normal_pairs(a, b);
    if (b.is_ellipse()) return a.is_point() ? point_ellipse_extremes(a, b) : circle_ellipse_extremes(a, b);

    const auto [on_b, on_a, found] = g_nearest_points(b, a);
    if (a.is_point()) return {at_points(on_a, on_b), at_points(on_a, antipode(b, on_b))};
    // For unit circles about (0, 0) and (5, 0) the four distances are 3, 5, 5 and 7.
    return {at_points(on_a, on_b), at_points(antipode(a, on_a), on_b), at_points(on_a, antipode(b, on_b)),
            at_points(antipode(a, on_a), antipode(b, on_b))};
}

position_pairs intersections(const internal_geometry& a, const internal_geometry& b, int capacity) {
    position_pairs pairs;
    // A point yields no intersection, even when it lies on the other geometry.
    if (a.is_point()) return pairs;
    if (a.is_curve()) return curve_pair_intersection_grid(a, b, capacity);
    if (b.is_circle()) {
        const crossing_points crossing =
            a.is_line() ? circle_line_intersection(b, a) : circle_circle_intersection(a, b);
        for (int i = 0; i < crossing.count; ++i)
            pairs.push_back(at_points(crossing.points[i], crossing.points[i]));
        return pairs;
    }
    // What remains for the closed form below is a line against a whole ellipse; a circle against
    // an ellipse is scanned.
    if (!a.is_line() || sort_of(b) == sort::curve) return curve_intersection_scan(a, b, capacity);
    if (const auto cuts = ellipse_line_intersections(b, a.line_point(), a.line_direction()))
        for (const double t : *cuts) pairs.push_back({position_record(b.point_at(t)), at_parameter(b, t)});
    return pairs;
}

} // namespace

position_pairs intersection_pairs(const internal_geometry& first, const internal_geometry& second,
                                  int capacity) {
    // The capacity limits the scans, and `in_order` applies it again to answers of fixed size,
    // such as the four pairs of two circles.
    return in_order(first, second, capacity,
                    [&](const auto& a, const auto& b) { return intersections(a, b, capacity); });
}

position_pairs extreme_distance_pairs(const internal_geometry& first, const internal_geometry& second,
                                      pair_search search, int capacity) {
    return in_order(first, second, capacity,
                    [&](const auto& a, const auto& b) { return extremes(a, b, search, capacity); });
}

position_pairs extreme_pairs_along_direction(const internal_geometry& first, const internal_geometry& second,
                                             vec2 direction, int capacity) {
    // The direction needs no reversal when the geometries are exchanged, because extremes at both
    // ends are combined.
    return in_order(first, second, capacity,
                    [&](const auto& a, const auto& b) { return along_direction(a, b, direction, capacity); });
}

} // namespace rkn
