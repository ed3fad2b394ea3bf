// Small walks made for one purpose each. One that is handed a mark leaves the clearing to its caller, unless
// it says otherwise.
#pragma once

#include "foundation/traversal_mark.h"
#include "graph/g_node.h"

#include <cstdint>
#include <unordered_map>

namespace rkn {

enum class relation_class;

// Marks the node's bundle, and pushes the nodes that were not marked.
void mark_component(g_node& node, traversal_mark& mark, node_stack* nodes = nullptr,
                    const half_edge* arrived_by = nullptr);
void unmark_component(g_node& node, traversal_mark& mark, const half_edge* arrived_by = nullptr);

// The "marked component": what the constraints that the cluster search may merge lead to. The start is pushed
// first.
node_stack marked_component(g_node& node);
void mark_marked_component(g_node& node, traversal_mark& mark, node_stack* nodes = nullptr);

// The point that stands at the node's location, which may be the node itself.
g_node* walk_linked_nodes(g_node& node);

// The answers of `walk_linked_nodes` for a rule that asks about many members of one location group, such as a
// row of concentric circles. In a group with one point or none every member gets the same answer, so such a
// group is walked once for all; in a group with more points the answer depends on where the walk starts, and
// each member asked about is walked from. Only large groups are kept: a small one is walked again at less
// cost than keeping it. Stale when `graph_revision` moves, since a constraint added or
// removed can change a group; it then forgets all it found before it answers.
class linked_point_finder {
public:
    g_node* operator()(g_node& node);

private:
    struct found {
        bool shared = false; // by the whole group, else walked from each member
        g_node* point = nullptr;
    };
    found walk_group(g_node& node);
    static constexpr int small_group = 8;

    std::uint64_t revision_ = 0;
    std::unordered_map<const g_node*, found> found_;
};
// Marks what attached or retired parallels and perpendiculars lead to. True when it met a node marked
// already.
bool mark_direction_component(g_node& node, traversal_mark& mark);
// The nodes at one location, with their proxies, and the attached half-edges that lead away from them.
void collect_rigid_group(g_node& node, traversal_mark& mark, node_stack& nodes, edge_stack& boundary);
// The parallels that the engine has added within the node's identity cluster.
void collect_implied_parallels(g_node& node, constraint_stack& parallels);

// The node itself if it is a fixed geometry, else the first one in its bundle; `avoided` is not passed
// through.
g_node* find_fixed_through_bundles(g_node& node, const g_node* avoided = nullptr);
// The same question, also through the distances between lines.
bool reaches_fixed_through_bundles(g_node& node);
// The same through the constraints that merge a class. Nodes that carry `avoided` are not entered.
g_node* find_fixed_through_mask(g_node& node, relation_class through,
                                const traversal_mark* avoided = nullptr);

// A constraint from a's bundle to b's; with `both_ways`, also one that is attached at b's only.
d_node* component_link(g_node& a, g_node& b, bool both_ways);
d_node* first_link_into_mark(const node_stack& nodes, const traversal_mark& mark);
// Whether a and b stand rigidly to each other, and by which constraint if by one.
bool nodes_joined_rigidly(g_node& a, g_node& b, d_node** link = nullptr);

// Gives the scratch numbers the distance, in constraints, from the nearest dimension or dragged node.
void propagate_level(g_node& node, int level, const traversal_mark* mark = nullptr);

} // namespace rkn
