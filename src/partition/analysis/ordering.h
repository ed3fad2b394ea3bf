#pragma once

// Geometry that cannot move against other geometry (all that is fixed, the members of one set, all that a
// drag moves by one transform) may happen to coincide, touch or be parallel. Each ordering sorts a list into
// those categories and records such relations within each as retired constraints, from which the rules then
// reason.

#include "graph/node_list.h"

namespace rkn {

struct ordering_options {
    bool unconstrained_too = false; // geometry without any constraint takes part
    bool within_sets = false;       // the members of sets that can move are compared too
};

// The first two begin by erasing what `implied` holds.
void order_identical_nodes(node_list& nodes, constraint_ring& implied, ordering_options options);
// With `live_only`, points and curves that only retired constraints hold are not compared with each other.
void order_incident_nodes(node_list& nodes, constraint_ring& implied, bool live_only, bool within_sets);
void order_aligned_nodes(node_list& nodes, constraint_ring& implied, ordering_options options);
void order_equal_radius_nodes(node_list& nodes, constraint_ring& implied);

} // namespace rkn
