// Nets of lines in a few directions, such as a triangular grid or a lattice of parallelograms. Around a
// closed figure of the net the last incidence follows from the others; these prune it, and answer how many
// they pruned.
#pragma once

namespace rkn {

class g_node;
class link_list;

// A hexagon around the point whose sides and long diagonals run in three directions.
int hexagon_closure(g_node& point);
// The same, given the point's incidences as they stand.
int hexagon_closure(g_node& point, const link_list& through);
// A chain of parallelograms from the point back to a line through it.
int lattice_closure(g_node& point);

} // namespace rkn
