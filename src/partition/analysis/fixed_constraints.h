#pragma once

// Constraints that the solver has no means to satisfy, because their ends cannot move relative to each other,
// are given their status and taken out of the graph.

#include "graph/node_list.h"
#include "partition/constraint_walk.h"

namespace rkn {

// A relation between frozen geometry that holds already is only retired, so that its classes are still
// numbered. `implied`, when given, receives a parallel for frozen lines that are parallel. `record`, when
// given, is the walk record of `constraints`; while it is current, the members are taken from it.
void classify_fixed_constraints(constraint_ring& constraints, constraint_ring* implied,
                                const constraint_walk_record::list_record* record = nullptr);
void classify_fixed_radii(radius_ring& radii);

// Of the equal distances inside one rigid set, one is enough to give their value.
void retire_set_member_constraints(node_list& nodes);

} // namespace rkn
