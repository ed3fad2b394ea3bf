// Incidence and tangency as the constraints state them. A search that finds a constraint gives its link, so
// the answer serves as a condition, as the node reached and as the constraint to prune.
#pragma once

#include "cascade/match/links.h"

namespace rkn {

inline link_list incidences(node_ref node, kinds far_kinds = kinds::any) {
    return links(node, d_type::coincident, far_kinds);
}
inline link_list points_on(node_ref node) { return incidences(node, kinds::point); }
inline link_list lines_through(node_ref point) { return incidences(point, kinds::line); }
inline link_list circles_through(node_ref point) { return incidences(point, kinds::circle); }
inline link_list tangents_of(node_ref node, kinds far_kinds = kinds::any) {
    return links(node, d_type::tangent, far_kinds);
}
// The incidences with the pruned ones too, which remain true.
inline link_list active_incidences(node_ref node, kinds far_kinds = kinds::any) {
    return active_links(node, d_type::coincident, far_kinds);
}
// The same, asked without a list.
inline link_query scan_incidences(node_ref node, kinds far_kinds = kinds::any) {
    return {node, d_type::coincident, far_kinds};
}
inline link_query scan_points_on(node_ref node) { return scan_incidences(node, kinds::point); }
inline link_query scan_lines_through(node_ref point) { return scan_incidences(point, kinds::line); }
inline link_query scan_circles_through(node_ref point) { return scan_incidences(point, kinds::circle); }
inline link_query scan_tangents_of(node_ref node, kinds far_kinds = kinds::any) {
    return {node, d_type::tangent, far_kinds};
}

// Either node may be the point; the link runs from `a`.
inline link lies_on(node_ref a, node_ref b) { return link_between(a, d_type::coincident, b); }
inline link touches(node_ref a, node_ref b) { return link_between(a, d_type::tangent, b); }

// The incidence of a line or circle with some node located at the centre of `circle`.
link through_centre(node_ref line, node_ref circle);

// The point at the centre of a circle or ellipse; a point is its own centre.
g_node* centre_of(node_ref node);

// A node that is incident with two others, and its two incidences, each seen from the other node.
struct junction {
    link first;
    link second;

    explicit operator bool() const { return static_cast<bool>(first); }
};
junction find_line_through(node_ref a, node_ref b);
junction find_common_point(node_ref a, node_ref b);

inline g_node* line_through(node_ref a, node_ref b) { return find_line_through(a, b).first.to; }
inline g_node* meet(node_ref a, node_ref b) { return find_common_point(a, b).first.to; }

// A distance whose value the host gives outright: not a shared length, a relation or a variable.
bool is_plain_distance(constraint_ref constraint);
link_list plain_distances(node_ref node, kinds far_kinds = kinds::any);
inline link_query scan_plain_distances(node_ref node, kinds far_kinds = kinds::any) {
    return link_query(node, d_type::distance, far_kinds).where(is_plain_distance);
}

// The tangencies of a circle and of the circles concentric with it.
link_list concentric_tangents(node_ref circle);

// Geometry fixed in its own right, whatever set it is in.
bool is_anchor(node_ref node);
// The node itself if it is an anchor, else the first anchor bundled with it.
g_node* anchor_of(node_ref node);
// The first anchor that angles, parallels, perpendiculars and bundle edges lead to.
g_node* direction_anchor_of(node_ref node);

// False when all are held in place and some only frozen: no constraint may be added between such nodes.
bool may_be_joined(node_ref a, node_ref b);
bool may_be_joined(node_ref a, node_ref b, node_ref c);

// The set that holds the node, scalable or not.
g_node* set_of(node_ref node);
bool in_one_set(node_ref a, node_ref b);

} // namespace rkn
