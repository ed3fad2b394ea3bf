#pragma once

// A spline that is solved locally and is constrained only where its own conditions lie needs no numeric
// solve: each constraint just sets the direction or value of one condition, and the curve is fitted again.

#include "resolution/internal/internal_node.h"

namespace rkn {

class condition_replay;
class spline_g_node;

class condition_replay_node final : public internal_node {
public:
    static constexpr node_class class_tag = node_class::condition_replay;

    // `node` is the spline, or the help line or variable of one of its conditions. The half-edges are at the
    // spline.
    condition_replay_node(g_node& node, const edge_stack& edges, node_list& resolved);
    ~condition_replay_node() override;

    // False when a constraint finds no condition to set; the node must then be erased.
    bool install(node_list& revisit);

    bool apply_solution(const solve_request& request) override;
    void demote_resolved() override { set_status(node_status::under_defined); }
    void notify_constraints() override {}

private:
    void take_over(g_node& node);
    bool condition_geometry_moved() const;

    spline_g_node& spline_;
    std::vector<condition_replay> replays_;
};

// Whether the node can be resolved so. The edges become the constraints to replay, and the representative the
// spline.
bool condition_replay_candidate(g_node& node, g_node** representative, edge_stack& edges);

} // namespace rkn
