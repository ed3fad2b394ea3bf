// The steps of the solve cascade that reason about symmetries. A step that answers true has changed the
// partition; a pass only takes out what the rest of the sketch already implies.
#pragma once

#include "graph/node_list.h"

#include <cstdint>

namespace rkn {

class partition;
class structure_node;

// A pair whose members coincide becomes one geometry that is its own mirror image.
bool degenerate_symmetry_step(partition& part);
// Double mirrors, mirrored circles that touch, and axes that fixed members determine.
bool anchored_pairs_axis_step(partition& part);
// Runs the rules that add what the symmetries imply, in their fixed order.
bool symmetry_sub_driver(partition& part);
// Geometries that hang alike on the two members of a symmetry are symmetric too.
bool symmetry_deduction_step(partition& part);

// Prunes the tangency of two mirrored circles of which one touches the axis.
void mirrored_circles_pass(partition& part);
// Prunes the coincidences, tangencies and distances that mirrored pairs of points already imply.
void symmetry_finishing_pass(partition& part);
// Symmetries of points that fixed geometry, other symmetries or rigid sets state already, in whole or in
// part.
void point_symmetry_pass(partition& part);
// Three points mirrored pairwise about three concurrent axes need only two of the symmetries.
void symmetric_point_triangle_pass(partition& part);
// Lines mirrored about parallel lines: images where the mirrors put them already, and periodic mirrors.
void mirror_position_sequences_pass(partition& part);
void mirror_direction_sequences_pass(partition& part);
// Prunes a symmetry of each cycle of symmetries that leads a geometry back to itself.
void symmetry_cycles_pass(partition& part);
// Releases the symmetries that a pattern repeats.
void pattern_symmetry_pass(partition& part);
// Prunes the mirror images of constraints and of symmetries, starting from those of `ordering_ring`.
void mirrored_constraint_pass(partition& part, constraint_ring& ordering_ring);
// Releases the direction and position parts of symmetries that other constraints state.
void axis_edge_pass(partition& part);

// ---- For the rules of other families

// The symmetry last found to have neither member its own image, and the graph's revision then. Until the
// graph changes the answer stands, and the symmetry's other member edge need not ask again. The classes are
// numbered afresh without a change of revision, so one lives for a single pass.
struct unmirrored_members {
    const structure_node* parts = nullptr;
    std::uint64_t revision = 0;
};

// Settles a symmetry one of whose members is its own image, or parallel to the axis. A pass over member edges
// may keep `last` from one to the next.
bool self_mirrored_member_rule(d_node& member_edge, constraint_ring& implied,
                               unmirrored_members* last = nullptr);
// Two perpendiculars of the axis that hang alike on the two members are one line.
bool perpendicular_lines_through_pair_rule(d_node& member_edge, constraint_ring& implied);
// Prunes the mirror images of a constraint.
void mirrored_relation_pass(d_node& relation);
// Nothing is open about the side on which a coincidence or tangency holds.
bool constraint_side_settled(const d_node& constraint);

} // namespace rkn
