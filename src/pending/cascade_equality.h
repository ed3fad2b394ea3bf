// Stand-ins for rules of cascade/equality that are still to be written. Each finds nothing.
#pragma once

#include "graph/node_list.h"

#include <vector>

namespace rkn {

class d_node;
class g_node;
class link_list;
class node_set;
class rule_context;
struct link;

// Equal distances, in the first phase.
inline void parallel_circles_radius_rule(g_node&, rule_context&) {}
inline void equal_circles_common_tangent_rule(node_list&, rule_context&) {}

// Equal distances around one point, line, circle or ellipse, given its incidences.
inline void prune_rotated_mirror_distance(g_node&, const link_list&, rule_context&) {}
inline void prune_mirrored_axis_distance(g_node&, const link_list&, rule_context&) {}
inline void prune_rectangle_pair_distance(g_node&, const link_list&, rule_context&) {}
inline void prune_equal_tangent_length(g_node&, const link_list&, rule_context&) {}
inline void prune_fifth_equal_distance(g_node&, const link_list&, rule_context&) {}
inline void prune_chord_crossing_coincidence(g_node&, const link_list&, rule_context&) {}
inline void prune_symmetric_chord_distance(g_node&, const link_list&, rule_context&) {}
inline void prune_square_duplicate_values(g_node&, const link_list&, rule_context&) {}
inline void prune_inscribed_chord_distance(g_node&, const link_list&, rule_context&) {}
inline void prune_parallel_tangent_circle_rectangle(g_node&, const link_list&, rule_context&) {}
inline void prune_equal_chord_circle_coincidence(g_node&, const link_list&, rule_context&) {}
inline void prune_equal_distances_from_line(g_node&, const link_list&, rule_context&) {}
inline void prune_equal_tangent_point_heights(g_node&, const link_list&, rule_context&) {}
inline void prune_bisector_point_distances(g_node&, const link_list&, rule_context&) {}
inline void prune_second_tangent_segment_pair(g_node&, const link_list&, rule_context&) {}
inline void prune_parallel_tangent_segment(g_node&, const link_list&, rule_context&) {}
inline void prune_concentric_foot_incidence(g_node&, const link_list&, rule_context&) {}
inline void prune_perpendicular_tangent_feet(g_node&, const link_list&, rule_context&) {}
inline void prune_radial_line_centre_incidence(g_node&, const link_list&, rule_context&) {}
inline void prune_crossing_strip_widths(g_node&, const link_list&, rule_context&) {}
inline void prune_diameter_radius_distance(g_node&, const link_list&, rule_context&) {}
inline void prune_rectangle_corner_coincidence(g_node&, const link_list&, rule_context&) {}
inline void prune_diameter_pair_chords(g_node&, const link_list&, rule_context&) {}
inline void prune_parallel_chord_rectangle(g_node&, const link_list&, rule_context&) {}
inline void prune_chord_bisector_distances(g_node&, const link_list&, rule_context&) {}
inline void prune_tangent_perpendicular_chords(g_node&, const link_list&, rule_context&) {}
inline void prune_pentagram_distances(g_node&, const link_list&, rule_context&) {}
inline void prune_equal_radius_concentric_pair(g_node&, const link_list&, rule_context&) {}
inline void prune_radius_by_tangent_distance(g_node&, const link_list&, rule_context&) {}
inline void prune_equal_tangent_lengths_to_fixed_points(g_node&, const link_list&, rule_context&) {}
inline void prune_radius_by_tangent_circle(g_node&, const link_list&, rule_context&) {}
inline void prune_equilateral_side_incidences(g_node&, const link_list&, rule_context&) {}
inline void prune_inscribed_rectangle_coincidence(g_node&, const link_list&, rule_context&) {}
inline void prune_concentric_tangent_pair(g_node&, const std::vector<g_node*>&, rule_context&) {}
inline void prune_concentric_coincident_pair(g_node&, const std::vector<g_node*>&, rule_context&) {}

struct centred_chord_records {};
inline void record_centred_chord_circles(g_node&, const link_list&, centred_chord_records&) {}
inline void settle_centred_chord_circles(centred_chord_records&, rule_context&) {}

// Equal distances, over the length classes or from one span.
inline void prune_hexagon_chain_distance(const link&, rule_context&) {}
inline void prune_equal_annulus_distances(const link&, rule_context&) {}
inline void prune_offset_tangent_distance(const link&, rule_context&) {}
inline void prune_parallelogram_distance(const link&, rule_context&) {}

} // namespace rkn
