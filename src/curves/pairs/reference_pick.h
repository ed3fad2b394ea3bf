// The one or two geometries that pin down the motion of a rigid group. A walk over the group offers its
// nodes; the second reference is taken only when the first leaves a rotation free.
#pragma once

#include "foundation/transform.h"

namespace rkn {

class g_node;

class reference_pick {
public:
    // `recorded`, when given, is the transform at which the node is to stand.
    void offer(g_node& node, const transform* recorded = nullptr);

    // Takes no further reference.
    void close() { complete_ = true; }

    bool complete() const { return complete_; }
    bool has(const g_node& node) const { return &node == first_ || &node == second_; }
    g_node* first() const { return first_; }
    g_node* second() const { return second_; }

    // The motion that carries the references to their recorded places; false when there is none.
    // `option` is that of transform_between_g.
    bool find_transform(transform& motion, bool option) const;

private:
    g_node* first_ = nullptr;
    g_node* second_ = nullptr;
    bool complete_ = false;
    transform first_transform_;
    transform second_transform_;
};

} // namespace rkn
