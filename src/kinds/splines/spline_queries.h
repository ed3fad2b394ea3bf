// Questions that the rules ask of one spline or of a pair.
#pragma once

#include "geometry/curved/spline_geometry.h"

#include <functional>

namespace rkn {

class g_node;
class half_edge;
class interpolation_condition;
class spline_g_node;

// One of the items that define a spline: a control point, or a condition with its geometry.
struct defining_item {
    g_node* node = nullptr;
    interpolation_condition* condition = nullptr;
};

// The defining items are the conditions, in order of type, when the spline and `other` (if given) are both
// defined by conditions; otherwise the control points. An index out of range gives an empty item.
int spline_defining_count(const spline_g_node& spline, const spline_g_node* other = nullptr);
defining_item spline_defining_node(const spline_g_node& spline, int index,
                                   const spline_g_node* other = nullptr);

// Whether two splines are made alike: order, counts, weights, conditions and knots. Positions do not count.
spline_match same_spline_curve(const spline_g_node& a, const spline_g_node& b);

// The spline itself, or the first one joined to it by bundle edges, that is rigid (or scalable).
// The search does not go back along `arrival`, nor enter a node that `barred` accepts.
using node_barrier = std::function<bool(const g_node&)>;
spline_g_node* spline_find_rigid(spline_g_node& spline, const half_edge* arrival = nullptr,
                                 const node_barrier& barred = {});
spline_g_node* spline_find_scalable(spline_g_node& spline, const half_edge* arrival = nullptr,
                                    const node_barrier& barred = {});

// Over the corresponding defining points of two splines, how many of `a`'s reach fixed geometry through
// bundle edges without passing through their counterpart.
int spline_count_linked_defining_nodes(const spline_g_node& a, const spline_g_node& b);

// Whether the spline's shape is free to follow its control points.
bool node_is_unanchored(const spline_g_node& spline);
// Whether another node that stands for the same original is a dependent curve.
bool tree_has_other_dependent_curve(const g_node& node);

} // namespace rkn
