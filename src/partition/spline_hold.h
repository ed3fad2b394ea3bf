#pragma once

// A spline that is solved locally should change only near the edit. Its points are held fixed while the rest
// is resolved, and are then released a few at a time, nearest to the change first.

#include "foundation/stack.h"

#include <unordered_map>

namespace rkn {

class g_node;
class partition;

class spline_hold {
public:
    enum class release { nothing, some, last };

    explicit spline_hold(partition& p);

    bool holds_points() const;
    // Frees the held points that are nearest to the change; the resolution loop must then run again.
    release release_next();

private:
    void hold_points();
    void release_point(g_node& point);
    int level_of(const g_node& point) const;

    partition& partition_;
    stack<g_node*> held_;
    std::unordered_map<const g_node*, int> levels_; // the lower, the nearer to what has changed
    int steps_ = 0;
};

} // namespace rkn
