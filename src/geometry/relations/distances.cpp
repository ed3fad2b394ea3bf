/*
 * Finds distances, nearest points and crossings between points, lines and circles in closed form,
 * and hands ellipses and their offsets to the search code. g_nearest_points chooses by the kind of
 * the first geometry and swaps the two when the second has to lead. For lines and circles that cut
 * each other it gives the gap left to tangency rather than a crossing, which is what
 * geometries_touch compares with its tolerance.
 */
#include "geometry/relations/distances.h"

#include "curves/search/ellipse_pairs.h"
#include "curves/search/ellipse_search.h"

namespace rkn {
namespace {

point_pair exchanged(point_pair pair) { return {pair.second, pair.first, pair.found}; }

point_pair circle_to_line(const internal_geometry& circle, const internal_geometry& line) {
    const vec2 centre = circle.circle_center(), foot = point_foot_on_line(centre, line);
    if (distance(foot, centre) >= res_linear()) return {point_on_circle_towards(foot, circle), foot, true};
    return {centre + circle.circle_radius() * perp(line.line_direction()), foot, true};
}

point_pair circle_to_circle(const internal_geometry& a, const internal_geometry& b) {
    const vec2 centre_a = a.circle_center(), centre_b = b.circle_center();
    const double radius_a = a.circle_radius(), radius_b = b.circle_radius(),
                 apart = distance(centre_a, centre_b);
    const bool centre_b_on_a = std::abs(apart - radius_a) < res_linear(),
               centre_a_on_b = std::abs(apart - radius_b) < res_linear();
    if (centre_b_on_a && centre_a_on_b) return {centre_b, centre_a, true};
    // The larger circle leads, unless its point would be the other's centre.
    if (radius_a >= radius_b ? !centre_b_on_a : centre_a_on_b) {
        // With a at (0, 0) of radius 5 and b at (4, 0) of radius 2, on_a is (5, 0) and the point
        // of b is (6, 0). Had on_a been the centre of b, the second step would have no direction.
        const vec2 on_a = point_on_circle_towards(centre_b, a);
        return {on_a, point_on_circle_towards(on_a, b), true};
    }
    const vec2 on_b = point_on_circle_towards(centre_a, b);
    return {point_on_circle_towards(on_b, a), on_b, true};
}

point_pair offset_to_other(const internal_geometry& offset, const internal_geometry& other) {
    const internal_geometry& ellipse = offset.underlying_geometry();
    point_pair pair = ellipse_pair_relation(ellipse, other);
    // The pair is found on the base ellipse; its point is then moved out to the offset, while the
    // other geometry's point stays.
    if (pair.found)
        pair.first += offset.offset_displacement(
            ellipse_parameter_of_point(ellipse, pair.first - ellipse.ellipse_center()));
    return pair;
}

crossing_points touching_at(vec2 point) { return {1, {point, point}, point, {}}; }

crossing_points crossing_at(vec2 middle, vec2 half_chord) {
    return {2, {middle + half_chord, middle - half_chord}, middle, -half_chord};
}

} // namespace

vec2 point_foot_on_line(vec2 point, const internal_geometry& line) {
    // The direction must have unit length. The sign of the normal does not matter, as it enters
    // twice.
    const vec2 normal = perp(line.line_direction());
    return point - dot(point - line.line_point(), normal) * normal;
}

vec2 point_on_circle_towards(vec2 point, const internal_geometry& circle) {
    const vec2 centre = circle.circle_center();
    // The point must not be the centre, which gives no direction.
    return centre + circle.circle_radius() * unit(point - centre);
}

std::optional<double> measured_distance_to_g(vec2 point, const internal_geometry& g) {
    if (g.is_point()) return distance(point, g.point_point());
    if (g.is_line()) return std::abs(signed_distance_from_line(point, g));
    if (g.is_circle()) return std::abs(distance(point, g.circle_center()) - g.circle_radius());
    if (g.is_ellipse()) return ellipse_point_distance(point, g);
    if (!g.is(geometry_kind::ellipse_offset)) return std::nullopt;
    const closest_point closest = offset_closest_point(point, g);
    return closest.found ? std::optional(distance(point, closest.point)) : std::nullopt;
}

// A failed search on an offset ellipse reads as 1.0 and an unhandled kind as 0.0. Callers that
// must tell these from a real distance need measured_distance_to_g.
double point_distance_to_g(vec2 point, const internal_geometry& g) {
    constexpr double after_failed_search = 1.0;
    return measured_distance_to_g(point, g).value_or(g.is(geometry_kind::ellipse_offset) ? after_failed_search
                                                                                         : 0.0);
}

closest_point g_closest_point(vec2 point, const internal_geometry& g) {
    if (g.is_point()) return {g.point_point(), true};
    if (g.is_line()) return {point_foot_on_line(point, g), true};
    if (g.is_circle()) return {point_on_circle_towards(point, g), true};
    if (g.is_ellipse()) return ellipse_nearest_point(point, g);
    return g.is(geometry_kind::ellipse_offset) ? offset_closest_point(point, g) : closest_point{};
}

std::optional<double> parallel_lines_distance(const internal_geometry& a, const internal_geometry& b) {
    const vec2 along_a = a.generic_direction(), along_b = b.generic_direction();
    if (a.is_point() || b.is_point() || !(std::abs(cross(along_a, along_b)) < res_angular()))
        return std::nullopt;
    // Opposed directions are subtracted so that they do not cancel: (1, 0) and (-1, 0) average to
    // (1, 0). With the mean, exchanging a and b gives the same result.
    const vec2 mean = 0.5 * (dot(along_a, along_b) < 0 ? along_a - along_b : along_a + along_b);
    return std::abs(cross(a.generic_point() - b.generic_point(), mean));
}

std::optional<vec2> line_line_intersection(const internal_geometry& a, const internal_geometry& b) {
    const vec2 along_a = a.generic_direction(), along_b = b.generic_direction(), origin = a.generic_point();
    const double sine = cross(along_a, along_b);
    if (!(std::abs(sine) > res_angular())) return std::nullopt;
    return origin + cross(b.generic_point() - origin, along_b / sine) * along_a;
}

point_pair g_nearest_points(const internal_geometry& first, const internal_geometry& second) {
    if (first.is_point()) {
        const closest_point closest = g_closest_point(first.point_point(), second);
        return {first.point_point(), closest.point, closest.found};
    }
    if (first.is_ellipse()) return ellipse_pair_relation(first, second);
    if (first.is(geometry_kind::ellipse_offset)) return offset_to_other(first, second);
    if (!first.is_line() && !first.is_circle()) return {};

    if (second.is_point() || (first.is_line() && second.is_line())) {
        const vec2 point = second.generic_point();
        return {g_closest_point(point, first).point, point, true};
    }
    if (first.is_circle() && second.is_line()) return circle_to_line(first, second);
    if (first.is_circle() && second.is_circle()) return circle_to_circle(first, second);
    // What remains is a line with a circle, or a line or circle with an ellipse or its offset.
    // After one swap an earlier branch takes it, so the recursion ends; an unhandled kind comes
    // back as not found.
    return exchanged(g_nearest_points(second, first));
}

bool geometries_touch(const internal_geometry& a, const internal_geometry& b, double tolerance) {
    const point_pair nearest = g_nearest_points(a, b);
    return nearest.found && distance(nearest.first, nearest.second) < tolerance;
}

vec2 crossing_points::on_side_of(vec2 start) const {
    // A start level with the middle, or a single touching point, gives points[0].
    return points[dot(start - middle, second_side) > 0 ? 1 : 0];
}

crossing_points circle_circle_intersection(const internal_geometry& a, const internal_geometry& b) {
    const vec2 c1 = a.circle_center(), c2 = b.circle_center();
    const double r1 = a.circle_radius(), r2 = b.circle_radius();
    const double d = distance(c1, c2), sum = r1 + r2, difference = r1 - r2, tolerance = res_linear();
    // Too far apart, one inside the other, or sharing a centre; the last also keeps the divisions
    // by d below from meeting zero.
    if (d > sum + tolerance || std::abs(difference) - tolerance > d || d < tolerance) return {};

    // The weight of c1: radii 4 and 3 with centres 5 apart give t = 0.36, a middle 3.2 from c1 and
    // a half chord of 2.4.
    const double t = (d * d - difference * sum) / (2 * d * d);
    const vec2 middle = t * c1 + (1 - t) * c2;
    // Near tangency is settled first, so that the factors under the root below are positive.
    if (d > sum - tolerance || d < std::abs(difference) + tolerance) return touching_at(middle);
    const double half_chord = std::sqrt((d + difference) * (d - difference) * (sum - d) * (d + sum) / 4) / d;
    return crossing_at(middle, half_chord / d * perp(c1 - c2));
}

crossing_points circle_line_intersection(const internal_geometry& circle, const internal_geometry& line) {
    const vec2 centre = circle.circle_center(), along = line.line_direction();
    const double radius = circle.circle_radius(), aside = cross(centre - line.line_point(), along);
    if (std::abs(aside) > radius + res_linear()) return {};
    const vec2 foot = centre - aside * perp(along);
    if (std::abs(aside) > radius - res_linear()) return touching_at(foot);
    return crossing_at(foot, std::sqrt(radius * radius - aside * aside) * along);
}

} // namespace rkn
