#pragma once

// Finds the runs of points that nothing but distances from one to the next holds, and makes each a chain
// node.

namespace rkn {

class partition;

void build_point_chains(partition& p);

} // namespace rkn
