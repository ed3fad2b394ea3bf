/*
 * Answers how two nodes are related, mostly by scanning the half-edges of one and testing each far
 * node against the other. The coincidence queries accept any node of the other's cluster, while
 * those built on `find_constraint_to` want exactly the given node. Queries that look beyond one
 * edge walk the graph with a set of entered nodes, a component visitor or a free chain. A search
 * for a node, edge or constraint answers null when it finds nothing.
 */
#include "graph/queries/relation_queries.h"

#include "curves/search/curve_search.h"
#include "geometry/relations/identity_tests.h"
#include "graph/class_ids.h"
#include "graph/constraints/d_predicates.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/edge_walk.h"
#include "graph/incident_queries.h"
#include "graph/walks/marking_walks.h"
#include "graph/walks/search_visitors.h"
#include "resolution/internal/structure_node.h"

namespace rkn {
namespace {

// Passes null on, so that the result of a failed search can be handed straight in.
d_node* constraint_of(half_edge* edge) { return edge ? &edge->constraint() : nullptr; }

template <class Test>
d_node* find_constraint_to(edge_range edges, const g_node& other, Test test) {
    // The first match in the order of the range wins. Another node of the same cluster does not
    // count.
    for (half_edge& edge : edges)
        if (&edge.far_node() == &other && test(edge.constraint())) return &edge.constraint();
    return nullptr;
}

// The half-edges from a and from b to a geometry of the kind on which both lie.
std::pair<half_edge*, half_edge*> common_incidence(const edge_stack& of_a, g_node& b, geometry_kind kind) {
    if (of_a.empty()) return {};
    const edge_stack of_b = incident_edges(b, d_type::coincident);
    for (half_edge* from_a : of_a) {
        if (!from_a->far_node().is(kind)) continue;
        // The far node of b's edge may be another member of the cluster, so the two far nodes need
        // not be the same.
        if (half_edge* from_b = first_edge_into_cluster(of_b, from_a->far_node())) return {from_a, from_b};
    }
    return {};
}

// The caller has already matched the clusters of the far nodes, which makes the parameters
// comparable. One shared unknown settles the matter whatever its value. Otherwise both ends need a
// fixed parameter node, since values that are still free could agree by chance.
bool at_one_parameter(half_edge& a, half_edge& b) {
    const d_node& first = a.constraint();
    const d_node& second = b.constraint();
    if (is_shared_parameter(first) && is_shared_parameter(second) &&
        first.shared_unknown() == second.shared_unknown())
        return true;
    const p_node* p = p_node_at_end(a.far_node(), first);
    const p_node* q = p_node_at_end(b.far_node(), second);
    return p && q && p->is_fixed() && q->is_fixed() &&
           a.far_node().geometry().same_parameter_point(p->parameter(), q->parameter());
}

// The nodes from the far end of the half-edge to the end of its free chain.
node_stack chain_behind(const half_edge& edge) {
    // The loop goes to the end again by the first attached edge of each node and stops only on
    // that very node, so `follow_free_chain` must have taken the same way. A chain of one node
    // leaves just the far node.
    const g_node& end = follow_free_chain(edge).node();
    node_stack nodes;
    for (nodes.push(&edge.far_node()); nodes.top() != &end;)
        nodes.push(&nodes.top()->attached_edges().front().far_node());
    return nodes;
}

} // namespace

d_node* find_coincident_in_cluster(g_node& a, const g_node& b, const edge_stack* coincidences) {
    if (coincidences) return constraint_of(first_edge_into_cluster(*coincidences, b));
    return constraint_of(first_edge_into_cluster(incident_edges(a, d_type::coincident), b));
}

d_node* find_coincident_preferring_attached(g_node& a, const g_node& b, const edge_stack* coincidences) {
    const auto attached_halves = [](const half_edge* edge) {
        return edge->is_attached() + edge->partner().is_attached();
    };
    half_edge* best = nullptr;
    // A later edge must beat the best so far, so the earliest wins a tie: of edges with 1, 2 and 2
    // attached halves the second is taken.
    for (half_edge* edge : coincidences ? *coincidences : active_edges(a, d_type::coincident))
        if (same_cluster(edge->far_node(), b) && (!best || attached_halves(edge) > attached_halves(best)))
            best = edge;
    return constraint_of(best);
}

bool coincide_through_curves(g_node& a, g_node& b, d_node** direct) {
    // `direct` is written in either case, and becomes null when there is no stated coincidence.
    // Only then are the curves searched.
    d_node* stated = find_coincident_in_cluster(a, b);
    if (direct) *direct = stated;
    return stated || meet_at_one_parameter(a, b);
}

bool meet_at_one_parameter(g_node& a, g_node& b) {
    const edge_stack of_b = incident_edges(b, d_type::curve_parameter);
    for (half_edge* from_a : incident_edges(a, d_type::curve_parameter))
        for (half_edge* from_b : of_b)
            if (same_cluster(from_a->far_node(), from_b->far_node()) && at_one_parameter(*from_a, *from_b))
                return true;
    return false;
}

g_node* common_incident_line(g_node& a, g_node& b, d_node** to_a, d_node** to_b) {
    const auto [from_a, from_b] =
        common_incidence(incident_edges(a, d_type::coincident), b, geometry_kind::line);
    // On failure the outputs keep what the caller had in them.
    if (!from_a) return nullptr;
    if (to_a) *to_a = &from_a->constraint();
    if (to_b) *to_b = &from_b->constraint();
    return &from_a->far_node();
}

d_node* find_incident_edge(const g_node& node, d_type type, const g_node& other, bool attached_only) {
    return find_constraint_to(attached_only ? node.attached_edges() : node.all_edges(), other,
                              [&](const d_node& c) { return c.is(type); });
}

d_node* find_constraint_to_other_type(const g_node& node, const g_node& other, d_type unwanted) {
    return find_constraint_to(node.all_edges(), other, [&](const d_node& c) { return !c.is(unwanted); });
}

d_node* find_bundle_constraint(const g_node& node, const g_node& other) {
    return find_constraint_to(node.all_edges(), other, [](const d_node& c) { return c.bundle; });
}

bool connected_by_angular(const g_node& a, const g_node& b) {
    return find_constraint_to(a.attached_edges(), b, [](const d_node& c) { return c.is_angular(); });
}

bool same_or_identical(const g_node& a, const g_node& b) {
    return same_cluster(a, b) || geometries_identical(a.geometry(), b.geometry());
}

bool parallel_or_same_direction(const g_node& a, const g_node& b) {
    return same_direction_id(a, b) || directions_parallel(a.geometry(), b.geometry());
}

bool tangent_circle_point_coincide(const g_node& circle, const g_node& point, const d_node& tangent,
                                   const d_node& distance) {
    // Types and kinds are tested first, so the positions are compared only for a circle and a
    // point.
    return tangent.is(d_type::tangent) && distance.is(d_type::distance) && circle.is_circle() &&
           point.is_point() && points_coincide(circle.geometry(), point.geometry());
}

bool line_along_curve(const g_node& line, const g_node& curve, d_node& constraint) {
    const internal_geometry& shape = curve.geometry();
    const std::optional<double> t = constraint.data()->help_parameter_on(shape);
    if (!t) return false;
    const vec2 point = shape.point_at(*t), tangent = unit(shape.derivative_at(*t));
    // The tangent has unit length, so the cross product measures how far a direction strays
    // sideways from it. The absolute value lets the opposite direction pass too.
    const auto runs_along = [&](vec2 direction) { return std::abs(cross(direction, tangent)) <= res_zero; };
    if (!runs_along(line.geometry().line_direction())) return false;
    // One tangent cannot tell a straight curve from one that the line merely touches. So a point
    // one linear resolution to each side is put back on the curve, and the tangent there must
    // agree as well. A side where no curve point is found fails the test.
    for (const double step : {res_linear(), -res_linear()}) {
        const curve_point beside = point_curve_parameter(point + step * tangent, *t, shape);
        if (!beside || !runs_along(unit(shape.derivative_at(beside.t)))) return false;
    }
    return true;
}

bool is_midpoint_structure_between(g_node& centre, const g_node& p, const g_node& q) {
    for (half_edge* edge : incident_edges(centre, d_type::midpoint_centre)) {
        const structure_node& midpoint = *edge->constraint().structure();
        // The structure holds its ends in a given order, so p and q are tried both ways round.
        if (same_cluster(midpoint.first(), p) && same_cluster(midpoint.second(), q)) return true;
        if (same_cluster(midpoint.first(), q) && same_cluster(midpoint.second(), p)) return true;
    }
    return false;
}

g_node* single_known_line_neighbour(g_node& a, const g_node& b) {
    g_node* line = nullptr;
    for (half_edge* edge : incident_edges(a)) {
        g_node& other = edge->far_node();
        if (same_cluster(other, b) || !(other.is(node_status::well_defined) || other.is_fixed_geometry()))
            continue;
        // A second known neighbour spoils the answer just as one that is not a line does.
        if (line || !other.is_line()) return nullptr;
        line = &other;
    }
    return line;
}

half_edge* line_through_point_towards(g_node& a, const g_node& b, vec2 point, d_type direction) {
    for (half_edge& edge : a.attached_edges()) {
        g_node& line = edge.far_node();
        if (!line.is_line() || !edge.holder().is(a.is_point() ? d_type::coincident : d_type::tangent))
            continue;
        if (distance(line.geometry().line_point(), point) > res_linear()) continue;
        if (direction == d_type::parallel ? !directions_parallel(line.geometry(), b.geometry())
                                          : !directions_perpendicular(line.geometry(), b.geometry()))
            continue;
        // The positions fit, so the constraints must now bear them out. Even when `direction` asks
        // for a perpendicular line, the edge sought from its bundle to b is a parallel.
        edge_stack leaving;
        constraint_mask_visitor visitor(leaving, relation_class::bundle);
        visit_component(line, visitor);
        for (const half_edge* other : leaving)
            if (other->holder().is(d_type::parallel) && &other->far_node() == &b) return &edge;
    }
    return nullptr;
}

bool path_through_points(g_node& a, const g_node& b, constraint_stack* distances) {
    if (!a.is_line()) return false;
    if (&a == &b) return true;
    node_set entered;
    entered.set(a);
    for (edge_walk walk(a.attached_edges()); half_edge* edge = walk.next();) {
        d_node& c = edge->constraint();
        g_node& other = edge->far_node();
        // `entered.set` comes last, so a line is marked only when an accepted constraint reaches
        // it. It fails for a line already entered, which ends loops; a second distance to such a
        // line is therefore not collected.
        if (!(c.is(d_type::coincident) || c.is(d_type::distance)) || !other.is_line() || !entered.set(other))
            continue;
        // Distances on branches that lead nowhere are kept too, so the list is not the path, and
        // it may be filled although the answer is false.
        if (distances && c.is(d_type::distance)) distances->push(&c);
        if (&other == &b) return true;
        walk.descend(other.attached_edges());
    }
    return false;
}

g_node* find_fixed_direction_reference(g_node& node, constraint_stack* path, bool follow_proxy) {
    node_set entered;
    // Starts empty, because `enter` supplies the edges, those of the first node included.
    edge_walk walk({nullptr, 0});
    // Enters a node and what it stands for, and answers the first of them that is fixed.
    const auto enter = [&](g_node* reached) -> g_node* {
        for (; reached && entered.set(*reached); reached = follow_proxy ? reached->proxied_node() : nullptr) {
            if (reached->is_fixed_geometry()) return reached;
            walk.descend(reached->attached_edges());
        }
        return nullptr;
    };
    g_node* found = enter(&node);
    // The walk is not advanced once a reference is found, so its steps still end with the edge
    // that reached it. If the node itself is fixed there are no steps, and the path gains nothing.
    while (half_edge* edge = found ? nullptr : walk.next()) {
        const d_node& c = edge->constraint();
        if (c.bundle || is_angular_d_type(c.type())) found = enter(&edge->far_node());
    }
    if (found && path) walk.for_each_step([&](half_edge& step) { path->push(&step.constraint()); });
    return found;
}

std::optional<vec2> fixed_direction_of_line(g_node& line) {
    const g_node* reference = line.is_line() ? find_fixed_direction_reference(line) : nullptr;
    // Angular constraints may lead to a reference at some other angle, and that gives the line no
    // direction here.
    if (!reference || !same_or_opposite_direction_id(line, *reference)) return std::nullopt;
    const vec2 direction = reference->geometry().generic_direction();
    return same_direction_id(line, *reference) ? direction : perp(direction);
}

chain_ends chain_meet(const half_edge& first, const half_edge& second) {
    const node_stack a = chain_behind(first), b = chain_behind(second);
    if (a.top() == b.top()) {
        // The chains are compared from their common end backwards, starting at 1 because the tops
        // agree. For P, Q, R, E and S, R, E the nodes E and R agree but Q and S differ, so
        // `shared` is 2 and R is answered twice.
        int shared = 1;
        while (shared < a.size() && shared < b.size() && a[shared] == b[shared]) ++shared;
        return {a[shared - 1], a[shared - 1]};
    }
    // With different ends, each node is tried against the end of the other chain, those nearest
    // the half-edge first. The first chain takes precedence.
    for (g_node* node : a.oldest_first())
        if (component_link(*node, *b.top(), true)) return {node, b.top()};
    for (g_node* node : b.oldest_first())
        if (component_link(*node, *a.top(), true)) return {a.top(), node};
    return {a.top(), b.top()};
}

} // namespace rkn
