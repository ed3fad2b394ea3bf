// The calls that make nodes and link them into equations. Each first merges the partitions of the nodes that
// it joins. A null handle, or anything else that is refused, is answered with null or false.
#pragma once

#include "core/engine_core.h"

namespace rkn {

struct equation_source;

// `for_extension`: the item is the extension's, not the host's.
g_node* add_g(engine_core& core, void* item, bool for_extension = false);
g_node* add_offset_g(engine_core& core, void* item, g_node* base);
g_node* add_pattern(engine_core& core, void* item, g_node* reference);

d_node* add_d(engine_core& core, void* item, g_node* first, g_node* second, bool for_extension = false);
d_node* add_d3(engine_core& core, void* item, g_node* first, g_node* second, g_node* third,
               bool for_extension = false);
d_node* add_d4(engine_core& core, void* item, g_node* first, g_node* second, g_node* third, g_node* fourth,
               bool for_extension = false);
d_node* add_dp(engine_core& core, void* item, p_node* first, p_node* second);
r_node* add_r(engine_core& core, void* item, g_node* geometry);
p_node* parameter_node(void* item, g_node* curve, d_node* constraint);

v_node* add_v(engine_core& core, void* item);
v_node* add_tied_v(engine_core& core, void* item, d_node_base* dimension);
e_node* add_e(engine_core& core, const equation_source& source);

// Each takes out a node that is in the equation already, and then answers false.
bool add_v_to_e_value(engine_core& core, double coefficient, e_node* equation, v_node* variable);
bool add_g_to_e(engine_core& core, void* term, e_node* equation, g_node* geometry_or_variable);
bool add_p_to_e(engine_core& core, void* term, e_node* equation, p_node* parameter);

// Replaces each node by the one of its copies that shares a partition with the others, where there are such,
// and merges their partitions. Null entries stay null; the first is not null.
partition& join_geometry(engine_core& core, std::span<g_node*> nodes);

} // namespace rkn
