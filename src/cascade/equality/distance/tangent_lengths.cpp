// Radii and tangent segments that their circle already makes equal.
#include "cascade/equality/distance/span_rules.h"
#include "cascade/match/geometry_sides.h"
#include "graph/queries/relation_queries.h"

#include <cmath>
#include <unordered_set>

namespace rkn {
namespace {

link_list attached_points(const link_list& on_circle) {
    return on_circle.where([](link point) { return point.attached() && point->is_point(); });
}

bool has_parallel_twin(g_node& circle, const link_list& points, const link& contact, const link& length) {
    g_node* tangent = line_through(contact, length);
    if (!touches(circle, tangent)) return false;
    for (link other_contact : points.outside(contact))
        for (link twin : spans(other_contact, kinds::point)) {
            if (!same_length(twin, length)) continue;
            g_node *other_tangent = line_through(other_contact, twin), *across = line_through(length, twin);
            if (touches(circle, other_tangent) && perpendicular(tangent, across) &&
                perpendicular(other_tangent, across))
                return true;
        }
    return false;
}

bool equidistant_from_centre(g_node& centre, g_node& x, g_node& y) {
    if (is_midpoint_structure_between(centre, x, y) || same_length(span(centre, x), span(centre, y)))
        return true;
    if (!anchor_of(centre) || !anchor_of(x) || !anchor_of(y)) return false;
    const vec2 middle = position_of(centre);
    return std::abs(distance(position_of(x), middle) - distance(position_of(y), middle)) < 2 * res_linear();
}

// The spans from a point of the circle along the tangents there, to points off the circle.
link_list tangent_segments(g_node& circle, node_ref contact) {
    link_list found;
    for (link tangent : lines_through(contact))
        if (touches(tangent, circle))
            found.append(spans(contact, kinds::point).where([&](link end) {
                return lies_on(end, tangent) && !lies_on(end, circle);
            }));
    return found;
}

// The lines through a point of the circle that are tangents, by a constraint or by their angle to the radius.
link_list tangents_at(g_node& circle, g_node& centre, node_ref contact) {
    g_node* radius = line_through(contact, centre);
    return lines_through(contact).where(
        [&](link line) { return touches(line, circle) || perpendicular(line, radius); });
}

void prune_square(g_node& centre, g_node& p, g_node& q, g_node& corner, rule_context& rule) {
    const link first = span(p, corner), second = span(q, corner);
    if (same_length(first, second)) rule.prune_with_images(second);
    for (g_node* contact : {&p, &q})
        if (const link radius = span(centre, contact);
            same_length(radius, first) || same_length(radius, second))
            rule.prune_with_images(radius);
}

} // namespace

void prune_equal_radius_distances(g_node& circle, const link_list& on_circle, rule_context& rule) {
    g_node* centre = centre_of(circle);
    if (spans(centre).empty()) return;
    std::unordered_set<const g_node*> classes;
    for (link point : on_circle) {
        const link radius = point.attached() ? span(point, centre) : link();
        if (radius && !classes.insert(length_class(radius)).second) rule.prune(radius);
    }
}

// Parallel tangents touch at the ends of a diameter, so their segments up to a common perpendicular are
// equal.
void prune_parallel_tangent_segments(g_node& circle, const link_list& on_circle, rule_context& rule) {
    if (tangents_of(circle).size() < 2) return;
    const link_list points = attached_points(on_circle);
    for (link contact : points)
        rule.prune_with_images(spans(contact, kinds::point).first_where([&](link length) {
            return has_parallel_twin(circle, points, contact, length);
        }));
}

// Tangents from one point, or from two that are equally far from the centre, are equally long.
void prune_equal_tangent_lengths(g_node& circle, const link_list& on_circle, rule_context& rule) {
    if (tangents_of(circle).size() < 2) return;
    g_node* centre = centre_of(circle);
    link_list segments;
    for (link contact : attached_points(on_circle)) segments.append(tangent_segments(circle, contact));
    for (link first : segments)
        for (link second : segments.after(first)) {
            if (!second.attached() || identical(first.from, second.from) || !same_length(first, second))
                continue;
            if (identical(first, second) || (centre && equidistant_from_centre(*centre, first, second)))
                rule.prune(first);
        }
}

// Two perpendicular tangents and the radii to their contacts form a square.
void prune_tangent_square_sides(g_node& circle, const link_list& on_circle, rule_context& rule) {
    g_node* centre = centre_of(circle);
    if (!centre) return;
    link_list tangents;
    for (link contact : attached_points(on_circle)) tangents.append(tangents_at(circle, *centre, contact));
    for (link first : tangents)
        for (link second : tangents.perpendicular_to(first))
            if (g_node* corner = identical(first.from, second.from) ? nullptr : meet(first, second))
                return prune_square(*centre, *first.from, *second.from, *corner, rule);
}

} // namespace rkn
