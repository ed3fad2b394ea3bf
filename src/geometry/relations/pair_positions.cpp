/*
 * Finds a position on each of two geometries where they meet, where their distance is extreme or
 * where a normal relation holds. Each search first puts the pair in order, so that the more
 * complex geometry leads, then hands ellipses and other curves to their own solvers and answers
 * points, lines and circles in closed form or through the circle pair solver. Answers go into the
 * result records, which may also be the starts, so a start has to be read before its result is
 * written.
 */
#include "geometry/relations/pair_positions.h"

#include "curves/search/ellipse_pairs.h"
#include "geometry/curved/ellipse.h"

namespace rkn {
namespace {

bool is_analytic(const internal_geometry& g) { return g.is_line() || is_point_or_circle(g.kind()); }

// Of two geometries, the search belongs to the first unless the second is the more complex: a circle before
// a line before a point, and any curve before them all.
bool second_leads(const internal_geometry& first, const internal_geometry& second) {
    // Swapping the arguments turns a true answer into false, so the searches that call themselves
    // with the ends exchanged do so at most once. Once this has answered false, an analytic first
    // geometry also means an analytic second one.
    if (!is_analytic(first)) return false;
    if (!is_analytic(second)) return true;
    return first.is_point() ? !second.is_point() : first.is_line() && second.is_circle();
}

bool settle(search_end first, vec2 on_first, search_end second, vec2 on_second) {
    // Both points come by value, so writing the first record cannot disturb the second point even
    // where results and starts are shared.
    first.result.set_point(on_first);
    second.result.set_point(on_second);
    return true;
}

// The point of the circle, or its antipode if that is nearer to the start.
vec2 nearer_of_diameter(search_end circle, vec2 point) {
    // The distance from a circle is extreme at both ends of a diameter, and the start chooses
    // between them. With the centre at (0, 0), the point (1, 0) and a start at (-3, 1), the
    // antipode (-1, 0) is nearer and wins; a tie keeps the point.
    const vec2 start = circle.start.point(), antipode = 2 * circle.geometry.circle_center() - point;
    return distance(antipode, start) < distance(point, start) ? antipode : point;
}

// The circle, if there is one, has to be the first end, for the second is not offered its
// antipode.
bool settle_nearest(search_end first, search_end second) {
    const point_pair nearest = g_nearest_points(first.geometry, second.geometry);
    const vec2 on_first =
        first.geometry.is_circle() ? nearer_of_diameter(first, nearest.first) : nearest.first;
    return settle(first, on_first, second, nearest.second);
}

// Concentric circles are equally far apart everywhere: the start on the larger one says where to measure.
point_pair concentric_points(search_end a, search_end b) {
    const bool b_larger = a.geometry.circle_radius() <= b.geometry.circle_radius();
    // With radii 2 and 5 about the origin and a start at (0, 5) on the larger, the points are (0,
    // 2) and (0, 5). Equal radii take the start of b.
    const vec2 reference = (b_larger ? b : a).start.point();
    return {point_on_circle_towards(reference, a.geometry), point_on_circle_towards(reference, b.geometry),
            true};
}

bool circle_pair_distance(search_end a, search_end b) {
    // Circles with a common centre have no line through two centres to fix the direction, so they
    // are handled apart.
    const bool concentric = distance(a.geometry.circle_center(), b.geometry.circle_center()) < res_linear();
    const point_pair nearest =
        concentric ? concentric_points(a, b) : g_nearest_points(a.geometry, b.geometry);
    // Each end chooses its side of the diameter by its own start, so the pair may be the nearest,
    // the farthest or one in between.
    return settle(a, nearer_of_diameter(a, nearest.first), b, nearer_of_diameter(b, nearest.second));
}

// Off the line, the nearest point of the circle is the one its distance is extreme at.
bool centre_off_line(const internal_geometry& circle, const internal_geometry& line) {
    return point_distance_to_g(circle.circle_center(), line) > res_linear();
}

bool circle_line_distance(search_end circle, search_end line) {
    const vec2 centre = circle.geometry.circle_center();
    if (centre_off_line(circle.geometry, line.geometry)) return settle_nearest(circle, line);
    // The line runs through the centre, so the nearest points would be the crossings. The distance
    // is extreme a quarter turn away: for radius 2 about the origin and the x axis, at (0, 2) and
    // (0, -2), both opposite the centre.
    const vec2 across = centre + circle.geometry.circle_radius() * perp(line.geometry.line_direction());
    return settle(circle, nearer_of_diameter(circle, across), line, centre);
}

// The point of the circle where its tangent is normal to the line.
vec2 extreme_along_line(const internal_geometry& circle, const internal_geometry& line) {
    return circle.circle_center() + circle.circle_radius() * line.line_direction();
}

// Solves for the two angles together, beginning at the directions of the starts from each centre.
// Both records are written even when the solver fails, so the answer must be checked before they
// are used.
bool circle_pair_normal(search_end a, vec2 start_a, search_end b, vec2 start_b) {
    const auto first = internal_ellipse::of_circle(a.geometry),
               second = internal_ellipse::of_circle(b.geometry);
    const auto angle = [](const internal_ellipse& circle, vec2 point) {
        return ellipse_parameter_of_point(circle, point - circle.ellipse_center());
    };
    const auto result = solve_ellipse_pair(first, second, pair_condition::touching_normal,
                                           angle(first, start_a), angle(second, start_b));
    settle(a, first.point_at(result.t1), b, second.point_at(result.t2));
    return result.solved;
}

} // namespace

bool g_common_point_near(search_end first, search_end second) {
    const internal_geometry &a = first.geometry, &b = second.geometry;
    if (a.is_point() || b.is_point()) return false;
    if (second_leads(a, b)) return g_common_point_near(second, first);
    if (a.is_ellipse()) return ellipse_intersection_near(first, second);
    if (a.is_curve()) return curve_intersection_near(first, second);
    // Two lines end here too and get no answer.
    if (!a.is_circle()) return false;

    const crossing_points crossing =
        b.is_line() ? circle_line_intersection(a, b) : circle_circle_intersection(a, b);
    if (crossing.count == 0) return false;
    // The start on the leading circle picks the crossing; the start on the other geometry has no
    // say.
    const vec2 point = crossing.on_side_of(first.start.point());
    return settle(first, point, second, point);
}

bool g_distance_positions_near(search_end first, search_end second, curve_solution* record) {
    const internal_geometry &a = first.geometry, &b = second.geometry;
    if (second_leads(a, b)) return g_distance_positions_near(second, first, record);
    if (a.is_ellipse()) return ellipse_distance_pair(first, second, record);
    if (a.is(geometry_kind::ellipse_offset)) return ellipse_offset_distance_pair(first, second, record);
    if (a.is_curve()) return curve_distance_pair(first, second, record);
    // From here on both geometries are points, lines or circles, and the solution record is left
    // untouched.
    if (!is_analytic(a)) return false;
    if (a.is_circle() && b.is_circle()) return circle_pair_distance(first, second);
    if (a.is_circle() && b.is_line()) return circle_line_distance(first, second);
    return settle_nearest(first, second);
}

bool g_distance_positions_from_nearest(search_end first, search_end second, curve_solution* record) {
    const internal_geometry &a = first.geometry, &b = second.geometry;
    const point_pair nearest = g_nearest_points(a, b);
    // The search below reads the starts, so these points serve it where each end has one record
    // for start and result.
    settle(first, nearest.first, second, nearest.second);
    // A circle and a line that misses its centre: the search would find the same nearest points again, and
    // leave both ends where they are.
    const bool circle_and_line = (a.is_circle() && b.is_line()) || (a.is_line() && b.is_circle());
    if (circle_and_line && centre_off_line(a.is_circle() ? a : b, a.is_circle() ? b : a)) return true;
    return g_distance_positions_near(first, second, record);
}

bool g_normal_positions_near(search_end first, search_end second, curve_solution* record) {
    const internal_geometry &a = first.geometry, &b = second.geometry;
    // A point has no normal of its own, so the relation comes down to an extreme distance. This
    // precedes the exchange of ends, so that a point given first takes this way against every
    // kind.
    if (a.is_point()) return g_distance_positions_near(first, second, record);
    if (second_leads(a, b)) return g_normal_positions_near(second, first, record);
    if (a.is_ellipse()) return ellipse_normal_positions_near(first, second);
    if (a.is_curve()) return curve_normal_positions(first, second, record);
    if (!is_analytic(a)) return false;
    if (!a.is_circle() || b.is_point()) return settle_nearest(first, second);
    if (b.is_circle()) return circle_pair_normal(first, first.start.point(), second, second.start.point());
    // For a circle of radius 2 about (3, 4) and the x axis, the candidates are (5, 4) and (1, 4),
    // with feet (5, 0) and (1, 0).
    const vec2 point = nearer_of_diameter(first, extreme_along_line(a, b));
    return settle(first, point, second, point_foot_on_line(point, b));
}

bool g_normal_positions(const internal_geometry& a, const internal_geometry& b, position_record& on_a,
                        position_record& on_b) {
    // The records change places along with the geometries, so each answer still reaches the record
    // of its own geometry.
    if (second_leads(a, b)) return g_normal_positions(b, a, on_b, on_a);
    if (a.is_ellipse()) return ellipse_tangent_normal_positions(a, b, on_a, on_b);
    if (a.is_curve()) return nearest_extreme_distance_pair(a, b, on_a, on_b);
    if (!is_analytic(a)) return false;

    const search_end first(a, on_a), second(b, on_b);
    if (!a.is_circle() || b.is_point()) {
        const point_pair nearest = g_nearest_points(a, b);
        return settle(first, nearest.first, second, nearest.second);
    }
    if (b.is_line()) {
        const vec2 point = extreme_along_line(a, b);
        return settle(first, point, second, point_foot_on_line(point, b));
    }
    // One start serves both circles: a point on the rim of b, square to the line of centres. It
    // need not lie on a, where its direction from the centre is what counts.
    const vec2 start =
        b.circle_center() + b.circle_radius() * perp(unit(b.circle_center() - a.circle_center()));
    return circle_pair_normal(first, start, second, start);
}

point_pair g_normal_points(const internal_geometry& first, const internal_geometry& second) {
    position_record on_first(first), on_second(second);
    const bool found = g_normal_positions(first, second, on_first, on_second);
    // The points are an answer only when the flag says so.
    return {on_first.point(), on_second.point(), found};
}

} // namespace rkn
