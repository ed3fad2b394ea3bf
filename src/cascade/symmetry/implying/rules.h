// The rules that add what symmetries imply. Each looks at one symmetry, or at the whole partition.
#pragma once

#include "cascade/symmetry/symmetry_view.h"

#include <cstdint>

namespace rkn {

class partition;

// ---- Geometry that is its own image
void circle_centre_on_axis_rule(const symmetry& pair, rule_context& rule);
void parallel_mirror_configuration(const symmetry& pair, rule_context& rule);
void self_mirrored_attachment_rule(const symmetry& pair, rule_context& rule);

// ---- Geometry with several images
void double_axis_rule(node_list& nodes, rule_context& rule);
void identify_double_mirrors(g_node& node, rule_context& rule);
// While pruning these two take out a tangency, or a direction part, that they would otherwise add to.
void mirrored_circles_touching(g_node& circle, rule_context& rule);
void symmetric_parallel_pass(constraint_ring& implied, rule_context& rule);
void tangent_line_crossing_rule(g_node& circle, rule_context& rule);
void mirrored_point_circle_tangency(const symmetry& pair, rule_context& rule);

// ---- Further pairs of images
// The symmetries in which an axis is a member. Most symmetries share their axis with the one before them, so
// the list is read again only for another axis, or once the rule or anything else has changed the graph.
class axis_mirrors {
public:
    const link_list& of(g_node& axis, const rule_context& rule);

private:
    g_node* axis_ = nullptr;
    int changes_ = 0;
    std::uint64_t revision_ = 0;
    link_list mirrors_;
};

// Both ways round: each member in turn is the one that the further axis leaves in place.
void composed_symmetry_rule(const symmetry& pair, axis_mirrors& further_axes, rule_context& rule);
void tangent_circle_line_symmetry_rule(const symmetry& pair, rule_context& rule);
void chord_symmetry_walk(partition& part, rule_context& rule);
void attached_node_symmetry_rule(const symmetry& pair, rule_context& rule);
void lines_through_pair_meet_on_axis(const symmetry& pair, rule_context& rule);
void tangent_points_at_equal_distances(const symmetry& pair, rule_context& rule);
void mirrored_class_walk(constraint_ring& implied, rule_context& rule);

// ---- Splines
void spline_symmetry_rule(const symmetry& pair, rule_context& rule);
void spline_mirror_pair_walk(node_list& nodes, rule_context& rule);

} // namespace rkn
