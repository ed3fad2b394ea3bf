#pragma once

// Places a geometry together with its images along a chain of reflections and pattern steps, from one
// constraint at each end of the chain.

#include "curves/placement/placement_types.h"
#include "resolution/internal/internal_node.h"

namespace rkn {

class step_chain_node final : public internal_node, private configuration_image {
public:
    static constexpr node_class class_tag = node_class::step_chain;

    // Each step is the member edge at the nearer of its two members.
    step_chain_node(const edge_stack& placing, const edge_stack& steps, cluster_relation relation,
                    node_list& resolved);

    // False when the chain cannot be placed; the node must then be erased.
    bool install(node_list& revisit);

    const std::vector<half_edge*>& placing_edges() const { return edges_; }
    const std::vector<half_edge*>& steps() const { return steps_; }

    int place(bool* exact) override;
    bool apply_solution(const solve_request& request) override;
    mode_result recompose(bool move) override;
    void demote_resolved() override;
    void spread_status(node_status code) override;
    void walk_parameters(bool move_back, g_node* second, bool strict, traversal_mark* mark) override;
    void refresh_marked_component(traversal_mark& mark) override;
    bool holds_constraint(const d_node& constraint) const override;
    void detach_constraints() override;
    void attach_constraints() override;

private:
    void image_of_far_geometry(const half_edge& edge, internal_geometry& copy) override;
    void image_of_far_geometry_and_value(const half_edge& edge, internal_geometry& copy,
                                         double& value) override;
    void image_of_near_geometry(const half_edge& edge, internal_geometry& copy) override;
    void image_of_radius(g_node&) override {}

    half_edge& start_edge() const { return *edges_[1]; }
    half_edge& end_edge() const { return *edges_[0]; }
    void carry_to_start(internal_geometry& copy) const;
    void move_images(mode_result quality);
    bool would_move_what_a_failure_left();
    void stay_where_a_failure_left_it();
    bool place_points_on_lines(half_edge& held, half_edge& on_line);

    std::vector<half_edge*> edges_;
    std::vector<half_edge*> steps_; // from the end of the chain to its start
    cluster_relation relation_;
    bool reflected_ = false; // by an odd number of reflections
};

} // namespace rkn
