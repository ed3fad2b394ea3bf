// Queries on driven curves: parametric curves and splines whose shape follows other nodes, through a
// dependence constraint (driven curve first, driver second) or through their own interpolation data.
#pragma once

namespace rkn {

class d_node;
class g_node;
class node_list;

bool is_dependent_curve(const g_node& node);

// The node is the driven end of an attached dependence constraint, pruned or not.
bool is_dependence_first_end(const g_node& node);

// The ends of a dependence constraint or interpolation condition edge; null for any other constraint.
g_node* dependence_first_end(const d_node& constraint);
g_node* dependence_second_end(const d_node& constraint);

// The node's original, or all that lies below the node, is resolved or else a dependent curve.
bool structure_resolved(const g_node& node);
bool sub_nodes_resolved(const g_node& node);

// Moves the topmost solvable dependent curves at or below `node`, or their sets, to the end of `list`.
void collect_dependent_curves(g_node& node, node_list& list);

// Re-evaluates the first dependent curve at or below `node`; false when there is none.
bool reevaluate_first_dependent_curve(g_node& node);

struct driver_count {
    int all = 0;
    int fixed = 0;
};

driver_count count_driving_dependences(const g_node& node, bool attached_only);

// The number of drivers, those joined by bundle edges counting as one.
int count_driver_components(const g_node& node);

// A driver of `node` is in the identity cluster of `other`.
bool driven_by_cluster_of(const g_node& node, const g_node* other);

} // namespace rkn
