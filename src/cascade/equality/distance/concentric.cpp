// Lengths that concentric circles already fix: a radial gap measured twice, a diameter, a tangent segment
// repeated on a parallel tangent.
#include "cascade/equality/distance/figure_rules.h"
#include "cascade/equality/distance/span_queries.h"
#include "cascade/match/geometry_sides.h"
#include "foundation/resolutions.h"

#include <cmath>
#include <utility>

namespace rkn {
namespace {

bool has_spans(node_ref node) { return scan_spans(node).any(); }

// A tangent of the circle and its contact, and a second circle that touches the same tangent with a span
// between the two contacts.
struct tangent_segment {
    g_node* tangent;
    g_node* contact;
    g_node* other_circle;
    g_node* other_contact;
};

template <class Found>
void for_each_tangent_segment(g_node& circle, Found&& found) {
    for (link tangent : tangents_of(circle, kinds::line)) {
        g_node* contact = meet(circle, tangent);
        if (!contact || !has_spans(contact)) continue;
        for (link other : tangents_of(tangent, kinds::circle).outside(circle)) {
            g_node* other_contact = meet(tangent, other);
            if (other_contact && !identical(other_contact, contact) && span(contact, other_contact))
                found(tangent_segment{tangent.to, contact, other.to, other_contact});
        }
    }
}

template <class Each>
void for_each_other_concentric(g_node& circle, const std::vector<g_node*>& concentric, Each&& each) {
    for (auto other = concentric.rbegin(); other != concentric.rend(); ++other)
        if (!identical(*other, circle)) each(**other);
}

bool larger_than(double radius, double other) { return radius - res_linear() > other; }

} // namespace

// Two common tangents of two pairs of concentric circles, when parallel, hold equally long segments between
// their contacts: both are the centre-to-centre vector seen along one direction.
void prune_concentric_tangent_pair(g_node& circle, const std::vector<g_node*>& concentric,
                                   rule_context& rule) {
    if (concentric.empty()) return;
    for_each_tangent_segment(circle, [&](const tangent_segment& first) {
        for_each_other_concentric(circle, concentric, [&](g_node& inner) {
            for (link tangent : tangents_of(inner, kinds::line).parallel_to(first.tangent)) {
                g_node* contact = meet(tangent, inner);
                if (!contact || !has_spans(contact)) continue;
                for (link other : tangents_of(tangent, kinds::circle).concentric_with(first.other_circle)) {
                    if (identical(other, inner)) continue;
                    if (g_node* other_contact = meet(tangent, other))
                        rule.prune(matching_span(first.contact, first.other_contact, contact, other_contact));
                }
            }
        });
    });
}

// A parallel of a common tangent, as far from it as two concentric circles are from the tangent's circles,
// touches those circles in effect: its points on them are as far apart as the contacts.
void prune_concentric_coincident_pair(g_node& circle, const std::vector<g_node*>& concentric,
                                      rule_context& rule) {
    if (concentric.empty()) return;
    for_each_tangent_segment(circle, [&](const tangent_segment& first) {
        for_each_other_concentric(circle, concentric, [&](g_node& inner) {
            for (link point : points_on(inner)) {
                if (!has_spans(point)) continue;
                for (link parallel_line : lines_through(point).parallel_to(first.tangent)) {
                    if (!same_length(span(circle, inner), span(first.tangent, parallel_line))) continue;
                    for (link other_point : points_on(parallel_line).outside(point)) {
                        if (!span(point, other_point)) continue;
                        for (link other : circles_through(other_point).concentric_with(first.other_circle))
                            if (!identical(other, inner) && same_length(span(first.other_circle, other),
                                                                        span(first.tangent, parallel_line)))
                                rule.prune(
                                    matching_span(first.contact, first.other_contact, point, other_point));
                    }
                }
            }
        });
    });
}

// The gap between two concentric circles equals that between two others of the same two radii.
void prune_equal_radius_concentric_pair(g_node& circle, const link_list&, rule_context& rule) {
    if (current_counts().equal_radii == 0 || circle.radius_id() == 0) return;
    for (link gap : links(circle, d_type::distance)) {
        g_node& outer = gap;
        if (!is_span(gap) || !is_a(outer, kinds::circle) || !concentric(outer, circle) ||
            outer.radius_id() == 0)
            continue;
        for (link other : members(length_class(gap))) {
            g_node *x = other.from, *y = other.to;
            if (!is_a(x, kinds::circle) || !is_a(y, kinds::circle) || identical_to_any(x, circle, outer) ||
                identical_to_any(y, circle, outer))
                continue;
            if (!concentric(x, y) || concentric(x, circle)) continue;
            if (!same_radius(circle, x)) std::swap(x, y);
            if (equal_radius_linked(circle, *x) && equal_radius_linked(outer, *y) && rule.prune(other)) break;
        }
    }
}

// A fixed circle and a concentric one are as far apart as another fixed circle of the same radius and a
// concentric circle of the second radius, when the larger circle is on the same side in both.
void prune_equal_annulus_distances(const link& side, rule_context& rule) {
    const auto fixed_end = [](const link& span_seen) -> std::pair<g_node*, g_node*> {
        if (g_node* anchor = anchor_of(span_seen.from)) return {anchor, span_seen.to};
        return {anchor_of(span_seen.to), span_seen.from};
    };
    const auto [fixed, free] = fixed_end(side);
    if (!is_a(fixed, kinds::circle) || !is_a(free, kinds::circle) || !concentric(fixed, free)) return;
    const double fixed_radius = radius_of(fixed), free_radius = radius_of(free);
    link_list repeats;
    for (link other : members(length_class(side))) {
        const auto [x, y] = fixed_end(other);
        if (other.constraint == side.constraint || !is_a(x, kinds::circle) ||
            (identical(x, fixed) && identical(y, free)))
            continue;
        if (!same_radius(free, y) || !concentric(x, y)) continue;
        const double x_radius = radius_of(x), y_radius = radius_of(y);
        if (std::abs(fixed_radius - x_radius) <= res_linear() &&
            larger_than(fixed_radius, free_radius) == larger_than(x_radius, y_radius))
            repeats.push_back(other);
    }
    for (std::size_t left = repeats.size(); left-- > 0;) rule.prune(repeats[left]);
}

// A span across the gap of two concentric circles along a line through the centre is as long as any span of
// its class from one circle to the other, which then runs through the centre too.
void prune_radial_line_centre_incidence(g_node& circle, const link_list& on_circle, rule_context& rule) {
    g_node* centre = centre_of(circle);
    if (!centre) return;
    for (link point : on_circle.of_kind(kinds::point)) {
        g_node* radial = line_through(point, centre);
        if (!radial) continue;
        for (link gap : spans(point, kinds::point)) {
            if (identical(gap, centre) || !lies_on(gap, radial)) continue;
            for (link inner : circles_through(gap).outside(circle)) {
                if (!concentric(inner, circle)) continue;
                for (link other : members(length_class(gap))) {
                    g_node *x = other.from, *y = other.to;
                    if (!x->is_point() || !y->is_point() || identical_to_any(x, point, gap) ||
                        identical_to_any(y, point, gap))
                        continue;
                    if (!lies_on(x, circle)) std::swap(x, y);
                    if (!lies_on(x, circle) || !lies_on(y, inner)) continue;
                    g_node* line = line_through(x, y);
                    if (line && !identical(line, radial)) rule.prune(lies_on(line, centre));
                }
            }
        }
    }
}

// Two tangents as far apart as a diameter touch at its ends; the circle about one end through the other has
// that length for its radius.
void prune_diameter_radius_distance(g_node& circle, const link_list& on_circle, rule_context& rule) {
    for (link end : on_circle)
        for (link first : incidences(end)) {
            if (first->is_point() || !touches(first, circle)) continue;
            for (link diameter : links(first, d_type::distance)) {
                if (diameter->is_point() || !is_span(diameter) || !touches(diameter, circle)) continue;
                for (link other_end : points_on(diameter)) {
                    if (!lies_on(other_end, circle)) continue;
                    for (link about_end : circles_through(other_end).concentric_with(end))
                        for (link radius : spans(about_end).inside(end))
                            if (same_length(radius, diameter)) rule.prune(radius);
                }
            }
        }
}

// The perpendicular from the centre to a tangent meets a concentric circle at a point that a parallel to the
// tangent, as far from it as the gap between the circles, passes through.
void prune_concentric_foot_incidence(g_node& circle, const link_list&, rule_context& rule) {
    g_node* centre = centre_of(circle);
    if (!centre) return;
    const link_list through_centre = incidences(centre);
    if (through_centre.empty() || !has_spans(circle)) return;
    for (link tangent : tangents_of(circle, kinds::line)) {
        if (!has_spans(tangent)) continue;
        for (link normal : through_centre.of_kind(kinds::line).perpendicular_to(tangent))
            for (link foot : points_on(normal).outside(centre))
                for (link other : circles_through(foot).outside(circle)) {
                    if (!concentric(other, circle)) continue;
                    const link offset = span_like(tangent, span(circle, other));
                    if (is_a(offset, kinds::line)) rule.prune(lies_on(offset, foot));
                }
    }
}

// Two circles, with points on a line parallel to their line of centres and spans that make a parallelogram
// of centres and points or give both points the same distance from their centres, have one radius.
void parallel_circles_radius_rule(g_node& circle, rule_context& rule) {
    g_node* centre = centre_of(circle);
    if (!centre || !has_spans(centre)) return;
    for (link p : points_on(circle)) {
        if (!has_spans(p)) continue;
        for (link line : lines_through(p))
            for (link q : points_on(line).outside(p)) {
                if (!has_spans(q)) continue;
                for (link other : circles_through(q).outside(circle)) {
                    if (same_radius(circle, other) == rule.adding()) continue;
                    g_node* other_centre = centre_of(other);
                    const junction centres = find_line_through(centre, other_centre);
                    if (!centres || !parallel(centres.first, line)) continue;
                    if (!same_length(span(centre, other_centre), span(p, q)) &&
                        !same_length(span(centre, p), span(q, other_centre)))
                        continue;
                    if (rule.adding()) {
                        rule.imply(d_type::equal_radius, circle, other);
                        continue;
                    }
                    rule.prune_with_images(other, {p, line, q, centres.first, centres.second});
                    break;
                }
            }
    }
}

} // namespace rkn
