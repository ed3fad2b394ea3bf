// Radii and tangent segments that their circle already makes equal.
#include "cascade/equality/distance/figure_rules.h"
#include "cascade/equality/distance/span_queries.h"
#include "cascade/equality/distance/span_rules.h"
#include "cascade/equality/figures.h"
#include "cascade/match/contact_sides.h"
#include "cascade/match/geometry_sides.h"
#include "foundation/resolutions.h"
#include "geometry/internal_geometry.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/queries/relation_queries.h"

#include <cmath>
#include <unordered_map>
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
    if (!scan_spans(centre).any()) return;
    std::unordered_set<const g_node*> classes;
    for (link point : on_circle) {
        const link radius = point.attached() ? span(point, centre) : link();
        if (radius && !classes.insert(length_class(radius)).second) rule.prune(radius);
    }
}

// Parallel tangents touch at the ends of a diameter, so their segments up to a common perpendicular are
// equal.
void prune_parallel_tangent_segments(g_node& circle, const link_list& on_circle, rule_context& rule) {
    if (!scan_tangents_of(circle).at_least(2)) return;
    const link_list points = attached_points(on_circle);
    for (link contact : points)
        rule.prune_with_images(scan_spans(contact, kinds::point).first_where([&](link length) {
            return has_parallel_twin(circle, points, contact, length);
        }));
}

