// A walk over the plan, the resolved nodes in the order in which they are solved, that fetches each node and
// what placing it reads first from memory well before it gets there, by the record of the walk before it.
#pragma once

#include "foundation/prefetch.h"
#include "geometry/internal_geometry.h"
#include "graph/g_node.h"
#include "graph/node_fetch.h"
#include "graph/node_list.h"
#include "resolution/internal/rigid_cluster_node.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace rkn {

// The nodes of the plan, not the members of sets, in the order in which the last walk met them: a guess at
// what the next walk will meet. Owned by the partition and rewritten by every walk over a long plan. It is
// current while the list and its `revision()` and size are the ones recorded, since a node that joins, leaves
// or moves moves the revision on. The walk follows the live links either way; a stale record goes unused.
struct plan_order_record {
    const ring_owner* list = nullptr;
    std::uint32_t revision = 0;
    std::vector<g_node*> nodes;

    bool is_current(const node_list& plan) const {
        return list == &plan && revision == plan.revision() &&
               nodes.size() == static_cast<std::size_t>(plan.size());
    }
};

// What the visits of a walk over the plan read besides each node, its geometry and the first half-edge of its
// ring: nothing more (the jig), or also the constraints of its first two attached half-edges, their partners
// (which lead to the far ends) and the data of the first, as placing a node does.
enum class plan_reads { node_and_geometry, constraints_too };

namespace plan_order_fetch {

// How many nodes ahead of the walk each stage of fetching works: placing a node takes long enough that a few
// cover a trip to memory. A node is fetched first, then its geometry and the first edge of its ring, each
// stage reading only what the one before has brought in.
constexpr std::size_t stage_distance = 4;

// Forced inline, as `fetch_lines` is.
[[gnu::always_inline]] inline void node_lines(const g_node& node) {
    // The header, kind, geometry and edge rings, then the flags and the choice of solution.
    fetch_lines(&node, 4 * cache_line);
    fetch_lines(&node.flags);
    fetch_lines(&node.orientation);
}

[[gnu::always_inline]] inline void geometry_and_first_edge(const g_node& node) {
    if (!node.is_parameter_like()) fetch_lines(&node.geometry(), sizeof(internal_geometry));
    if (const half_edge* edge = node.incident.first()) fetch_lines(edge);
}

[[gnu::always_inline]] inline void data_of_first_constraint(const g_node& node) {
    const half_edge* edge = node_fetch::first_attached_edge(node);
    if (!edge) return;
    if (const dimension_data* data = edge->constraint().data()) fetch_lines(data, sizeof(dimension_data));
}

// The far node of the first attached half-edge, whose state and geometry placing the node reads; the
// partner that leads to it came in with the constraint, a stage before.
[[gnu::always_inline]] inline void far_node_of_first_constraint(const g_node& node) {
    if (const half_edge* edge = node_fetch::first_attached_edge(node)) node_fetch::far_node_of(*edge);
}

// With the constraints, two more stages follow the geometry, a node apart: placing one node takes long
// enough for a trip to memory. The first reads the half-edge that the geometry's stage brought in.
constexpr std::size_t first_constraint_distance = 2;
constexpr std::size_t second_constraint_distance = 1;

// A rigid cluster is placed from the constraints that leave it, so its stages fetch those, a node apart, from
// the node after the one that reaches the node itself.
template <std::size_t Stage>
[[gnu::always_inline]] inline void cluster_stage(const g_node& node) {
    const auto* cluster = node_cast<rigid_cluster_node>(node);
    if (!cluster) return;
    if constexpr (Stage == 0) cluster->fetch_placing_record();
    if constexpr (Stage == 1) cluster->fetch_leaving_edges();
    if constexpr (Stage == 2) cluster->fetch_constraints_and_own_nodes();
    if constexpr (Stage == 3) cluster->fetch_data_own_geometry_and_far_nodes();
    if constexpr (Stage == 4) cluster->fetch_far_geometry();
}

constexpr std::size_t cluster_stages = 5;

// Not a lambda: one that the compiler declines to inline does nothing but fetch, and its calls may be
// dropped.
template <std::size_t Stage>
[[gnu::always_inline]] inline void cluster_stage_ahead(const std::vector<g_node*>& nodes, std::size_t step) {
    if (step + cluster_stages - Stage < nodes.size())
        cluster_stage<Stage>(*nodes[step + cluster_stages - Stage]);
}

template <std::size_t... Stage>
[[gnu::always_inline]] inline void cluster_stages_ahead(const std::vector<g_node*>& nodes, std::size_t step,
                                                        std::index_sequence<Stage...>) {
    (cluster_stage_ahead<Stage>(nodes, step), ...);
}

template <plan_reads reads>
[[gnu::always_inline]] inline void ahead(const std::vector<g_node*>& nodes, std::size_t step) {
    const std::size_t count = nodes.size();
    if (step + 2 * stage_distance < count) node_lines(*nodes[step + 2 * stage_distance]);
    if (step + stage_distance < count) geometry_and_first_edge(*nodes[step + stage_distance]);
    if constexpr (reads == plan_reads::constraints_too) {
        cluster_stages_ahead(nodes, step, std::make_index_sequence<cluster_stages>());
        if (step + first_constraint_distance < count)
            node_fetch::first_constraint(nodes[step + first_constraint_distance]);
        if (step + second_constraint_distance < count) {
            node_fetch::second_constraint(nodes[step + second_constraint_distance]);
            data_of_first_constraint(*nodes[step + second_constraint_distance]);
            far_node_of_first_constraint(*nodes[step + second_constraint_distance]);
        }
    }
}

} // namespace plan_order_fetch

// Visits the nodes of the plan in ring order, as a range-for over it does, until `visit` answers false, and
// records them for the next walk. Fetching stops for the rest of a walk whose visit changes the plan.
template <plan_reads reads = plan_reads::node_and_geometry, class Visit>
void walk_plan_order(node_list& plan, plan_order_record& record, Visit visit) {
    if (plan.size() < fetch_ahead_from) {
        for (g_node& node : plan)
            if (!visit(node)) return;
        return;
    }
    const std::uint32_t revision = plan.revision();
    const bool current = record.is_current(plan);
    if (!current) {
        record = {&plan, revision, {}};
        record.nodes.reserve(static_cast<std::size_t>(plan.size()));
    }
    std::size_t step = 0;
    for (g_node& node : plan) {
        if (!current)
            record.nodes.push_back(&node);
        else if (plan.revision() == revision)
            plan_order_fetch::ahead<reads>(record.nodes, step++);
        if (!visit(node)) break;
    }
    if (plan.revision() != revision) record = {};
}

} // namespace rkn
