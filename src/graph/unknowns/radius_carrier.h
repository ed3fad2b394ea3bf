// Geometries whose radii are bound together can share a carrier: a node that stands for the common radius,
// and to which each is linked by an internal radius node.
#pragma once

#include "graph/unknowns/r_node.h"

namespace rkn {

class radius_carrier_node final : public g_node {
public:
    static constexpr node_class class_tag = node_class::radius_carrier;

    radius_carrier_node(node_list& list, g_node& carried, d_type type, bool set_member);

    // The radius is held or dimensioned.
    bool radius_is_known() const;
    // The geometry whose radius the carrier hands on: the member resolved last, or the first member while
    // the carrier waits.
    g_node& giver() const;

    void unlink() override;
    bool is_internal() const override { return true; }
    bool not_application_owned() const override { return true; }
    resolution_level update_solvability(g_node** representative, bool grade, bool may_relax) override;
    bool resolve(node_list& resolved, node_list& unknown, constraint_ring& internal) override;
    bool apply_solution(const solve_request& request) override;
    void demote_resolved() override;

    edge_ring members{*this}; // of its internal radius nodes
    g_node& carried;
    d_type type;
    bool set_member; // the carried geometry was in a set
};

class internal_r_node final : public r_node {
public:
    enum class role { undecided, follows, drives };

    internal_r_node(g_node& geometry, radius_carrier_node& carrier, radius_ring& owner);

    // Erases the node, and with it a carrier that would be left with one.
    void remove();

    radius_carrier_node* carrier() const override;
    bool walk_through() const override { return true; }
    bool removes_freedom() const override;
    bool is_known(bool now) const override;
    void resolve_and_detach() override;
    void resolve_and_release_variable() override;
    void pass_on_unless_resolved(node_list& revisit) override;
    bool is_first_of_carrier() const override;
    void decide_driver() override;
    void forget_driver() override;
    std::optional<double> target_value() override;
    bool check_satisfied(check_options = {}) override { return true; }
    mode_result variable_mode() override;
    void pass_to_unknown(node_list& revisit) override;
    void set_status_and_release(node_status status) override;

    half_edge carrier_edge;
    role state = role::undecided;
};

// Whether an internal radius node is a row of a numeric sub-problem.
bool takes_part_in_subproblem(const r_node& radius);

} // namespace rkn
