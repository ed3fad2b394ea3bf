// Stand-ins for rules of cascade/implied that are still to be written. Each finds nothing.
#pragma once

#include "graph/node_list.h"

namespace rkn {

class g_node;

inline bool rule_zero_radius_circle(node_list&, constraint_ring&) { return false; }
inline bool rule_fixed_points_on_placed_line(node_list&, constraint_ring&) { return false; }
inline bool rule_axis_aligned_lines(node_list&, constraint_ring&) { return false; }
inline bool rule_tangent_line_pairs(node_list&, constraint_ring&) { return false; }
inline bool rule_tangent_circle_symmetry(node_list&, constraint_ring&) { return false; }
inline bool rule_common_tangents(node_list&, constraint_ring&) { return false; }
inline bool rule_radial_tangency(node_list&, constraint_ring*) { return false; }

inline void rule_common_contact_tangencies(node_list&) {}
inline void rule_shared_tangent_lines(node_list&) {}
inline void rule_lines_through_fixed_points(node_list&) {}
inline bool rule_angle_coincident(node_list&) { return false; }

// Constructions around one circle.
inline void tangent_point_circle_rule(g_node&) {}
inline void pentagon_construction_rule(g_node&) {}
inline void hexagon_construction_rule(g_node&) {}
inline void rhombus_of_tangent_circles(g_node&) {}
inline void mirrored_tangent_rule(g_node&) {}
inline void distance_tangent_rule(g_node&) {}
inline void regular_polygon_rule(g_node&) {}
inline void homothetic_tangent_rule(g_node&) {}
inline void tangent_to_concentric_rule(g_node&) {}

// Closures in nets of lines around one point. While they are stand-ins, the pass visits no point for them;
// this turns false when they are built.
inline constexpr bool point_closures_awaited = true;
inline void hexagon_closure(g_node&) {}
inline void lattice_closure(g_node&) {}

} // namespace rkn
