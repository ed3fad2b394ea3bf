/*
 * Gathers groups of nodes by following half-edges from a start node, and marks or stamps what it
 * reaches. Two schemes do the walking: an edge walk that descends into each newly entered node,
 * and a stack of waiting nodes for groups that also spread through bundles or proxies. Each
 * function keeps its own set of reached nodes, so cycles end and a node reached twice is handled
 * once. Reading a node stack goes from the newest entry to the oldest, and several results depend
 * on that order.
 */
#include "graph/queries/collections.h"

#include "curves/measure/dependence.h"
#include "geometry/internal_geometry.h"
#include "graph/constraints/d_predicates.h"
#include "graph/edge_walk.h"
#include "graph/incident_queries.h"
#include "graph/walks/marking_walks.h"
#include "kinds/splines/spline_node.h"
#include "kinds/splines/spline_queries.h"
#include "partition/partition.h"

#include <algorithm>

namespace rkn {
namespace {

// `crosses` reads the half-edge's copy of its constraint's kind, so that the constraint itself is read only
// where the host's constraints alone may be crossed.
template <class Crosses>
void collect_joined(g_node& start, node_stack* nodes, edge_stack* crossed, const half_edge* arrived_by,
                    bool host_only, Crosses crosses) {
    // The half-edge is compared by address, so just this one crossing is refused. The node behind
    // it can still be entered by another route.
    const auto joins = [&](const half_edge& edge) {
        return &edge != arrived_by && crosses(edge) &&
               !(host_only && is_internal_constraint(edge.constraint()));
    };
    // The start goes in before the early return, so a node that is joined to nothing still yields
    // itself.
    if (nodes) nodes->push(&start);
    // Most nodes are joined to nothing, and are done without a mark or a walk.
    const edge_range edges = start.attached_edges();
    if (std::none_of(edges.begin(), edges.end(), joins)) return;
    node_set entered;
    entered.set(start);
    for (edge_walk walk(edges); half_edge* edge = walk.next();) {
        // The join test must come first, because setting the mark is a side effect. A node marked
        // through an edge that may not be crossed would be refused later, when an admissible edge
        // leads to it.
        if (!joins(*edge) || !entered.set(edge->far_node())) continue;
        // Records the edge by which each new node was entered, not those that close a cycle. A
        // triangle of three joined nodes gives three nodes and two edges.
        if (crossed) crossed->push(edge);
        if (nodes) nodes->push(&edge->far_node());
        walk.descend(edge->far_node().attached_edges());
    }
}

// Works one bundle at a time, and queues the proxies of its members so that their bundles get the
// same verdict. The marks outlast the rounds while the member stack is new for each, so a bundle
// met again through a proxy can be told from a fresh one.
void set_bundle_verdict(g_node& node, node_status status, int code) {
    node_set done;
    node_stack waiting;
    for (waiting.push(&node); !waiting.empty();) {
        node_stack bundle;
        mark_component(*waiting.pop(), done, &bundle);
        for (g_node* member : bundle) {
            member->set_status(status);
            member->under_defined.current = code;
            for (g_node* proxy : member->sub_nodes()) waiting.push(proxy);
        }
    }
}

// A dependence has the dependent curve as its first node and the driver as its second. A half-edge
// that is the constraint's first edge therefore looks from the curve towards its driver.
bool is_driven_by_far_node(const half_edge& edge) {
    return edge.constraint().is_dependence() && &edge.constraint().first_edge() == &edge;
}

bool drives_far_node(const half_edge& edge) { return is_driven_by_far_node(edge.partner()); }

// Hands each node that drives a dependent curve to `each`, in the order of the curve's edges.
template <class Each>
void for_each_driver(g_node& curve, Each each) {
    // Other kinds have no drivers to report, so the callback is not called for them.
    if (!curve.is_parametric_or_spline()) return;
    for (half_edge& edge : curve.attached_edges())
        if (is_driven_by_far_node(edge)) each(edge.far_node());
}

} // namespace

// Unlike the walk in collect_bundle_nodes, this reads the bundle flag on the constraint itself and
// starts from all edges of each node, attached or not.
void collect_bundle_component(g_node& node, node_stack& nodes) {
    node_set entered;
    entered.set(node);
    nodes.push(&node);
    for (edge_walk walk(node.all_edges()); half_edge* edge = walk.next();) {
        if (!edge->constraint().bundle || !entered.set(edge->far_node())) continue;
        nodes.push(&edge->far_node());
        walk.descend(edge->far_node().all_edges());
    }
}

void collect_bundle_nodes(g_node& node, node_stack& nodes, edge_stack* crossed, const half_edge* arrived_by,
                          bool host_only) {
    // With no bundle edges possible the node is its own bundle, and `crossed` stays as it was.
    if (!node.may_have_bundle_edges()) return nodes.push(&node);
    collect_joined(node, &nodes, crossed, arrived_by, host_only,
                   [](const half_edge& edge) { return edge.is_bundle(); });
}

node_stack bundle_nodes(g_node& node) {
    node_stack nodes;
    collect_bundle_nodes(node, nodes);
    return nodes;
}

// Either stack may be null, for a caller that wants just the nodes or just the edges crossed.
void collect_parallel_nodes(g_node& node, node_stack* nodes, edge_stack* crossed, const half_edge* arrived_by,
                            bool host_only) {
    collect_joined(node, nodes, crossed, arrived_by, host_only,
                   [](const half_edge& edge) { return edge.is(d_type::parallel); });
}

void set_bundle_under_defined(g_node& node, int code) {
    set_bundle_verdict(node, node_status::under_defined, code);
}

// Walks attached bundle edges, engine-made ones included, but does not go on to proxies as the
// status verdict does.
void set_bundle_level(g_node& node, int value) {
    for (g_node* member : bundle_nodes(node)) member->number = value;
}

void collect_concentric_group(g_node& node, bool attached_only, node_stack& nodes) {
    node_set reached;
    node_stack waiting;
    for (waiting.push(&node); !waiting.empty();) {
        g_node& next = *waiting.pop();
        // Marking covers a whole bundle while one node stands for it. If two nodes of a bundle are
        // both waiting, the first taken is pushed and the second is dropped here.
        if (reached.is_set(next)) continue;
        mark_component(next, reached);
        nodes.push(&next);
        const edge_stack edges =
            attached_only ? incident_edges(next, d_type::concentric) : active_edges(next, d_type::concentric);
        for (half_edge* edge : edges.oldest_first()) waiting.push(&edge->far_node());
    }
}

void mark_dependence_neighbours(g_node& node, node_stack& drivers, bool with_detached) {
    node_set reached;
    node_stack found;
    // The choice of detached edges applies to the node's own edges. Behind a parametric curve the
    // walk follows attached edges alone.
    for (edge_walk walk(with_detached ? node.all_edges() : node.attached_edges());
         half_edge* edge = walk.next();) {
        if (!edge->constraint().is_dependence()) continue;
        g_node& driver = edge->constraint().second();
        if (!reached.set(driver)) continue;
        // A parametric curve is not reported as a driver. The walk goes through it to whatever
        // drives it in turn.
        if (driver.is(geometry_kind::parametric))
            walk.descend(driver.attached_edges());
        else
            found.push(&driver);
    }
    drivers.clear();
    // Reading `found` newest first and pushing again reverses it, so the driver found first ends
    // on top of the caller's stack.
    for (g_node* driver : found) drivers.push(driver);
}

void collect_dependants(g_node& node, node_stack& nodes) {
    node_set reached;
    // The start is marked but not pushed, so it stays out of the result even if a chain of
    // dependences leads back to it.
    reached.set(node);
    for (edge_walk walk(node.attached_edges()); half_edge* edge = walk.next();) {
        if (!drives_far_node(*edge) || !reached.set(edge->far_node())) continue;
        nodes.push(&edge->far_node());
        walk.descend(edge->far_node().attached_edges());
    }
}

// Searches towards the drivers, never towards the dependants, and stops at the first node whose
// transform is not negligible. A driver shared by two curves is examined once.
bool depends_on_chain(g_node& node) {
    node_set reached;
    node_stack waiting;
    for (waiting.push(&node); !waiting.empty();) {
        g_node& next = *waiting.pop();
        if (!reached.set(next)) continue;
        if (!next.mode_transform_negligible()) return true;
        for (half_edge& edge : next.attached_edges())
            if (is_driven_by_far_node(edge)) waiting.push(&edge.far_node());
        for (g_node* proxy : next.sub_nodes()) waiting.push(proxy);
    }
    return false;
}

void invalidate_dependence_component(g_node& node) {
    node_stack curves;
    // The dependants do not include the node itself, so it is pushed by hand. Parameter-like nodes
    // are passed over when the caches are cleared.
    curves.push(&node);
    collect_dependants(node, curves);
    for (const g_node* curve : curves)
        if (!curve->is_parameter_like()) curve->geometry().cache_clear();
}

void collect_sub_node_tree(g_node& node, node_stack& nodes) {
    node_stack waiting, parents_first;
    for (waiting.push(&node); !waiting.empty();) {
        parents_first.push(waiting.pop());
        for (g_node* proxy : parents_first.top()->sub_nodes()) waiting.push(proxy);
    }
    // Parents were stacked before their proxies, and reading newest first turns that round. For N
    // with proxies P and Q, where P has proxy R, the stack may hold N, Q, P, R and the caller
    // receives R, P, Q, N.
    for (g_node* member : parents_first) nodes.push(member);
}

// Begins at the original, so a proxy and its original give the same answer. A set already in the
// caller's stack is not added again.
void collect_parent_sets(g_node& node, node_stack& sets) {
    const auto add_set_of = [&](const g_node& member) {
        if (g_node* set = member.parent_set(); set && !sets.contains(set)) sets.push(set);
    };
    add_set_of(node.original_node());
    for (const g_node* proxy : node.original_node().sub_nodes()) add_set_of(*proxy);
}

// On false the stack may already hold the original and some proxies, so the caller must not take
// it for a complete list.
bool collect_set_objects(g_node& set, node_stack& sets) {
    g_node& original = set.original_node();
    if (!original.is_set()) return false;
    sets.push(&original);
    for (g_node* proxy : original.sub_nodes()) {
        if (!proxy->is_set()) return false;
        sets.push(proxy);
    }
    return true;
}

// No marks are kept, so a profile tied to the node by two edges is pushed twice. A node that is
// itself a profile collects nothing.
void collect_profile_neighbours(g_node& node, node_stack& profiles, bool attached_only) {
    if (node.is(geometry_kind::profile)) return;
    for (half_edge& edge : attached_only ? node.attached_edges() : node.all_edges())
        if (edge.holder().is(d_type::profile_tie)) profiles.push(&edge.far_node());
}

// Marks the direct drivers of a curve, or the whole bundle of each. Drivers of drivers and the
// curve itself are not sought.
void g_node::mark_drivers(traversal_mark& mark, bool with_bundles) {
    for_each_driver(*this, [&](g_node& driver) {
        if (with_bundles)
            mark_component(driver, mark);
        else
            mark.set(driver);
    });
}

// Must be given the same `with_bundles` as the marking call. It clears a driver's mark whoever set
// it, so a mark from before that call is lost as well.
void g_node::unmark_drivers(traversal_mark& mark, bool with_bundles) {
    for_each_driver(*this, [&](g_node& driver) {
        if (with_bundles)
            unmark_component(driver, mark);
        else
            mark.clear(driver);
    });
}

} // namespace rkn
