#pragma once

// Points and lines that the host never added but that a rule needs. Each is an ordinary node with a rule by
// which it follows the geometry that it was made from whenever an evaluation starts from new positions.

#include "foundation/vec2.h"

#include <memory>

namespace rkn {

class d_node;
class g_node;
class internal_geometry;
class node_list;

class help_geometry_rule {
public:
    virtual ~help_geometry_rule() = default;
    // Stores the present point or line in the help node's geometry.
    virtual void recompute(internal_geometry& help) = 0;
    // A node that the help geometry is placed from has been merged into `now`, which takes its place.
    virtual void replace_source(const g_node& /*old_node*/, g_node& /*now*/) {}
};

// `level` is the drag level that the new node is given.
g_node& make_help_point(vec2 point, int level, node_list& list);
g_node& make_help_line(vec2 point, vec2 direction, int level, node_list& list);
// At the point or centre of `source`.
g_node& make_help_point_at(g_node& source, int level, node_list& list);
g_node& make_help_point_on_curve(g_node& curve, double parameter, int level, node_list& list);
g_node& make_help_line_through(g_node& first_point, g_node& second_point, int level, node_list& list);
// Halfway between two parallel lines.
g_node& make_help_midline(g_node& first_line, g_node& second_line, int level, node_list& list);

// For the line that stands across a directed distance at one of its ends.
std::unique_ptr<help_geometry_rule> distance_line_rule(d_node& distance, bool at_first_end);
// For the point where two curves meet; each constraint has one of them at its first end.
std::unique_ptr<help_geometry_rule> derivative_point_rule(d_node& on_first_curve, d_node& on_second_curve);

} // namespace rkn
