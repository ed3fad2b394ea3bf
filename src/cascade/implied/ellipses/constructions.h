// Constructions around one ellipse in which an incidence or a tangency follows from the ellipse's symmetry.
#pragma once

namespace rkn {

class g_node;

void prune_ellipse_constructions(g_node& ellipse);

} // namespace rkn
