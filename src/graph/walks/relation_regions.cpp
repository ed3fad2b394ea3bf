/*
 * Walks the constraint graph outwards from one node and pushes what it finds onto the caller's
 * stacks, which are not cleared first. The region collectors share one walk and differ in which
 * half-edges they keep; the other searches run their own loops, with their own tests of which
 * constraints to follow. Each walk records the nodes it has reached, so loops in the graph end.
 * Only the end-test search keeps that record in a mark of the caller's, and leaves it set.
 */
#include "graph/walks/relation_regions.h"

#include "graph/constraints/d_predicates.h"
#include "graph/edge_walk.h"
#include "graph/incident_queries.h"
#include "graph/node_predicates.h"
#include "kinds/offsets/offset_tree.h"
#include "resolution/proxy/internal_unknown.h"

#include <functional>

namespace rkn {
namespace {

// Enters each node of the region around `start` once, in the order of the walk, and hands it to `entered`
// with the nodes entered so far, itself among them.
template <class Entered>
void walk_region(g_node& start, relation_class region, Entered entered) {
    node_set inside;
    const auto enter = [&](g_node& node) {
        if (!inside.set(node)) return false;
        // The node is already in the set here, so an edge from it to itself does not count as
        // leading out.
        entered(node, inside);
        return true;
    };
    enter(start);
    for (edge_walk walk(start.attached_edges()); half_edge* edge = walk.next();)
        if (edge->merges(region) && enter(edge->far_node())) walk.descend(edge->far_node().attached_edges());
}

template <class Wanted>
void collect_boundary(g_node& start, relation_class region, bool with_detached, edge_stack& boundary,
                      Wanted wanted) {
    walk_region(start, region, [&](g_node& node, node_set& inside) {
        for (half_edge& edge : with_detached ? node.all_edges() : node.attached_edges()) {
            d_node& c = edge.constraint();
            // Suppose A and B are joined by the class and also by another wanted constraint.
            // Entering A first pushes its half of that constraint, as B is not inside yet;
            // entering B then pushes nothing for it, as A is.
            if (!inside.is_set(edge.far_node()) && !c.merges(region) && wanted(c, inside))
                boundary.push(&edge);
        }
    });
}

} // namespace

void collect_region_boundary(g_node& node, relation_class region, edge_stack& boundary) {
    collect_boundary(node, region, false, boundary, [](d_node&, traversal_mark&) { return true; });
}

void collect_region_exits(g_node& node, relation_class region, node_stack& exits) {
    walk_region(node, region, [&](g_node& member, const node_set& inside) {
        for (half_edge& edge : member.attached_edges())
            if (!inside.is_set(edge.far_node()) && !edge.constraint().merges(region)) {
                exits.push(&member);
                return;
            }
    });
}

void collect_region_boundary(g_node& node, relation_class region, d_type type, edge_stack& boundary) {
    collect_boundary(node, region, false, boundary, [&](d_node& c, traversal_mark&) { return c.is(type); });
}

void collect_active_region_boundary(g_node& node, relation_class region, d_type type, edge_stack& boundary) {
    // Only the boundary takes detached half-edges; the region itself still grows over attached
    // ones alone.
    collect_boundary(node, region, true, boundary, [&](d_node& c, traversal_mark&) {
        return c.is(type) && !is_between_fixed_or_redundant(c);
    });
}

bool find_relation_bit_path(g_node& node, const g_node& target, relation_class through,
                            constraint_stack& path, bool skip_fixed, const half_edge* arrived_by) {
    node_set entered;
    entered.set(node);
    for (edge_walk walk(node.all_edges()); half_edge* edge = walk.next();) {
        const d_node& c = edge->constraint();
        g_node& other = edge->far_node();
        if (edge == arrived_by || walk.is_way_back() || edge->both_detached() || c.retired ||
            !c.merges(through))
            continue;
        if (skip_fixed && edge->node().is_fixed_geometry() && other.is_fixed()) continue;
        // Tested before the entered set, so a target equal to the start can be found by a loop
        // that leads back to it.
        if (&other == &target) {
            // path_at counts back from the edge in hand: at depth 2, index 2 is the first step and
            // index 0 the edge to the target.
            for (int i = walk.depth(); i >= 0; --i) path.push(&walk.path_at(i).constraint());
            return true;
        }
        if (entered.set(other)) walk.descend(other.all_edges());
    }
    return false;
}

void collect_by_end_test(g_node& node, node_stack& nodes, cluster_relation relation, traversal_mark& mark,
                         const std::function<bool(g_node&)>& refused) {
    node_stack waiting;
    for (waiting.push(&node); !waiting.empty();) {
        g_node& next = *waiting.pop();
        // Marked when popped, not when pushed: a node may wait several times but is taken once.
        // One that the caller had marked before is neither pushed nor gone through.
        if (!mark.set(next)) continue;
        nodes.push(&next);
        if (next.is_offset_node() || !next.offsets().empty())
            collect_offset_tree(next.offset_root_node(), waiting, true);
        // Held aside to turn the order round: for edges to a, b and c, c goes onto the waiting
        // stack first and a last, so a is taken next.
        node_stack joined;
        for (half_edge& edge : next.attached_edges())
            if (d_end_test_by_kind(edge.constraint(), relation) && !(refused && refused(edge.far_node())))
                joined.push(&edge.far_node());
        for (g_node* other : joined) waiting.push(other);
    }
}

// Gives component_search the attached edges to go on over; returning true has it check the shared
// unknowns behind them as well.
bool g_node::search_edges(edge_stack& edges) {
    for (half_edge& edge : attached_edges()) edges.push(&edge);
    return true;
}

bool component_search(g_node& node, node_stack& known, const g_node* arrived_from, edge_stack* crossed) {
    struct step {
        half_edge* edge;
        bool asks_unknown;
    };
    stack<step> waiting;
    const auto go_on_from = [&](g_node& from) {
        edge_stack edges;
        const bool asks_unknowns = from.search_edges(edges);
        for (half_edge* edge : edges) waiting.push({edge, asks_unknowns});
    };
    node_set reached;
    reached.set(node);
    for (go_on_from(node); !waiting.empty();) {
        const auto [edge, asks_unknown] = waiting.pop();
        g_node& other = edge->far_node();
        if (&other == arrived_from || !reached.set(other)) continue;
        if (crossed) crossed->push(edge);
        if (!other.is(geometry_kind::structure) && is_known_node(other))
            known.push(&other);
        else
            go_on_from(other);
        if (!asks_unknown || !is_shared_distance(edge->constraint())) continue;
        g_node& length = *edge->constraint().shared_unknown();
        // What was pushed to known and crossed so far stays there.
        if (!is_known_node(length)) return false;
        known.push(&length);
    }
    return true;
}

void collect_line_component(g_node& line, node_stack& lines, d_type direction) {
    if (!line.is_line()) return;
    node_set reached, wanted;
    const auto take = [&](g_node& node) { wanted.set(node), lines.push(&node); };
    reached.set(line);
    if (direction == d_type::parallel) take(line);
    for (edge_walk walk(line.attached_edges()); half_edge* edge = walk.next();) {
        const d_node& c = edge->constraint();
        g_node& other = edge->far_node();
        const bool turns = c.is(d_type::perpendicular);
        if (!(turns || c.bundle || c.is(d_type::parallel)) || !other.is_line() || !reached.set(other))
            continue;
        // A perpendicular flips whether a line is wanted; a parallel or bundle edge keeps it.
        // Asked for perpendiculars, the start is not wanted, so a perpendicular from it gives
        // false != true and the line is taken; another perpendicular from there gives true != true
        // and the next line is not.
        if (wanted.is_set(edge->node()) != turns) take(other);
        walk.descend(other.attached_edges());
    }
}

bool find_fixed_through_concentric(g_node& node, const g_node* target, node_stack* nodes,
                                   constraint_stack* constraints) {
    edge_stack path; // the first step on top
    node_set entered;
    entered.set(node);
    // A start that is itself fixed leaves the path empty: no edge is tried, and only the start
    // goes to nodes.
    bool found = node.is_fixed_geometry();
    for (edge_walk walk(node.attached_edges()); half_edge* edge = found ? nullptr : walk.next();) {
        const d_node& c = edge->constraint();
        if (!(c.bundle || c.is(d_type::concentric)) || !entered.set(edge->far_node())) continue;
        found = edge->far_node().is_fixed_geometry();
        for (int i = 0; found && i <= walk.depth(); ++i) path.push(&walk.path_at(i));
        walk.descend(edge->far_node().attached_edges());
    }
    if (!found) return false;
    bool passes_target = !target;
    for (half_edge* edge : path) {
        passes_target = passes_target || &edge->far_node() == target;
        if (nodes) nodes->push(&edge->far_node());
        if (constraints) constraints->push(&edge->constraint());
    }
    if (nodes) nodes->push(&node);
    // False can also mean that the path found misses the target; nodes and constraints are filled
    // all the same.
    return passes_target;
}

} // namespace rkn
