// Regions of the graph that one relation holds together, what lies on their boundary, and paths within them.
#pragma once

#include "foundation/traversal_mark.h"
#include "graph/constraints/d_type.h"
#include "graph/g_node.h"

#include <functional>

namespace rkn {

enum class relation_class;

// The attached half-edges that lead out of the region which constraints of the class make around the node.
// One that leads to a part of the region not reached yet counts as leading out.
void collect_region_boundary(g_node& node, relation_class region, edge_stack& boundary);
void collect_region_boundary(g_node& node, relation_class region, d_type type, edge_stack& boundary);
// The nodes of the region from which such half-edges lead, each once, in the order reached: walked from the
// newest, the stack meets them in the order in which the boundary, walked from its newest, leaves them.
void collect_region_exits(g_node& node, relation_class region, node_stack& exits);
// With the detached ones, but not those that are redundant or between fixed geometry.
void collect_active_region_boundary(g_node& node, relation_class region, d_type type, edge_stack& boundary);

// Whether constraints of the class that are not retired lead to the target. The last step ends on top of
// `path`. With `skip_fixed`, no step goes from one fixed node to another.
bool find_relation_bit_path(g_node& node, const g_node& target, relation_class through,
                            constraint_stack& path, bool skip_fixed = false,
                            const half_edge* arrived_by = nullptr);

// Marks and pushes the nodes that the relation joins to this one, with their offset families.
void collect_by_end_test(g_node& node, node_stack& nodes, cluster_relation relation, traversal_mark& mark,
                         const std::function<bool(g_node&)>& refused = {});

// Walks outwards over attached constraints and pushes the known nodes at which it stops. False when a shared
// unknown on the way is not known.
bool component_search(g_node& node, node_stack& known, const g_node* arrived_from = nullptr,
                      edge_stack* crossed = nullptr);

// The lines that parallels and perpendiculars make parallel to this one, itself included, or perpendicular.
void collect_line_component(g_node& line, node_stack& lines, d_type direction);

// Whether concentric constraints and bundle edges lead to a fixed geometry, by way of `target` if given.
bool find_fixed_through_concentric(g_node& node, const g_node* target = nullptr, node_stack* nodes = nullptr,
                                   constraint_stack* constraints = nullptr);

// Constraints that lie on a common loop, with the nodes of the loop but the one it hangs from.
struct cycle_block {
    constraint_stack constraints;
    node_stack nodes;
};
struct cycle_root {
    g_node* node;
    std::vector<cycle_block> blocks; // the one found last comes first
};
// Splits what constraints of the class lead to into its biconnected blocks; a node and its proxies count as
// one. The roots are in the order in which they were reached.
std::vector<cycle_root> find_cycle_blocks(g_node& start, relation_class through);

} // namespace rkn
