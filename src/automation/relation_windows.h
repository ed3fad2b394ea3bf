// Where a relation can hold only between geometry that lies near in some number (a position, a direction, a
// radius), the searches for it test each geometry only against those near it in that number. They find what
// a test of every pair finds, in the same order.
#pragma once

#include "foundation/near_keys.h"
#include "graph/constraints/d_type.h"

#include <optional>
#include <vector>

namespace rkn {

class g_node;

struct relation_tolerances {
    double linear;
    double angular;
};

// The window for the relation of `type` over the nodes, in their order; none where no number bounds it.
std::optional<near_keys> relation_window(d_type type, const std::vector<g_node*>& nodes,
                                         relation_tolerances tolerances);

} // namespace rkn
