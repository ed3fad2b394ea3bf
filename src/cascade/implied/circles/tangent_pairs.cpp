// Tangencies that come in pairs. Through a point outside a circle pass only two tangent lines, one on each
// side; two circles that touch share one point; and curves that touch pairwise at one point touch each other
// there.
#include "cascade/implied/rules.h"
#include "cascade/match/end_record.h"
#include "cascade/match/geometry_sides.h"
#include "cascade/match/match.h"
#include "curves/measure/help_positions.h"
#include "graph/queries/configuration_tests.h"

#include <numbers>

namespace rkn {
namespace {

// Either is too short to have a direction, or they lie more than 45 degrees apart.
bool directions_apart(vec2 u, vec2 v) {
    if (length(u) < res_linear() || length(v) < res_linear()) return true;
    return dot(unit(u), unit(v)) < std::numbers::sqrt2 / 2;
}

// The two lines touch the circle near one place, seen from its centre and from the point.
bool tangent_contacts_aligned(g_node& circle, g_node& point, const link& first, const link& second) {
    const vec2 centre = position_of(circle), from = position_of(point);
    const vec2 a = end_record(first).contact(), b = end_record(second).contact();
    return !directions_apart(a - centre, b - centre) && !directions_apart(a - from, b - from);
}

bool point_distance_to_cluster(node_ref point, node_ref other) {
    return static_cast<bool>(plain_distances(point, kinds::point).first_to(other));
}

// The point lies on a common tangent of the circle and of another circle through it, their centres a given
// distance apart: the two tangent lines through it then lie on one side of the circle.
bool common_tangent_through_point(g_node& point, g_node& circle) {
    g_node* centre = centre_of(circle);
    if (!centre) return false;
    for (link other : circles_through(point).outside(circle)) {
        g_node* other_centre = centre_of(other);
        if (!other_centre || identical(centre, other_centre) ||
            !point_distance_to_cluster(centre, other_centre))
            continue;
        for (link line : lines_through(point))
            if (touches(line, circle) && touches(line, other)) return true;
    }
    return false;
}

// Two lines that touch a circle on one side and pass through one point outside it are one line.
void identical_tangent_lines(g_node& circle, const link_list& touching, rule_context& rule) {
    if (touching.size() < 2) return;
    const link_list tangent_lines = touching.of_kind(kinds::line);
    for (link first : tangent_lines) {
        const link_list first_points = incidences(first, kinds::point);
        if (first_points.empty()) continue;
        for (link second : tangent_lines.after(first)) {
            if (identical(second, first)) continue;
            const link_list second_points = incidences(second);
            for (link point : first_points) {
                if (!second_points.first_to(point) || lies_on(point, circle) ||
                    !(link_between(point, d_type::distance, circle) ||
                      common_tangent_through_point(point, circle)))
                    continue;
                if (!tangent_contacts_aligned(circle, point, first, second)) continue;
                rule.imply(d_type::identical, first, second);
                break;
            }
        }
    }
}

// The points lie on two parallel tangents of one of the circles, on either side of its centre.
bool points_on_parallel_tangents(node_ref p, node_ref q, g_node& circle, g_node& other) {
    for (link line : lines_through(p)) {
        g_node* touched = touches(line, circle) ? &circle : touches(line, other) ? &other : nullptr;
        if (!touched) continue;
        for (link parallel_line : lines_through(q).parallel_to(line)) {
            if (!touches(parallel_line, *touched)) continue;
            const vec2 centre = position_of(touched);
            if (dot(position_of(p) - centre, unit(position_of(q) - centre)) <= res_linear()) return true;
        }
    }
    return false;
}

// Two circles that touch share one point, so when both pass through two points that cannot be one, they are
// one circle.
void identical_tangent_circles(g_node& circle, rule_context& rule) {
    const link_list points = incidences(circle);
    for (link p : points) {
        if (!p->is_point()) continue;
        for (link other : circles_through(p).outside(circle)) {
            if (!touches(other, circle)) continue;
            for (link q : points.after(p)) {
                if (!q->is_point() || identical(q, p) || !lies_on(other, q)) continue;
                if (configuration_test_pair(p, q, circle, other) &&
                    !points_on_parallel_tangents(p, q, circle, other))
                    continue;
                rule.imply(d_type::identical, circle, other);
                break;
            }
        }
    }
}

measured_link measured(const link& tangency) {
    const end_record seen(tangency);
    return {*seen.data, seen.side};
}

// The contact `third`, b touching the curve again, where it meets the contacts of `first` (the curve
// touching a) and `second` (a touching b): the three curves then touch pairwise at one place.
link closing_contact(g_node& curve, const link& first, const link& second) {
    g_node& b = *second.to;
    for (link third : tangents_of(b).inside(curve))
        if (positions_agree_three(first.from->geometry(), first->geometry(), third->geometry(), b.geometry(),
                                  measured(first), measured(second), measured(third.reversed())))
            return third;
    return {};
}

// A node other than the curve and a that touches b or lies on it, and does the same with both of them.
bool related_alike_to_all(g_node& b, g_node& curve, g_node& a) {
    const link fourth = link_query(b, d_type::tangent, d_type::coincident).first_where([&](link e) {
        if (identical_to_any(e, curve, a)) return false;
        const d_type type = e.constraint->type();
        return link_between(e, type, curve) && link_between(e, type, a);
    });
    return static_cast<bool>(fourth);
}

// The curve touches a (`first`). Of the curves b that touch a, the search ends at the first whose touching of
// a the rest implies and is retired.
void retire_implied_touching(g_node& curve, const link& first) {
    for (link second : tangents_of(first)) {
        const link third = closing_contact(curve, first, second);
        if (!third || !related_alike_to_all(second, curve, first)) continue;
        if (prune_with_images(second, {third})) return;
    }
}

// Curves n, a and b touch pairwise at one place, with a fourth node related alike to all three: b's touching
// a follows from the rest. Whether that node exists does not depend on which contact closes the three, so
// the first that closes decides for a and b.
void common_contact_tangency(g_node& curve) {
    const link_list touching = tangents_of(curve);
    if (touching.size() < 2) return;
    for (link first : touching)
        if (!first->is_line()) retire_implied_touching(curve, first);
}

// Two lines through a point of a curve that both touch it are the tangent there, and so one line: a circle
// or ellipse through the point that touches the first touches the second. Of the two lines only one tangency
// is retired, so that the pair stays tied to the curve.
void shared_tangent_point(g_node& curve) {
    const link_list points = incidences(curve, kinds::point);
    if (points.empty()) return;
    const link_list touching = tangents_of(curve);
    if (touching.size() < 2) return;
    for (link first : touching) {
        if (!first->is_line()) continue;
        const link_list first_touching = tangents_of(first);
        if (first_touching.size() < 2) continue;
        for (link second : touching.after(first)) {
            if (!second->is_line() || identical(second, first)) continue;
            bool retired = false;
            for (link point : points) {
                if (!lies_on(point, first) || !lies_on(point, second)) continue;
                for (link other : first_touching.of_kind(kinds::circle | kinds::ellipse))
                    if (lies_on(point, other) && prune(touches(second, other))) {
                        retired = true;
                        break;
                    }
                if (retired) break;
            }
        }
    }
}

} // namespace

bool rule_tangent_line_pairs(node_list& nodes, constraint_ring& implied) {
    if (current_counts().circles == 0) return false;
    rule_context rule(implied);
    for_each_bundle(nodes, kinds::circle, [&](g_node& circle) {
        const link_list touching = tangents_of(circle);
        identical_tangent_lines(circle, touching, rule);
        // Two circles that touch are needed.
        if (!touching.of_kind(kinds::circle).empty()) identical_tangent_circles(circle, rule);
    });
    return rule.changed();
}

void rule_common_contact_tangencies(node_list& nodes) {
    if (current_counts().tangents == 0) return;
    for_each_bundle(nodes, kinds::circle | kinds::curve, common_contact_tangency);
}

void rule_shared_tangent_lines(node_list& nodes) {
    if (current_counts().tangents < 2) return;
    for (g_node* curve : nodes_of(nodes, kinds::ellipse | kinds::parametric | kinds::spline))
        shared_tangent_point(*curve);
}

} // namespace rkn
