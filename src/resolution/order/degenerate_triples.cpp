// Three constraints that leave a circle a freedom because one of them follows from the other two.

#include "cascade/match/mirror_queries.h"
#include "curves/measure/relation_values.h"
#include "curves/placement/analyse.h"
#include "geometry/relations/distances.h"
#include "graph/class_ids.h"
#include "graph/incident_queries.h"
#include "graph/node_predicates.h"
#include "graph/queries/relation_queries.h"
#include "graph/walks/marking_walks.h"
#include "resolution/edge_tests.h"
#include "resolution/internal/structure_node.h"
#include "resolution/member_subproblem.h"
#include "resolution/order/case_analysis.h"

#include <algorithm>

namespace rkn {
namespace {

bool is(const half_edge& edge, d_type type) { return edge.constraint().is(type); }
bool to_line(const half_edge& edge) { return edge.far_node().is_line(); }

// An active constraint of the type leads from `node` to `other`, or to something identical to it.
half_edge* active_link(g_node& node, d_type type, const g_node& other) {
    return first_edge_into_cluster(active_edges(node, type), other);
}

// The rim passes through a point, or touches a line.
bool is_plain_contact(const half_edge& edge) {
    return is(edge, to_line(edge) ? d_type::tangent : d_type::coincident);
}

bool fixed_lines_concurrent(const g_node& a, const g_node& b, const g_node& c) {
    // Lines that can still move may meet now by chance, so only fixed ones count as proof.
    if (!a.is_fixed_geometry() || !b.is_fixed_geometry() || !c.is_fixed_geometry()) return false;
    const auto first = line_line_intersection(c.geometry(), a.geometry());
    const auto second = line_line_intersection(a.geometry(), b.geometry());
    // Both crossings lie on `a`, so when they coincide all three lines share that point. A missing
    // crossing counts as not concurrent.
    return first && second && distance(*first, *second) < res_linear();
}

// The line of the centre bisects the two tangents: all three meet, or another circle shows as much.
bool centre_line_bisects(const g_node& circle, half_edge& a, half_edge& b, half_edge& centre) {
    if (!is(a, d_type::tangent) || !is(b, d_type::tangent) || !is(centre, d_type::coincident)) return false;
    if (fixed_lines_concurrent(a.far_node(), b.far_node(), centre.far_node())) return true;

    // Failing fixed lines, the proof is another point or circle that touches both tangents and is
    // located on the centre line.
    const edge_stack on_centre_line = active_edges(centre.far_node(), d_type::coincident);
    edge_stack touching;
    collect_active_edges_of_two_types(a.far_node(), d_type::coincident, d_type::tangent, touching);
    for (const half_edge* contact : touching) {
        g_node& other = contact->far_node();
        const d_type type = other.is_circle() ? d_type::tangent : d_type::coincident;
        // Members of the circle's own cluster are passed over, since the circle would otherwise
        // vouch for itself.
        if (!is_point_or_circle(other.kind()) || same_cluster(other, circle) || !is(*contact, type)) continue;
        if (!active_link(other, type, b.far_node())) continue;
        for (const half_edge* incidence : on_centre_line)
            if (same_location_id(incidence->far_node(), other)) return true;
    }
    return false;
}

// The centre lies on the normal of the tangent at the very place where the other contact is.
bool centre_on_contact_normal(half_edge& contact, half_edge& tangent, half_edge& centre) {
    if (!is(contact, d_type::coincident) && !is(contact, d_type::tangent)) return false;
    if (!is(tangent, d_type::tangent) || !is(centre, d_type::coincident) ||
        !opposite_direction_id(tangent.far_node(), centre.far_node()))
        return false;
    g_node& other = contact.far_node();
    if (other.is_circle()) return active_link(other, d_type::tangent, tangent.far_node());
    // A point has to lie on both lines, which puts it where they cross.
    return other.is_point() && active_link(other, d_type::coincident, tangent.far_node()) &&
           active_link(other, d_type::coincident, centre.far_node());
}

// Two touching circles whose common tangent is the line of the centre.
bool circles_touch_on_line(g_node& a, g_node& b, const g_node& line) {
    if (!a.is_circle() || !b.is_circle()) return true;
    // Each circle must touch the circle sought, the other circle and the line, so fewer than three
    // tangencies rule the pair out before any link is looked up.
    if (active_edges(a, d_type::tangent).size() < 3 || active_edges(b, d_type::tangent).size() < 3 ||
        !active_link(a, d_type::tangent, b))
        return false;
    const half_edge *from_a = active_link(a, d_type::tangent, line),
                    *from_b = active_link(b, d_type::tangent, line);
    if (!from_a || !from_b) return false;
    // The two links may end at different lines identical to `line`, so their signs compare only
    // through the chirality of those lines: an even one calls for equal signs, an odd one for
    // different signs.
    const bool opposed =
        chirality_of_pair(from_a->far_node().geometry(), from_b->far_node().geometry()) % 2 == 0;
    return opposed ==
           (from_a->constraint().data()->current_sign() == from_b->constraint().data()->current_sign());
}

// Expects `a` and `b` to lead to no line. For points (-1, 0) and (1, 0) with the centre on x = 0,
// every centre (0, k) is equally far from both, so the centre line adds nothing.
bool contacts_mirror_in_centre_line(half_edge& a, half_edge& b, half_edge& centre) {
    if (!is(centre, d_type::coincident)) return false;
    g_node& line = centre.far_node();
    if (is(a, d_type::coincident) && is(b, d_type::coincident)) {
        if (symmetric_about(a.far_node(), b.far_node(), line)) return true;
        // A chord square to the centre line has its bisector parallel to that line. The two either
        // coincide or never meet, so there is no single centre even when the points are not mirror
        // images.
        const g_node* chord = common_incident_line(a.far_node(), b.far_node());
        return chord && opposite_direction_id(*chord, line);
    }
    if (is(a, d_type::tangent) && is(b, d_type::tangent))
        return circles_touch_on_line(a.far_node(), b.far_node(), line);

    // One contact should be an incidence and the other a tangency. If neither is an incidence,
    // `through` falls to `b` and the next test rejects the pair.
    half_edge &through = is(a, d_type::coincident) ? a : b, &touching = &through == &a ? b : a;
    if (!is(through, d_type::coincident) || !is(touching, d_type::tangent)) return false;
    g_node& point = through.far_node();
    if (active_link(point, d_type::coincident, touching.far_node())) return true;
    const g_node* at_centre = walk_linked_nodes(touching.far_node());
    return at_centre && same_cluster(*at_centre, point) && active_link(point, d_type::coincident, line);
}

bool centred_triple_irregular(const g_node& circle, half_edge& a, half_edge& b, half_edge& centre) {
    // With the centre held by something other than a line, only two lines or two plain contacts
    // pass as regular; any other mixture is reported as irregular.
    if (!to_line(centre)) return !(to_line(a) && to_line(b)) && !(is_plain_contact(a) && is_plain_contact(b));
    if (to_line(a) && to_line(b)) return centre_line_bisects(circle, a, b, centre);
    // The helper takes the contact before the tangent, so the edge to the line goes second.
    if (to_line(a)) return centre_on_contact_normal(b, a, centre);
    return to_line(b) ? centre_on_contact_normal(a, b, centre) : contacts_mirror_in_centre_line(a, b, centre);
}

// The ends may come in either order, and geometry identical to an end counts as that end.
bool at_ends_of(const structure_node& midpoint, const g_node& a, const g_node& b) {
    return (same_cluster(a, midpoint.first()) && same_cluster(b, midpoint.second())) ||
           (same_cluster(b, midpoint.first()) && same_cluster(a, midpoint.second()));
}

// The circle's centre is the middle of the pair, and `a` leads to a point or circle unless both go to lines.
bool middle_triple_irregular(const structure_node& midpoint, half_edge& a, half_edge& b) {
    g_node &first = a.far_node(), &second = b.far_node();
    const bool tangents = is(a, d_type::tangent) && is(b, d_type::tangent);
    // A centre midway between two lines is equally far from both, so the second tangency repeats
    // the first: for y = 0 and y = 2 both give radius 1, and the centre still slides along y = 1.
    if (to_line(a)) return tangents && midpoint.first().is_line() && at_ends_of(midpoint, first, second);
    if (to_line(b)) {
        if (!is(b, d_type::tangent) || !(is(a, d_type::coincident) || is(a, d_type::tangent))) return false;
        const bool along_an_end =
            same_cluster(second, midpoint.first()) || same_cluster(second, midpoint.second());
        return along_an_end &&
               active_link(first, first.is_point() ? d_type::coincident : d_type::tangent, second);
    }
    if (tangents) return !first.is_circle() || !second.is_circle();
    // The middle of two points is equally far from both, so passing through one already means
    // passing through the other.
    if (is(a, d_type::coincident) && is(b, d_type::coincident))
        return midpoint.first().is_point() && at_ends_of(midpoint, first, second);
    if (is(a, d_type::coincident) && is(b, d_type::tangent))
        return active_link(first, d_type::coincident, second);
    return is(b, d_type::coincident) && is(a, d_type::tangent) &&
           active_link(second, d_type::coincident, first);
}

// A false answer here is not final: `three_constraints_degenerate` goes on to try the placement
// itself.
bool midpoint_triple_irregular(half_edge& midpoint, half_edge& a, half_edge& b) {
    if (is_midpoint_edge(a.constraint()) || is_midpoint_edge(b.constraint())) return true;
    if (is_curve_node(a.far_node()) || is_curve_node(b.far_node())) return false;
    // Here the circle is an end of the midpoint constraint, not its middle, so the tests on the
    // middle do not apply.
    if (is(midpoint, d_type::midpoint_end))
        return !(to_line(a) && to_line(b)) && !(is_plain_contact(a) && is_plain_contact(b));
    const structure_node& structure = *midpoint.constraint().structure();
    // `middle_triple_irregular` wants a line in second place, so the edges trade places when `a`
    // leads to one.
    return to_line(a) ? middle_triple_irregular(structure, b, a) : middle_triple_irregular(structure, a, b);
}

// With curves among the far ends only a numeric trial can tell, and only while those curves stay put.
bool curve_triple_degenerate(g_node& node, const std::array<half_edge*, 3>& edges) {
    int extended = 0;
    bool on_centre = false, curves_held = true;
    for (const half_edge* edge : edges) {
        // Counts the far ends that are neither points nor circles, so lines add to it as well as
        // curves.
        extended += !is_point_or_circle(edge->far_node().kind());
        on_centre = on_centre || is_circle_end_fixed(*edge, node);
        curves_held = curves_held && (!is_curve_node(edge->far_node()) || must_not_move(edge->far_node()));
    }
    if (extended <= 1 && !on_centre) return false;
    // A curve that may still move makes the triple degenerate at once; the short circuit then
    // spares the numeric trial, whose result would hold only for the curve's present place.
    return !curves_held || !member_subproblem(node, cluster_relation::identical).conditioning();
}

bool triple_irregular(const g_node& node, const std::array<half_edge*, 3>& edges) {
    small_vector<half_edge*, 3> centre, rim;
    for (half_edge* edge : edges) (is_circle_end_fixed(*edge, node) ? centre : rim).push_back(edge);
    // One edge on the centre out of three leaves exactly two on the rim, which makes both rim
    // indices valid.
    if (centre.size() == 1) return centred_triple_irregular(node, *rim[0], *rim[1], *centre[0]);
    if (!centre.empty()) return false;
    // The index wraps round, so the pairs 0-1, 1-2 and 2-0 are all compared; two far ends at one
    // location make the triple irregular.
    for (std::size_t i = 0; i < 3; ++i)
        if (same_location_id(edges[i]->far_node(), edges[(i + 1) % 3]->far_node())) return true;
    return false;
}

} // namespace

bool three_constraints_degenerate(g_node& node, half_edge& a, half_edge& b, half_edge& c) {
    std::array<half_edge*, 3> edges{&a, &b, &c};
    const auto midpoint = std::find_if(edges.begin(), edges.end(), [](const half_edge* edge) {
        return is_midpoint_edge(edge->constraint());
    });
    if (midpoint != edges.end()) {
        // The swap reorders only the local array, bringing the midpoint to the front where the
        // helper expects it; `a`, `b` and `c` keep their order for the final call.
        std::swap(*midpoint, edges[0]);
        if (midpoint_triple_irregular(*edges[0], *edges[1], *edges[2])) return true;
    } else if (is_curve_node(a.far_node()) || is_curve_node(b.far_node()) || is_curve_node(c.far_node())) {
        // This answer is final either way: triples with curves but no midpoint never reach the
        // placement below.
        return curve_triple_degenerate(node, edges);
    } else if (triple_irregular(node, edges)) {
        return true;
    }
    // The tests above find dependence recorded in the graph. What they let through is still
    // degenerate if no configuration is found for the three geometries.
    return !configuration_of_three_geometries(node, a, b, c, nullptr, false).found();
}

} // namespace rkn
