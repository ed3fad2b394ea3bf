/*
 * Finds out whether a pruned constraint is still kept true by another one, and collects the
 * incidences around a point. supporting_edge searches depth first from a half-edge: it accepts a
 * constraint that is live, lies between fixed members or follows from geometry, and otherwise
 * moves on to the copies that images_of_pair finds under symmetries and patterns. A visited set
 * ends the search where images lead back to each other. The incidence functions work by location
 * instead, so points and circle centres that lie together are treated as one.
 */
#include "numeric/equations/images.h"

#include "cascade/match/mirror_queries.h"
#include "cascade/match/pattern_paths.h"
#include "graph/incident_queries.h"
#include "graph/queries/relation_queries.h"
#include "graph/walks/marking_walks.h"
#include "numeric/entries.h"

namespace rkn {
namespace {

edge_stack member_edges(g_node& node) {
    edge_stack edges;
    collect_active_edges_of_two_types(node, d_type::symmetry_member, d_type::pattern_member, edges);
    return edges;
}

bool is_symmetry(const half_edge& edge) { return edge.constraint().is(d_type::symmetry_member); }

// A retired constraint counts as live even when all its edges are detached.
bool is_live(const d_node& constraint) { return constraint.retired || !constraint.is_fully_detached(); }

// The point's mirror image is fixed on the line, which crosses a fixed axis at right angles.
bool held_by_mirror_image(g_node& point, g_node& line) {
    // Say the axis is x = 0, the line y = 2 and the image (3, 2). The point is then (-3, 2), which
    // is on the line without a constraint of its own.
    if (!point.is_point() || !line.is_line()) return false;
    return any_of(incident_edges(point, d_type::symmetry_member), [&](const half_edge* edge) {
        g_node &image = *structure_partner_of_end(*edge), &axis = *edge->constraint().symmetry_axis();
        // A point that is its own image is refused, since the incidence found for the image would
        // be the very one in question.
        return find_coincident_preferring_attached(line, image) && opposite_direction_id(line, axis) &&
               !self_symmetric_about(point, axis, detached_edges::ignored) &&
               find_fixed_through_bundles(image) && find_fixed_through_bundles(axis);
    });
}

// The unknown that the place of a live constraint on its far curve shares with others.
const internal_unknown* shared_place(const subproblem& sub, const half_edge& edge) {
    const d_node& constraint = edge.constraint();
    // A constraint that is not retired must have an entry in the sub-problem, and so must the one
    // it shares with; otherwise the unknown is not being solved here.
    if (!constraint.p_node_edge_at_end || !(constraint.retired || subproblem_has_entry(sub, constraint)))
        return nullptr;
    const d_node* sharing = find_p_node_edge(edge.partner());
    return sharing && (constraint.retired || subproblem_has_entry(sub, *sharing)) ? sharing->shared_unknown()
                                                                                  : nullptr;
}

// The point lies on a curve at the very parameter at which the line or circle touches it.
bool coincident_tangent_pair(const subproblem& sub, const d_node& incidence) {
    // The point may be at either end. If neither end is a point, the test below refuses the pair.
    const bool point_first = incidence.first().is_point();
    g_node &point = point_first ? incidence.first() : incidence.second(),
           &other = *incidence.other_end(point);
    if (!incidence.is(d_type::coincident) || !point.is_point() || !(other.is_line() || other.is_circle()))
        return false;
    for (const half_edge* on_curve : active_edges(point, d_type::coincident)) {
        const internal_unknown* place = shared_place(sub, *on_curve);
        // Places are compared as unknowns, not by value: two parameters that merely happen to be
        // equal prove nothing. Without this test, two null places would match.
        if (!place) continue;
        for (const half_edge* touching : active_edges(other, d_type::tangent))
            if (same_cluster(touching->far_node(), on_curve->far_node()) &&
                shared_place(sub, *touching) == place)
                return true;
    }
    return false;
}

// Compares clusters, so an edge to any node merged with b is found as well.
std::vector<half_edge*> edges_between(g_node& a, d_type type, const g_node& b) {
    std::vector<half_edge*> edges;
    for (half_edge* edge : active_edges(a, type))
        if (same_cluster(edge->far_node(), b)) edges.push_back(edge);
    return edges;
}

} // namespace

std::vector<node_pair> images_of_pair(g_node& a, g_node& b) {
    std::vector<node_pair> images;
    // When a moves, b must move by the same step: about the same axis, or by the pattern
    // multiplier that takes a to its image. The pair is dropped if b has no such image.
    for (half_edge* edge : member_edges(a)) {
        g_node* image = structure_partner_of_end(*edge);
        if (!image) continue;
        d_node& member = edge->constraint();
        g_node* other =
            is_symmetry(*edge)
                ? mirror_image_about(b, member.symmetry_axis(), detached_edges::included).node
                : pattern_image(b, *member.pattern_node(), member.pattern_multiplier(edge->node(), *image));
        if (other) images.push_back({image, other});
    }
    for (half_edge* edge : member_edges(b)) {
        g_node *image = structure_partner_of_end(*edge), &reference = *edge->constraint().structure_axis();
        // When only b moves, the step must leave a unchanged. If a lies on the mirror axis and b
        // goes to b', what holds for (a, b) holds for (a, b').
        if (image && (is_symmetry(*edge) ? self_symmetric_about(a, reference).holds
                                         : invariant_under_pattern(a, reference)))
            images.push_back({&a, image});
    }
    return images;
}

// The result may belong to a different constraint from the one asked about, and null means that no
// support was found.
half_edge* supporting_edge(const subproblem& sub, half_edge& edge) {
    node_set visited;
    for (std::vector<half_edge*> pending{&edge}; !pending.empty();) {
        half_edge& next = *pending.back();
        pending.pop_back();
        d_node& constraint = next.constraint();
        // Mirroring twice leads back to the start, so without this check the loop would not end.
        if (!visited.set(constraint)) continue;
        g_node &a = next.node(), &b = next.far_node();
        if (is_live(constraint) ||
            (subproblem_has_fixed_member(sub, a) && subproblem_has_fixed_member(sub, b)))
            return &next;
        // Another constraint of the same type between the same nodes does the same work, so it is
        // tried before geometry and images.
        for (half_edge* twin : edges_between(a, constraint.type(), b))
            if (is_live(twin->constraint())) return twin;
        if (held_by_mirror_image(a, b) || coincident_tangent_pair(sub, constraint)) return &next;

        const std::vector<node_pair> images = images_of_pair(a, b);
        // The stack gives back the last entry first. Pushing the pairs in reverse makes the search
        // try them in the order images_of_pair returned them.
        for (auto image = images.rbegin(); image != images.rend(); ++image)
            for (half_edge* copy : edges_between(*image->first, constraint.type(), *image->second))
                pending.push_back(copy);
    }
    return nullptr;
}

std::vector<half_edge*> incidences_at_location(const subproblem& sub, g_node& point) {
    std::vector<half_edge*> incidences;
    const auto collect = [&](const g_node& node) {
        for (half_edge& edge : node.all_edges())
            if (edge.constraint().is(d_type::coincident) && half_edge_circle_test(edge))
                incidences.push_back(&edge);
    };
    for (const g_node* node : members_at_location(sub, point))
        if (is_point_or_circle(node->kind())) collect(*node);
    // A point that is neither member nor fixed here is not relied on to be among the members at
    // the location, so its own edges are added separately.
    if (!is_member_or_fixed(sub, point)) collect(point);
    return incidences;
}

// The location may offer several matching incidences; the first with an entry in the sub-problem
// is returned, or null if none has one.
d_node* incidence_with(const subproblem& sub, g_node& point, const g_node& other) {
    for (const half_edge* edge : incidences_at_location(sub, point))
        if (same_cluster(edge->far_node(), other) && subproblem_has_entry(sub, edge->constraint()))
            return &edge->constraint();
    return nullptr;
}

} // namespace rkn
