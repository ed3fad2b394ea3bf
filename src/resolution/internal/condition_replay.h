#pragma once

// One constraint on a spline, bound to the help line and variables of the condition that can satisfy it.

#include "graph/constraints/d_node.h"

namespace rkn {

class interpolation_condition;
class spline_g_node;

class condition_replay {
public:
    // Nothing when no condition fits, or its nodes carry the mark. The half-edge is at the spline.
    static std::optional<condition_replay> bind(spline_g_node& spline, half_edge& edge,
                                                traversal_mark& taken);

    // The nodes that it sets.
    small_vector<g_node*, 3> nodes() const;
    // A tangency holds only if the point of contact lies on the other geometry, which this states.
    void add_incidence(constraint_ring& internal) const;
    // Answers whether anything moved.
    bool reapply() const;

private:
    explicit condition_replay(half_edge& edge) : edge_(&edge) {}
    bool bind_to_own_condition(const spline_g_node& spline);
    bool bind_at_parameter(const spline_g_node& spline);
    vec2 far_tangent() const;

    half_edge* edge_;
    interpolation_condition* condition_ = nullptr; // when the constraint is the condition's own
    g_node* point_ = nullptr;                      // of a tangency
    g_node* direction_ = nullptr;
    std::array<v_node*, 2> variables_{};
    bool same_sense_ = true;
};

} // namespace rkn
