// A depth-first walk over half-edges in which the caller decides where to descend. It visits in the order of
// the plain recursion, without its depth:
//
//     for (edge_walk walk(start.attached_edges()); half_edge* edge = walk.next();)
//         if (wanted(*edge) && seen.set(edge->far_node())) walk.descend(edge->far_node().attached_edges());
#pragma once

#include "graph/half_edge.h"

namespace rkn {

class edge_walk {
public:
    explicit edge_walk(edge_range edges) { descend(edges); }

    // Null when the walk is over.
    half_edge* next() {
        while (!levels_.empty() && levels_.top().rest == edge_range::iterator()) levels_.pop();
        if (levels_.empty()) return nullptr;
        level& top = levels_.top();
        return top.taken = &*top.rest++;
    }
    // These come next, before the rest of the present ring.
    void descend(edge_range edges) { levels_.push({edges.begin(), nullptr}); }

    // 0 while the walk is at its start node.
    int depth() const { return levels_.size() - 1; }
    // Whether the last half-edge leads back over the constraint by which its node was reached.
    bool is_way_back() const {
        return depth() > 0 && &levels_[1].taken->holder() == &levels_[0].taken->holder();
    }
    // The half-edges that lead from the start to the last one: 0 is the last one, `depth()` the first.
    half_edge& path_at(int steps_back) const { return *levels_[steps_back].taken; }
    // The same from the first to the last.
    template <class Visit>
    void for_each_step(Visit visit) const {
        for (const level& passed : levels_.oldest_first())
            if (passed.taken) visit(*passed.taken);
    }

private:
    struct level {
        edge_range::iterator rest;
        half_edge* taken;
    };
    stack<level, 8> levels_;
};

} // namespace rkn
