#pragma once

// A midpoint, a symmetry and a patterned constraint each tie three geometries, but an edge of the graph has
// two ends. Such a constraint is decomposed into a structure node with one edge to each geometry.

#include "graph/constraints/d_node.h"
#include "graph/g_node.h"

namespace rkn {

class structure_node;

// Its first end is the geometry and its second the structure node. Whatever is done to one edge is done to
// all three.
class structure_constraint final : public d_node {
public:
    structure_constraint(d_type type, g_node& geometry, structure_node& structure, constraint_ring& owner);

    structure_node* structure() const override { return &structure_; }
    g_node* symmetry_axis() const override;
    bool is_angular() const override;
    int pattern_multiplier(const g_node& from, const g_node& to) override;
    std::optional<double> target_value() override;
    bool add_implied_constraints(constraint_ring& implied, bool even_if_same_class) override;
    bool ends_in_same_group() override;
    fixity ends_fixed_relation() override;

    void reset(bool keep_help_positions = false) override;
    bool set_status_and_detach(node_status status) override;
    void release_unknown() override;
    void pass_to_unknown(node_list& revisit) override;
    void set_status_and_release(node_status status) override;
    void detach_outside(subproblem& problem) override;
    void notify_outside(subproblem& problem, node_list& revisit) override;

private:
    structure_node& structure_;
};

class structure_node final : public g_node {
public:
    static constexpr node_class class_tag = node_class::structure;

    // Makes the node and its three edges, ready for use. `decomposed` is a midpoint, symmetric or patterned
    // constraint; `reference` is its middle geometry, its axis or its pattern.
    static structure_node& make(d_node& decomposed, g_node& first, g_node& second, g_node& reference,
                                node_list& nodes, constraint_ring& internal);

    bool is_symmetry() const { return is_a(node_class::symmetry_structure); }
    bool is_pattern() const { return is_a(node_class::pattern_structure); }
    d_node& decomposed_constraint() const { return decomposed_; }

    d_node& first_edge() const { return *edges_[0]; }
    d_node& second_edge() const { return *edges_[1]; }
    d_node& reference_edge() const { return *edges_[2]; }
    const std::array<d_node*, 3>& edges() const { return edges_; }
    g_node& first() const { return first_edge().first(); }
    g_node& second() const { return second_edge().first(); }
    g_node& reference() const { return reference_edge().first(); }
    // The other member; null when `member` is neither.
    g_node* other_end(const g_node& member) const;
    bool all_edges_attached() const;

    // What the structure still says about its members. Other constraints may come to say either part.
    bool relates_positions() const { return positions_; }
    bool relates_directions() const { return directions_; }
    // A line copied round a circular pattern may run against the image of its source: its direction is then
    // half a turn from the one that the steps give.
    bool copy_runs_against() const;

    // Takes the three edges out of the graph with the status. False, with nothing changed, when one refuses.
    bool retire(node_status status = node_status::pruned);
    // Each gives up one part, retires the structure when that was the last, and answers whether the part was
    // there.
    bool release_direction();
    // Points and circles have nothing but a position.
    bool release_position();
    // For an edge that goes to a proxy; there a point or circle keeps a direction part, if it has one.
    bool release_position_to_proxy();

    // Enters the node into the plan as part of something larger that places its members.
    void resolve_into(node_list& resolved);
    void detach_all_edges();
    void attach_all_edges();

    solve_code solvability(g_node** representative, edge_stack* edges, bool may_split_centre) override;
    resolution_level update_solvability(g_node** representative, bool grade, bool may_relax) override;
    bool resolve(node_list& resolved, node_list& unknown, constraint_ring& internal) override;
    bool apply_solution(const solve_request& request) override;

private:
    structure_node(d_node& decomposed, node_list& nodes);
    bool release(bool& part, bool other_part, int freedoms);

    d_node& decomposed_;
    std::array<d_node*, 3> edges_{};
    bool positions_ = true;
    bool directions_ = true;
};

} // namespace rkn
