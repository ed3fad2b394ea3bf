// Moves a proxy, by as little as is simple, so that it meets the one or two neighbours that it is placed
// from.
#include "curves/measure/dependence.h"
#include "curves/search/curve_search.h"
#include "geometry/basic_geometry.h"
#include "geometry/position_record.h"
#include "geometry/relations/carry.h"
#include "geometry/relations/distances.h"
#include "graph/constraints/d_node.h"
#include "resolution/apply_solution.h"
#include "resolution/proxy/proxy_builder.h"

namespace rkn {
namespace {

position_record* place_on(const internal_geometry& g, const half_edge& edge) {
    return edge.constraint().data()->help_position_on(g);
}

// The constraint's place on the curve follows. Where there is no foot, the curve's end serves.
std::optional<vec2> foot_from_place(vec2 point, const internal_geometry& curve, position_record* place) {
    // Without a place there is nowhere to start the search, so the snap fails and nothing moves.
    if (!place) return std::nullopt;
    curve_solution search;
    const curve_point foot = point_curve_parameter(point, place->parameter(), curve, &search);
    // If the range is 0 to 1 and the search stops at the upper limit without a foot, t is 1. If it
    // stops at neither limit, the place keeps its parameter.
    const double t = foot                           ? foot.t
                     : search.at_lower_limit(curve) ? curve.parameter_range().lower
                     : search.at_upper_limit(curve) ? curve.parameter_range().upper
                                                    : place->parameter();
    // Stored with the constraint, so a later search starts from this foot.
    place->set_mode_parameter(t);
    return curve.point_at(t);
}

// Points, lines, circles and ellipses are answered from the geometry alone. Other curves need the
// constraint's place, and give nothing without it.
std::optional<vec2> nearest_on(const internal_geometry& g, vec2 point, const half_edge& edge) {
    if (g.is_point()) return g.point_point();
    if (g.is_line()) return point_foot_on_line(point, g);
    if (g.is_circle()) return point_on_circle_towards(point, g);
    if (!g.is_ellipse()) return g.is_curve() ? foot_from_place(point, g, place_on(g, edge)) : std::nullopt;
    const closest_point foot = g_closest_point(point, g);
    return foot.found ? std::optional(foot.point) : std::nullopt;
}

bool move_point(internal_geometry& g, std::optional<vec2> target) {
    if (target) g.translate_mode_transform(*target - g.generic_point());
    return target.has_value();
}

// A point goes to the nearest spot on its neighbour. A line or curve is moved the other way round,
// by bringing its own nearest spot to the neighbour, which keeps its direction and size.
bool snap_to_one(internal_geometry& g, const half_edge& edge) {
    const internal_geometry& other = edge.far_node().geometry();
    if (!g.is_line() && !g.is_circle() && !g.is_curve())
        return !other.is(geometry_kind::circle_variant) &&
               move_point(g, nearest_on(other, g.generic_point(), edge));
    const std::optional<vec2> nearest = nearest_on(g, other.generic_point(), edge);
    // For the line y = 0 and a neighbour at (3, 2), the nearest spot is (3, 0), so the line shifts
    // by (0, 2).
    if (nearest) g.translate_mode_transform(other.generic_point() - *nearest);
    return nearest.has_value();
}

// A gap exists only for parallel lines. Within tolerance they count as one line, and the point
// drops onto it; farther apart they have no crossing.
std::optional<vec2> crossing_of_lines(vec2 point, const internal_geometry& a, const internal_geometry& b) {
    const std::optional<double> gap = parallel_lines_distance(a, b);
    if (!gap) return line_line_intersection(a, b);
    return std::abs(*gap) < length_tolerance() ? std::optional(point_foot_on_line(point, a)) : std::nullopt;
}

// Where the search for a common point starts on the far geometry of the edge.
position_record start_on(const half_edge& edge, vec2 point) {
    const internal_geometry& g = edge.far_node().geometry();
    if (const position_record* place = place_on(g, edge)) return *place;
    position_record start(g);
    // Analytic geometry without a stored place starts from the spot closest to the point, which
    // steers the search to the nearby crossing.
    if (start.is_analytic()) start.set_point(g_closest_point(point, g).point);
    return start;
}

std::optional<vec2> common_point(vec2 point, const half_edge* first, const half_edge* second) {
    const auto rank = [](const half_edge* edge) {
        return edge->far_node().is_line() ? 0 : edge->far_node().is(geometry_kind::circle) ? 1 : 2;
    };
    // Puts the simpler geometry first, so if b is a line then a is one too, and the crossing has a
    // closed form. Other pairs need the search.
    if (rank(second) < rank(first)) std::swap(first, second);
    const internal_geometry &a = first->far_node().geometry(), &b = second->far_node().geometry();
    if (b.is_line()) return crossing_of_lines(point, a, b);
    position_record on_a(a), on_b(b);
    if (!g_common_point_near({a, start_on(*first, point), on_a}, {b, start_on(*second, point), on_b}))
        return std::nullopt;
    return on_a.point();
}

// Keeping the sense turns the new direction to agree with the old. For p (0, 0), q (4, 0) and an
// old direction of (-1, 0), the line goes through (2, 0) and still points along (-1, 0).
void line_through(internal_geometry& line, vec2 p, vec2 q, bool keep_sense) {
    const vec2 along = unit(q - p);
    const bool reversed = keep_sense && dot(along, line.line_direction()) < -res_angular();
    if (keep_sense)
        line.move_line_to(0.5 * (p + q), reversed ? -along : along);
    else
        match_whole(line, internal_line(0.5 * (p + q), along));
}

void circle_through(internal_geometry& circle, vec2 p, vec2 q, bool directly) {
    const vec2 along = unit(q - p);
    // Drops the old centre onto the perpendicular bisector of p and q, the closest centre that is
    // equally far from both. For p (0, 0), q (4, 0) and centre (1, 3) it becomes (2, 3), with a
    // radius of about 3.61.
    const vec2 centre = circle.circle_center() - dot(circle.circle_center() - 0.5 * (p + q), along) * along;
    if (directly)
        circle.move_circle_to(centre, distance(centre, p));
    else
        match_whole(circle, internal_circle(centre, distance(centre, p)));
}

} // namespace

bool g_node::snap_to_neighbours(bool profile) {
    // Members of a sub-problem, and fixed proxies peeled last, have no orientation and are not
    // moved here.
    if (orientation == no_orientation) return true;
    const std::vector<half_edge*> edges = snapping_edges(*this);
    if (edges.empty()) {
        // Its drivers were peeled after it and so come earlier in the order, which means they are
        // already in place.
        if (is_dependent_curve(*this)) node_reevaluate(*this, true);
        return true;
    }
    if (edges.size() == 1) return snap_to_one(geometry(), *edges[0]);
    if (is_point()) return move_point(geometry(), common_point(geometry().point_point(), edges[0], edges[1]));

    // Past this line both neighbours are taken to be points. A line or circle with two edges is
    // expected to lie between points.
    const vec2 p = edges[0]->far_node().geometry().generic_point(),
               q = edges[1]->far_node().geometry().generic_point();
    if (is_line()) return line_through(geometry(), p, q, profile), true;
    if (is(geometry_kind::circle)) return circle_through(geometry(), p, q, profile), true;
    return false;
}

} // namespace rkn
