// Walks that look for something and change nothing.
#pragma once

#include "graph/component_walk.h"
#include "graph/g_node.h"

#include <array>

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

// Whether a piece is a frame of free points and lines, and the few dimensions that fix its shape.
class presearch_count_visitor final : public component_visitor {
public:
    using component_visitor::component_visitor;

    bool visit_node(g_node& node) override;
    bool visit_e_node(e_node&) override { return valid = false, true; }
    bool accept_constraint(half_edge& edge) override;
    bool accept_term(half_edge& term) override { return term.is_attached(); }
    bool accept_sub_node(g_node&) override { return false; }
    bool accept_proxied_node(g_node&) override { return false; }

    bool valid = true;
    std::array<d_node*, 3> distances{};
    int distance_count = 0; // goes on past three
    std::array<d_node*, 2> angles{};
    int angle_count = 0;
    int direction_class = 0; // of right angles that count as one

private:
    void count_angle(d_node& angle);
    node_set counted_;
};

// Whether a piece can be scaled, and the lengths that fix its size.
class presearch_status_visitor final : public component_visitor {
public:
    using component_visitor::component_visitor;

    bool visit_node(g_node& node) override;
    bool visit_e_node(e_node& equation) override;
    bool accept_constraint(half_edge& edge) override;
    bool accept_second_edge(half_edge& edge) override;
    bool accept_variable_node(half_edge& link) override { return link.is_attached(); }
    bool accept_term(half_edge& term) override { return term.is_attached(); }
    bool accept_sub_node(g_node&) override { return false; }
    bool accept_proxied_node(g_node&) override { return false; }
    bool enter_internal_unknown(half_edge&) override { return true; }
    bool follow_unknown_entry(half_edge& entry) override { return entry.is_attached(); }

    bool valid = true;
    d_node* length = nullptr; // the last one counted
    int length_count = 0;
    r_node* radius = nullptr;
    int radius_count = 0;

private:
    node_set counted_;
};

} // namespace rkn
