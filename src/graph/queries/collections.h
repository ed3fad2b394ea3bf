// Whole groups of nodes. Each collection appends to the caller's stack and leaves no mark behind.
#pragma once

#include "graph/g_node.h"

namespace rkn {

// ---- Bundles: nodes that bundle edges make one geometry. The start is pushed first.

// Through detached bundle edges too.
void collect_bundle_component(g_node& node, node_stack& nodes);
// With `host_only`, constraints that the engine made are not crossed.
void collect_bundle_nodes(g_node& node, node_stack& nodes, edge_stack* crossed = nullptr,
                          const half_edge* arrived_by = nullptr, bool host_only = false);
node_stack bundle_nodes(g_node& node);
// The same walk through parallels.
void collect_parallel_nodes(g_node& node, node_stack* nodes, edge_stack* crossed = nullptr,
                            const half_edge* arrived_by = nullptr, bool host_only = false);
// These two reach the proxies of the bundle's nodes as well.
void set_bundle_under_defined(g_node& node, int code);
// Writes the scratch number of every node of the bundle.
void set_bundle_level(g_node& node, int value);
// One node for each bundle that concentric constraints lead to; detached ones count unless `attached_only`.
void collect_concentric_group(g_node& node, bool attached_only, node_stack& nodes);

// ---- Dependence

// Clears the stack and fills it with what the node depends on, looking through parametric curves.
void mark_dependence_neighbours(g_node& node, node_stack& drivers, bool with_detached);
// Everything that depends on the node, directly or not.
void collect_dependants(g_node& node, node_stack& nodes);
// Whether the node, something it depends on, or a proxy of either, has moved.
bool depends_on_chain(g_node& node);
// Makes the curve and those that depend on it forget their cached evaluations.
void invalidate_dependence_component(g_node& node);

// ---- Proxies, sets and profiles

// Each proxy before the node it stands for, and the node itself last.
void collect_sub_node_tree(g_node& node, node_stack& nodes);
// The sets that hold the node's original and its proxies.
void collect_parent_sets(g_node& node, node_stack& sets);
// The original of a set and its proxies; false as soon as one of them is no set.
bool collect_set_objects(g_node& set, node_stack& sets);
void collect_profile_neighbours(g_node& node, node_stack& profiles, bool attached_only);

} // namespace rkn
