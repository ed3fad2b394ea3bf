// The radius of a circle, or the major or minor radius of an ellipse: a dimension with one end, which hangs
// in the geometry's ring of radius edges.
#pragma once

#include "graph/constraints/d_node.h"

namespace rkn {

class radius_carrier_node;

class r_node : public d_node_base {
public:
    r_node(d_type type, g_node& geometry, radius_ring& owner, value_source source = {});

    r_node* as_r_node() final { return this; }
    // The node at the half-edge, which may be a proxy of `geometry`.
    g_node& node() const;
    // Not one of the host's radii.
    bool is_internal() const;
    // The geometry when it is a profile node.
    g_node* profile_geometry() const;
    // Makes the node the host's, under its pointer.
    void rebind(void* host_item, radius_ring& owner);
    bool same_dimension_as(dimension_data& other, const g_node& on) const;
    // Changes a value that the engine holds, unless a variable is tied.
    bool set_held_value(double value);

    // ---- Resolution

    // Takes a freedom from its geometry.
    virtual bool removes_freedom() const;
    // Has a value that does not wait for an unknown. With `now`, an internal node answers `removes_freedom`.
    virtual bool is_known(bool now) const;
    virtual void resolve_and_detach();
    virtual void resolve_and_release_variable();
    virtual void pass_on_unless_resolved(node_list& revisit);
    virtual radius_carrier_node* carrier() const { return nullptr; }
    // These three concern the nodes of a carrier.
    virtual bool is_first_of_carrier() const { return false; }
    virtual void decide_driver() {}
    virtual void forget_driver() {}

    void unlink() override;
    int compare(const d_node_base& other) const override;
    partition* owner_partition() const override;
    void reset(bool keep_help_positions = false) override;
    void restore_ends() override;
    void notify_erased() override;
    void plan_walk(walk_plan& plan) override;
    void set_change_state(change_longevity state) override;
    bool status_still_valid(bool recheck) override;
    double current_value() override;
    std::optional<double> measure() override;
    std::optional<double> measured_value(measure_options = {}) override { return measure(); }
    std::optional<double> solve_one_unknown(half_edge&) override { return measure(); }
    std::optional<double> value() override;
    bool check_satisfied(check_options how = {}) override;
    bool is_not_plain_length() override { return variable_link != nullptr; }
    bool value_fixed_by_ends() override;
    bool set_status_and_detach(node_status status) override;
    void retire_resolved() override;
    void notify_ends(node_list& revisit) override;
    void pass_to_unknown(node_list& revisit) override;
    void pass_if_unlinked(node_list& revisit) override;

    g_node* geometry;
    bool marked = false;
    bool rigid = false; // outlasts `reset`

private:
    half_edge edge_{*this};
};

} // namespace rkn
