// A chain of touching circles, one of the configurations that `rule_tangent_circle_symmetry` looks for, seen
// around one circle: the mirror images that it finds there it states through `rule`.
#pragma once

namespace rkn {

class g_node;
class rule_context;

void tangent_chain_symmetry(g_node& circle, rule_context& rule);

} // namespace rkn
