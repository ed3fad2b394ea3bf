// Mirror symmetries of touching circles that no constraint states: a belt of tangents around circles centred
// on one line, four equal circles in a rectangle of tangents, two equal circles touching a third on either
// side of a line through its centre, and a chain of four touching circles with perpendicular lines of
// centres.
#include "cascade/implied/circles/tangent_symmetry.h"
#include "cascade/implied/rules.h"
#include "cascade/match/contact_sides.h"
#include "cascade/match/match.h"
#include "cascade/match/mirror_queries.h"
#include "cascade/match/pattern_paths.h"
#include "graph/queries/configuration_tests.h"
#include "resolution/internal/help_geometry.h"

#include <array>
#include <initializer_list>
#include <optional>
#include <utility>

namespace rkn {
namespace {

bool all_fixed(node_ref a, node_ref b, node_ref c) {
    return a->is_fixed_geometry() && b->is_fixed_geometry() && c->is_fixed_geometry();
}

g_node* centre_line(node_ref a, node_ref b) { return line_through(centre_of(a), centre_of(b)); }

// A has a symmetric partner in B's cluster.
bool symmetric_partners(node_ref a, node_ref b) {
    for (link member : active_links(a, d_type::symmetry_member))
        if (identical(image_across(member), b)) return true;
    return false;
}

void make_symmetric(node_ref a, node_ref b, node_ref axis, rule_context& rule) {
    rule.state(d_type::symmetric, a, b, axis);
}

// The contacts of each pair lie on opposite sides of the line, or on it.
bool contacts_apart(g_node& line, std::initializer_list<std::pair<link, link>> pairs) {
    for (const auto& [a, b] : pairs)
        if (!contacts_not_same_side_of_line(line.geometry(), a, b)) return false;
    return true;
}

// Three circles c0, c1, c2 centred on one line M and an outer belt of tangents: L1 on c0 and c1, L2 on c0 and
// c2, L3 on c1 parallel to L2, L4 on c2 parallel to L1. A circle concentric with c0 that touches L3 and L4 is
// c0 mirrored in M, so it is c0, and the belt is symmetric about M.
void belt_symmetry(g_node& c0, rule_context& rule) {
    if (current_counts().circles < 3) return;
    g_node* cp0 = centre_of(c0);
    const link_list touching = tangents_of(c0);
    if (!cp0 || touching.size() < 2) return;
    const link_list lines = touching.of_kind(kinds::line);
    for (link l1 : lines)
        for (link at_c1 : tangents_of(l1, kinds::circle).outside(c0)) {
            g_node& c1 = *at_c1.to;
            if (concentric(c1, c0)) continue;
            std::optional<g_node*> centres;
            for (link l2 : lines.after(l1).outside(l1))
                for (link at_c2 : tangents_of(l2, kinds::circle).outside(c0, c1)) {
                    g_node& c2 = *at_c2.to;
                    if (concentric(c2, c0) || concentric(c2, c1)) continue;
                    if (!centres) centres = centre_line(c0, c1);
                    g_node* m = *centres;
                    if (!m || !lies_on(centre_of(c2), m)) continue;
                    for (link l3 : tangents_of(c1, kinds::line).parallel_to(l2).outside(l1, l2))
                        for (link l4 : tangents_of(c2, kinds::line).parallel_to(l1).outside(l2, l1, l3)) {
                            link c3;
                            for (link candidate : tangents_of(l4, kinds::circle).concentric_with(c0)) {
                                const link at_l3 = touches(l3, candidate);
                                if (at_l3 && contacts_apart(*m, {{at_c1.reversed(), l3},
                                                                 {at_c2.reversed(), l4},
                                                                 {l1, at_l3.reversed()},
                                                                 {l2, candidate.reversed()}})) {
                                    c3 = candidate;
                                    break;
                                }
                            }
                            if (!c3) continue;
                            if (!identical(c3, c0)) rule.imply(d_type::identical, c0, c3);
                            if (!has_symmetry_link(l1, l3, m) && !all_fixed(l1, l3, m))
                                make_symmetric(l1, l3, m, rule);
                            if (!has_symmetry_link(l2, l4, m) && !all_fixed(l2, l4, m))
                                make_symmetric(l2, l4, m, rule);
                        }
                }
        }
}

// A touches p and q, B touches r and s, and the two pairs of contacts are mirror images: A and B are mirror
// images about their midline.
bool symmetric_tangent_pair(node_ref p, node_ref q, node_ref r, node_ref s, const link& a, const link& b,
                            node_list& nodes, rule_context& rule) {
    if (identical(a, b)) return false;
    const link ap = touches(a, p), aq = touches(a, q), br = touches(b, r), bs = touches(b, s);
    if (!ap || !aq || !br || !bs || !contact_pairs_on_opposite_sides(ap, aq, br, bs)) return false;
    if (symmetric_partners(a, b)) return false;
    g_node& axis = make_help_midline(*a.to, *b.to, a->level, nodes);
    make_symmetric(a, b, axis, rule);
    return true;
}

// Four equal circles in a rectangle of common tangents: L1 on a and b, L2 on a and d, L3 on b and c parallel
// to L2, L4 on c and d parallel to L1.
void four_circle_tangent_lines(const std::array<link, 4>& circles, node_list& nodes, rule_context& rule) {
    const link &a = circles[0], &b = circles[1], &c = circles[2], &d = circles[3];
    const link_list at_a = tangents_of(a, kinds::line);
    const link_list at_c = tangents_of(c, kinds::line);
    for (link l1 : at_a.where([&](link line) { return static_cast<bool>(touches(line, b)); }))
        for (link l2 : at_a.where([&](link line) { return static_cast<bool>(touches(line, d)); }))
            for (link l3 :
                 at_c.parallel_to(l2).where([&](link line) { return static_cast<bool>(touches(line, b)); }))
                for (link l4 : at_c.parallel_to(l1).where(
                         [&](link line) { return static_cast<bool>(touches(line, d)); })) {
                    symmetric_tangent_pair(a, b, c, d, l1, l4, nodes, rule);
                    symmetric_tangent_pair(b, c, d, a, l3, l2, nodes, rule);
                }
}

void four_equal_tangent_circles(g_node& c0, node_list& nodes, rule_context& rule) {
    if (current_counts().circles < 5) return;
    const link_list around = tangents_of(c0, kinds::circle);
    for (link a : around)
        for (link b : around.after(a).outside(a).with_radius_of(a)) {
            if (share_pattern(a, b)) continue;
            for (link c : around.after(b).outside(a, b).with_radius_of(a)) {
                if (!same_radius(c, b) || share_pattern(c, a) || share_pattern(c, b)) continue;
                for (link d : around.after(c).outside(a, b, c).with_radius_of(a))
                    if (same_radius(d, b) && same_radius(d, c))
                        four_circle_tangent_lines({a, b, c, d}, nodes, rule);
            }
        }
}

// Equal circles c1 and c2 that touch c0 at mirror images of each other about a line N through c0's centre,
// N perpendicular to their line of centres, are mirror images about N.
void equal_circles_mirror(g_node& c0, rule_context& rule) {
    g_node* cp0 = centre_of(c0);
    const link_list normals = incidences(cp0, kinds::line);
    if (!cp0 || !scan_incidences(cp0).any()) return;
    const link_list touching = tangents_of(c0);
    for (link c1 : touching) {
        if (!c1->is_circle()) continue;
        g_node* cp1 = centre_of(c1);
        if (!cp1) return;
        for (link c2 : touching.after(c1).of_kind(kinds::circle).outside(c1).with_radius_of(c1)) {
            g_node* m = line_through(cp1, centre_of(c2));
            if (!m) continue;
            for (link n : normals.perpendicular_to(m)) {
                if (has_symmetry_link(c1, c2, n) ||
                    !contacts_across_line_same_facing(n->geometry(), c1, c2) || all_fixed(c1, c2, n))
                    continue;
                make_symmetric(c1, c2, n, rule);
                break;
            }
        }
    }
}

// Equal circles that touch a third alike are as far from its centre. Centred on a line square to `axis`,
// which runs through that centre, they are mirror images in `axis` or lie one on the other; the contacts say
// which.
bool mirrored_around(const g_node& axis, const link& first, const link& second) {
    return same_radius(first, second) && contacts_across_line_same_facing(axis.geometry(), first, second);
}

} // namespace

// c0 touches c1 and c2, c2 touches c3, and the line of centres of c0 and c3 is square to that of c1 and c2.
// Then equal c1 and c2 touching c0 are mirrored in the first line, and equal c0 and c3 touching c2 in the
// second. Of the two pairs, the one whose centres have no given distances from the other's line is taken,
// when the other's have.
void tangent_chain_symmetry(g_node& c0, rule_context& rule) {
    g_node* cp0 = centre_of(c0);
    const link_list touching = tangents_of(c0);
    if (!cp0 || touching.empty()) return;
    for (link c1 : touching) {
        g_node* cp1 = c1->is_circle() ? centre_of(c1) : nullptr;
        if (!cp1) continue;
        for (link c2 : touching.after(c1).of_kind(kinds::circle).outside(c1)) {
            g_node* cp2 = centre_of(c2);
            g_node* m12 = line_through(cp1, cp2);
            if (!m12) continue;
            for (link c3 : tangents_of(c2, kinds::circle).outside(c0)) {
                g_node* cp3 = centre_of(c3);
                g_node* m03 = line_through(cp0, cp3);
                if (!m03 || !perpendicular(m03, m12)) continue;
                if (!same_radius(c1, c2) && !same_radius(c0, c3)) continue;
                if (has_symmetry_link(c1, c2, m03) || has_symmetry_link(c0, c3, m12)) continue;
                const bool on12 = linked_through_lines(*cp0, *m12) && linked_through_lines(*cp3, *m12);
                const bool on03 = linked_through_lines(*cp1, *m03) && linked_through_lines(*cp2, *m03);
                if (on12 && !on03 && mirrored_around(*m03, c1, c2) && !all_fixed(c1, c2, m03))
                    make_symmetric(c1, c2, m03, rule);
                if (on03 && !on12 && mirrored_around(*m12, c2.reversed(), c3) && !all_fixed(c0, c3, m12))
                    make_symmetric(c0, c3, m12, rule);
            }
        }
    }
}

bool rule_tangent_circle_symmetry(node_list& nodes, constraint_ring& implied) {
    const kind_counts& counts = current_counts();
    if (counts.circles < 3 || counts.tangents < 2) return false;
    rule_context rule(implied);
    for_each_bundle(nodes, kinds::circle, [&](g_node& circle) {
        // Each needs two tangent lines or two touching circles.
        const link_list touching = tangents_of(circle);
        if (touching.size() < 2) return;
        const std::size_t touching_circles = touching.of_kind(kinds::circle).size();
        if (touching.size() - touching_circles >= 2) belt_symmetry(circle, rule);
        if (touching_circles < 2) return;
        four_equal_tangent_circles(circle, nodes, rule);
        equal_circles_mirror(circle, rule);
        tangent_chain_symmetry(circle, rule);
    });
    return rule.changed();
}

} // namespace rkn
