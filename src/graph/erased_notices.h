// Tells the owner of a node, the host or the extension, that the node is going.
#pragma once

#include "graph/graph_element.h"

namespace rkn {

void notify_g_erased(g_node& node, bool to_extension);
void notify_d_erased(d_node& constraint);
void notify_r_erased(r_node& radius);
void notify_e_erased(e_node& equation);
void notify_v_erased(g_node& variable);
void notify_p_erased(p_node& parameter);

} // namespace rkn
