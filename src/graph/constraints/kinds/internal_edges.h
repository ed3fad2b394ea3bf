// Small kinds of constraint that the engine makes for itself.
#pragma once

#include "graph/constraints/d_node.h"

namespace rkn {

// Stands for another constraint between other nodes; its status goes to that constraint.
class d_node_copy final : public d_node {
public:
    d_node_copy(d_node& source, g_node& first, g_node& second, constraint_ring& owner);

    d_status merge_status(d_status status) override { return source_.merge_status(status); }
    d_node& source_d_node() override { return source_; }

private:
    d_node& source_;
};

// A part of the decomposition of a normal constraint.
class helper_bound_d_node final : public d_node {
public:
    helper_bound_d_node(d_type type, g_node& first, g_node& second, constraint_ring& owner, d_node& helper,
                        std::unique_ptr<value_holder> holder = nullptr);

    d_node* helper_object() const override { return &helper_; }
    position_record* help_point_for_end() override;
    void compute_help_configuration() override { help_configuration = help_layout::none; }

private:
    d_node& helper_;
};

// Holds a point on a control point of a spline.
class control_point_edge final : public d_node {
public:
    control_point_edge(int index, g_node& first, g_node& second, constraint_ring& owner)
        : d_node(d_type::control_point, first, second, owner), index_(index) {}

    std::optional<int> condition_index() const override { return index_; }

private:
    int index_;
};

// Joins a profile node to a geometry of its chain, and says nothing about it.
class profile_tie_edge final : public d_node {
public:
    profile_tie_edge(g_node& profile, g_node& geometry, constraint_ring& owner);

    bool check_satisfied(check_options = {}) override { return true; }
};

// A distance that the solver makes as small as it can.
class trial_distance final : public d_node {
public:
    trial_distance(std::unique_ptr<value_holder> holder, g_node& first, g_node& second,
                   constraint_ring& owner)
        : d_node(d_type::distance, first, second, owner, {std::move(holder)}) {}

    bool constrained_solve_flag() const override { return true; }
};

// A fresh position on `on`, where `position` is now; and a holder with no more than that.
position_record position_like(const position_record& position, const internal_geometry& on);
std::unique_ptr<value_holder> holder_at(d_type type, const position_record& position,
                                        internal_geometry& curve);

} // namespace rkn
