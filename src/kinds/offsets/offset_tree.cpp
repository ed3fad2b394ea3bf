#include "kinds/offsets/offset_tree.h"

#include "graph/constraints/d_node.h"
#include "kinds/offsets/offset_geometry.h"
#include "kinds/offsets/offset_node.h"
#include "partition/partition.h"

#include <algorithm>

namespace rkn {
namespace {

template <class Test>
bool any_offset_above(const g_node& node, Test test) {
    node_stack pending;
    for (g_node* offset : node.offsets()) pending.push(offset);
    while (!pending.empty()) {
        const g_node& offset = *pending.pop();
        if (test(offset)) return true;
        for (g_node* above : offset.offsets()) pending.push(above);
    }
    return false;
}

// A member that a split set has let out to be solved on its own is still a member: its set takes it back at
// the next evaluation, and an offset would then be built on geometry inside a set. The set that an
// evaluation makes to keep a spline's shape is not the host's, and an offset is built on the spline the same
// before an evaluation and after it.
bool in_a_host_set(const g_node& node) {
    const g_node* set = node.parent_set();
    return node.dependants.set || (set && !set->is_internal());
}

} // namespace

g_node* add_offset_g(partition& part, void* application_pointer, g_node* base) {
    if (!base || in_a_host_set(*base)) return nullptr;
    const g_node& root = base->offset_root_node();
    const geometry_kind kind =
        root.is_parametric_or_spline() ? geometry_kind::curve_offset : geometry_kind::ellipse_offset;
    auto* node = new offset_g_node(part.unknown_list,
                                   std::make_unique<offset_geometry>(kind, application_pointer), *base);
    node->geometry().refresh_from_host();
    part.forget_evaluation();
    return node;
}

void collect_offset_tree(g_node& node, stack<g_node*>& nodes, bool all) {
    node_stack pending, bases_first;
    pending.push(&node);
    while (!pending.empty()) {
        g_node* member = pending.pop();
        bases_first.push(member);
        for (g_node* above : member->offsets()) pending.push(above);
    }
    for (g_node* member : bases_first)
        if (all || !member->is_offset_node() || !member->is_resolved()) nodes.push(member);
}

bool depends_on_fixed_node(const g_node& node) {
    return node.has_offsets() &&
           any_offset_above(node, [](const g_node& offset) { return offset.is_held_geometry(); });
}

bool held_by_fixed_geometry(const g_node& node) {
    return node.is_fixed_geometry() || depends_on_fixed_node(node);
}

bool any_offset_unresolved(const g_node& node, const g_node* set) {
    return any_offset_above(node, [set](const g_node& offset) {
        return !offset.is_resolved() && (!set || offset.parent_set() != set);
    });
}

bool same_offset_family(const g_node& a, const g_node& b) {
    return &a != &b && &a.offset_root_node() == &b.offset_root_node();
}

bool offset_root_constrained_to(const g_node& offset, const g_node& other) {
    const edge_range edges = offset.offset_root_node().attached_edges();
    return std::any_of(edges.begin(), edges.end(), [&](const half_edge& edge) {
        return edge.constraint().measure_kind() == d_type::distance &&
               &edge.far_node().offset_root_node() == &other.offset_root_node();
    });
}

} // namespace rkn
