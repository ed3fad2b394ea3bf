// The axis-aligned box that gives a partition its size.
#pragma once

#include "foundation/vec2.h"

#include <algorithm>

namespace rkn {

struct box {
    // The empty box is inside out, so that its size is negative.
    vec2 low{1e6, 1e6};
    vec2 high{-1e6, -1e6};
    bool empty = true;

    void add(vec2 p) {
        if (!is_finite(p)) return;
        if (empty) low = high = p;
        low = {std::min(low.x, p.x), std::min(low.y, p.y)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y)};
        empty = false;
    }
    vec2 centre() const { return 0.5 * (low + high); }
    // The longer side.
    double size() const { return std::max(high.x - low.x, high.y - low.y); }
};

} // namespace rkn
