/*
 * Scores two constraints from the present positions of the node they place and of the geometry it
 * is placed from. `seen_from_near_end` turns an edge into a pair problem, and two of these go to a
 * scoring function. A point is judged by the angle between its two loci, a line by how it runs
 * between the two pivots it is measured from. A free circle has separate measures for points and
 * lines and otherwise shares the position score.
 */
#include "resolution/order/conditioning.h"

#include "curves/measure/curve_parameters.h"
#include "curves/placement/free_circle.h"
#include "geometry/internal_geometry.h"
#include "resolution/edge_tests.h"

namespace rkn {
namespace {

double contact_parameter(const pair_problem& pair) {
    return curve_parameter_of_point(*pair.given, pair.dimension, *pair.placed).t;
}

// A vector this short has no reliable direction; as zero it brings the cross product, and so the
// score, to 0.
vec2 unit_or_zero(vec2 v) { return length(v) < res_linear() ? vec2{} : unit(v); }

// The direction in which a point must move to change the constraint's value.
vec2 locus_normal(const pair_problem& pair) {
    const internal_geometry& given = *pair.given;
    if (given.shape() == shape_class::line) return perp(given.line_direction());
    const vec2 point = pair.placed->generic_point();
    if (given.shape() == shape_class::point) return unit_or_zero(point - given.generic_point());
    if (given.shape() != shape_class::curve) return {};

    const double t = contact_parameter(pair);
    const vec2 reach = point - given.point_at(t);
    const curve_range range = given.parameter_range();
    // Beyond the end of a bounded curve the nearest place stays the end point, so the normal runs
    // from there to the point.
    const bool at_an_end = range.bounded && (t <= range.lower || t >= range.upper);
    return at_an_end && length(reach) >= res_linear() ? unit(reach)
                                                      : unit_or_zero(perp(given.derivative_at(t)));
}

bool is_of_type(const pair_problem& pair, d_type type) {
    return pair.dimension && pair.dimension->type() == type;
}

// The point that a line is measured from.
std::optional<vec2> pivot_of(const pair_problem& pair) {
    if (pair.given->shape() == shape_class::point) return pair.given->generic_point();
    const bool contact = is_of_type(pair, d_type::distance) || is_of_type(pair, d_type::tangent);
    if (pair.given->shape() != shape_class::curve || !contact) return std::nullopt;
    return pair.given->point_at(contact_parameter(pair));
}

double line_conditioning(const pair_problem& a, const pair_problem& b) {
    const std::optional<vec2> first = pivot_of(a), second = pivot_of(b);
    // Without two pivots there is no span to measure the line against.
    if (!first || !second)
        return a.given->is(geometry_kind::set) || b.given->is(geometry_kind::set) ? 0 : always_sound;
    const double span = distance(*first, *second);
    if (span < res_linear()) return 0;

    // A line through one point can be no farther from the other than their span: at span 5, a
    // distance of 5 already scores 0.
    const auto out_of_reach = [&](const pair_problem& apart, const pair_problem& through) {
        return is_of_type(apart, d_type::distance) && is_of_type(through, d_type::coincident) &&
               apart.dimension->current_value() > span - res_linear();
    };
    if (a.given->is_point() && b.given->is_point() && (out_of_reach(a, b) || out_of_reach(b, a))) return 0;
    // Cosine of the angle between line and span: pivots (0, 0) and (4, 0) with direction (0.6,
    // 0.8) give 2.4 / 4 = 0.6.
    return std::abs(dot(*first - *second, a.placed->line_direction())) / span;
}

} // namespace

pair_problem seen_from_near_end(const half_edge& edge) {
    d_node& constraint = edge.constraint();
    return {0,
            &edge.node().geometry(),
            &edge.far_node().geometry(),
            &constraint.sign_record(),
            is_first_end(edge),
            constraint.sign};
}

double position_conditioning(const pair_problem& a, const pair_problem& b) {
    switch (a.placed->shape()) {
    case shape_class::point: return std::abs(cross(locus_normal(a), locus_normal(b)));
    case shape_class::line: return line_conditioning(a, b);
    default: return 0;
    }
}

double free_circle_conditioning(const pair_problem& a, const pair_problem& b) {
    const shape_class first = a.given->shape(), second = b.given->shape();
    if (first == shape_class::point && second == shape_class::point)
        return free_circle_two_points_measure(a, b);
    if (first == shape_class::point && second == shape_class::line)
        return free_circle_point_line_measure(a, b);
    if (first == shape_class::line && second == shape_class::point)
        return free_circle_point_line_measure(b, a);
    return position_conditioning(a, b);
}

} // namespace rkn
