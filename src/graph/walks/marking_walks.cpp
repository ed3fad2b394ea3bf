/*
 * Walks the constraint graph from a node to mark, collect or search for the nodes that certain
 * constraints connect with it. The shared walkers take a test for the half-edges to cross, and
 * those that mark also take a claim that accepts a node once. A caller's mark therefore doubles as
 * the record of visited nodes, and a node already marked stops the walk there. The searches for a
 * fixed node or a point keep their own sets and leave the caller's marks alone. Spreading levels
 * works on the nodes' numbers instead.
 */
#include "graph/walks/marking_walks.h"

#include "graph/class_ids.h"
#include "graph/constraints/d_predicates.h"
#include "graph/constraints/kinds/relation.h"
#include "graph/edge_walk.h"
#include "graph/graph_revision.h"
#include "graph/node_predicates.h"
#include "graph/queries/configuration_tests.h"
#include "resolution/cluster_recogniser.h"

#include <deque>

namespace rkn {
namespace {

// Enters, depth first, each node that `claim` takes, across the attached constraints that `crosses` accepts.
template <class Crosses, class Claim>
void spread(g_node& start, Crosses crosses, Claim claim) {
    if (!claim(start)) return;
    // The test comes before the claim, so a node refused across one constraint can still be
    // claimed across another.
    for (edge_walk walk(start.attached_edges()); half_edge* edge = walk.next();)
        if (crosses(*edge) && claim(edge->far_node())) walk.descend(edge->far_node().attached_edges());
}

// The same for a `crosses` without side effects. Most nodes have no edge that it accepts, and are claimed
// without setting up a walk. Where one does, the walk takes up the start's ring at it, as the half-edges
// before it cross nothing: no part of the ring is read twice.
template <class Crosses, class Claim>
void spread_by_test(g_node& start, Crosses crosses, Claim claim) {
    const edge_range ring = start.attached_edges();
    int left = ring.size(); // of the start's ring, after the half-edge in hand
    for (half_edge& first : ring) {
        --left;
        if (!crosses(first)) continue;
        if (!claim(start)) return;
        // The walk gets just the rest of the ring. In a ring of five whose third half-edge crosses
        // first, two are left.
        edge_walk walk(edge_range(first.next_member(), left));
        if (claim(first.far_node())) walk.descend(first.far_node().attached_edges());
        while (half_edge* edge = walk.next())
            if (crosses(*edge) && claim(edge->far_node())) walk.descend(edge->far_node().attached_edges());
        return;
    }
    // No half-edge crosses, so the start is the whole result.
    claim(start);
}

// The claim keeps a reference to the mark, which must outlive it. The stack may be null when only
// marks are wanted.
auto marking(traversal_mark& mark, node_stack* nodes) {
    return [&mark, nodes](g_node& node) {
        if (!mark.set(node)) return false;
        if (nodes) nodes->push(&node);
        return true;
    };
}

auto unmarking(traversal_mark& mark) {
    // Clearing the mark makes the claim refuse the node the next time, which ends the walk just as
    // setting does when marking.
    return [&mark](g_node& node) { return mark.is_set(node) && (mark.clear(node), true); };
}

auto bundle_edges_but(const half_edge* avoided) {
    // Only this one half-edge is barred, not the other half of its constraint; null bars nothing.
    return [avoided](half_edge& edge) { return &edge != avoided && edge.is_bundle(); };
}

bool is_clusterable(half_edge& edge) { return d_node_clusterable(edge.constraint()); }

bool relates_directions(half_edge& edge) {
    if (!edge.is(d_type::parallel) && !edge.is(d_type::perpendicular)) return false;
    d_node& c = edge.constraint();
    // A retired constraint still relates the directions although it is detached, which is why the
    // walk below reads all edges and not just the attached ones.
    return (c.retired || edge.is_attached()) && (!c.walk_through() || c.relation()->closure());
}

template <class Claim>
bool spread_over_directions(g_node& start, Claim claim) {
    // A start that was claimed earlier is reported as a closed loop too.
    if (!claim(start)) return true;
    bool closed_loop = false;
    for (edge_walk walk(start.all_edges()); half_edge* edge = walk.next();) {
        // Going back over the constraint just crossed would meet a claimed node and look like a
        // loop. With a parallel to b and b perpendicular to c there is none; a further relation
        // between c and a closes one.
        if (walk.is_way_back() || !relates_directions(*edge)) continue;
        if (claim(edge->far_node()))
            walk.descend(edge->far_node().all_edges());
        else
            closed_loop = true;
    }
    return closed_loop;
}

template <class Crosses>
g_node* find_fixed(g_node& start, Crosses crosses) {
    // The start counts as found before any crossing test is asked.
    if (start.is_fixed_geometry()) return &start;
    node_set entered;
    entered.set(start);
    for (edge_walk walk(start.attached_edges()); half_edge* edge = walk.next();) {
        g_node& other = edge->far_node();
        if (!crosses(*edge) || !entered.set(other)) continue;
        if (other.is_fixed_geometry()) return &other;
        walk.descend(other.attached_edges());
    }
    return nullptr;
}

// By how much the level grows across a constraint; nothing when it does not spread.
std::optional<int> level_step(const half_edge& edge, bool from_marked) {
    switch (edge.holder_type()) {
    case d_type::distance:
    case d_type::angle: return 0;
    case d_type::parallel:
    case d_type::perpendicular:
    case d_type::symmetric:
    case d_type::equal_radius:
    case d_type::patterned:
    case d_type::symmetry_member:
    case d_type::symmetry_axis:
    case d_type::pattern_member:
    case d_type::equal_major_radius:
    case d_type::equal_minor_radius: return std::nullopt;
    // A bundle costs nothing, unless the walk leaves a marked node, where it costs one level like
    // other constraints.
    default: return edge.is_bundle() && !from_marked ? 0 : 1;
    }
}

// A source is a moved node, or one with an attached radius or dimension; `propagate_level` puts it
// back to level 1.
bool is_level_source(const g_node& node) {
    if (node.is_moved() || !node.radius_edges.attached().empty()) return true;
    for (half_edge& edge : node.attached_edges())
        if (is_dimension_d_type(edge.holder_type())) return true;
    return false;
}

} // namespace

void mark_component(g_node& node, traversal_mark& mark, node_stack* nodes, const half_edge* arrived_by) {
    if (!node.may_have_bundle_edges()) {
        marking(mark, nodes)(node);
        return;
    }
    spread_by_test(node, bundle_edges_but(arrived_by), marking(mark, nodes));
}

void unmark_component(g_node& node, traversal_mark& mark, const half_edge* arrived_by) {
    // Without bundle edges the node is its own component, and no ring need be read.
    if (!node.may_have_bundle_edges()) {
        unmarking(mark)(node);
        return;
    }
    spread_by_test(node, bundle_edges_but(arrived_by), unmarking(mark));
}

node_stack marked_component(g_node& node) {
    // The set starts empty, so the result holds at least the node itself.
    node_set mark;
    node_stack nodes;
    mark_marked_component(node, mark, &nodes);
    return nodes;
}

void mark_marked_component(g_node& node, traversal_mark& mark, node_stack* nodes) {
    spread_by_test(node, is_clusterable, marking(mark, nodes));
}

// Returns the first point met, which depends on the start when the group has several.
g_node* walk_linked_nodes(g_node& node) {
    if (node.is_point()) return &node;
    node_set entered;
    entered.set(node);
    for (edge_walk walk(node.all_edges()); half_edge* edge = walk.next();) {
        g_node& other = edge->far_node();
        if (!edge->merges(relation_class::location) || !entered.set(other)) continue;
        if (other.is_point()) return &other;
        walk.descend(other.all_edges());
    }
    return nullptr;
}

g_node* linked_point_finder::operator()(g_node& node) {
    if (node.is_point()) return &node;
    // Stored answers are keyed by node address and hold only while the graph keeps its revision.
    if (revision_ != graph_revision) found_.clear(), revision_ = graph_revision;
    const auto known = found_.find(&node);
    const found answer = known != found_.end() ? known->second : walk_group(node);
    // An answer is shared when the group has one point or none, as it is then the same from each
    // member. With more points the walk is done again from this node, so that the result does not
    // depend on who asked first.
    return answer.shared ? answer.point : walk_linked_nodes(node);
}

// The walk of `walk_linked_nodes`, gone on to the end of the group. Constraints are found in the rings of
// both their ends, attached or not, so the walk reaches the same group from each member.
linked_point_finder::found linked_point_finder::walk_group(g_node& start) {
    node_set entered;
    entered.set(start);
    node_stack group;
    group.push(&start);
    for (edge_walk walk(start.all_edges()); half_edge* edge = walk.next();) {
        g_node& other = edge->far_node();
        if (!edge->merges(relation_class::location) || !entered.set(other)) continue;
        group.push(&other);
        walk.descend(other.all_edges());
    }
    int points = 0;
    g_node* point = nullptr;
    for (g_node* member : group)
        if (member->is_point()) ++points, point = member;
    const found answer{points <= 1, point};
    // A group below the limit is not stored and is walked again at the next call.
    if (group.size() >= small_group)
        for (const g_node* member : group) found_[member] = answer;
    return answer;
}

bool mark_direction_component(g_node& node, traversal_mark& mark) {
    return spread_over_directions(node, marking(mark, nullptr));
}

void collect_rigid_group(g_node& node, traversal_mark& mark, node_stack& nodes, edge_stack& boundary) {
    node_stack waiting;
    for (waiting.push(&node); !waiting.empty();) {
        g_node& next = *waiting.pop();
        // Nodes are marked when taken out, not when put in, so one can wait several times and is
        // dropped after the first.
        if (!mark.set(next)) continue;
        nodes.push(&next);
        for (g_node* proxy : next.sub_nodes()) waiting.push(proxy);
        for (half_edge& edge : next.all_edges()) {
            const d_node& c = edge.constraint();
            g_node& other = edge.far_node();
            if (edge.both_detached()) continue;
            // A concentric constraint is crossed to a circle only if that circle has a radius
            // value. Otherwise it is neither crossed nor counted as boundary.
            if (c.bundle || (c.is(d_type::concentric) && (!other.is_circle() || radius_node_value(other))))
                waiting.push(&other);
            else if (!c.is(d_type::concentric) && edge.is_attached())
                boundary.push(&edge);
        }
    }
}

void collect_implied_parallels(g_node& node, constraint_stack& parallels) {
    node_set entered;
    const auto collect_or_cross = [&](half_edge& edge) {
        d_node& c = edge.constraint();
        if (!same_cluster(edge.node(), edge.far_node())) return false;
        // A constraint can be met from both ends; taking it at its first half only collects it
        // once. This collecting is a side effect, so `spread_by_test` would not do here.
        if (c.is(d_type::parallel) && is_internal_constraint(c) && &c.first_edge() == &edge)
            parallels.push(&c);
        return d_node_clusterable(c);
    };
    spread(node, collect_or_cross, marking(entered, nullptr));
}

g_node* find_fixed_through_bundles(g_node& node, const g_node* avoided) {
    if (!node.may_have_bundle_edges()) return node.is_fixed_geometry() ? &node : nullptr;
    // The avoided node is never entered, but the start is not compared with it.
    return find_fixed(node, [&](half_edge& edge) { return edge.is_bundle() && &edge.far_node() != avoided; });
}

bool reaches_fixed_through_bundles(g_node& node) {
    return find_fixed(node, [](half_edge& edge) {
        if (edge.is_bundle()) return true;
        const d_node& c = edge.constraint();
        // A distance between two lines also carries fixedness, unless its value is linked.
        return edge.is(d_type::distance) && is_line_line_constraint(c) && !c.value_link();
    });
}

g_node* find_fixed_through_mask(g_node& node, relation_class through, const traversal_mark* avoided) {
    // A start in the avoided mark gives null even if it is fixed itself.
    if (avoided && avoided->is_set(node)) return nullptr;
    return find_fixed(node, [&](half_edge& edge) {
        return edge.merges(through) && !(avoided && avoided->is_set(edge.far_node()));
    });
}

d_node* first_link_into_mark(const node_stack& nodes, const traversal_mark& mark) {
    for (const g_node* node : nodes)
        for (half_edge& edge : node->attached_edges())
            if (mark.is_set(edge.far_node())) return &edge.constraint();
    return nullptr;
}

d_node* component_link(g_node& a, g_node& b, bool both_ways) {
    node_set in_a, in_b;
    node_stack of_a, of_b;
    collect_rigid_cluster(a, cluster_relation::identical, in_a, of_a);
    collect_rigid_cluster(b, cluster_relation::identical, in_b, of_b);
    d_node* joining = first_link_into_mark(of_a, in_b);
    // Each search reads only half-edges attached on its own side, so the second can find a
    // constraint that is attached at the other end alone.
    return joining || !both_ways ? joining : first_link_into_mark(of_b, in_a);
}

bool nodes_joined_rigidly(g_node& a, g_node& b, d_node** link) {
    d_node* joining = &a == &b ? nullptr : component_link(a, b, true);
    // The link is reported even when an open circle radius makes the answer false, and is null
    // when nothing joins the two.
    if (link) *link = joining;
    // A joining constraint is not enough while either circle can still change its radius.
    if (joining) return !circle_radius_open(a) && !circle_radius_open(b);
    return &a == &b || (a.is_fixed_or_frozen() && b.is_fixed_or_frozen());
}

// The levels are shortest distances, so the order of spreading is free; breadth first revisits least.
void propagate_level(g_node& start, int start_level, const traversal_mark* mark) {
    std::deque<std::pair<g_node*, int>> waiting{{&start, start_level}};
    while (!waiting.empty()) {
        auto [node, level] = waiting.front();
        waiting.pop_front();
        // Zero means not yet reached, so levels must start at 1 or above. A node is entered again
        // only for a lower level: one numbered 4 and then reached at 2 spreads anew.
        if (node->number != 0 && node->number <= level) continue;
        if (level > 1 && is_level_source(*node)) level = 1;
        node->number = level;
        for (half_edge& edge : node->attached_edges()) {
            const std::optional<int> step = level_step(edge, mark && mark->is_set(*node));
            // Low levels go to the front to be spread before higher ones. A source reached at
            // level 5 drops to 1, and its neighbours at 1 or 2 are handled before the entries
            // already waiting.
            if (step == 0 || (step && level == 1))
                waiting.emplace_front(&edge.far_node(), level + *step);
            else if (step)
                waiting.emplace_back(&edge.far_node(), level + *step);
        }
    }
}

} // namespace rkn
