// The rules of the cascade that recognise implied constraints among points, lines, circles and curves.
//
// `nodes` is the partition's geometry, `constraints` the host's constraints, and `implied` the list that owns
// the engine's own. A rule answers whether it changed the partition. One that takes a pointer to that list
// serves both phases: with the list it adds what is implied, without it it prunes what is redundant.
#pragma once

#include "graph/node_list.h"

#include "cascade/match/rule_context.h"

#include <cstddef>
#include <span>
#include <vector>

namespace rkn {

// Identities.
void same_cluster_pass(constraint_ring& constraints, constraint_ring& implied);
void duplicate_constraint_pass(node_list& nodes);
bool location_point_rule(node_list& nodes, constraint_ring& implied);
bool circle_identity_rule(node_list& nodes, constraint_ring& implied);
bool pattern_circle_concentric_rule(node_list& nodes, constraint_ring* implied);
bool ellipse_identity_rule(node_list& nodes, constraint_ring& implied);
// `between_fixed` holds the temporary constraints that tie the fixed geometry together.
bool deduce_identical_lines(constraint_ring& constraints, constraint_ring& implied,
                            constraint_ring& between_fixed);
bool zero_diamond_step(node_list& nodes, constraint_ring& implied);

// Lines and circles.
bool rule_tangency_perpendiculars(node_list& nodes, constraint_ring& constraints, constraint_ring& implied);
bool rule_tangency_centres(node_list& nodes, constraint_ring* implied);
void circle_ellipse_configuration_pass(node_list& nodes);
void rule_redundant_incidences(node_list& nodes);
bool rule_common_tangents(node_list& nodes, constraint_ring& implied);
bool rule_radial_tangency(node_list& nodes, constraint_ring* implied);
bool rule_zero_radius_circle(node_list& nodes, constraint_ring& implied);
bool rule_tangent_line_pairs(node_list& nodes, constraint_ring& implied);
void rule_common_contact_tangencies(node_list& nodes);
void rule_shared_tangent_lines(node_list& nodes);
bool rule_axis_aligned_lines(node_list& nodes, constraint_ring& implied);
bool rule_fixed_points_on_placed_line(node_list& nodes, constraint_ring& implied);
void rule_lines_through_fixed_points(node_list& nodes);
// Adds the mirror symmetries of touching circles that follow from their tangencies.
bool rule_tangent_circle_symmetry(node_list& nodes, constraint_ring& implied);
// The nodes of a partition by direction class, or else by location class: bucket `id` modulo their count
// holds those of class `id`, last first, so that the buckets of negative classes come last.
struct class_buckets {
    std::vector<g_node*> nodes;     // bucket after bucket
    std::vector<std::size_t> first; // bucket b runs from `nodes[first[b]]` up to `nodes[first[b + 1]]`

    std::size_t size() const { return first.empty() ? 0 : first.size() - 1; }
    std::span<g_node* const> operator[](std::size_t b) const {
        return {nodes.data() + first[b], first[b + 1] - first[b]};
    }
};
void tangency_cycle_pass(const class_buckets& buckets);

// Configurations that no construction can place.
void rule_lines_circles(node_list& nodes);
void rule_constraint_pass(constraint_ring& implied);
void rule_fixed_contradictions(node_list& nodes);
// Flags the nodes of such configurations for the numeric solve.
bool rule_angle_coincident(node_list& nodes);

// Ellipses.
bool rule_ellipse_quadrants(node_list& nodes, constraint_ring* implied);

// Places on curves.
struct parameter_coincidence {
    d_node* implied; // made because two geometries share a parameter
    d_node* source;  // the parameter edge that it stands for
};
using parameter_coincidences = std::vector<parameter_coincidence>;
bool equal_parameter_coincidence_rule(constraint_ring& implied, parameter_coincidences& made);
void prune_sources_of_pruned(parameter_coincidences& made);
bool rule_parametric_end_points(node_list& nodes, constraint_ring& implied);
bool rule_equal_direction_tangent(constraint_ring& implied, rule_mode mode);
void rule_curve_attachments(node_list& nodes, constraint_ring& implied);
void curve_parameter_pass(node_list& nodes, constraint_ring& implied);
void fixed_curve_pass(node_list& nodes, constraint_ring& implied);
// When it answers true the identity clusters must be numbered again.
bool rule_curve_tangency_points(node_list& nodes);

// Offsets.
bool rule_offset_family(node_list& nodes, constraint_ring& implied, rule_mode mode);
bool rule_tangent_chains(node_list& nodes, constraint_ring* implied);
void rule_offset_prune(node_list& nodes, constraint_ring& constraints, constraint_ring& implied);
void offset_coincidence_pass(node_list& nodes, constraint_ring& implied);

// Splines.
bool rule_spline_knots(node_list& nodes, constraint_ring& implied, rule_mode mode);
bool rule_coincident_splines(constraint_ring& constraints, constraint_ring& implied);
bool rule_spline_tangent_parameters(node_list& nodes, constraint_ring* implied);
void rule_same_curve_splines(constraint_ring& constraints, node_list& nodes, constraint_ring& implied);
void rule_scalable_spline_tangents(node_list& nodes, constraint_ring& implied);
// When it answers true the equivalence classes must be numbered again.
bool rule_symmetric_set_splines(node_list& nodes);
// Prunes the symmetries between members that the symmetry of two splines implies, keeping two points.
void rule_curve_pair(d_node& spline_symmetry);
// Of splines that are one curve, only one keeps its natural condition at each end.
void spline_end_condition_dedup(const std::vector<g_node*>& splines);

// Sets.
void rigid_set_circle_pass(node_list& nodes);
void set_spline_rule(node_list& nodes, constraint_ring& implied);
void rigid_set_rule(node_list& nodes, constraint_ring& implied);
// The node bundled with `node`, itself included, that lies in the set of `fellow`.
g_node* find_neighbour_by_key(g_node& fellow, g_node& node);

// Cycles of mirrorings and pattern steps that come back to where they began.
bool rule_pattern_symmetry(node_list& nodes);

// Of two constraints that say the same, makes the weaker redundant.
enum class duplicate_verdict { both_kept, first_retired, second_retired };
duplicate_verdict retire_duplicate_constraint(d_node& first, d_node& second);

} // namespace rkn
