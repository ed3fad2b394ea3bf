// Lengths known to be equal. An equal-distance constraint is taken apart into value distances, or spans,
// which share one unknown: their length class.
#pragma once

#include "cascade/match/links.h"

#include <vector>

namespace rkn {

class node_list;

bool is_span(constraint_ref constraint);

// The unknown that carries the constraint's value; none for a constraint with a value of its own.
g_node* length_class(constraint_ref constraint);
bool same_length(constraint_ref a, constraint_ref b);

link_list spans(node_ref node, kinds far_kinds = kinds::any);
inline link_query scan_spans(node_ref node, kinds far_kinds = kinds::any) {
    return link_query(node, d_type::distance, far_kinds).where(is_span);
}
// The first span from a into b's identity cluster.
link span(node_ref a, node_ref b);
// The first span at `node` that is as long as `model`.
link span_like(node_ref node, constraint_ref model);

// The attached constraints of a length class in ring order, each seen from its first end.
link_list members(node_ref length);

// The length classes among the nodes, in ring order.
std::vector<g_node*> length_classes(node_list& nodes);

// Gives `kept` the members of `absorbed`, which is destroyed.
void merge_length_classes(g_node& kept, g_node& absorbed);

// Prunes `other` when it only repeats the length of `kept`.
bool prune_if_same_class(constraint_ref kept, constraint_ref other);

} // namespace rkn
