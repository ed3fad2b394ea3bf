// The steps of the solve cascade that draw the consequences of patterned constraints. A step that answers
// true has changed the partition.
#pragma once

#include "graph/node_list.h"

namespace rkn {

class partition;

// Prunes a patterned relation that another states, and merges the patterns that state it.
void step_pattern_duplicates(partition& part);
// Geometry that is its own image, or lies on the reference of its pattern.
bool step_pattern_fixed_members(partition& part);
// Recomputes after how many steps each circular pattern repeats.
bool step_circular_cycle_update(partition& part);
// Images that must coincide, and the cycle counts that orbits reveal.
bool step_pattern_identities(partition& part);
// Images half a turn apart are parallel; a quarter turn apart, perpendicular.
bool step_circular_half_turns(partition& part);
// Carries patterns onto centres and spline points, and relations onto images.
bool step_pattern_propagation(partition& part);
// Geometries that hang alike on a patterned pair are patterned too.
bool step_pattern_neighbours(partition& part);
// Merges patterns that carry the same points onto the same images.
bool step_merge_matching_patterns(partition& part);
// The images of a line through the centre of a circular pattern pass through the centre.
bool step_lines_through_pattern_centres(partition& part);
// Merges patterns that parallel lines or a chain of tangent circles tie together.
bool step_merge_linked_patterns(partition& part);

// Prunes the images of contacts, starting from those of `ordering_ring`, and the cycles of every orbit.
void step_pattern_orbit_consistency(partition& part, constraint_ring& ordering_ring);
// Releases the direction and position aspects of patterned constraints that others state.
void step_pattern_structure_parts(partition& part);
// A point on several rotated copies of a line is the centre, and needs only that said.
bool step_points_on_pattern_lines(partition& part);
// Prunes the pattern of two circles whose centres are patterned alike.
bool step_prune_patterned_circle_pairs(partition& part);
// The same along the circles of each orbit, and one relation of every cycle that they form.
bool step_prune_pattern_circle_centres(partition& part);

// A translation that runs round a rectangle with three others repeats the one opposite it, and is re-made
// on it.
bool step_linear_pattern_rectangles(partition& part);
// Two circular patterns mirrored about an axis: the symmetries between their other instances follow.
void step_symmetric_circular_patterns(partition& part);
// Symmetries that a translation repeats, or whose directions it already states.
void step_linear_pattern_symmetries(partition& part);
// What a member of a circular pattern says that two translations turned onto each other already state.
void step_linear_in_circular_patterns(partition& part);
// A point on a line, turned onto another by a chain of rotations and an angle between the lines, is turned
// by the pattern directly.
bool step_rotation_from_angle(partition& part);
// A distance that a pattern and equal distances between the images already imply.
bool step_pattern_equal_distances(partition& part);

// The last rules of the orbit consistency step: contacts that each instance repeats.
void pattern_contact_rules(partition& part);

// ---- For the rules of other families

// The pattern has no step: makes the two members of each of its constraints identical.
void prune_pattern_member_edges(g_node& pattern, constraint_ring& implied);
// Settles a patterned constraint whose member is left in place by the pattern.
bool pattern_reference_identity(d_node& member_edge, constraint_ring& implied);

} // namespace rkn