// Tangents from one point, or from two that are equally far from the centre, are equally long.
void prune_equal_tangent_lengths(g_node& circle, const link_list& on_circle, rule_context& rule) {
    if (!scan_tangents_of(circle).at_least(2)) return;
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

// The distance from the centre to a tangent, or from a tangent to a line through the centre, is the radius.
void prune_radius_by_tangent_distance(g_node& circle, const link_list&, rule_context& rule) {
    g_node* centre = centre_of(circle);
    const link radius = span(centre, circle);
    if (!radius) return;
    for (link tangent : tangents_of(circle, kinds::line)) {
        if (!scan_spans(tangent).any()) continue;
        if (same_length(span(centre, tangent), radius)) return void(rule.prune(radius));
        for (link line : lines_through(centre))
            if (same_length(span(tangent, line), radius)) return void(rule.prune(radius));
    }
}

// Two tangents through fixed points, each as far from the other tangent as the other point is from it, have
// equally long segments from their contacts to those points.
void prune_equal_tangent_lengths_to_fixed_points(g_node& circle, const link_list& on_circle,
                                                 rule_context& rule) {
    if (on_circle.size() < 2) return;
    const link_list tangents = tangents_of(circle);
    const auto contact_on = [&](node_ref tangent) -> g_node* {
        return on_circle.first_where([&](link point) { return lies_on(tangent, point); }).to;
    };
    for (link first : tangents) {
        if (!first->is_line()) continue;
        const std::optional<vec2> first_direction = fixed_direction_of_line(first);
        g_node* first_fixed = first_direction ? coincident_point_fixed_anchor(first) : nullptr;
        g_node* first_contact = first_fixed ? contact_on(first) : nullptr;
        if (!first_contact) continue;
        for (link second : tangents.after(first)) {
            if (!second->is_line() || identical(second, first)) continue;
            const std::optional<vec2> second_direction = fixed_direction_of_line(second);
            if (!second_direction || std::abs(cross(*first_direction, *second_direction)) < res_angular())
                continue;
            g_node* second_fixed = coincident_point_fixed_anchor(second);
            if (!second_fixed) continue;
            const vec2 between = position_of(first_fixed) - position_of(second_fixed);
            if (std::abs(std::abs(cross(*first_direction, between)) -
                         std::abs(cross(*second_direction, between))) > res_linear())
                continue;
            const link kept = span(first_contact, first_fixed);
            const link repeat = span(contact_on(second), second_fixed);
            if (kept && same_length(kept, repeat)) rule.prune(repeat);
        }
    }
}

// The contact of one of two perpendicular tangents is as far from the other as that one's contact is from it.
void prune_perpendicular_tangent_feet(g_node& circle, const link_list&, rule_context& rule) {
    const link_list tangents = tangents_of(circle);
    if (tangents.size() < 2) return;
    for (link first : tangents) {
        if (!first->is_line() || !scan_spans(first).any()) continue;
        for (link second : tangents.after(first)) {
            if (!second->is_line() || !perpendicular(second, first)) continue;
            for (link height : spans(second, kinds::point)) {
                if (!lies_on(circle, height) || !lies_on(height, first)) continue;
                for (link other : spans(first, kinds::point))
                    if (same_length(other, height) && !identical(other, height) && lies_on(other, circle) &&
                        lies_on(other, second))
                        rule.prune(other);
            }
        }
    }
}

// A circle that touches this one and lies at a span from a circle through its centre gives the radius.
void prune_radius_by_tangent_circle(g_node& circle, const link_list&, rule_context& rule) {
    g_node* centre = centre_of(circle);
    const link radius = span(centre, circle);
    if (!radius) return;
    for (link touching : tangents_of(circle, kinds::circle))
        for (link gap : links(touching, d_type::distance))
            if (same_length(gap, radius) && is_a(gap, kinds::circle) && !identical(gap, circle) &&
                coincide_through_curves(*centre, *gap.to))
                return void(rule.prune(radius));
}

// A segment along a tangent, carried across a perpendicular onto the parallel tangent of a concentric circle,
// keeps its length.
void prune_parallel_tangent_segment(g_node& circle, const link_list& on_circle, rule_context& rule) {
    for (link p : on_circle.of_kind(kinds::point))
        for (link segment : spans(p, kinds::point)) {
            g_node* tangent = line_through(p, segment);
            if (!touches(tangent, circle)) continue;
            for (link across : lines_through(segment).perpendicular_to(tangent))
                for (link r : points_on(across).outside(segment, p))
                    for (link copy : spans(r, kinds::point)) {
                        if (!same_length(copy, segment) || identical_to_any(copy, p, segment)) continue;
                        g_node* parallel_line = line_through(r, copy);
                        if (!parallel(parallel_line, tangent)) continue;
                        if (circles_through(copy).outside(circle).first_where([&](link other) {
                                return concentric(other, circle) && touches(other, parallel_line);
                            }))
                            rule.prune(copy);
                    }
        }
}

// Two circles of one radius on one side of a common tangent: the span between their centres is as long as
// the one between their contacts. Adding, the two become one length; pruning, the contacts' span goes.
void equal_circles_common_tangent_rule(node_list& nodes, rule_context& rule, length_class_walk* classes) {
    std::vector<tangent_contact> contacts;
    const contacts_wanted wanted = rule.pruning() ? contacts_wanted::with_spans : contacts_wanted::all;
    for (g_node* circle : nodes_of(nodes, kinds::circle)) collect_tangent_contacts(*circle, wanted, contacts);
    if (contacts.size() < 2) return;
    // Only contacts of one radius class on one line pair up.
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> on_line;
    const auto line_and_radius = [](const tangent_contact& contact) {
        return std::uint64_t(std::uint32_t(contact.tangency->cluster_id())) << 32 |
               std::uint32_t(contact.radius_class);
    };
    for (std::size_t i = 0; i < contacts.size(); ++i)
        if (contacts[i].tangency->cluster_id() >= 1) on_line[line_and_radius(contacts[i])].push_back(i);
    for (std::size_t i = contacts.size(); i-- > 0;) {
        const tangent_contact& a = contacts[i];
        const int line = a.tangency->cluster_id();
        if (line < 1) continue;
        const std::vector<std::size_t>& group = on_line.find(line_and_radius(a))->second;
        for (auto j = group.rbegin(); j != group.rend(); ++j) {
            if (*j >= i) continue;
            const tangent_contact& b = contacts[*j];
            if (identical(a.circle, b.circle) || identical(a.centre, b.centre) || identical(a.point, b.point))
                continue;
            if (!contact_directions_agree(a.tangency, b.tangency)) continue;
            const link centres = span(a.centre, b.centre), points = span(a.point, b.point);
            const bool linked = same_length(centres, points);
            if (rule.pruning()) {
                if (linked) rule.note(prune_and_rewalk(*points.constraint));
                continue;
            }
            if (linked || (!centres && !points)) continue;
            if (!centres)
                rule.imply_length(a.centre, b.centre, *length_class(points));
            else if (!points)
                rule.imply_length(a.point, b.point, *length_class(centres));
            else if (classes)
                classes->merge(*length_class(points), *length_class(centres));
            else
                merge_length_classes(*length_class(points), *length_class(centres));
            rule.note();
        }
    }
}

namespace {

// The parameter at which a constraint acts on a curve, where it is fixed.
const p_node* fixed_parameter_at(g_node& curve, const link& on_curve) {
    if (!on_curve.constraint->has_p_node) return nullptr;
    const p_node* parameter = p_node_at_end(curve, *on_curve.constraint);
    return parameter && parameter->is_fixed() ? parameter : nullptr;
}

} // namespace

// Two offsets of one curve at a span from each other: a tangent of the one at a fixed parameter and the
// parallel through the other's point at the same parameter are that far apart too.
void prune_offset_tangent_distance(const link& side, rule_context& rule) {
    g_node &near = *side.from, &far = *side.to;
    if ((!near.is_offset_node() && !far.is_offset_node()) ||
        &near.offset_root_node() != &far.offset_root_node())
        return;
    for (link tangent : links(near, d_type::derivative_direction, d_type::tangent)) {
        if (!tangent->is_line() || (!tangent.is(d_type::tangent) && !tangent.constraint->derivative_link()))
            continue;
        const p_node* at_near = fixed_parameter_at(near, tangent);
        if (!at_near) continue;
        const auto same_place_on_far = [&](link point) {
            const link on_far = lies_on(point, far);
            const p_node* at_far = on_far ? fixed_parameter_at(far, on_far.reversed()) : nullptr;
            return at_far && near.geometry().same_parameter_point(at_near->parameter(), at_far->parameter());
        };
        for (link offset : spans(tangent, kinds::line)) {
            if (!same_length(offset, side) || !parallel(tangent, offset)) continue;
            if (scan_points_on(offset).first_where(same_place_on_far) && rule.prune(offset)) break;
        }
    }
}

// Two strips of one width about a circle, each between a tangent and a parallel through a concentric circle
// at the far corner, at right angles to each other: a span across the second strip like one across the first
// is implied.
void prune_crossing_strip_widths(g_node& circle, const link_list&, rule_context& rule) {
    const offset_tangent_configuration first = find_offset_tangent_configuration(circle);
    if (!first) return;
    const offset_tangent_configuration second =
        find_offset_tangent_configuration(circle, first.tangent, first.far_circle);
    if (!second) return;
    const auto crossings = [](g_node& tangent, g_node& parallel_line) {
        link_list found;
        for (link p : points_on(tangent))
            found.append(spans(p, kinds::point).where([&](link q) {
                return lies_on(q, parallel_line) && perpendicular(line_through(p, q), tangent);
            }));
        return found;
    };
    const link_list across_second = crossings(*second.tangent, *second.parallel);
    for (link model : crossings(*first.tangent, *first.parallel))
        for (link copy : across_second)
            if (same_length(copy, model)) rule.prune(copy);
}

} // namespace rkn
