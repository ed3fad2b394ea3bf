// The rules about equal distances that know a whole figure: concentric circles, tangents, inscribed polygons,
// chords and rectangles. Each prunes what the rest of its figure makes redundant; the two that also serve the
// first phase of the cascade add what the figure implies when their context adds.
#pragma once

#include "cascade/match/match.h"

#include <vector>

namespace rkn {

class length_class_walk;

// Around a circle and the circles concentric with it, itself included, last found first.
void prune_concentric_tangent_pair(g_node& circle, const std::vector<g_node*>& concentric,
                                   rule_context& rule);
void prune_concentric_coincident_pair(g_node& circle, const std::vector<g_node*>& concentric,
                                      rule_context& rule);

// Two circles whose centres and points lie on parallels with equal spans between them have one radius.
void parallel_circles_radius_rule(g_node& circle, rule_context& rule);
// Two equal circles on one side of a common tangent: their centres are as far apart as their contacts.
// Length classes that it merges while `classes` is walked are merged through it.
void equal_circles_common_tangent_rule(node_list& nodes, rule_context& rule,
                                       length_class_walk* classes = nullptr);

// Around one point, given its incidences.
void prune_rotated_mirror_distance(g_node& point, const link_list& on_point, rule_context& rule);
void prune_mirrored_axis_distance(g_node& point, const link_list& on_point, rule_context& rule);
void prune_rectangle_pair_distance(g_node& point, const link_list& on_point, rule_context& rule);
void prune_equal_tangent_length(g_node& point, const link_list& on_point, rule_context& rule);
void prune_fifth_equal_distance(g_node& point, const link_list& on_point, rule_context& rule);
void prune_chord_crossing_coincidence(g_node& point, const link_list& on_point, rule_context& rule);
void prune_symmetric_chord_distance(g_node& point, const link_list& on_point, rule_context& rule);
void prune_square_duplicate_values(g_node& point, const link_list& on_point, rule_context& rule);
void prune_inscribed_chord_distance(g_node& point, const link_list& on_point, rule_context& rule);

// Around one line, given its incidences.
void prune_bisector_point_distances(g_node& line, const link_list& on_line, rule_context& rule);
void prune_parallel_tangent_circle_rectangle(g_node& line, const link_list& on_line, rule_context& rule);
void prune_equal_chord_circle_coincidence(g_node& line, const link_list& on_line, rule_context& rule);
void prune_equal_tangent_point_heights(g_node& line, const link_list& on_line, rule_context& rule);
void prune_second_tangent_segment_pair(g_node& line, const link_list& on_line, rule_context& rule);
void prune_equal_distances_from_line(g_node& line, const link_list& on_line, rule_context& rule);

// A circle through a chord of a line, with its centre on the line too. Those of one radius and one chord
// length are settled after every line has been seen: all but the first centre lie on their line anyway.
struct centred_chord {
    g_node* circle;
    link centre_on_line;
    int length_key;
};
using centred_chord_records = std::vector<centred_chord>;
void record_centred_chord_circles(g_node& line, const link_list& on_line, centred_chord_records& records);
void settle_centred_chord_circles(centred_chord_records& records, rule_context& rule);

// Around one circle, given its incidences.
void prune_parallel_tangent_segment(g_node& circle, const link_list& on_circle, rule_context& rule);
void prune_concentric_foot_incidence(g_node& circle, const link_list& on_circle, rule_context& rule);
void prune_perpendicular_tangent_feet(g_node& circle, const link_list& on_circle, rule_context& rule);
void prune_radial_line_centre_incidence(g_node& circle, const link_list& on_circle, rule_context& rule);
void prune_diameter_radius_distance(g_node& circle, const link_list& on_circle, rule_context& rule);
void prune_equal_radius_concentric_pair(g_node& circle, const link_list& on_circle, rule_context& rule);
void prune_radius_by_tangent_distance(g_node& circle, const link_list& on_circle, rule_context& rule);
void prune_equal_tangent_lengths_to_fixed_points(g_node& circle, const link_list& on_circle,
                                                 rule_context& rule);
void prune_radius_by_tangent_circle(g_node& circle, const link_list& on_circle, rule_context& rule);
void prune_equilateral_side_incidences(g_node& circle, const link_list& on_circle, rule_context& rule);
void prune_crossing_strip_widths(g_node& circle, const link_list& on_circle, rule_context& rule);
void prune_pentagram_distances(g_node& circle, const link_list& on_circle, rule_context& rule);
void prune_rectangle_corner_coincidence(g_node& circle, const link_list& on_circle, rule_context& rule);
void prune_diameter_pair_chords(g_node& circle, const link_list& on_circle, rule_context& rule);
void prune_parallel_chord_rectangle(g_node& circle, const link_list& on_circle, rule_context& rule);
void prune_chord_bisector_distances(g_node& circle, const link_list& on_circle, rule_context& rule);
void prune_tangent_perpendicular_chords(g_node& circle, const link_list& on_circle, rule_context& rule);
void prune_inscribed_rectangle_coincidence(g_node& circle, const link_list& on_circle, rule_context& rule);

// From one span.
void prune_hexagon_chain_distance(const link& side, rule_context& rule);
void prune_equal_annulus_distances(const link& side, rule_context& rule);
void prune_parallelogram_distance(const link& side, rule_context& rule);
void prune_offset_tangent_distance(const link& side, rule_context& rule);

} // namespace rkn
