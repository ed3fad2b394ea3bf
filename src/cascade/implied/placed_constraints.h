// Implied constraints that act at a given place of their geometry.
#pragma once

#include "geometry/position_record.h"
#include "graph/constraints/d_node.h"
#include "graph/g_node.h"

#include <memory>

namespace rkn {

struct placed_end {
    placed_end(g_node& anywhere_on) : node(anywhere_on) {}
    placed_end(g_node& curve, double parameter);
    placed_end(g_node& geometry, vec2 point);

    g_node& node;
    position_record place; // does not exist for an end that has no particular place
};

std::unique_ptr<value_holder> holder_with_places(d_type type, const placed_end& first,
                                                 const placed_end& second);

// The constraint is ready for use; no classes are merged.
d_node& add_placed_constraint(d_type type, const placed_end& first, const placed_end& second,
                              constraint_ring& owner);

} // namespace rkn
