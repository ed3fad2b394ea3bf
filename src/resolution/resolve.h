#pragma once

// Steps of resolving a node that other kinds of node share.

#include "graph/constraints/d_node.h"
#include "graph/g_node.h"

namespace rkn {

struct configuration_result;

// Records in the constraint the side on which the half-edge's node lies, and answers the node's
// configuration.
configuration_result place_by_one_constraint(half_edge& edge);
// Whether that records nothing for the constraint: an angle that takes one freedom only answers whether its
// directions leave a choice.
inline bool places_without_record(const d_node& constraint) {
    return is_angular_d_type(constraint.type()) && constraint.freedoms_removed == 1;
}

// Resolves each unknown length all of whose distances are among the edges.
void resolve_shared_unknowns(const edge_stack& edges, node_list& resolved, node_list& unknown);

// The node's radius dimensions count as resolved.
void resolve_own_dimensions(g_node& node);

// Queues the node and the offsets that are built on it, unless they are resolved or queued already.
void requeue_with_offsets(g_node& node, node_list& unknown);

// Solves the node numerically with the unknowns that its constraints share.
bool build_subproblem_node(g_node& node, node_list& resolved, node_list& unknown);

// Can be placed at once, and not merely by splitting off its centre.
bool is_level_zero_not_centre(g_node& node);

} // namespace rkn
