/*
 * Finds where two geometries reach furthest along a direction and picks, from the one or two
 * extremes of each, the pair with the smallest gap measured along that direction. Both public
 * functions share this search: one returns the gap and lets the search move a held help position
 * on a curve, the other returns the pair and takes such a position as it stands. When either
 * geometry yields no extreme, there is no pair and the result is empty.
 */
#include "curves/measure/extreme_points.h"

#include "curves/measure/start_position.h"
#include "curves/search/curve_search.h"
#include "curves/search/ellipse_pairs.h"
#include "geometry/basic_geometry.h"
#include "geometry/curved/ellipse_terms.h"

#include <cmath>

namespace rkn {
namespace {

extreme_points only(vec2 point) { return {{point, point}, 1}; }

extreme_points find_extremes(const internal_geometry& geometry, const dimension_data& dimension,
                             vec2 direction, bool respect_held) {
    if (geometry.is_point()) return only(geometry.generic_point());
    if (!geometry.is_circle() && !geometry.is_curve()) return {};

    start_position start(geometry, &dimension);
    if (geometry.is_circle()) {
        // The two points lie on the circle only if `direction` has unit length, since the radius
        // scales it directly.
        const vec2 arm = geometry.circle_radius() * direction;
        const vec2 ahead = geometry.circle_center() + arm, behind = geometry.circle_center() - arm;
        if (!start.helped) return {{ahead, behind}, 2};
        const vec2 help = start.position.point();
        // The tolerance settles a near tie in favour of `behind`: with the help position equally
        // far from both, the left side is smaller by `res_linear()`.
        return only(distance(behind, help) - res_linear() <= distance(ahead, help) ? behind : ahead);
    }
    if (respect_held && start.position.is_held()) return only(start.position.point());
    if (geometry.is_ellipse() && !start.helped) {
        // An ellipse is symmetric about its centre, so the opposite extreme lies half a turn
        // further on in the parameter.
        const ellipse_axes axes = axes_of(geometry);
        const double t = axes.extreme_along(direction);
        return {{axes.point(t), axes.point(t + pi)}, 2};
    }

    // At an extreme the curve runs square to the direction, so the search pairs the curve with a
    // line perpendicular to it. The search begins at the start position, and the answer is read
    // back from there.
    const internal_line across(vec2{}, perp(direction));
    position_record on_line(across);
    const search_end curve_end(geometry, start.position), line_end(across, on_line);
    const bool found = geometry.is_ellipse() ? ellipse_distance_pair(curve_end, line_end)
                                             : curve_distance_pair(curve_end, line_end);
    return found ? only(start.position.point()) : extreme_points{};
}

std::optional<extreme_pair> closest_extremes(const internal_geometry& first, const internal_geometry& second,
                                             const dimension_data& dimension, vec2 direction,
                                             bool respect_held) {
    const extreme_points a = find_extremes(first, dimension, direction, respect_held);
    const extreme_points b = find_extremes(second, dimension, direction, respect_held);
    const auto gap = [&](extreme_pair pair) {
        return std::abs(dot(pair.on_first - pair.on_second, direction));
    };
    std::optional<extreme_pair> best;
    // The strict comparison keeps the earlier pair on a tie. For circles of radius 1 at (0, 0) and
    // 2 at (10, 0) along (1, 0), the gaps come to 11, 7, 13 and 9, so the points at 1 and 8 win.
    for (int i = 0; i < a.count; ++i)
        for (int j = 0; j < b.count; ++j)
            if (const extreme_pair pair{a.points[i], b.points[j]}; !best || gap(pair) < gap(*best))
                best = pair;
    return best;
}

} // namespace

std::optional<double> extreme_gap_along_direction(const internal_geometry& first,
                                                  const internal_geometry& second,
                                                  const dimension_data& dimension, vec2 direction) {
    const auto pair = closest_extremes(first, second, dimension, unit(direction), false);
    if (!pair) return std::nullopt;
    return std::abs(dot(pair->on_first - pair->on_second, unit(direction)));
}

std::optional<extreme_pair> measure_pair_tangent(const internal_geometry& first,
                                                 const internal_geometry& second,
                                                 const dimension_data& dimension, vec2 direction) {
    return closest_extremes(first, second, dimension, direction, true);
}

} // namespace rkn
