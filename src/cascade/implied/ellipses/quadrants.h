// The points that are held at the ends of an ellipse's axes.
#pragma once

#include "cascade/match/links.h"

#include <array>

namespace rkn {

struct ellipse_quadrants {
    // No ends are taken when two of them, or one and the centre, are identical.
    explicit ellipse_quadrants(g_node& node);

    bool empty() const { return !ends[0] && !ends[1] && !ends[2] && !ends[3]; }
    bool complete() const { return ends[0] && ends[1] && ends[2] && ends[3]; }

    g_node& ellipse; // or an offset of one
    g_node& root;
    g_node* centre;
    std::array<link, 4>
        ends; // the incidences at 0, 1, 2 and 3 quarter turns: the even ones are on the major axis
};

// Prunes what the symmetry of those points implies.
void prune_around_axis_ends(const ellipse_quadrants& quadrants);

} // namespace rkn
