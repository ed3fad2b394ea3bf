#pragma once

// Geometry that cannot move against other geometry (all that is fixed, the members of one set, all that a
// drag moves by one transform) may happen to coincide, touch or be parallel. Each ordering sorts a list into
// those categories and records such relations within each as retired constraints, from which the rules then
// reason.

#include "graph/node_list.h"

#include <cstdint>

namespace rkn {

struct ordering_options {
    bool unconstrained_too = false;       // geometry without any constraint takes part
    bool within_sets = false;             // the members of sets that can move are compared too
    bool identities_join_clusters = true; // the identity clusters of two nodes found to be one merge
};

// An ordering that takes all the fixed geometry and sets of a list into its categories leaves them at the
// front, and the rest in its order. This notes where they stand: all of them are among the first `count`
// members while neither the list (its standing revision: a member that joins, leaves or moves) nor the graph
// (a node that is fixed or freed) has changed since, and the next ordering of the list reads no further.
// Where one of them stayed in its place, nothing is noted. Owned by the caller of a run of orderings over one
// list.
struct fixed_front {
    const node_list* list = nullptr;
    std::uint32_t list_revision = 0;
    std::uint64_t graph_revision = 0;
    int count = 0;

    bool holds(const node_list& nodes) const;
};

// The first two begin by erasing what `implied` holds. Each reads and leaves `front`, where given.
void order_identical_nodes(node_list& nodes, constraint_ring& implied, ordering_options options,
                           fixed_front* front = nullptr);
// With `live_only`, points and curves that only retired constraints hold are not compared with each other.
void order_incident_nodes(node_list& nodes, constraint_ring& implied, bool live_only, bool within_sets,
                          fixed_front* front = nullptr);
void order_aligned_nodes(node_list& nodes, constraint_ring& implied, ordering_options options,
                         fixed_front* front = nullptr);
void order_equal_radius_nodes(node_list& nodes, constraint_ring& implied, fixed_front* front = nullptr);

} // namespace rkn
