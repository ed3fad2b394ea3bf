/*
 * Answers questions of side, order and distance from the current positions and directions of
 * nodes. The tests multiply two signed measures and look at the sign, so they need no agreed
 * orientation of the lines: reversing a line's direction flips both factors and leaves the product
 * as it was.
 */
#include "cascade/match/geometry_sides.h"

#include "geometry/relations/distances.h"
#include "graph/g_node.h"

#include <cmath>

namespace rkn {

vec2 position_of(node_ref node) { return node->geometry().generic_point(); }
vec2 direction_of(node_ref node) { return node->geometry().generic_direction(); }
double radius_of(node_ref circle) { return circle->geometry().circle_radius(); }

double side_product(vec2 a, vec2 b, node_ref line) {
    const vec2 origin = position_of(line), along = direction_of(line);
    return cross(a - origin, along) * cross(b - origin, along);
}

bool centres_beyond_point_same_side(node_ref a, node_ref b, node_ref point, node_ref line) {
    // Only the direction of the line matters here; distances are counted from the point. Offsets 3
    // and 2 give 6 and pass, 3 and -2 give -6 and fail.
    const vec2 origin = position_of(point), along = direction_of(line);
    return dot(position_of(a) - origin, along) * dot(position_of(b) - origin, along) >
           res_linear() * res_linear();
}

bool projection_orders_agree(const std::array<node_ref, 3>& first, vec2 first_direction,
                             const std::array<node_ref, 3>& second, vec2 second_direction) {
    // Negative when the point lies between the other two.
    const auto outside = [](const std::array<node_ref, 3>& points, vec2 along, std::size_t i) {
        const vec2 own = position_of(points[i]);
        return dot(position_of(points[(i + 1) % 3]) - own, along) *
               dot(position_of(points[(i + 2) % 3]) - own, along);
    };
    const auto agreement = [&](std::size_t i) {
        return outside(first, first_direction, i) * outside(second, second_direction, i);
    };
    // Projections 0, 1, 3 have outside values 3, -2, 6, and the reversed order 0, -2, -5 has 10,
    // -6, 15; all products are positive, so they agree. Coinciding projections are tolerated for
    // the first two points but not for the last.
    return agreement(1) >= 0 && agreement(0) >= 0 && agreement(2) > 0;
}

bool opposite_sides_of_crossing(node_ref first_line, node_ref a, node_ref b, node_ref second_line, node_ref c,
                                node_ref d) {
    const auto crossing = line_line_intersection(first_line->geometry(), second_line->geometry());
    const auto parted = [&](node_ref p, node_ref q) {
        return dot(position_of(p) - *crossing, position_of(q) - *crossing) < 0;
    };
    // The crossing is tested first because parted() dereferences it; lines without one give false.
    return crossing && (parted(a, b) || parted(c, d));
}

bool lines_lean_apart(node_ref base, node_ref a, node_ref b) {
    if (std::abs(cross(direction_of(a), direction_of(b))) < res_angular()) return false;
    const vec2 normal = perp(direction_of(base));
    // Each direction is first flipped to the normal's side, so the way a line happens to be
    // directed has no influence. Over a horizontal base, (1, 1) and (1, -1) scaled to unit length
    // lean by 0.71 and -0.71 and so lean apart.
    const auto lean = [&](vec2 along) { return cross(dot(along, normal) < 0 ? -along : along, normal); };
    const double first = lean(direction_of(a)), second = lean(direction_of(b));
    return std::abs(first) >= res_angular() && std::abs(second) >= res_angular() && first * second < 0;
}

bool points_not_same_side_of_line(node_ref a, node_ref b, node_ref line) {
    // Points on the line, or within tolerance of it, count as not on the same side.
    return side_product(position_of(a), position_of(b), line) <= res_linear() * res_linear();
}

bool point_distance_equals_radius(node_ref circle, node_ref a, node_ref b) {
    return std::abs(radius_of(circle) - distance(position_of(a), position_of(b))) < res_linear();
}

} // namespace rkn
