// Equal measurements are decomposed into one constraint for each measurement, all joined to one internal
// unknown that stands for the common value.
#pragma once

#include "graph/constraints/d_node.h"

namespace rkn {

class shared_value_d_node : public d_node {
public:
    shared_value_d_node* shared_value() final { return this; }
    half_edge* value_link() const final { return &value_link_; }
    internal_unknown* shared_unknown() const final;

    void activate() override;
    // Takes the last other constraint of the unknown out of the graph as well.
    bool set_status_and_detach(node_status status) override;
    void release_unknown() override;
    void attach_unknown() override;
    void pass_to_unknown(node_list& revisit) override;
    void pass_if_unlinked(node_list& revisit) override;
    void set_status_and_release(node_status status) override;
    void detach_if_unknown_owner() override;
    void attach_if_unknown_owner() override;
    bool ends_in_same_group() override;
    fixity ends_fixed_relation() override;

    d_node* source; // the equality whose decomposition made this, if any
    bool taken_out = false;
    // Its ends were joined because another constraint of the unknown showed the common value to be zero.
    bool ends_joined_as_zero = false;

protected:
    shared_value_d_node(d_type type, g_node& first, g_node& second, internal_unknown& unknown,
                        constraint_ring& owner, d_node* source,
                        std::unique_ptr<value_holder> holder = nullptr);

private:
    mutable half_edge value_link_;
    [[no_unique_address]] unknown_owned_count counted_;
};

// A distance that equals others.
class value_d_node final : public shared_value_d_node {
public:
    value_d_node(g_node& first, g_node& second, internal_unknown& unknown, constraint_ring& owner,
                 d_node* source, std::unique_ptr<value_holder> holder = nullptr);

    // Nothing until the unknown is resolved.
    std::optional<double> target_value() override;
    double tracked_value() override { return target_value().value_or(0.0); }
};

// A curve parameter that equals others.
class p_node_d_node final : public shared_value_d_node {
public:
    p_node_d_node(p_node& parameter, internal_unknown& unknown, constraint_ring& owner, d_node* source);

    p_node* valued_p_node() const override { return &parameter_; }
    std::optional<double> target_value() override { return std::nullopt; }
    bool set_status_and_detach(node_status status) override;
    void reattach() override;
    void unlink() override;

private:
    p_node& parameter_;
};

// Both return the constraint ready for use. The second measures to the given help positions.
value_d_node& make_value_constraint(g_node& first, g_node& second, internal_unknown& unknown,
                                    constraint_ring& owner, d_node* source);
value_d_node& make_value_distance(g_node& first, const position_record* on_first, g_node& second,
                                  const position_record* on_second, internal_unknown& unknown,
                                  constraint_ring& owner, d_node* source);

bool has_value_distance_edges(g_node& node);
// The shared distance from `a` to a node identical to `b`.
d_node* constraint_to_cluster(g_node& a, const g_node& b);
// Whether |ab| = |cd| is known.
bool equal_distance_pairs(g_node& a, const g_node& b, g_node& c, const g_node& d);
// A shared-value constraint from `a` to `b` on the given side.
d_node* find_value_constraint(g_node& a, const g_node& b, sign_code side, const d_node* except);

// Gives every internal unknown of the partition its start value.
void prepare_internal_unknowns(partition& part);

} // namespace rkn
