// Which constraints touch a geometry? Nodes joined by bundle edges are one geometry, so these queries look
// through such edges, and leave out constraints that stay inside the node's identity cluster.
//
// Half-edges are collected in ring order, those behind a bundle edge at that edge's place, and each is the
// one at the NEAR end. A stack is read from its top, so a loop sees the one collected LAST first.
#pragma once

#include "graph/constraints/d_type.h"
#include "graph/g_node.h"

#include <initializer_list>

namespace rkn {

// While one is open, the walk of a bundle for the constraints of one type is kept, and asked again it is
// answered from what was kept, while neither the graph's revision nor the identity clusters move. It is
// opened only where nothing reorders a ring without moving the revision: the rules of the cascade.
class bundle_walks_scope {
public:
    bundle_walks_scope();
    ~bundle_walks_scope();
    bundle_walks_scope(const bundle_walks_scope&) = delete;
    bundle_walks_scope& operator=(const bundle_walks_scope&) = delete;
};

// The attached constraints. All of these append; `excluded` is neither collected nor crossed.
void collect_incident_edges(g_node& node, edge_stack& out, const d_node* excluded = nullptr);
void collect_incident_edges_of_type(g_node& node, d_type type, edge_stack& out,
                                    const d_node* excluded = nullptr);
void collect_incident_edges_of_two_types(g_node& node, d_type a, d_type b, edge_stack& out,
                                         const d_node* excluded = nullptr);
// Distances whose value is a shared unknown.
void collect_incident_distance_edges(g_node& node, edge_stack& out, const d_node* excluded = nullptr);

// The detached ones too, which remain true, but not those that are redundant or between fixed geometry.
void collect_active_incident_edges(g_node& node, edge_stack& out, const d_node* excluded = nullptr);
void collect_active_edges_of_type(g_node& node, d_type type, edge_stack& out,
                                  const d_node* excluded = nullptr);
void collect_active_edges_of_two_types(g_node& node, d_type a, d_type b, edge_stack& out,
                                       const d_node* excluded = nullptr);
bool is_between_fixed_or_redundant(const d_node& constraint);

// The same by value: for (half_edge* edge : incident_edges(node, d_type::tangent)) ...
edge_stack incident_edges(g_node& node);
edge_stack incident_edges(g_node& node, d_type type);
// Those of any of the types, in the same order as all of them.
edge_stack incident_edges(g_node& node, std::initializer_list<d_type> types);
edge_stack active_edges(g_node& node, d_type type);
// The far nodes of `incident_edges(node, type)`, in the same order.
node_stack neighbours(g_node& node, d_type type);

// The first of the half-edges whose far node is in the cluster of `other`.
half_edge* first_edge_into_cluster(const edge_stack& edges, const g_node& other);
// The first tangency into the cluster of `other`, of the given ones or else of all the node's.
half_edge* find_incident_edge_in_cluster(g_node& node, const g_node& other,
                                         const edge_stack* tangents = nullptr);

// Whether attached bundle edges lead from a to b. The path has its first step on top.
bool find_bundle_path(g_node& a, const g_node& b, edge_stack* path = nullptr,
                      const half_edge* avoided = nullptr);

struct relation_selector {
    bool bundles = false;
    bool directions = false; // parallels and perpendiculars
    bool concentrics = false;
    bool equal_radii = false;
    bool exact_target = false; // its cluster will not do; following bundles implies this
    bool live_only = false;    // retired constraints, which nothing solves, lead nowhere
};
// Whether the selected constraints lead to the target. The path has its first step on top.
bool find_relation_path(g_node& start, const g_node& target, relation_selector followed,
                        edge_stack* path = nullptr, const g_node* avoided = nullptr);

} // namespace rkn
