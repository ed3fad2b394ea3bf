// The last resort for a node that its own construction cannot place: a numeric sub-problem is grown around
// it, round by round, out of geometry that is already solved, until one of them can be solved.
#pragma once

namespace rkn {

class g_node;
class half_edge;

enum class growth_result {
    solved,
    follow_up_failed, // solved, but something that it disturbed could not be solved again
    gave_up,
};

growth_result growth_search_run(g_node& failed_node, bool report_rank_deficiency, bool realign,
                                bool flag_members);

// Which end of a half-edge was placed from the other.
enum class edge_dependency {
    none,
    placed_from_far_node,
    far_node_placed_from_here,
};
edge_dependency half_edge_dependency(const half_edge& edge);

} // namespace rkn
