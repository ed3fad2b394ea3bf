// Points, circles and ellipses that the constraints force to coincide.
#include "cascade/implied/constraint_fetch.h"
#include "cascade/implied/rules.h"
#include "cascade/match/geometry_sides.h"
#include "cascade/match/match.h"
#include "cascade/match/mirror_queries.h"
#include "cascade/match/pattern_paths.h"
#include "geometry/internal_geometry.h"
#include "graph/constraints/d_node_base.h"
#include "graph/edge_walk.h"
#include "graph/node_predicates.h"
#include "kinds/patterns/pattern_node.h"
#include "resolution/internal/structure_node.h"

#include <cstddef>
#include <cstdlib>

namespace rkn {
namespace {

// The points that share the location of `start`, last found first. The search does not pass through points.
node_stack points_located_at(g_node& start, visited_nodes& entered) {
    node_stack points;
    if (!entered.add(start)) return points;
    for (edge_walk walk(start.attached_edges()); half_edge* edge = walk.next();) {
        if (!edge->merges(relation_class::location)) continue;
        g_node& reached = edge->far_node();
        if (reached.is_point())
            points.push(&reached);
        else if (entered.add(reached))
            walk.descend(reached.attached_edges());
    }
    return points;
}

void identify_points_at_location(g_node& point, rule_context& rule) {
    const link_list centred = links(point, d_type::concentric);
    if (centred.empty()) return;
    visited_nodes entered;
    for (link around : centred)
        for (g_node* other : points_located_at(around, entered))
            if (!identical(point, other) && may_be_joined(point, other))
                rule.imply(d_type::identical, point, other);
}

circular_pattern_node* circular_pattern_to_circle(const link& member) {
    return is_a(image_across(member), kinds::circle) ? node_cast<circular_pattern_node>(pattern_of(member))
                                                     : nullptr;
}

bool centred_on_pattern(circular_pattern_node& pattern, g_node& circle, g_node& image) {
    return concentric(pattern.reference(), circle) || concentric(pattern.reference(), image);
}

// The circle is already concentric with the reference by now, so only their centre points can be apart.
void tie_centres(g_node& circle, g_node& image, g_node& reference, rule_context& rule) {
    g_node *centre = centre_of(circle) ? centre_of(circle) : centre_of(image), *hub = centre_of(reference);
    if (centre && hub && !identical(centre, hub)) rule.imply(d_type::identical, centre, hub);
}

// A circle that a rotation takes to a concentric one is centred on the rotation, or the rotation is a whole
// turn.
void identify_rotated_circle(const link& member, circular_pattern_node& pattern, rule_context& rule) {
    g_node &circle = *member.from, &image = *image_across(member);
    const bool on_centre = centred_on_pattern(pattern, circle, image);
    if (!on_centre && !concentric(circle, image)) return;
    const int steps = std::abs(steps_across(member));
    rule.note(member.constraint->structure()->retire());
    if (!on_centre) {
        const vec2 hub = pattern.geometry().pattern_centre();
        if (distance(position_of(circle), hub) > res_linear() ||
            distance(position_of(image), hub) > res_linear()) {
            if (steps != 0) pattern.merge_step_divisor(steps);
        } else if (!concentric(circle, pattern)) {
            rule.imply(d_type::concentric, circle, pattern);
        }
    }
    if (!identical(circle, image)) rule.imply(d_type::identical, circle, image);
    if (on_centre) tie_centres(circle, image, *pattern.reference(), rule);
}

void identify_circles_through(const link& point, rule_context& rule) {
    g_node& circle = *point.from;
    for (link other : circles_through(point).concentric_with(circle)) {
        if (identical(other, circle) || (is_anchor(other) && circle.is_fixed()) ||
            !may_be_joined(circle, other))
            continue;
        rule.prune(other);
        rule.imply(d_type::identical, circle, other);
    }
}

// Concentric circles are one when they have the same radius, touch, or share a point.
void identify_across(const link& edge, rule_context& rule) {
    g_node& circle = *edge.from;
    g_node* other = edge.is(d_type::pattern_member) ? image_across(edge) : edge.to;
    if (!other || !shape_has_centre(*other) || !may_be_joined(circle, other)) return;
    if (edge.is(d_type::pattern_member) && other->is_circle()) {
        if (circular_pattern_node* pattern = circular_pattern_to_circle(edge))
            identify_rotated_circle(edge, *pattern, rule);
    } else if (identical(circle, other)) {
        return;
    } else if (other->is_circle() && concentric(circle, other)) {
        if (!same_radius(circle, other) && !edge.is(d_type::tangent)) return;
        if (!same_radius(circle, other)) rule.prune(edge);
        rule.imply(d_type::identical, circle, other);
    } else if (edge.is(d_type::coincident) && other->is_point()) {
        identify_circles_through(edge, rule);
    }
}

// Circles that touch have only one point in common, unless they are one.
void tangent_circles_sharing_two_points(g_node& circle, rule_context& rule) {
    for (link other : tangents_of(circle, kinds::circle)) {
        const auto on_both = [&](link point) { return lies_on(point, circle) && lies_on(point, other); };
        const auto has_second = [&](link point) {
            return on_both(point) && link_query(point, d_type::distance, kinds::point).first_where(on_both);
        };
        if (!identical(other, circle) && scan_points_on(circle).first_where(has_second))
            rule.imply(d_type::identical, circle, other);
    }
}

// Whether `centre` lies on the line of centres of `circle` and a circle that touches it.
bool on_normal_at_another_contact(g_node& circle, g_node& centre) {
    for (link line : lines_through(centre))
        for (link contact : points_on(line).outside(centre)) {
            if (!lies_on(contact, circle)) continue;
            for (link third : circles_through(contact)) {
                g_node* third_centre = touches(third, circle) ? centre_of(third) : nullptr;
                if (!identical(third_centre, centre) && lies_on(third_centre, line)) return true;
            }
        }
    return false;
}

// Two circles touch a line at one point, and the centre of one lies on a second normal of the other.
void tangent_circle_chain_identity(g_node& circle, rule_context& rule) {
    for (link point : points_on(circle))
        for (link other : circles_through(point).outside(circle)) {
            const auto common_tangent = [&](link line) {
                return touches(line, circle) && touches(line, other);
            };
            g_node* centre =
                scan_lines_through(point).first_where(common_tangent) ? centre_of(other) : nullptr;
            if (!centre || !on_normal_at_another_contact(circle, *centre)) continue;
            rule.imply(d_type::identical, circle, other);
            return;
        }
}

link axis_vertex_on(g_node& axis, g_node& ellipse, g_node& centre) {
    return points_on(axis).outside(centre).first_where([&](link point) { return lies_on(point, ellipse); });
}

// Concentric, parallel ellipses through an end of each axis are one.
void concentric_ellipses_sharing_vertices(g_node& ellipse, rule_context& rule) {
    g_node* centre = centre_of(ellipse);
    const link_list others =
        links(centre, d_type::concentric, kinds::ellipse).parallel_to(ellipse).outside(ellipse);
    if (others.empty()) return;
    const link_list lines = lines_through(centre);
    for (link first_axis : lines) {
        const link first =
            aligned(first_axis, ellipse) ? axis_vertex_on(first_axis, ellipse, *centre) : link();
        for (link second_axis : lines.after(first_axis).perpendicular_to(first_axis))
            for (link other : others)
                if (!identical(other, ellipse) && lies_on(first, other) &&
                    lies_on(axis_vertex_on(second_axis, ellipse, *centre), other))
                    rule.imply(d_type::identical, other, ellipse);
    }
}

} // namespace

bool location_point_rule(node_list& nodes, constraint_ring& implied) {
    // Each point found is reached from a point through a concentricity: while none lives, there is none.
    if (live_of_type(d_type::concentric) == 0) return false;
    rule_context rule(implied);
    visited_nodes done;
    node_fetch::for_each_fetched_ahead(nodes_and_members_of(nodes, kinds::point), [&](g_node& point) {
        if (done.contains(point)) return;
        identify_points_at_location(point, rule);
        done.add_bundle(point);
    });
    return rule.changed();
}

// How many places of a circle's ring are fetched ahead of its visit, which reads the whole ring.
constexpr int circle_ring_places = 8;

bool circle_identity_rule(node_list& nodes, constraint_ring& implied) {
    if (current_counts().circles == 0) return false;
    const bool any_tangent = current_counts().tangents > 0;
    rule_context rule(implied);
    const node_snapshot circles = nodes_of(nodes, kinds::circle);
    for (std::size_t step = 0; step < static_cast<std::size_t>(circles.size()); ++step) {
        constraint_fetch::nodes_ahead_with_ring<circle_ring_places>(circles, step);
        g_node& circle = *circles[step];
        const link_list edges = own_links(circle);
        // Each far end is read in its turn below; asked for all at once, the trips to memory overlap.
        for (link edge : edges) node_fetch::node_itself(edge.to);
        for (link edge : edges)
            if (edge.attached()) identify_across(edge, rule);
        if (!any_tangent) continue;
        tangent_circles_sharing_two_points(circle, rule);
        tangent_circle_chain_identity(circle, rule);
    }
    return rule.changed();
}

// A circle centred on a rotation is concentric with its images.
bool pattern_circle_concentric_rule(node_list& nodes, constraint_ring* implied) {
    if (current_counts().circles == 0 || current_counts().patterned == 0) return false;
    rule_context rule(implied);
    for (g_node* circle : nodes_of(nodes, kinds::circle))
        for (link member : own_links(circle)) {
            circular_pattern_node* pattern = circular_pattern_to_circle(member);
            g_node* image = pattern ? image_across(member) : nullptr;
            if (!pattern || !centred_on_pattern(*pattern, *circle, *image)) continue;
            if (rule.pruning()) {
                for (link hub : links(circle, d_type::concentric).inside(pattern->reference()))
                    rule.prune(hub);
            } else if (!concentric(circle, image)) {
                rule.imply(d_type::concentric, circle, image);
            }
        }
    return rule.changed();
}

bool ellipse_identity_rule(node_list& nodes, constraint_ring& implied) {
    if (current_counts().ellipses < 2) return false;
    rule_context rule(implied);
    for (g_node* ellipse : nodes_of(nodes, kinds::ellipse))
        concentric_ellipses_sharing_vertices(*ellipse, rule);
    return rule.changed();
}

} // namespace rkn
