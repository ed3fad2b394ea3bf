#include "cascade/implied/ellipses/constructions.h"

#include "cascade/match/geometry_sides.h"
#include "cascade/match/image_pruning.h"
#include "cascade/match/match.h"
#include "cascade/match/mirror_queries.h"
#include "curves/measure/curve_parameters.h"
#include "graph/constraints/d_predicates.h"
#include "graph/queries/collections.h"
#include "graph/queries/relation_queries.h"

#include <cmath>

namespace rkn {
namespace {

void prune_with_mirror_and_pattern_images(const link& edge, const witnesses& keep) {
    if (prune(edge)) prune_images(*edge.constraint, keep);
}

link_list contacts_with(g_node& ellipse, g_node& line) {
    return points_on(ellipse).where([&](link point) { return coincide_through_curves(point, line); });
}

link_list axes_through(g_node& point, g_node& ellipse, g_node* centre) {
    return lines_through(point).where(
        [&](link line) { return aligned(line, ellipse) && lies_on(centre, line); });
}

// Whether the constraint meets the ellipse nearer to an end of the major axis than of the minor one.
std::optional<bool> near_major_end(const link& contact) {
    const found_parameter place =
        curve_parameter_of_point(contact.from->geometry(), contact.constraint->data(), contact->geometry());
    if (!place.found) return std::nullopt;
    return std::fmod(std::floor((place.t + pi / 4) / half_pi), 2.0) == 0;
}

// A concentric circle touches at the ends of an axis. Only an axis through the centre puts the point at an
// end: a line merely along the axis lets it slide off the circle.
void ellipse_axis_point_rule(g_node& ellipse, g_node* centre) {
    for (link point : incidences(ellipse))
        for (link circle : circles_through(point).concentric_with(ellipse)) {
            const link tangency = touches(ellipse, circle);
            for (link axis : tangency ? axes_through(point, ellipse, centre) : link_list())
                if (near_major_end(point) == parallel(axis, ellipse) &&
                    near_major_end(tangency) == parallel(axis, ellipse))
                    prune_with_images(circle);
        }
}

// Concentric ellipses that share one end of a diameter share the other.
void ellipse_central_symmetry_rule(g_node& ellipse, g_node* centre) {
    for (link first : incidences(ellipse))
        for (link diameter : lines_through(first))
            for (link second : lies_on(centre, diameter) ? incidences(diameter).outside(first) : link_list())
                for (link other :
                     incidences(second, kinds::ellipse).concentric_with(ellipse).outside(ellipse))
                    if (const link kept = lies_on(first, other); kept && lies_on(second, ellipse))
                        prune_with_images(other, {kept});
}

// A tangent perpendicular to an axis touches on that axis.
void ellipse_axis_tangent_rule(g_node& ellipse, g_node* centre) {
    for (link tangent : tangents_of(ellipse, kinds::line))
        for (link point : contacts_with(ellipse, tangent))
            for (link axis : axes_through(point, ellipse, centre).perpendicular_to(tangent))
                prune_with_mirror_and_pattern_images(axis,
                                                     {point, lies_on(centre, axis), lies_on(point, tangent)});
}

void ellipse_mirror_point_rule(g_node& first, g_node& second, g_node& diameter, g_node& centre,
                               g_node& ellipse) {
    const auto across_diameter = [&](link mirror) {
        return identical(image_across(mirror), second) && perpendicular(axis_of(mirror), diameter) &&
               lies_on(centre, axis_of(mirror));
    };
    if (scan_mirror_links(first).first_where(across_diameter)) prune(lies_on(second, ellipse));
}

// A contact that the point and the tangent make by sharing a place on the ellipse is not one to take out: the
// shared place would go with it, and leave the tangent to touch wherever its direction lets it.
bool made_through_parameters(const link& contact) {
    return is_internal_constraint(*contact.constraint) && meet_at_one_parameter(*contact.from, *contact.to);
}

// Parallel tangents touch at the ends of a diameter.
void ellipse_parallel_tangents_rule(g_node& ellipse, g_node* centre) {
    const link_list tangents = tangents_of(ellipse, kinds::line);
    for (link first : tangents)
        for (link second : tangents.parallel_to(first).outside(first))
            for (link p : first.attached() && second.attached() ? contacts_with(ellipse, first) : link_list())
                for (link q : points_on(ellipse).outside(p)) {
                    const link contact = lies_on(q, second);
                    g_node* diameter = contact ? line_through(p, q) : nullptr;
                    if (!lies_on(centre, diameter) || made_through_parameters(contact)) continue;
                    prune_with_mirror_and_pattern_images(contact, {first});
                    ellipse_mirror_point_rule(p, q, *diameter, *centre, ellipse);
                }
}

// One tangent of fixed direction at the end of an axis turns the ellipse; further ones that agree add
// nothing.
void ellipse_axis_tangent_direction_rule(g_node& ellipse, g_node* centre) {
    std::optional<vec2> major;
    for (link tangent : tangents_of(ellipse, kinds::line)) {
        const std::optional<vec2> direction = fixed_direction_of_line(tangent);
        for (link point : direction ? points_on(ellipse) : link_list())
            for (link axis : lies_on(point, tangent) ? axes_through(point, ellipse, centre) : link_list()) {
                const vec2 implied = parallel(axis, ellipse) ? perp(*direction) : *direction;
                if (!major)
                    major = implied;
                else if (std::abs(cross(implied, *major)) < res_angular())
                    prune(axis);
            }
    }
}

// Two concentric ellipses touch a vertex tangent and its mirror image, at a point and its mirror image.
void ellipse_mirrored_tangent_rule(g_node& ellipse, g_node* centre) {
    for (link other : tangents_of(ellipse, kinds::ellipse).concentric_with(ellipse).outside(ellipse))
        for (link tangent : tangents_of(ellipse, kinds::line).perpendicular_to(ellipse))
            for (link mirror : mirror_links(tangent)) {
                g_node* axis = axis_of(mirror);
                if (!mirror.constraint->relates_positions() || !parallel(axis, tangent) ||
                    !lies_on(centre, axis) || !touches(image_across(mirror), other))
                    continue;
                for (link point : points_on(ellipse))
                    if (lies_on(point, tangent) && lies_on(image_across(mirror_link(point, axis)), other))
                        prune(other);
            }
}

// Concentric, aligned ellipses through one end of an axis touch there.
void concentric_ellipses_axis_point_rule(g_node& ellipse, g_node* centre) {
    for (link other : tangents_of(ellipse, kinds::ellipse).concentric_with(centre).outside(ellipse))
        for (link point : points_on(ellipse))
            if (aligned(other, ellipse) && lies_on(point, other) &&
                aligned(line_through(point, centre), ellipse))
                prune_with_mirror_and_pattern_images(other, {});
}

// A concentric circle meets the ellipse in opposite points.
void ellipse_circle_antipode_rule(g_node& ellipse, g_node* centre) {
    for (link point : points_on(ellipse))
        for (link circle : circles_through(point).concentric_with(centre))
            for (link opposite : points_on(circle).outside(point))
                if (lies_on(opposite, ellipse)) prune(lies_on(opposite, line_through(centre, point)));
}

link_list parallel_tangents_from(g_node& line, g_node& ellipse) {
    edge_stack crossed;
    collect_parallel_nodes(line, nullptr, &crossed);
    return newest_first(crossed).outside(line).where([&](link other) { return touches(other, ellipse); });
}

// The contacts of `near_side` and `far_side` are mirror images in an axis that `middle` runs along.
bool mirrored_about_middle(g_node& ellipse, g_node& tangent, g_node& middle, g_node& near_side,
                           g_node& far_side) {
    for (link x : incidences(far_side))
        for (link mirror : mirror_links(x)) {
            g_node *y = image_across(mirror), *axis = axis_of(mirror);
            if (!perpendicular(axis, tangent) || !lies_on(y, ellipse) || !lies_on(y, near_side)) continue;
            const auto on_middle = [&](link w) { return lies_on(w, middle) && lies_on(w, axis); };
            for (link across : lines_through(y).parallel_to(tangent).outside(near_side))
                if (lies_on(x, across) || points_on(across).outside(x, y).first_where(on_middle)) return true;
        }
    return false;
}

// A line midway between two parallel tangents meets the ellipse where the perpendicular tangent touches it.
void ellipse_parallel_tangent_chain_rule(g_node& ellipse, g_node*) {
    for (link tangent : tangents_of(ellipse, kinds::line))
        for (link point : points_on(tangent))
            for (link middle :
                 lies_on(point, ellipse) ? lines_through(point).outside(tangent) : link_list()) {
                const link_list sides = parallel_tangents_from(middle, ellipse);
                for (link near_side : sides)
                    for (link far_side : sides.outside(near_side))
                        if (mirrored_about_middle(ellipse, tangent, middle, near_side, far_side))
                            prune(point);
            }
}

} // namespace

void prune_ellipse_constructions(g_node& ellipse) {
    g_node* centre = centre_of(ellipse);
    for (auto* rule : {ellipse_axis_point_rule, ellipse_central_symmetry_rule, ellipse_axis_tangent_rule,
                       ellipse_parallel_tangents_rule, ellipse_axis_tangent_direction_rule,
                       ellipse_mirrored_tangent_rule, concentric_ellipses_axis_point_rule,
                       ellipse_circle_antipode_rule, ellipse_parallel_tangent_chain_rule})
        rule(ellipse, centre);
}

} // namespace rkn
