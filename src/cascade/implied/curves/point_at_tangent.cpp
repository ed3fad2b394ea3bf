// A point that lies on a curve and on a tangent of it, and is drawn at their contact, is that contact.
#include "cascade/implied/curves/attachments.h"
#include "cascade/implied/rules.h"
#include "cascade/match/contact_places.h"
#include "cascade/match/geometry_sides.h"
#include "curves/search/curve_search.h"
#include "graph/constraints/measure.h"
#include "graph/queries/configuration_tests.h"
#include "resolution/internal/structure_node.h"

#include <cmath>

namespace rkn {
namespace {

// Two distances count as equal when they differ by no more than this part of their length.
constexpr double equal_distance_ratio = 1e-4;

// Both orders of each pair of contacts are tried, so it does not matter which line is given first.
// At a length of 100 the other may differ by 0.01: 100.009 passes and 100.02 does not.
bool equal_tangent_lengths_from(g_node& corner, g_node& ellipse, g_node& first_line, g_node& second_line) {
    const link_list contacts =
        plain_distances(corner, kinds::point).where([&](link point) { return lies_on(point, ellipse); });
    for (link first : contacts)
        for (link second : contacts.outside(first)) {
            const double length = first.constraint->current_value();
            if (lies_on(first, first_line) && lies_on(second, second_line) &&
                std::abs(length - second.constraint->current_value()) <= length * equal_distance_ratio)
                return true;
        }
    return false;
}

// An ellipse in the corner of two fixed lines, with its contacts equally far from the corner, is solved as
// drawn.
bool ellipse_corner_distance_guard(g_node& ellipse) {
    // Keeps just the tangent lines that have an anchor. The loops below take each pair of them
    // once, and the corner must lie on both.
    const link_list walls = tangents_of(ellipse, kinds::line).where(anchor_of);
    for (link corner : plain_distances(ellipse, kinds::point))
        for (link first : walls)
            for (link second : walls.after(first))
                if (lies_on(corner, first) && lies_on(corner, second) &&
                    equal_tangent_lengths_from(corner, ellipse, first, second))
                    return true;
    return false;
}

// True where a dependence runs from the curve to this very point. Nodes are compared by address,
// so a point merely identical to the driver does not count, nor does a redundant coincidence.
bool defines(const link& point) {
    return !point.constraint->is(node_status::redundant) && own_links(point.from).first_where([&](link edge) {
        return edge.constraint->is_dependence() && &edge.constraint->first() == point.from &&
               edge.to == point.to;
    });
}

// For a coincidence that is detached, checks that the member found for the curve and the point is
// really drawn on the curve. The search for its foot starts at the coincidence's own parameter, so
// without a parameter node the answer is false.
bool held_on_curve_by_set(const link& point) {
    g_node* member = find_neighbour_by_key(*point.from, point);
    const p_node* parameter = parameter_of(point);
    if (!member || !parameter) return false;
    const curve_point foot =
        point_curve_parameter(position_of(member), parameter->parameter(), point.from->geometry());
    return foot && distance(foot.point, position_of(member)) < res_linear();
}

// Of the points of the curve that lie on the tangent, whether this one is drawn nearest to the contact.
bool is_nearest_to_contact(const link& point, const link& tangency) {
    g_node& curve = *point.from;
    const defining_nodes drivers(curve, defining_nodes::themselves);
    const double contact = help_parameter_for_end(*tangency.edge).value_or(0.0);
    link nearest;
    double least = 0;
    for (link other : own_links_with_detached(curve)) {
        const std::optional<double> place =
            other.is(d_type::coincident) ? help_parameter_for_end(*other.edge) : std::nullopt;
        // A detached coincidence counts only if its point defines the curve, and every candidate
        // must lie on the tangent, directly or through a mirror.
        if (!place || (!other.attached() && !drivers.contains(other)) ||
            !coincident_or_mirrored(other, tangency))
            continue;
        const double apart = std::abs(*place - contact);
        // A later point must be nearer by more than the resolution to take over, so near ties keep
        // the earlier one. With a resolution of 0.01 and a least distance of 0.30, a point at
        // 0.295 changes nothing, and one at 0.28 replaces it.
        if (!nearest || least - curve.geometry().parameter_resolution() > apart)
            nearest = other, least = apart;
    }
    // With no candidate that has a drawn place there is nothing nearer, and the point is accepted.
    return !nearest || nearest == point;
}

// The circle has a radius, and is held by a second tangent that is tied to a fixed place of the curve.
bool tangent_circle_through_point_ok(const link& point, g_node& line, g_node& circle) {
    if (!has_radius_source(circle)) return false;
    // Follows a chain from the circle to its second tangent, to a line at a plain distance from
    // that, and to another point on this line which lies on the curve with a parameter edge.
    for (link second : tangents_of(circle).outside(line))
        for (link level : plain_distances(second, kinds::line))
            for (link other : points_on(level).outside(point))
                if (const link on_curve = lies_on(other, point.from);
                    on_curve && on_curve.constraint->has_p_node_edge)
                    return true;
    return false;
}

// A circle that touches the tangent at the point, and cannot be placed yet, needs the point's own freedom.
bool needed_by_circle(const link& point, g_node& tangent) {
    g_node& curve = *point.from;
    // Splines never hold the point back for a circle.
    if (curve.is(geometry_kind::spline)) return false;
    return static_cast<bool>(scan_tangents_of(tangent, kinds::circle).first_where([&](link circle) {
        if (!lies_on(point, circle) || circle->solvability() != solve_code::none) return false;
        // The exception for a circle that is held elsewhere applies only to a line touching a
        // parametric curve. On other curves, an unplaced circle through the point that touches the
        // tangent is enough to keep the parameters apart.
        return !curve.is(geometry_kind::parametric) || !tangent.is_line() ||
               !tangent_circle_through_point_ok(point, tangent, circle);
    }));
}

bool drawn_at_one_place(const link& point, const link& tangency) {
    const position_record* place = help_position_for_end(*point.edge);
    // The hold gets a constraint only for a detached point whose place exists and is not held yet.
    // It must outlive the comparison in the return statement, which is made under it.
    const place_hold hold(!point.attached() && place && !place->is_held() ? point.constraint : nullptr);
    return contacts_same_place_on_own_curves(point, tangency);
}

// True only if the two parameters were equated, which the caller relies on before it releases a
// symmetry. Parameter nodes made on the way are not taken back when a later test fails.
bool equate_with_contact(const link& point, const link& tangency, node_list& nodes,
                         constraint_ring& implied) {
    p_node* first = get_or_make_p_node(*point.from, *point.constraint);
    p_node* second = first ? get_or_make_p_node(*point.from, *tangency.constraint) : nullptr;
    // Two fixed parameters cannot be brought together, so such a pair is refused before any
    // geometry is compared.
    if (!second || (first->is_fixed() && second->is_fixed())) return false;
    if (!drawn_at_one_place(point, tangency) || !is_nearest_to_contact(point, tangency) ||
        needed_by_circle(point, tangency))
        return false;
    equate_p_nodes(*first, *second, nodes, implied);
    return true;
}

} // namespace

// Equates the parameter of each suitable point on the curve with that of every tangency whose
// tangent also holds the point. An ellipse held in a corner is left out altogether.
void point_tangent_equal_parameter(g_node& curve, node_list& nodes, constraint_ring& implied) {
    const link_list tangencies = own_links(curve).where([](link edge) { return edge.is(d_type::tangent); });
    if (tangencies.empty() || (curve.is_ellipse() && ellipse_corner_distance_guard(curve))) return;
    visited_nodes done;
    for (link point : own_links_with_detached(curve).of_kind(kinds::point)) {
        if (!point.is(d_type::coincident) || done.contains(point) || in_one_set(point, curve)) continue;
        const bool defining = !point.attached() && defines(point);
        // A detached coincidence needs another reason to be believed: the point defines the curve,
        // or a set holds it there.
        if (!point.attached() && !defining && !held_on_curve_by_set(point)) continue;
        // One point speaks for its whole bundle. It is marked only after the tests above, so a
        // rejected coincidence leaves its twins their turn.
        done.add_bundle(point);
        for (link tangent : tangencies) {
            if (in_one_set(tangent, curve) || in_one_set(tangent, point)) continue;
            if (defining && !is_a(tangent, kinds::line | kinds::circle)) continue;
            const coincidence on_tangent = coincident_or_mirrored(point, tangent);
            // A retired coincidence no longer puts the point on the tangent by itself, but it is
            // accepted if a mirror stands behind it.
            if (!on_tangent || (on_tangent.constraint->retired && !on_tangent.mirror)) continue;
            if (!equate_with_contact(point, tangent, nodes, implied) || !on_tangent.mirror) continue;
            structure_node& symmetry = *on_tangent.mirror->structure();
            // Reached only when the point is on the tangent through a mirror and the parameters
            // were equated. Only the part of the symmetry that gave the coincidence is released,
            // its direction or its position.
            on_tangent.by_direction ? symmetry.release_direction() : symmetry.release_position();
        }
    }
}

} // namespace rkn
