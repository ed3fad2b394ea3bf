// Figures of angles, distances and incidences that closed-form placement cannot take apart. Their nodes are
// flagged, so that the numeric solve treats a sub-problem that holds them as nearly singular.
#include "cascade/implied/rules.h"
#include "cascade/match/match.h"
#include "graph/queries/configuration_tests.h"

#include <cmath>
#include <initializer_list>

namespace rkn {
namespace {

bool flagged(node_ref node) { return node->flags.hard_configuration; }

// Flags the whole bundle of each node, so the other members of a bundle are passed over by later
// tests of the flag as well.
void flag_configuration(std::initializer_list<g_node*> nodes) {
    for (g_node* node : nodes)
        for (g_node* member : bundle_of(node)) member->flags.hard_configuration = true;
}

bool share_constraint(node_ref a, node_ref b) { return static_cast<bool>(all_links(a).first_to(b)); }

// A null on either side gives false, so callers can pass the result of `meet` unchecked.
bool plain_distance_between(node_ref a, node_ref b) {
    return a && b && static_cast<bool>(plain_distances(a).first_to(b));
}

// Folds a missing line and a flagged one into null, so a single null test rejects both.
g_node* unflagged(g_node* line) { return line && !flagged(line) ? line : nullptr; }

// The six lines through the points of L2, L3 and L: two parallels of L, and two pairs of parallels across.
struct two_angle_figure {
    // With a and b on the second line, c and d on the third, e and f on the first, the joins are
    // m1 = ac, m2 = bd, m3 = de, m4 = ae, m5 = bf and m6 = cf. m1 and m2 are parallel to the first
    // line, m5 to m4, and m6 to m3. An example on the line y = 0: a (0, 1), b (1, 2), c (3.5, 1),
    // d (2, 2), e (1, 0), f (3, 0), where m4 and m5 run along (1, -1), m3 and m6 along (1, 2).
    g_node *m1, *m2, *m3, *m4, *m5, *m6;
};

std::optional<two_angle_figure> lines_across(g_node& line, g_node& second, g_node& third) {
    const link_list on_second = points_on(second), on_third = points_on(third), on_line = points_on(line);
    for (link a : on_second)
        for (link c : on_third) {
            // Each joining line is tested as soon as both its points are chosen, so the deeper
            // loops run only for pairs whose line is already parallel to `line`.
            g_node* m1 = unflagged(line_through(a, c));
            if (!m1 || !parallel(m1, line)) continue;
            for (link b : on_second.outside(a))
                for (link d : on_third.outside(c)) {
                    g_node* m2 = unflagged(line_through(b, d));
                    if (!m2 || !parallel(m2, line)) continue;
                    for (link e : on_line) {
                        g_node* m3 = unflagged(line_through(d, e));
                        g_node* m4 = unflagged(line_through(a, e));
                        // m3 must not be parallel to `second`, nor m4 to `third`; each null test
                        // comes before the line is compared.
                        if (!m3 || parallel(m3, second) || !m4 || parallel(m4, third)) continue;
                        for (link f : on_line.outside(e)) {
                            g_node* m5 = unflagged(line_through(b, f));
                            g_node* m6 = unflagged(line_through(c, f));
                            if (m5 && parallel(m5, m4) && m6 && parallel(m6, m3))
                                return two_angle_figure{m1, m2, m3, m4, m5, m6};
                        }
                    }
                }
        }
    return std::nullopt;
}

// A line at angles to two others, the three joined by a lattice of parallels through their points.
bool line_two_angles_configuration(g_node& line) {
    const link_list angles = links(line, d_type::angle, kinds::line);
    if (angles.size() < 2 || !scan_incidences(line).at_least(2)) return false;
    for (link second : angles) {
        if (flagged(second)) continue;
        g_node* crossing = meet(second, line);
        if (!scan_incidences(second).at_least(2)) continue;
        // Starting after `second` takes each pair in one order, and `outside` drops a further
        // angle to the same line.
        for (link third : angles.after(second).outside(second)) {
            if (flagged(third) || (crossing && lies_on(third, crossing))) continue;
            if (!scan_incidences(third).at_least(2)) continue;
            const std::optional<two_angle_figure> found = lines_across(line, second, third);
            if (!found) continue;
            flag_configuration({&line, second.to, third.to, found->m1, found->m2, found->m5, found->m3,
                                found->m4, found->m6});
            return true;
        }
    }
    return false;
}

// Two triangles of angled lines, corner to corner at given distances, the two set apart by a distance.
bool line_angle_distance_configuration(g_node& line) {
    const link_list angles = links(line, d_type::angle, kinds::line);
    if (angles.size() < 2 || !link_query(line, d_type::distance).any()) return false;
    for (link first : angles) {
        g_node* p1 = meet(line, first);
        if (!p1) continue;
        for (link second : angles.after(first).outside(first)) {
            g_node* p2 = meet(second, line);
            if (!p2 || !plain_distance_between(p1, p2)) continue;
            // `across` plays the part of `line` on the far side: it too needs two angled lines,
            // one that meets `first` and one that meets `second`.
            for (link across : plain_distances(line, kinds::line).outside(first, second)) {
                const link_list far_angles = links(across, d_type::angle, kinds::line);
                if (far_angles.size() < 2) continue;
                for (link fourth : far_angles.outside(line, first, second)) {
                    g_node* p3 = meet(fourth, across);
                    g_node* p4 = meet(first, fourth);
                    if (!p3 || !p4) continue;
                    // `fourth` is tied to `first` and `fifth` to `second`, so far lines u and v
                    // are tried both as (u, v) and as (v, u), unlike the near pair, which is taken
                    // once.
                    for (link fifth : far_angles.outside(fourth, line, first, second)) {
                        if (!plain_distance_between(p3, meet(across, fifth)) ||
                            !plain_distance_between(p4, meet(fifth, second)))
                            continue;
                        flag_configuration({&line, first.to, fourth.to, across.to, fifth.to, second.to});
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

// Identical ellipses, one touching a line that touches a fixed curve, another touching a circle.
bool ellipse_tangent_chain_configuration(g_node& ellipse) {
    const std::vector<g_node*> bundle = bundle_of(ellipse);
    // The circle has to touch another member than the line does, so a lone ellipse cannot match.
    if (bundle.size() < 2) return false;
    const link_list own = own_links(ellipse);
    // `on` ties the near side together: the tangent line and the fixed curve must each share a
    // constraint with it, besides touching one another.
    for (link on : own_links_with_detached(ellipse)) {
        if (!on.is(d_type::coincident)) continue;
        for (link tangent : own) {
            if (!tangent.is(d_type::tangent) || !tangent->is_line() || !share_constraint(tangent, on))
                continue;
            for (link curve : links(tangent, d_type::tangent, kinds::parametric | kinds::spline)) {
                if (!curve->is_fixed_geometry() || !share_constraint(curve, on)) continue;
                for (g_node* member : bundle) {
                    if (member == &ellipse) continue;
                    const link_list member_links = own_links_with_detached(*member);
                    for (link circle : own_links(*member)) {
                        if (!circle.is(d_type::tangent) || !circle->is_circle()) continue;
                        const link point = member_links.first_where([&](link q) {
                            return q.is(d_type::coincident) && q->is_point() && share_constraint(q, circle);
                        });
                        if (!point) continue;
                        // Only the ellipses of the bundle are flagged; the line, the curve and the
                        // circle are left as they were.
                        for (g_node* node : bundle) flag_configuration({node});
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

// A circle through fixed geometry that touches a curve at a parameter of its own.
bool circle_fixed_contact_configuration(g_node& circle) {
    if (flagged(circle)) return false;
    const link_list on = incidences(circle);
    const link_list touching = tangents_of(circle, kinds::parametric | kinds::spline);
    if (on.empty() || !scan_tangents_of(circle).any()) return false;
    for (link fixed : on) {
        if (!anchor_of(fixed)) continue;
        // A tangency completes the figure only when its p_node_edge_at_end is set, and then the
        // circle alone is flagged.
        for (link curve : touching)
            if (curve.constraint->p_node_edge_at_end) {
                flag_configuration({&circle});
                return true;
            }
    }
    return false;
}

// A circle of given radius centred on a line of a ladder of given distances, through a point of its last
// rung, where the distances add up to place that point on the circle whatever the ladder's turn.
bool circle_distance_chain_configuration(g_node& circle) {
    const std::optional<double> radius = radius_node_value(circle);
    g_node* centre = centre_of(circle);
    if (!radius || !centre || !centre->is_point()) return false;
    if (!scan_incidences(centre).any() || !scan_incidences(circle).any()) return false;
    for (link first : lines_through(centre))
        for (link k1 : plain_distances(first, kinds::line)) {
            const double s1 = k1.constraint->current_value();
            for (link k2 : plain_distances(k1, kinds::line).outside(first)) {
                const double s2 = k2.constraint->current_value();
                for (link k3 : plain_distances(k2, kinds::line).outside(first, k1)) {
                    const double s3 = k3.constraint->current_value();
                    // The test is radius = s1 - s2 + s3, the arrangement in which the second step
                    // turns back. With steps 5, 3 and 4 the lines lie at 0, 5, 2 and 6 from
                    // `first`, so a radius of 6 passes. A radius of 12, with all steps one way,
                    // leaves |4 + 5 - 12 - 3| = 6 and is refused.
                    if (std::abs(s3 + s1 - *radius - s2) > res_linear()) continue;
                    const link point = points_on(circle).outside(centre).first_where(
                        [&](link q) { return static_cast<bool>(lies_on(q, k3)); });
                    if (!point) continue;
                    flag_configuration({&circle, centre, point.to, first.to, k1.to, k2.to, k3.to});
                    return true;
                }
            }
        }
    return false;
}

} // namespace

// Returns whether this call found a figure. Flags are not cleared here, so a node that an earlier
// figure has flagged no longer starts a search of its own.
bool rule_angle_coincident(node_list& nodes) {
    const kind_counts& counts = current_counts();
    // Three tangencies are the least a chain needs: line to ellipse, line to fixed curve, and
    // circle to the other ellipse.
    const bool ellipse_chains = counts.ellipses >= 2 && counts.parametric_curves + counts.splines >= 1 &&
                                counts.tangents >= 3 && counts.circles >= 1;
    // Both figures of a line hold it at angles to two others.
    const bool angle_figures = counts.angles >= 2;
    bool found = false;
    for (g_node* node : nodes_of(nodes, kinds::line | kinds::circle | kinds::ellipse)) {
        if (flagged(node)) continue;
        if (node->is_line()) {
            if (!angle_figures) continue;
            // `|` evaluates both sides, so the second search still runs, and flags its own figure,
            // when the first has succeeded.
            found = line_two_angles_configuration(*node) | found;
            found = line_angle_distance_configuration(*node) | found;
        } else if (node->is_ellipse()) {
            if (ellipse_chains) found = ellipse_tangent_chain_configuration(*node) | found;
        } else {
            if (counts.parametric_curves + counts.splines > 0)
                found = circle_fixed_contact_configuration(*node) | found;
            found = circle_distance_chain_configuration(*node) | found;
        }
    }
    return found;
}

} // namespace rkn
