// Why a node could not be solved. The trial pass placed it, so if what it is placed from stands the same way
// to itself in the real pass, only the values of the dimensions can be to blame.
#pragma once

#include "graph/g_node.h"

namespace rkn {

// Whether the nodes stand in the real pass as they do in the trial pass, but for one rigid motion.
bool moved_rigidly(const node_stack& nodes);
// The same, and the variables have one value in both.
bool values_unchanged(const node_stack& geometry, const node_stack& variables);

// The half-edges are those from which `node` was to be placed. Hands the status to the constraints and nodes
// of the loop that they close.
void propagate_over_cycle(g_node& node, const edge_stack& edges, node_status code);

// A node that a failure has put back (reported not changed, or kept by a sub-problem solved only in part)
// keeps its place while a pass places what it has solved: carrying it along would report as unchanged
// geometry that moved. A trial moves it all the same, to see what follows.
bool left_where_a_failure_put_it(const g_node& node);
// Geometry that a failure has taken back with a set holding it, in the pass in progress, to where it stood
// before the pass: a control point of a spline in a set that went back with a node left unchanged. Unlike
// that node it keeps no status to say so; it is noted as it goes back, and the note lasts for the pass.
void note_taken_back_by_a_failure(const g_node& node);
bool taken_back_by_a_failure(const g_node& node);
// The same for a node that the pass has not placed and will not, whether a failure put it back or no plan
// reached it: it stays where it is while the pass places what it has solved.
bool left_unplaced(const g_node& node);
// A point that left its set at the place of a fixed member, a circle that left it with its centre there, or a
// line that left it along a fixed line, is tied there, and is held as that member is; so is a line that lies
// on a fixed line by the resolution alone, where the motion would take it off that line.
bool tied_to_fixed_twin(const g_node& node, const transform* motion = nullptr);

} // namespace rkn
