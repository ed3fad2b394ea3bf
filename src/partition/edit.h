#pragma once

// The changes that the API makes to one partition, called inside its scope. Whatever affects the solution
// makes the partition forget its evaluation. A node that cannot be made is answered with null.

#include "foundation/vec2.h"

namespace rkn {

class d_node;
class d_node_base;
class g_node;
class p_node;
class partition;
class r_node;

// `for_extension`: the item is the extension object's, not the host's.
g_node* partition_add_g(partition& p, void* item, bool for_extension = false);
// Both ends may be one curve.
d_node* partition_add_d(partition& p, void* item, g_node& first, g_node& second, bool for_extension = false);
r_node* partition_add_r(partition& p, void* item, g_node& circle);
// The host has added a constraint that says what the proposed one says: the proposed constraint becomes the
// host's, under the host's item, and is proposed no longer.
d_node& adopt_as_host_constraint(partition& p, d_node& candidate, void* item);
g_node* partition_add_pattern(partition& p, void* item, g_node& base);

// Nothing happens to a node that an outer call is erasing already.
void partition_erase_d(partition& p, d_node& constraint);
void partition_erase_g(partition& p, g_node& geometry_or_variable);
void partition_erase_e(partition& p, d_node_base& equation_or_radius);

// Called by a node that is being erased, for the constraints that name it without ending at it.
void erase_dependent_constraints(partition& p, g_node& geometry);

// Each toggles.
void partition_fix(partition& p, g_node& geometry);
void partition_freeze(partition& p, g_node& geometry);

// A null set takes the geometry out of its set. False when the move is refused.
bool partition_move_to_set(partition& p, g_node& geometry, g_node* set);

vec2 partition_help_point(g_node& geometry, d_node& constraint);

} // namespace rkn
