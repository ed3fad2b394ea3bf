#pragma once

// Stands in the plan for a group of nodes that are solved together numerically, and owns their sub-problem.

#include "resolution/internal/internal_node.h"

namespace rkn {

class subproblem_node final : public internal_node {
public:
    static constexpr node_class class_tag = node_class::subproblem;

    // The caller numbers the node and hands the members over.
    subproblem_node(std::unique_ptr<subproblem> problem, node_list& resolved);
    ~subproblem_node() override;

    subproblem* subproblem_object() const override { return problem_.get(); }
    bool apply_solution(const solve_request& request) override;
    void demote_resolved() override;
    void notify_constraints() override;
    bool snap_to_neighbours(bool profile) override;
    void walk_parameters(bool move_back, g_node* second, bool strict, traversal_mark* mark) override;
    void refresh_marked_component(traversal_mark& mark) override;
    void spread_status(node_status code) override;
    void record_statistics() override;
    bool counts_as_well_defined() override;
    bool search_edges(edge_stack& edges) override;

private:
    g_node* first_geometry_member() const;

    std::unique_ptr<subproblem> problem_;
};

// Keeps a sub-problem that cannot be solved, so that its statuses are given again in every pass.
class kept_subproblem_node final : public internal_node {
public:
    static constexpr node_class class_tag = node_class::kept_subproblem;

    kept_subproblem_node(std::unique_ptr<subproblem> problem, node_list& resolved, node_list& unresolvable);
    ~kept_subproblem_node() override;

    bool apply_solution(const solve_request& request) override;
    void demote_resolved() override;

private:
    std::unique_ptr<subproblem> problem_;
    partition& partition_;
};

// Enters a sub-problem that can be solved into the plan, with its members.
subproblem_node& plan_subproblem(std::unique_ptr<subproblem> problem, node_list& resolved,
                                 node_list& unknown);

} // namespace rkn
