#pragma once

// Nodes that one relation holds together (coincident points, concentric circles, parallel lines at given
// distances) move as one body. This node places that body from the one to three constraints that leave it.

#include "curves/placement/placement_types.h"
#include "foundation/prefetch.h"
#include "foundation/small_vector.h"
#include "geometry/internal_geometry.h"
#include "graph/constraints/d_node.h"
#include "graph/dimensions/dimension_data.h"
#include "resolution/internal/internal_node.h"

#include <array>
#include <span>

namespace rkn {

class rigid_cluster_node final : public internal_node {
public:
    static constexpr node_class class_tag = node_class::rigid_cluster;

    // The half-edges are at the cluster's own nodes.
    rigid_cluster_node(const edge_stack& leaving, cluster_relation relation, node_list& resolved);

    // False when the cluster cannot be placed; the node must then be erased.
    bool install(node_list& revisit);
    // The placement no longer holds, as a set has taken back the node it placed: the cluster gives its
    // constraints back and moves nothing.
    void withdraw();

    std::span<half_edge* const> leaving_edges() const { return edges_; }
    cluster_relation relation() const { return relation_; }

    int place(bool* exact) override;
    bool apply_solution(const solve_request& request) override;
    node_status classify_not_consistent(node_status code) override;
    void spread_status(node_status code) override;
    void walk_parameters(bool move_back, g_node* second, bool strict, traversal_mark* mark) override;
    void refresh_marked_component(traversal_mark& mark) override;
    void notify_constraints() override;
    bool holds_constraint(const d_node& constraint) const override;
    void plan_walk(walk_plan& plan) override;
    bool search_edges(edge_stack& edges) override;
    void detach_constraints() override;
    void attach_constraints() override;
    void detach_edges() override;
    void attach_edges() override;

    // Asking for what placing the cluster reads, a stage at a time some steps before a walk over the plan
    // gets to it, each stage reading only what the one before brought in: the record of its placement, then
    // the leaving half-edges, then their constraints (the lines of the type and of the data), partners and
    // the cluster's own nodes at them, then the data of the constraints, the own nodes' geometry and the far
    // nodes, and last the far nodes' geometry.
    // Forced inline, as `fetch_lines` is.
    [[gnu::always_inline]] void fetch_placing_record() const {
        fetch_lines(&placing_);
        fetch_lines(&sized_circle_);
        fetch_lines(&edges_);
        fetch_lines(reinterpret_cast<const char*>(&edges_) + sizeof(edges_) - 1);
    }
    [[gnu::always_inline]] void fetch_leaving_edges() const {
        for (const half_edge* edge : edges_) fetch_lines(edge);
    }
    [[gnu::always_inline]] void fetch_constraints_and_own_nodes() const {
        for (const half_edge* edge : edges_) {
            fetch_lines(&edge->holder());
            fetch_lines(&edge->constraint().bundle);
            if (edge->has_partner()) fetch_lines(&edge->partner());
            fetch_lines(&edge->node(), 4 * cache_line);
        }
    }
    [[gnu::always_inline]] void fetch_data_own_geometry_and_far_nodes() const {
        for (const half_edge* edge : edges_) {
            if (const dimension_data* data = edge->constraint().data())
                fetch_lines(data, sizeof(dimension_data));
            fetch_lines(&edge->node().geometry(), sizeof(internal_geometry));
            if (edge->has_partner()) fetch_lines(&edge->far_node(), 4 * cache_line);
        }
    }
    [[gnu::always_inline]] void fetch_far_geometry() const {
        for (const half_edge* edge : edges_)
            if (edge->has_partner() && !edge->far_node().is_parameter_like())
                fetch_lines(&edge->far_node().geometry(), sizeof(internal_geometry));
    }

private:
    // Where the edges that the placement is found from stand among the leaving edges, in its order; `count`
    // may pass three, and then no placement is tried. The edges and their constraints' types are fixed for
    // the life of the node, and the record is small enough to share a cache line with the fields beside it.
    struct placing_order {
        std::array<int, 3> at{};
        int count = 0;
    };
    static placing_order order_of_placing(std::span<half_edge* const> edges);

    void choose_placement_mode();
    half_edge& placing(int i) const { return *edges_[placing_.at[i]]; }
    g_node& placed_node() const;
    mode_result find_motion(bool follow, transform& motion);
    void stay_where_a_failure_left_it();
    void mark_stale_members_changed();

    placing_order placing_;
    cluster_relation relation_;
    placement_mode mode_ = placement_mode::position;
    bool withdrawn_ = false;
    g_node* sized_circle_ = nullptr; // the one whose radius is sought too
    // A cluster that can be placed at all is left by one to three edges.
    small_vector<half_edge*, 3> edges_;
};

} // namespace rkn
