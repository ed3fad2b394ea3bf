#pragma once

// When the constraints on a node's direction, radius or centre must be solved apart from the rest, a proxy
// takes them over. It keeps the node's class id for that part and is tied to the node by an internal
// constraint.

#include "graph/g_node.h"

namespace rkn {

class part_proxy : public g_node {
public:
    g_node& source() const { return source_; }

    bool is_internal() const override { return true; }
    bool not_application_owned() const override { return true; }
    g_node& original_node() const override { return source_.original_node(); }
    void combine_status(g_node_status status) override;

protected:
    part_proxy(g_node& source, node_list& list, std::unique_ptr<internal_geometry> geometry, node_class tag);

private:
    g_node& source_;
};

class parallel_proxy final : public part_proxy {
public:
    static constexpr node_class class_tag = node_class::parallel_proxy;
    parallel_proxy(g_node& source, node_list& list);

    g_node* proxy_source() const override { return &source(); }
    void set_status_plain(node_status s) override;
    void analyse_definedness() override;

    half_edge* remaining_edge = nullptr; // the first that stayed with the source
    d_node* tie = nullptr;
};

class radius_proxy final : public part_proxy {
public:
    static constexpr node_class class_tag = node_class::radius_proxy;
    radius_proxy(g_node& source, node_list& list);

    g_node* proxy_source() const override { return &source(); }

    d_node* tie = nullptr;
};

class centre_proxy final : public part_proxy {
public:
    static constexpr node_class class_tag = node_class::centre_proxy;
    centre_proxy(g_node& source, node_list& list);
};

class cluster_proxy final : public part_proxy {
public:
    static constexpr node_class class_tag = node_class::cluster_proxy;

    // Takes the place of a member in its set; the member goes to `list`.
    cluster_proxy(g_node& member, node_list& list);
};

// Each builder moves the constraints on one part of the node to a new proxy in `list`.
parallel_proxy& build_parallel_proxy(g_node& node, node_list& list, constraint_ring& internal);
radius_proxy& build_radius_proxy(g_node& circle, node_list& list, constraint_ring& internal,
                                 bool tied = true);
// Only a part with two constraints or more is moved.
radius_proxy& build_ellipse_part_proxy(g_node& ellipse, node_list& list, constraint_ring& internal);
centre_proxy& build_centre_proxy(g_node& circle, node_list& list, constraint_ring& internal);
// Takes a set member's constraints to geometry that is held, or that has no shape.
cluster_proxy& build_cluster_proxy(g_node& member, node_list& list, constraint_ring& internal);

} // namespace rkn
