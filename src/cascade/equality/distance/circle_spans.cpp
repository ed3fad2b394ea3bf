// What equal lengths say about the points, lines and circles around one circle.
#include "cascade/equality/distance/span_rules.h"
#include "cascade/match/geometry_sides.h"
#include "cascade/match/mirror_queries.h"
#include "foundation/resolutions.h"
#include "geometry/internal_geometry.h"
#include "graph/constraints/kinds/internal_edges.h"
#include "graph/constraints/kinds/shared_value.h"
#include "graph/dimensions/value_holder.h"

#include <memory>

namespace rkn {
namespace {

bool mirror(g_node& a, g_node& b, g_node& axis, rule_context& rule) {
    if (has_symmetry_link(a, b, axis)) return false;
    rule.state(d_type::symmetric, a, b, axis);
    return true;
}

// The other end of the other span from `middle` as long as `model`, which ends there too.
g_node* continued_span_end(g_node& middle, const link& model) {
    return spans(middle)
        .except(model.reversed())
        .first_where([&](link other) { return same_length(other, model); })
        .to;
}

// Two chords of equal length from one point of the circle, one on each side of the diameter through the
// point, make their far ends mirror images in that diameter.
void mirror_chords_in_diameter(g_node& circle, g_node& centre, rule_context& rule) {
    for (link point : points_on(circle)) {
        g_node* diameter = line_through(point, centre);
        if (!diameter || !link_query(point, d_type::distance).at_least(2)) continue;
        const link_list chords = spans(point, kinds::point).outside(point);
        for (link q : chords) {
            if (!lies_on(q, circle)) continue;
            for (link r : chords.after(q).outside(q)) {
                if (!same_length(q, r) || !lies_on(r, circle)) continue;
                if (equal_distance_pairs(*q.to, *r.to, *point.to, *q.to)) continue;
                if (!may_be_joined(q, r, diameter) || symmetric_about(q, r, diameter)) continue;
                if (!points_not_same_side_of_line(q, r, diameter)) continue;
                rule.state(d_type::symmetric, q, r, diameter);
                current_counts().count_constraint_kind(d_type::symmetric);
            }
        }
    }
}

// A line through a point of the circle, as far from a line through the centre as the radius is long, touches
// the circle.
void touch_at_radius_from_centre(g_node& circle, g_node& centre, rule_context& rule) {
    const link radius = span(circle, centre);
    if (!radius || !scan_incidences(centre).any()) return;
    const link_list through_centre = lines_through(centre);
    for (link point : points_on(circle))
        for (link line : lines_through(point)) {
            if (touches(circle, line)) continue;
            const bool at_radius = static_cast<bool>(through_centre.first_where(
                [&](link diameter) { return same_length(span(diameter, line), radius); }));
            if (at_radius && may_be_joined(circle, line)) rule.imply(d_type::tangent, circle, line);
        }
}

// A circle through the centre, with a span from it as long as the radius to a second circle, puts that circle
// out of reach of this one by exactly the radius: the two touch.
void touch_circle_at_radius_from_centre(g_node& circle, g_node& centre, rule_context& rule) {
    const link radius = span(centre, circle);
    if (!radius) return;
    for (link through : circles_through(centre)) {
        const link reaching = span_like(through, radius);
        g_node* other = reaching.to;
        if (!is_a(other, kinds::circle) || touches(circle, other) || identical(other, circle) ||
            !may_be_joined(circle, other))
            continue;
        // The contact starts on the side of the circle towards the circle through its centre, unless that
        // one is the smaller of the two: then on the side away from it.
        const vec2 towards = unit(position_of(circle) - position_of(through));
        const double side = radius_of(through) + res_linear() < radius_of(other) ? 1.0 : -1.0;
        auto holder = std::make_unique<value_holder>(d_type::tangent);
        holder->set_first_position(
            position_like(position_record(position_of(circle) + side * radius_of(circle) * towards),
                          circle.geometry()),
            circle.geometry());
        holder->set_second_position(
            position_like(position_record(position_of(other) + radius_of(other) * towards),
                          other->geometry()),
            other->geometry());
        (new d_node(d_type::tangent, circle, *other, rule.implied(), {std::move(holder)}))->reset();
        rule.note();
    }
}

// Lines from the point of a mirror line to the mirror images Q and Q', at equal lengths along it, are mirror
// images as well when they are parallel to the axis.
void mirror_lines_through_axis_point(g_node& axis, g_node& q, g_node& image, g_node& centres,
                                     rule_context& rule) {
    g_node* apex = meet(axis, centres);
    if (!apex) return;
    const link_list legs = spans(apex, kinds::point);
    for (link y : legs) {
        g_node* side = lies_on(y, centres) ? line_through(y, q) : nullptr;
        if (!parallel(side, axis)) continue;
        for (link other : legs.except(y).outside(y)) {
            if (!same_length(other, y) || !lies_on(other, centres)) continue;
            g_node* other_side = line_through(other, image);
            if (!other_side || identical(other_side, side) || !parallel(other_side, axis)) continue;
            mirror(*side, *other_side, axis, rule);
        }
    }
}

bool has_radius_nodes(const g_node& circle) { return circle.radius_edges.attached_count() > 0; }

// Between circle and image, the feet Q and Q' of equal spans on a perpendicular of the axis; circles touching
// the pair at those feet, whose centres lie on a perpendicular too, are mirror images.
void mirror_touching_circles(g_node& circle, g_node& image, g_node& axis, g_node& q, g_node& q_image,
                             rule_context& rule) {
    for (link touching : tangents_of(circle, kinds::circle).outside(image)) {
        g_node* touching_centre = lies_on(q, touching) ? centre_of(touching) : nullptr;
        if (!touching_centre) continue;
        for (link partner : tangents_of(image, kinds::circle).outside(touching)) {
            g_node* partner_centre = lies_on(q_image, partner) ? centre_of(partner) : nullptr;
            g_node* centres = partner_centre ? line_through(touching_centre, partner_centre) : nullptr;
            if (!perpendicular(centres, axis) || (has_radius_nodes(touching) && has_radius_nodes(partner)))
                continue;
            mirror(q, q_image, axis, rule);
            mirror(circle, image, axis, rule);
            mirror(touching, partner, axis, rule);
            mirror_lines_through_axis_point(axis, q, q_image, *centres, rule);
        }
    }
}

// An equal circle through the mirror image of a point of this one, where the two carry mirrored figures of
// spans and touching circles, is the mirror image of this one.
void mirror_circles_of_mirrored_points(g_node& circle, rule_context& rule) {
    const link_list on_circle = points_on(circle);
    for (link point : on_circle)
        for (link member : mirror_links(point)) {
            g_node* point_image = image_across(member);
            g_node* axis = axis_of(member);
            if (!is_a(point_image, kinds::point) || !axis) continue;
            for (link image : circles_through(point_image).outside(circle).with_radius_of(circle))
                for (link q : on_circle.outside(point, point_image))
                    for (link foot : spans(q, kinds::point)) {
                        g_node* across = lies_on(foot, axis) ? line_through(q, foot) : nullptr;
                        if (!perpendicular(across, axis)) continue;
                        g_node* q_image = continued_span_end(*foot.to, foot);
                        if (!q_image || !lies_on(q_image, across) || !lies_on(q_image, image)) continue;
                        mirror_touching_circles(circle, image, *axis, q, *q_image, rule);
                    }
        }
}

} // namespace

// A line meets a conic in at most two points, so two equal chords along one line from a point of the curve
// end at one point.
void equal_chord_rule(g_node& curve, rule_context& rule) {
    for (link point : points_on(curve)) {
        const link_list chords = spans(point, kinds::point);
        for (link q : chords) {
            g_node* line = lies_on(q, curve) ? line_through(point, q) : nullptr;
            if (!line) continue;
            for (link r : chords.after(q).outside(q))
                if (same_length(q, r) && lies_on(r, curve) && lies_on(r, line))
                    rule.imply(d_type::identical, r, q);
        }
    }
}

void circle_span_rules(g_node& circle, rule_context& rule) {
    g_node* centre = centre_of(circle);
    if (centre && scan_incidences(circle).at_least(3)) mirror_chords_in_diameter(circle, *centre, rule);
    if (centre) touch_at_radius_from_centre(circle, *centre, rule);
    if (centre) touch_circle_at_radius_from_centre(circle, *centre, rule);
    if (scan_incidences(circle).at_least(2)) mirror_circles_of_mirrored_points(circle, rule);
}

} // namespace rkn
