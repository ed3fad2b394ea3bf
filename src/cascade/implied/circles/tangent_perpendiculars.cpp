// A tangent is perpendicular to the radius at its point of contact; and what follows from that.
#include "cascade/implied/circles/chords.h"
#include "cascade/implied/constraint_fetch.h"
#include "cascade/implied/rules.h"
#include "cascade/match/contact_sides.h"
#include "cascade/match/geometry_sides.h"
#include "cascade/match/match.h"
#include "graph/queries/relation_queries.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace rkn {
namespace {

bool open_angle(node_ref a, node_ref b) { return !aligned(a, b) && !identical(a, b) && may_be_joined(a, b); }

// The incidence of `normal` with the point where a concentric circle touches a parallel of `tangent`.
link normal_through_tangent_contact(g_node& circle, g_node& tangent, g_node& contact, g_node& normal) {
    return incidences(normal).outside(contact).first_where([&](link point) {
        const link_list through = incidences(point);
        for (link other_circle : through.concentric_with(circle))
            for (link other_tangent : through.of_kind(kinds::line).parallel_to(tangent).outside(tangent))
                if (touches(other_circle, other_tangent)) return true;
        return false;
    });
}

void normal_at_tangent_point(const link& tangency, rule_context& rule) {
    const link tangent = tangency->is_line() ? tangency : tangency.reversed();
    g_node& circle = *tangent.from;
    if (!circle.is_circle() || !tangent->is_line()) return;
    for (link contact : points_on(circle)) {
        if (concentric(contact, circle) || !lies_on(contact, tangent)) continue;
        for (link normal : lines_through(contact)) {
            if (!open_angle(tangent, normal)) continue;
            const bool is_radius = static_cast<bool>(through_centre(normal, circle));
            const link second_contact =
                is_radius ? link() : normal_through_tangent_contact(circle, tangent, contact, normal);
            if (!is_radius && !second_contact) continue;
            rule.imply(d_type::perpendicular, tangent, normal);
            prune_with_images(normal, {second_contact});
            return;
        }
    }
}

bool closes_parallelogram(const circle_chords& chords, const chord& base, const chord& side) {
    for (const chord& top : chords.from(side.b_place))
        if (parallel(top.line(), base.line()) && !identical_to_any(top.b.from, base.a.from, base.b.from) &&
            parallel(line_through(base.b.from, top.b.from), side.line()))
            return true;
    return false;
}

void square_corner(const circle_chords& chords, std::size_t corner, rule_context& rule) {
    for (const chord& base : chords.from(corner))
        for (const chord& side : chords.from(corner))
            if (base.b_place > corner && side.b_place != base.b_place &&
                open_angle(base.line(), side.line()) && closes_parallelogram(chords, base, side)) {
                rule.imply(d_type::perpendicular, base.line(), side.line());
                return;
            }
}

// A parallelogram inscribed in a circle is a rectangle.
void inscribed_parallelogram(g_node& circle, rule_context& rule) {
    const link_list ends = incidences(circle);
    if (ends.size() < 4) return;
    const circle_chords chords(ends);
    for (std::size_t corner = 0; corner < chords.place_count(); ++corner) square_corner(chords, corner, rule);
}

// Two circles that touch each other where they touch a line have their centres on its normal.
void tangent_circles_common_normal(g_node& circle, rule_context& rule) {
    const link_list touched = tangents_of(circle);
    const link_list others = touched.of_kind(kinds::circle);
    // The centre is looked for only when there is a circle to pair it with.
    g_node* centre = touched.size() < 2 || others.empty() ? nullptr : centre_of(circle);
    if (!centre) return;
    for (link other : others)
        for (link line : touched.of_kind(kinds::line)) {
            const link second = touches(other, line);
            g_node* centres = second ? line_through(centre, centre_of(other)) : nullptr;
            if (open_angle(line, centres) && contact_directions_aligned(line, second, other))
                rule.imply(d_type::perpendicular, line, centres);
        }
}

// A line that touches a circle, and an equal circle centred on a point of contact, runs along the radius
// there.
void tangent_point_equal_circle(g_node& circle, rule_context& rule) {
    const link_list contacts = links(circle, d_type::coincident, d_type::tangent);
    if (contacts.size() < 3) return;
    const link_list lines = contacts.of_kind(kinds::line);
    const link_list centres = contacts.of_kind(kinds::point).where([](link point) {
        return link_query(point, d_type::concentric).any();
    });
    for (link first : lines)
        for (link point : centres) {
            if (!first.attached() || !lies_on(point, first)) continue;
            const link second = lines.outside(first).first_where([&](link line) {
                const link_list twins =
                    tangents_of(line, kinds::circle).concentric_with(point).with_radius_of(circle);
                return !parallel(line, first) && !twins.outside(circle).empty();
            });
            if (!second) continue;
            if (!perpendicular(first, second)) rule.imply(d_type::perpendicular, first, second);
            prune_with_images(first);
        }
}

// `twin` runs from a point of the first tangent to an equal circle. Answers whether its incidences were
// pruned.
bool square_diameter(g_node& circle, const link_list& tangents, const link& first, const link& twin,
                     rule_context& rule) {
    g_node *centre = centre_of(circle), *twin_centre = centre_of(twin),
           *centres = line_through(centre, twin_centre);
    if (!centres) return false;
    for (link second : tangents.parallel_to(first).outside(first)) {
        const link across = find_common_point(twin, second).first;
        if (!across) continue;
        g_node* diameter =
            contacts_opposed_at_centre(first, second) ? line_through(twin.from, across) : nullptr;
        if (!lies_on(twin_centre, diameter) || identical_to_any(diameter, second, centres)) return false;
        if (!perpendicular(second, diameter)) rule.imply(d_type::perpendicular, second, diameter);
        if (!perpendicular(diameter, centres)) rule.imply(d_type::perpendicular, diameter, centres);
        const witnesses keep{lies_on(centre, centres), lies_on(twin_centre, centres),
                             lies_on(twin_centre, diameter)};
        prune_with_images(twin, keep);
        prune_with_images(across, keep);
        return true;
    }
    return false;
}

// A circle lies between two parallel tangents. An equal circle with a diameter from one to the other does
// too.
void equal_circle_between_parallels(g_node& circle, rule_context& rule) {
    const link_list tangents = tangents_of(circle, kinds::line);
    const auto has_parallel = [&](link tangent) { return tangents.parallel_to(tangent).size() >= 2; };
    // Without two parallel tangents there is nothing to find, and the centre need not be looked for.
    if (tangents.size() < 2 || !tangents.first_where(has_parallel) ||
        !scan_lines_through(centre_of(circle)).any())
        return;
    for (link first : tangents) {
        if (!has_parallel(first)) continue;
        for (link point : points_on(first))
            for (link twin : circles_through(point).with_radius_of(circle).outside(circle))
                if (square_diameter(circle, tangents, first, twin, rule)) break;
    }
}

bool cannot_turn_to_vertex_tangent(g_node& ellipse, g_node& vertex, g_node& tangent) {
    if (!ellipse.is_fixed()) return false;
    if (vertex.is_fixed() && tangent.is_fixed()) return true;
    const std::optional<vec2> held = fixed_direction_of_line(tangent);
    return held && std::abs(dot(*held, direction_of(ellipse))) > res_angular();
}

// The tangent at an end of the major axis is perpendicular to it.
void ellipse_vertex_tangent(g_node& ellipse, rule_context& rule) {
    g_node* centre = centre_of(ellipse);
    for (link vertex : points_on(ellipse)) {
        g_node* axis = line_through(vertex, centre);
        if (!parallel(axis, ellipse)) continue;
        for (link tangent : lines_through(vertex))
            if (open_angle(axis, tangent) && touches(tangent, ellipse) &&
                !cannot_turn_to_vertex_tangent(ellipse, vertex, tangent))
                rule.imply(d_type::perpendicular, axis, tangent);
    }
}

} // namespace

