// Figures of mirrored pairs: what a pair of mirror images, a line through them and the geometry that hangs on
// both imply. Each rule adds what it finds when its context owns a list, and prunes what the rest of the
// figure repeats when it does not.
#pragma once

#include "cascade/symmetry/symmetry_view.h"
#include "foundation/pointer_map.h"

namespace rkn {

class partition;

// The lines through the start and its mirror images about parallel axes: at the start's own location all of
// them, elsewhere those across the axes. Bundle edges and member edges are crossed, each node entered once.
link_list axis_parallel_orbit(g_node& start);
// A line through both nodes, with its incidences at each; each side counts only active ones if asked.
junction line_of_pair(node_ref a, node_ref b, bool active_at_a, bool active_at_b);
inline link_list active_mirrors(node_ref node) { return active_links(node, d_type::symmetry_member); }
// Whether a point of the line is mirrored across a perpendicular of it that an orbit could reach, as the
// rules over orbits need before they walk one.
bool mirrored_across_perpendicular(node_ref line);
// The same, remembered line by line for the many incidences of one line. What a rule adds may make it so;
// what it prunes cannot.
class orbit_gate {
public:
    explicit orbit_gate(const rule_context& rule) : rule_(rule) {}
    bool open(g_node& line);

private:
    const rule_context& rule_;
    int changes_seen_ = 0;
    pointer_map<g_node, bool> known_;
};

// ---- Pairs of points and the lines through them
// A point of the line through a mirrored pair that lies equally far from both is their midpoint.
void shared_distance_axis_rule(constraint_ring& ring, rule_context& rule);
// The lines through mirrored pairs about parallel axes, or about crossing ones, keep their angles.
void coincidence_walk(constraint_ring& ring, rule_context& rule);
void parallel_pairs_rule(d_node& incidence, rule_context& rule, orbit_gate* gate = nullptr);
void perpendicular_pairs_rule(d_node& incidence, rule_context& rule);
// The line through a pair meets the axis at a foot; two such lines tied by a circle keep their angle.
void axis_foot_walk(node_list& nodes, rule_context& rule);
// A line through a point that touches two equal mirrored circles across their centre line crosses it on the
// axis.
void equal_circle_tangent_walk(node_list& nodes, rule_context& rule);

// ---- Classes of mirrored lines and circles
// Perpendicular members make their axis bisect a right angle, so images about its parallels are
// perpendicular.
void perpendicular_members_walk(constraint_ring& ring, rule_context& rule);
// Lines mirrored about two axes meet where both axes do.
void two_axes_walk(constraint_ring& ring, rule_context& rule);
// Lines equally far from two mirrored lines, on mirrored sides, are mirror images.
void offset_lines_symmetry_rule(constraint_ring& ring, rule_context& rule);
// A circle that touches a tangent of a mirrored circle parallel to their centre line, centred on that line,
// has the same radius.
void mirrored_circle_radius_walk(node_list& nodes, rule_context& rule);

// ---- At each symmetry, after the loop
// Prunes what the members of each symmetry and the geometry at them already imply.
void symmetry_structure_sub_driver(constraint_ring& ring);
// Of two mirrored splines, the image's tangency that the first states already.
void member_rule_mirrored_splines(const link& member);
// Each spline of a mirrored family gives up the flat points that another states for it.
void prune_mirrored_spline_conditions(node_list& nodes);

} // namespace rkn
