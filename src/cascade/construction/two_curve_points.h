// The points that lie on two fixed curves, which the construction pass leaves until last: such a point is
// hard to place, and waits for whatever else can be known of it.
#pragma once

#include <unordered_map>

namespace rkn {

class g_node;

// The answers for a bundle are found by one walk over it and given to all its members, when every bundle edge
// in it is attached at both ends: the walk then reaches the same nodes from each member. A bundle with an
// edge attached at one end only is walked from each member asked about, and so is a small bundle, at less
// cost than keeping its answer.
//
// Stale as soon as a constraint is added, removed, attached or detached, or geometry is fixed or freed: one
// serves a single reading of the graph, such as the ordering of one worklist.
class two_curve_points {
public:
    two_curve_points();
    bool contains(g_node& node);

private:
    static constexpr std::size_t small_bundle = 8;

    // A fixed curve is a parametric curve or a spline, or an offset of one. Without any, no walk is needed.
    bool curves_exist_;

    std::unordered_map<const g_node*, bool> on_two_; // by point of a bundle already walked
};

} // namespace rkn
