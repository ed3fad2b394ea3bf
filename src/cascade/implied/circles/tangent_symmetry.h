// One of the symmetries of touching circles, on its own: each states, through `rule`, the mirror images that
// it finds around `circle`.
#pragma once

namespace rkn {

class g_node;
class rule_context;

void tangent_chain_symmetry(g_node& circle, rule_context& rule);

} // namespace rkn
