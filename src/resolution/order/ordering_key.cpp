// The key by which nodes of one level take their turns: the higher, the sounder the construction.

#include "curves/pairs/axis.h"
#include "curves/placement/analyse.h"
#include "geometry/basic_geometry.h"
#include "geometry/geometry_copy.h"
#include "geometry/relations/carry.h"
#include "graph/class_ids.h"
#include "graph/constraints/derivatives/equal_derivative.h"
#include "graph/incident_queries.h"
#include "graph/node_predicates.h"
#include "graph/queries/relation_queries.h"
#include "resolution/cluster_recogniser.h"
#include "resolution/edge_tests.h"
#include "resolution/internal/structure_node.h"
#include "resolution/member_subproblem.h"
#include "resolution/order/conditioning.h"
#include "resolution/solvability/image_recogniser.h"

#include <algorithm>

namespace rkn {
namespace {

// The scale is open at both ends: `always_sound` goes to nodes whose placing needs no measuring, 0
// to those for which no conditioning can be worked out, and `last_resort` lies below that 0, so
// such circles rank behind even the unmeasured nodes.
constexpr double middling = 1.0;
constexpr double last_resort = -1.0;

// The circle passes through the point where two of its tangents meet.
bool touches_at_corner(g_node& circle) {
    // Tangents to anything but a line are gathered here too but never counted. A circle tangent to
    // two sides of a corner and coincident with their shared vertex gives a count of 2 at that
    // vertex and answers true.
    const edge_stack tangents = incident_edges(circle, d_type::tangent);
    if (tangents.size() < 2) return false;
    for (g_node* point : neighbours(circle, d_type::coincident)) {
        const edge_stack incidences = incident_edges(*point, d_type::coincident);
        const auto passes_through = [&](const half_edge* tangent) {
            return tangent->far_node().is_line() && first_edge_into_cluster(incidences, tangent->far_node());
        };
        if (std::count_if(tangents.begin(), tangents.end(), passes_through) >= 2) return true;
    }
    return false;
}

bool held_by_two_points_and_curve(const g_node& circle) {
    // Two points and a curve use up all three edges, so a single edge that doesn't measure
    // distance is enough to make the answer false.
    if (circle.incident.attached_count() != 3) return false;
    int points = 0, curves = 0;
    for (const half_edge& edge : circle.attached_edges()) {
        if (!measures_distance(edge.constraint())) continue;
        points += edge.far_node().is_point();
        curves += is_curve_node(edge.far_node());
    }
    return points == 2 && curves == 1;
}

// The edges that tie the node to the rest of the graph. A rigid cluster is placed as one body, so
// the edges of all its members are gathered and those between two members dropped. For a lone node
// `cluster` stays empty and that last test drops nothing.
edge_stack placing_edges(g_node& node) {
    node_set cluster;
    node_stack members;
    if (node.code == solve_code::rigid_cluster)
        collect_rigid_cluster(node, node.reason, cluster, members);
    else
        members.push(&node);

    edge_stack edges;
    for (const g_node* member : members) {
        for (half_edge& edge : member->attached_edges()) {
            const d_node& constraint = edge.constraint();
            if (!constraint.retired && !constraint.is(d_type::equal_radius) &&
                !constraint.is(d_type::curve_parameter) && !constraint.is(d_type::profile_tie) &&
                !cluster.is_set(edge.far_node()))
                edges.push(&edge);
        }
    }
    return edges;
}

internal_line line_midway(const g_node& a, const g_node& b, unsigned side) {
    const straight_line line = symmetry_line_of_pair(a.geometry(), b.geometry(), side);
    return {line.point, line.direction};
}

// The middle of two points on a line that passes through both.
bool is_middle_along_line(const half_edge& middle, const half_edge& other) {
    // The type is tested first because `structure()` is dereferenced next. When both ends lie on
    // the line, so does their middle, and the pair is sound without measuring.
    if (!middle.constraint().is(d_type::midpoint_centre) || !other.far_node().is_line()) return false;
    const structure_node& midpoint = *middle.constraint().structure();
    return midpoint.first().is_point() && find_coincident_in_cluster(midpoint.first(), other.far_node()) &&
           find_coincident_in_cluster(midpoint.second(), other.far_node());
}

// An end of a midpoint is measured from the middle, and the middle from the line between the ends.
pair_problem with_midpoint_locus(const half_edge& edge, std::optional<internal_line>& locus) {
    pair_problem pair = seen_from_near_end(edge);
    if (!is_midpoint_edge(edge.constraint())) return pair;
    const structure_node& midpoint = *edge.constraint().structure();
    if (edge.constraint().is(d_type::midpoint_end)) {
        pair.given = &midpoint.reference().geometry();
    } else {
        const unsigned side = edge.constraint().governing_data().current_sign().value;
        // `pair` keeps only the address of this line, so it is stored in the caller's optional,
        // which has to outlive every use of the returned problem.
        pair.given = &locus.emplace(line_midway(midpoint.first(), midpoint.second(), side));
    }
    return pair;
}

// The cases run from the special to the general. Midpoint edges must be handled before the test
// for a structure, which would otherwise call them sound without measuring them.
double key_of_two(g_node& node, half_edge& a, half_edge& b) {
    d_node &first = a.constraint(), &second = b.constraint();
    if (first.constrained_solve_flag() || second.constrained_solve_flag()) return always_sound;
    if (is_middle_along_line(a, b) || is_middle_along_line(b, a)) return always_sound;
    if (is_midpoint_edge(first) || is_midpoint_edge(second)) {
        std::optional<internal_line> locus_a, locus_b;
        return position_conditioning(with_midpoint_locus(a, locus_a), with_midpoint_locus(b, locus_b));
    }
    if (first.structure() || second.structure()) return always_sound;

    // An open radius is enough for a circle placed alone; in a rigid cluster
    // `free_circle_cluster_test` must agree as well before the radius is treated as an unknown
    // beside the position.
    const bool sized = circle_radius_open(node) && (node.code != solve_code::rigid_cluster ||
                                                    free_circle_cluster_test(node, node.reason));
    if (!sized) return position_conditioning(seen_from_near_end(a), seen_from_near_end(b));
    // When one constraint acts on the centre and the other doesn't, the fixed middling key is
    // given and nothing is measured.
    if (first.configuration() + second.configuration() == 3 ||
        first.acts_on_centre(node) != second.acts_on_centre(node))
        return middling;
    return free_circle_conditioning(seen_from_near_end(a), seen_from_near_end(b));
}

// Expects exactly four edges. A point equally far from A and B, and also from C and D, lies on the
// line midway between each pair, so its key is the conditioning of the crossing of those two
// lines. Without such a pairing, or with a constraint that has no value link, it is 0.
double key_of_equal_pairs(const g_node& point, const edge_stack& edges) {
    if (any_constraint(edges, [](const d_node& constraint) { return !constraint.value_link(); })) return 0;
    const auto pairs = match_pairs_of_four({edges[0], edges[1], edges[2], edges[3]});
    if (!pairs) return 0;
    // The matched edges come as neighbours, 0 with 1 and 2 with 3, so `i` is the first place of a
    // pair.
    const auto locus = [&](std::size_t i) {
        const half_edge &a = *(*pairs)[i], &b = *(*pairs)[i + 1];
        return line_midway(a.far_node(), b.far_node(), sign_words_relation(a.constraint(), b.constraint()));
    };
    const internal_line first = locus(0), second = locus(2);
    return position_conditioning({0, &point.geometry(), &first}, {0, &point.geometry(), &second});
}

// Two mirrored nodes are placed together, so an edge at either one helps to place both. Each is
// restated as a condition on `node`, and the two are then measured as for a single node.
double mirror_key(g_node& node) {
    const mirror_pair_edges pair(node, false);
    if (pair.placing.size() == 3)
        return member_subproblem(node, cluster_relation::identical, true).conditioning().value_or(0);
    if (pair.placing.size() != 2) return always_sound;

    // Copies, so that reflecting leaves the graph's geometry alone. The problems point into this
    // array, which must live until they are measured.
    std::array<geometry_copy, 2> images;
    std::array<pair_problem, 2> problems;
    for (std::size_t i = 0; i < 2; ++i) {
        const half_edge& edge = *pair.placing[static_cast<int>(i)];
        if (edge.far_node().is_parameter_like()) return always_sound;
        images[i].assign(edge.far_node().geometry());
        // An edge at the partner is carried over by reflecting what it leads to: if the partner is
        // 5 from A, `node` is 5 from the image of A.
        if (&edge.node() != &node)
            reflect_in_axis(images[i], pair.member->constraint().symmetry_axis()->geometry());
        problems[i] = seen_from_near_end(edge).on(node.geometry());
        problems[i].given = &images[i];
    }
    return circle_radius_open(node) ? free_circle_conditioning(problems[0], problems[1])
                                    : position_conditioning(problems[0], problems[1]);
}

} // namespace

// The solve code decides first, and the codes that return in the switch never meet the tests below
// it. The rest, split parts that are circles among them, are judged by how many edges place them.
double g_node::ordering_key() {
    switch (code) {
    case solve_code::split_part:
        if (is_circle()) break;
        return middling;
    case solve_code::split_centre:
    case solve_code::split_ellipse_part: return middling;
    case solve_code::mirror_pair: return mirror_key(*this);
    case solve_code::step_chain:
    case solve_code::step_chain_of_circles:
        return member_subproblem(*this, is_line() ? relation_class::rigid_pair : relation_class::location)
            .conditioning()
            .value_or(0);
    case solve_code::split_subproblem:
    // Nothing is measured here: the key is the `priority` already stored on the node.
    case solve_code::subproblem: return priority;
    default: break;
    }
    // Asked before the edges are counted, since a circle with two or three placing edges could
    // otherwise earn a higher key.
    if (is_circle() && (touches_at_corner(*this) || held_by_two_points_and_curve(*this))) return last_resort;
    if (is_parameter_like() || is_pattern(kind())) return always_sound;

    const edge_stack edges = placing_edges(*this);
    // Up to one edge leaves nothing to be badly conditioned against. Two are measured directly,
    // three as a subproblem, and four only for a point, where they may form two equal pairs; five
    // or more give 0.
    switch (edges.size()) {
    case 0:
    case 1: return always_sound;
    case 2: return is_ellipse() ? always_sound : key_of_two(*this, *edges[0], *edges[1]);
    case 3: return is_ellipse() ? always_sound : member_subproblem(*this, reason).conditioning().value_or(0);
    case 4: return is_point() ? key_of_equal_pairs(*this, edges) : always_sound;
    default: return 0;
    }
}

} // namespace rkn
