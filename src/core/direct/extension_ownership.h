// Which geometry and constraints belong to the extension rather than to the host. A geometry counts through
// its bundle: the nodes that coincidences make one geometry with it.
#pragma once

namespace rkn {

class d_node;
class g_node;

// Some geometry of the bundle has an extension item.
bool component_has_extension_item(g_node& node);
// The same, with an item that the installed extension says it owns.
bool component_has_extension_owned_item(g_node& node);

// The ends of a constraint are its two end nodes, then its mid, third and fourth geometry where it has them.
bool ends_have_extension_item(const d_node& constraint);
bool some_end_without_extension_item(const d_node& constraint);
bool some_end_not_extension_owned(const d_node& constraint);

// Whether the direct evaluations leave the constraint's value to the extension: a dimension of its own, one
// that was taken out, or one whose ends are all its own.
bool is_extension_side_constraint(const d_node& constraint);

} // namespace rkn
