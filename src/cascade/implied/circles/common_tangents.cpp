// What a circle's centre point tells about the lines and circles that touch it: common tangents that must be
// parallel, a circle that must touch another where a radius meets it, and a circle that has shrunk to its
// centre.
#include "cascade/implied/rules.h"
#include "cascade/match/contact_sides.h"
#include "cascade/match/geometry_sides.h"
#include "cascade/match/match.h"

#include <cmath>

namespace rkn {
namespace {

// Two circles with a common tangent parallel to their line of centres have equal radii, so each of their
// other common tangents that touches both on one side of that line is parallel to it too.
bool parallel_common_tangent(g_node& first, rule_context& rule) {
    const link_list touching = tangents_of(first);
    if (touching.size() < 2) return false;
    const link_list tangent_lines = touching.of_kind(kinds::line);
    g_node* first_centre = tangent_lines.size() < 2 ? nullptr : centre_of(first);
    if (!first_centre) return false;
    for (link along : tangent_lines) {
        // A tangent that crosses this one is what the rule would make parallel.
        if (tangent_lines.outside(along).where([&](link other) { return !aligned(other, along); }).empty())
            continue;
        for (link second : tangents_of(along, kinds::circle).outside(first)) {
            g_node* centres = line_through(first_centre, centre_of(second));
            if (!centres || !parallel(centres, along) || identical(centres, along)) continue;
            const link_list second_touching = tangents_of(second);
            if (second_touching.size() < 2) continue;
            for (link other : tangent_lines.outside(along, centres)) {
                if (aligned(other, along)) continue;
                const link seen_from_second = second_touching.first_to(other);
                if (seen_from_second && contacts_on_one_side_of_centre_line(other, seen_from_second))
                    rule.imply(d_type::parallel, other, along);
            }
        }
    }
    return rule.changed();
}

// A circle centred where a line touches a second circle meets the normal of that line through its centre at
// a point. When that point lies on a circle concentric with the second, the first circle touches it there.
// Adding, the tangency is implied; pruning, the incidence of the point with the first circle is.
void radial_tangency(g_node& circle, rule_context& rule) {
    const link_list points = incidences(circle);
    if (points.empty()) return;
    g_node* centre = centre_of(circle);
    const link_list at_centre = incidences(centre);
    if (at_centre.size() < 3) return;
    const link_list lines_at_centre = at_centre.of_kind(kinds::line);
    for (link host : at_centre.of_kind(kinds::circle).outside(circle))
        for (link tangent : lines_at_centre.where([&](link line) { return touches(line, host); }))
            for (link normal : lines_at_centre.perpendicular_to(tangent))
                for (link point : points) {
                    if (!point.attached() || !point->is_point() || identical(point, centre)) continue;
                    const link on_normal = lies_on(point, normal);
                    if (!on_normal) continue;
                    for (link ring : circles_through(point).outside(circle, host)) {
                        if (!concentric(ring, host)) continue;
                        const bool touching = static_cast<bool>(touches(circle, ring));
                        if (rule.adding()) {
                            if (!touching) rule.state(d_type::tangent, circle, ring);
                        } else {
                            if (!touching) continue;
                            rule.prune_with_images(point, {host, tangent, normal, ring, on_normal});
                            break;
                        }
                    }
                }
}

// Every point on a circle of zero radius whose centre lies on it is that centre.
void points_on_zero_circle(g_node& circle, g_node& centre, rule_context& rule) {
    for (link point : points_on(circle).outside(centre))
        if (may_be_joined(point, centre)) rule.imply(d_type::identical, point, centre);
}

} // namespace

bool rule_common_tangents(node_list& nodes, constraint_ring& implied) {
    if (current_counts().tangents < 2) return false;
    rule_context rule(implied);
    for_each_bundle(nodes, kinds::circle, [&](g_node& circle) { parallel_common_tangent(circle, rule); });
    return rule.changed();
}

bool rule_radial_tangency(node_list& nodes, constraint_ring* implied) {
    if (current_counts().circles < 3 || current_counts().tangents == 0) return false;
    rule_context rule(implied);
    for_each_bundle(nodes, kinds::circle, [&](g_node& circle) { radial_tangency(circle, rule); });
    return rule.changed();
}

bool rule_zero_radius_circle(node_list& nodes, constraint_ring& implied) {
    if (current_counts().circles == 0) return false;
    rule_context rule(implied);
    for_each_bundle(nodes, kinds::circle, [&](g_node& circle) {
        g_node* fixed = anchor_of(circle);
        if (fixed && std::abs(radius_of(fixed)) > res_linear()) return;
        g_node* centre = centre_of(circle);
        if (centre && lies_on(centre, circle)) points_on_zero_circle(circle, *centre, rule);
    });
    return rule.changed();
}

} // namespace rkn
