// Where a normal constraint meets its two geometries now.
#pragma once

#include "graph/constraints/normal/normal.h"

namespace rkn {

struct curve_solution;

struct normal_feet {
    position_record first;
    position_record second;
};

// Searched from the constraint's help positions. A failed search still gives its best.
normal_feet find_normal_feet(const normal_d_node& normal, curve_solution* solution = nullptr);

} // namespace rkn
