// Parameter nodes that stand for one place on a curve are bound, each by a parameter edge, to one unknown:
// their parameter chain. An equal-parameter constraint has no equation of its own; it only joins chains.
#pragma once

#include "graph/node_list.h"

namespace rkn {

class d_node;
class equal_parameter_d_node;
class g_node;
class internal_unknown;
class internal_unknown_chain;
class p_node;
class partition;

// The host's constraint between two parameter nodes; null unless they lie on one curve.
d_node* add_equal_parameter(partition& owner, void* application_pointer, p_node* a, p_node* b);

// Binds both parameter nodes to one chain and makes the constraint redundant.
void activate_equal_parameter(equal_parameter_d_node& constraint, node_list& nodes, constraint_ring& implied);

// Activates the host's equal-parameter constraints and checks every internal unknown.
void equal_parameter_preparation(partition& prepared);

// Gives the new parameter edge.
d_node& bind_p_node_to_chain(p_node& parameter, internal_unknown_chain& chain, constraint_ring& implied,
                             d_node* source);

// The chain behind the first parameter edge from `node` to `other` that belongs to `parameter`, or to any
// when that is null.
internal_unknown_chain* find_p_node_in_list(g_node& node, g_node& other, const p_node* parameter,
                                            bool attached_only);

// A chain with two fixed parameters, or with tangents of different directions, cannot be resolved. Any other
// unknown has its owners analysed.
void check_parameter_owners(internal_unknown& unknown);

} // namespace rkn
