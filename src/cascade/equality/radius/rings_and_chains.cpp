#include "cascade/equality/radius/rings_and_chains.h"

#include "cascade/match/match.h"
#include "geometry/internal_geometry.h"
#include "graph/queries/collections.h"
#include "partition/partition.h"
#include "resolution/internal/help_geometry.h"

#include <array>
#include <cmath>
#include <vector>

namespace rkn {
namespace {

// Equal circles enough for two chains of them.
constexpr int least_radii_for_chains = 10;

// Where the circle touches the line, when a point of both says so.
g_node* contact_point(node_ref circle, node_ref line) { return meet(circle, line); }

d_node* span_between(node_ref a, node_ref b) { return a && b ? span(a, b).constraint : nullptr; }

// Of the sides of a rectangle, measured between contact points or else between centres.
d_node* side_length(node_ref a, node_ref b, node_ref centre_a, node_ref centre_b) {
    if (d_node* between_contacts = span_between(a, b)) return between_contacts;
    return span_between(centre_a, centre_b);
}

// Opposite sides measured twice: the later of each two lengths of one class goes, or else the earlier.
bool prune_repeated_sides(const std::array<d_node*, 4>& sides, rule_context& rule) {
    bool pruned = false;
    const auto live = [](const d_node* side) { return side && !side->is_fully_detached(); };
    for (std::size_t i = 0; i < 3; ++i) {
        if (!live(sides[i])) continue;
        for (std::size_t j = i + 1; j < 4; ++j) {
            if (!live(sides[j])) continue;
            if (sides[j]->shared_value_key() != sides[i]->shared_value_key()) continue;
            pruned |= rule.prune(sides[j]) || rule.prune(sides[i]);
        }
    }
    return pruned;
}

struct ring_corner {
    g_node* circle;
    g_node* centre;
};

bool any_span_at(node_ref a) { return a && scan_spans(a).any(); }

// The fourth corner F of the ring C, D, E, F, touching the lines L4 and L1.
bool close_ring(g_node& first_line, g_node& last_line, const std::array<ring_corner, 3>& corners,
                const std::array<g_node*, 6>& contacts, rule_context& rule) {
    const auto [c, c0] = corners[0];
    const auto [d, c1] = corners[1];
    const auto [e, c2] = corners[2];
    const auto [p1, p2, p3, p4, p5, p6] = contacts;
    for (link f : tangents_of(last_line).outside(c, d, e)) {
        if (!touches(f, first_line)) continue;
        g_node *p7 = contact_point(f, first_line), *p8 = contact_point(f, last_line), *c3 = centre_of(f);
        if (same_radius(f, c)) {
            const bool along_first_and_third = prune_repeated_sides(
                {span_between(p1, p7), span_between(c0, c3), span_between(c1, c2), span_between(p4, p5)},
                rule);
            const bool along_second_and_fourth = prune_repeated_sides(
                {span_between(p2, p3), span_between(c0, c1), span_between(c3, c2), span_between(p8, p6)},
                rule);
            if (along_first_and_third || along_second_and_fourth) return true;
            continue;
        }
        // Three sides of one length make the fourth as long, whatever the last circle.
        const std::array sides{side_length(p1, p7, c0, c3), side_length(p2, p3, c0, c1),
                               side_length(p4, p5, c1, c2), side_length(p6, p8, c2, c3)};
        if (!sides[0] || !sides[1] || !sides[2] || !sides[3]) continue;
        const int key = sides[0]->shared_value_key();
        if (sides[1]->shared_value_key() == key && sides[2]->shared_value_key() == key &&
            sides[3]->shared_value_key() == key)
            prune(sides[3]);
    }
    return false;
}

// The concentric circles of a circle and of those bundled with it, the circle among them.
node_stack concentric_group(g_node& circle) {
    node_stack group;
    collect_concentric_group(circle, true, group);
    return group;
}

// The centre of a circle H of a's radius between a and b: H touches a concentric companion of a, of b's
// radius, and a concentric companion of H of b's radius touches a circle of a's radius concentric with b.
g_node* chain_centre(g_node& a, g_node& b) {
    for (g_node* companion : concentric_group(a)) {
        if (!is_a(companion, kinds::circle) || !same_radius(companion, b) || identical(companion, b))
            continue;
        for (link middle : tangents_of(companion, kinds::circle).with_radius_of(a).outside(a)) {
            g_node* centre = centre_of(middle);
            if (!centre) continue;
            for (g_node* next : concentric_group(*middle.to)) {
                if (!is_a(next, kinds::circle) || !same_radius(next, b) ||
                    identical_to_any(next, b, companion))
                    continue;
                const link closing = scan_tangents_of(next, kinds::circle).first_where([&](link last) {
                    return same_radius(last, a) && concentric(last, b);
                });
                if (closing) return centre;
            }
        }
    }
    return nullptr;
}

double distance_from_line(node_ref from, node_ref line) {
    const internal_geometry& geometry = line->geometry();
    return std::abs(cross(from->geometry().line_point() - geometry.line_point(), geometry.line_direction()));
}

void relate_middle_line(g_node& tangent, const junction& on_parallel, g_node& x1, g_node& x2,
                        node_list& nodes, rule_context& rule) {
    const junction middle = find_line_through(x1, x2);
    if (rule.pruning()) {
        if (!middle || !parallel(middle.first, tangent)) return;
        const bool middle_farther =
            distance_from_line(middle.first, tangent) > distance_from_line(on_parallel.first, tangent);
        rule.prune(middle_farther ? middle.first.constraint : on_parallel.first.constraint);
        return;
    }
    if (middle) {
        if (!parallel(middle.first, tangent)) rule.imply(d_type::parallel, middle.first, tangent);
        return;
    }
    g_node& line = make_help_line_through(x1, x2, 0, nodes);
    rule.imply(d_type::coincident, line, x1);
    rule.imply(d_type::coincident, line, x2);
    line.set_cluster_id(current_partition().fresh_identity_id());
    rule.imply(d_type::parallel, line, tangent);
}

} // namespace

void circle_ring_rule(g_node& c, rule_context& rule) {
    // The other corners are of the circle's radius class, so a circle in none has no ring; and the sides are
    // spans, which only equal distances and rigid ones make.
    const partition_counts& counts = current_counts();
    if (c.radius_id() == 0 || counts.equal_distances + counts.rigid_dimensions == 0) return;
    const link_list tangent_lines = tangents_of(c, kinds::line);
    if (tangent_lines.size() < 2) return;
    struct contact {
        g_node* point;
        bool measured;
    };
    std::vector<contact> contacts;
    for (link line : tangent_lines) {
        g_node* point = contact_point(c, line);
        contacts.push_back({point, any_span_at(point)});
    }
    g_node* c0 = centre_of(c);
    const bool centre_measured = any_span_at(c0);
    for (std::size_t first = 0; first < tangent_lines.size(); ++first) {
        const link l1 = tangent_lines[first];
        g_node* p1 = contacts[first].point;
        for (std::size_t second = 0; second < tangent_lines.size(); ++second) {
            const link l2 = tangent_lines[second];
            if (identical(l2, l1)) continue;
            g_node* p2 = contacts[second].point;
            if (!contacts[first].measured && !contacts[second].measured && !centre_measured) continue;
            for (link d : tangents_of(l2, kinds::circle).outside(c).with_radius_of(c)) {
                const link_list thirds = tangents_of(d, kinds::line).outside(l2, l1).parallel_to(l1);
                if (thirds.empty()) continue;
                g_node *p3 = contact_point(d, l2), *c1 = centre_of(d);
                for (link l3 : thirds) {
                    g_node* p4 = contact_point(d, l3);
                    for (link e : tangents_of(l3, kinds::circle).outside(c, d).with_radius_of(c)) {
                        const link_list fourths =
                            tangents_of(e, kinds::line).outside(l1, l2, l3).parallel_to(l2);
                        if (fourths.empty()) continue;
                        g_node *p5 = contact_point(e, l3), *c2 = centre_of(e);
                        for (link l4 : fourths) {
                            const std::array<g_node*, 6> around{p1, p2, p3, p4, p5, contact_point(e, l4)};
                            if (close_ring(*l1.to, *l4.to, {{{&c, c0}, {d.to, c1}, {e.to, c2}}}, around,
                                           rule))
                                return;
                        }
                    }
                }
            }
        }
    }
}

void equal_radius_chain_rule(g_node& c, node_list& nodes, rule_context& rule) {
    // The second chain starts with a circle of c's radius class.
    if (current_counts().equal_radii < least_radii_for_chains || c.radius_id() == 0) return;
    const link_list around = tangents_of(c);
    if (around.size() < 2) return;
    for (link d : around.of_kind(kinds::circle)) {
        g_node* d_centre = centre_of(d);
        g_node* x1 = d_centre ? chain_centre(c, d) : nullptr;
        if (!x1) continue;
        for (link tangent : around.of_kind(kinds::line)) {
            const link_list along = tangents_of(tangent);
            if (along.size() < 2) continue;
            for (link e : along.of_kind(kinds::circle).outside(c, d).with_radius_of(c)) {
                const link_list at_e = tangents_of(e);
                if (at_e.size() < 2) continue;
                for (link f : at_e.of_kind(kinds::circle).with_radius_of(d).outside(c, d)) {
                    g_node* f_centre = centre_of(f);
                    const junction on_parallel =
                        f_centre ? find_line_through(d_centre, f_centre) : junction{};
                    if (!on_parallel || identical(on_parallel.first, tangent) ||
                        !parallel(on_parallel.first, tangent))
                        continue;
                    if (g_node* x2 = chain_centre(e, f))
                        relate_middle_line(tangent, on_parallel, *x1, *x2, nodes, rule);
                }
            }
        }
    }
}

} // namespace rkn
