// The length of a curve between two places on it. Both ends of the constraint are the curve, and a companion
// node stands for the two places in the resolution loop.
#pragma once

#include "graph/constraints/d_node.h"

namespace rkn {

class curve_length_d_node final : public d_node {
public:
    curve_length_d_node(g_node& curve, constraint_ring& owner, void* host_item);

    // Called by the companion as it is erased.
    void forget_companion() { companion_ = nullptr; }

    g_node* curve_length_node() const override { return companion_; }
    void unlink() override;
    void reset(bool keep_help_positions = false) override;
    void prepare() override;
    void plan_walk(walk_plan& plan) override;
    bool set_status_and_detach(node_status status) override;
    void notify_ends(node_list& revisit) override;
    std::optional<double> measure() override;
    help_parameters help_points() override;
    void update_help_points() override;
    bool ends_in_same_group() override;
    bool group_internal_logical() override { return false; }
    fixity ends_fixed_relation() override;

private:
    g_node* companion_ = nullptr;
};

void prepare_curve_lengths(partition& part);

} // namespace rkn
