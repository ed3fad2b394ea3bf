// Walks that look for something and change nothing.
#pragma once

#include "graph/component_walk.h"
#include "graph/g_node.h"

namespace rkn {

enum class relation_class;

// Collects the half-edges that lead out of the region which the constraints of one class make.
class constraint_mask_visitor final : public component_visitor {
public:
    constraint_mask_visitor(edge_stack& boundary, relation_class region)
        : boundary_(boundary), region_(region) {}
    bool accept_constraint(half_edge& edge) override;

private:
    edge_stack& boundary_;
    relation_class region_;
};

// Whether parallels and perpendiculars lead to the target.
class rigid_target_visitor final : public component_visitor {
public:
    explicit rigid_target_visitor(const g_node& target) : target_(target) {}

    bool skip_node() override { return found; }
    bool visit_node(g_node& node) override;
    bool accept_constraint(half_edge& edge) override;
    bool accept_set(g_node&) override { return true; }
    g_node* node_behind_constraint(half_edge& edge) override;

    bool found = false;

private:
    const g_node& target_;
};

} // namespace rkn
