#pragma once

// Cuts the groups of a cluster graph loose from the model. The geometry on which a group hangs is copied, the
// group's constraints go to the copies, and a split marker later carries the solved piece back.

#include "graph/g_node.h"

namespace rkn {

class cluster_graph;
class split_marker;

struct piece_context {
    partition& part;
    node_list& copies;
    bool keeps_direction; // angles were left out of the graph, so no piece may be turned
    std::vector<split_marker*>& markers;
};

// A group that cannot be cut loose, or is not worth it, is merged into its neighbour.
void cut_out_pieces(cluster_graph& graph, const piece_context& context);

} // namespace rkn
