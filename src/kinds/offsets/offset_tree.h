// Walks and questions over the offsets that are built on a node, directly or on each other.
#pragma once

#include "foundation/stack.h"

namespace rkn {

class g_node;
class partition;

// Null when the base is null or lies in a set.
g_node* add_offset_g(partition& part, void* application_pointer, g_node* base);

// Pushes the offsets above `node`, each before its base, and last the node itself. Without `all`, resolved
// offsets are left out.
void collect_offset_tree(g_node& node, stack<g_node*>& nodes, bool all);

// Some offset above the node is fixed or frozen: the offset holds its base where it is.
bool depends_on_fixed_node(const g_node& node);
// Fixed geometry, or the base of a fixed offset, which stays as firmly as the offset: what leaves either
// where it is leaves the other too.
bool held_by_fixed_geometry(const g_node& node);

// Some offset above the node is not resolved. Those inside `set` do not count.
bool any_offset_unresolved(const g_node& node, const g_node* set = nullptr);

// Two different nodes of one family: an offset and its root, or two offsets of one root.
bool same_offset_family(const g_node& a, const g_node& b);

// The root of `offset` touches, or is at a distance from, a member of the family of `other`.
bool offset_root_constrained_to(const g_node& offset, const g_node& other);

} // namespace rkn
