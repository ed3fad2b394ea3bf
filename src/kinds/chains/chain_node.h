// A chain of points joined one to the next by distances, like a rope.
//
// The chain is resolved as one node. Its ends are placed, through an internal closing distance, no further
// apart and no nearer than the links can reach; then as few interior points as possible are moved to make
// the links hold again. The interior stays under defined.
#pragma once

#include "graph/g_node.h"

#include <span>
#include <vector>

namespace rkn {

// The greatest and the least distance that a run of links can span.
struct chain_span {
    double reach = 0.0;
    double longest = 0.0;

    void add(double link_length);
    double least() const;
};

chain_span span_of(std::span<d_node* const> links);

class chain_node final : public g_node {
public:
    static constexpr node_class class_tag = node_class::chain;

    explicit chain_node(node_list& list);

    // Link i joins geometries i and i + 1. Each geometry is told that it is part of the chain.
    void fill(std::span<d_node* const> links, std::span<g_node* const> geometries);

    const std::vector<g_node*>& geometries() const { return geometries_; }
    const std::vector<d_node*>& links() const { return links_; }
    // Whether the end is placed through the closing constraint.
    bool first_end_follows() const { return first_choice_ != no_orientation; }
    bool last_end_follows() const { return last_choice_ != no_orientation; }

    // Mends the interior only, leaving both ends where they are.
    bool apply_unlocked(const solve_request& request);

    // The geometries forget the chain before it goes.
    void unlink() override;
    void move_to_list(node_list& target) override;
    solve_code solvability(g_node** representative = nullptr, edge_stack* edges = nullptr,
                           bool may_split_centre = true) override;
    resolution_level update_solvability(g_node** representative, bool grade, bool may_relax) override;
    double ordering_key() override { return span_of(links_).reach; }
    void placed_nodes(node_stack& nodes) override;
    bool resolve(node_list& resolved, node_list& unknown, constraint_ring& internal) override;
    bool apply_solution(const solve_request& request) override;

private:
    bool has_loose_end() const;
    void tell(g_node& geometry);
    int resolve_end(g_node& end, g_node& other, node_list& resolved, node_list& unknown,
                    constraint_ring& internal);
    double wanted_span() const;
    bool place_end(g_node& end, int choice);
    void mark_followers_changed();

    std::vector<g_node*> geometries_;
    std::vector<g_node*> told_; // the geometries whose lists of chains hold this one
    std::vector<d_node*> links_;
    int first_choice_ = no_orientation;
    int last_choice_ = no_orientation;
    d_node* closing_ = nullptr;
};

} // namespace rkn