// How many places of a circle's ring are fetched ahead of the search for its normals, which walks the ring.
constexpr int circle_ring_places = 8;

bool rule_tangency_perpendiculars(node_list& nodes, constraint_ring& constraints, constraint_ring& implied) {
    const kind_counts& counts = current_counts();
    if (counts.tangents == 0 && counts.circles == 0 && counts.ellipses == 0) return false;
    rule_context rule(implied);
    // Without a tangency only the inscribed parallelogram has anything to find.
    const bool any_tangent = counts.tangents > 0;
    if (counts.circles > 0 && any_tangent)
        for (constraint_ring* list : {&constraints, &implied}) {
            const typed_constraints tangencies = constraints_of(*list, d_type::tangent);
            for (int step = 0; step < tangencies.size(); ++step) {
                constraint_fetch::ahead_with_ring<circle_ring_places>(tangencies,
                                                                      static_cast<std::size_t>(step));
                d_node& tangency = *tangencies[step];
                if (tangency.is_attached()) normal_at_tangent_point(first_link(tangency), rule);
            }
        }
    for_each_bundle(nodes, kinds::circle | kinds::ellipse, [&](g_node& node) {
        if (node.is_ellipse()) return any_tangent ? ellipse_vertex_tangent(node, rule) : void();
        inscribed_parallelogram(node, rule);
        if (!any_tangent) return;
        tangent_circles_common_normal(node, rule);
        tangent_point_equal_circle(node, rule);
        equal_circle_between_parallels(node, rule);
    });
    return rule.changed();
}

} // namespace rkn
