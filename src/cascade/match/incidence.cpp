#include "cascade/match/incidence.h"

#include "graph/constraints/d_node.h"
#include "graph/node_predicates.h"
#include "graph/queries/relation_queries.h"
#include "graph/walks/marking_walks.h"
#include "graph/walks/relation_regions.h"

#include <algorithm>

namespace rkn {

link through_centre(node_ref line, node_ref circle) {
    return scan_incidences(line).first_where([&](link node) { return concentric(node, circle); });
}

g_node* centre_of(node_ref node) {
    if (!node || node->is_point()) return node.get();
    // The walk over what shares the node's place stops at the first point that it meets. Most often that is
    // the far end of the first such constraint in the node's own ring, or there is none.
    for (half_edge& edge : node->all_edges()) {
        if (!edge.merges(relation_class::location)) continue;
        g_node& far = edge.far_node();
        return &far != node.get() && far.is_point() ? &far : walk_linked_nodes(*node);
    }
    return nullptr;
}

junction find_line_through(node_ref a, node_ref b) {
    if (!b) return {};
    for (link line : lines_through(a))
        if (const link second = lies_on(b, line)) return {line, second};
    return {};
}

junction find_common_point(node_ref a, node_ref b) {
    if (!b) return {};
    for (link point : points_on(a))
        if (const link second = lies_on(b, point)) return {point, second};
    return {};
}

bool is_plain_distance(constraint_ref constraint) {
    return constraint && constraint->is(d_type::distance) && !constraint->value_link() &&
           !constraint->walk_through() && !constraint->variable_link;
}

link_list plain_distances(node_ref node, kinds far_kinds) {
    return links(node, d_type::distance, far_kinds).where(is_plain_distance);
}

link_list concentric_tangents(node_ref circle) {
    edge_stack boundary;
    if (circle) collect_region_boundary(*circle, relation_class::location, d_type::tangent, boundary);
    return newest_first(boundary);
}

bool is_anchor(node_ref node) { return node && node->is_fixed_geometry(); }
g_node* anchor_of(node_ref node) {
    if (!node) return nullptr;
    // Most nodes are bundled with none, and such a node stands for fixed geometry only where it is fixed.
    if (!node->may_have_bundle_edges()) return node->is_fixed_geometry() ? node.get() : nullptr;
    const edge_range ring = node->attached_edges();
    if (!node->is_fixed_geometry() &&
        std::none_of(ring.begin(), ring.end(), [](const half_edge& edge) { return edge.is_bundle(); }))
        return nullptr;
    return find_fixed_through_bundles(*node);
}
g_node* direction_anchor_of(node_ref node) { return node ? find_fixed_direction_reference(*node) : nullptr; }

bool may_be_joined(node_ref a, node_ref b) { return a && b && not_both_held(*a, *b); }
bool may_be_joined(node_ref a, node_ref b, node_ref c) { return a && b && c && not_all_held(*a, *b, *c); }

g_node* set_of(node_ref node) { return node ? node->parent_set() : nullptr; }
bool in_one_set(node_ref a, node_ref b) { return set_of(a) && set_of(a) == set_of(b); }

} // namespace rkn
