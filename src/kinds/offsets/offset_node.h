// The node of an offset curve. Its one freedom is its distance from the curve it is built on.
#pragma once

#include "graph/g_node.h"

namespace rkn {

class offset_g_node : public g_node {
public:
    static constexpr node_class class_tag = node_class::offset;

    // Tells the geometry its base, and registers the node with `base`.
    offset_g_node(node_list& list, std::unique_ptr<internal_geometry> geometry, g_node& base);

    // Moves onto `new_base`. An offset of an offset stays, and only renews its geometry's references.
    void rebase(g_node& new_base);

    void unlink() override;
    g_node& offset_root_node() const override;
    g_node& offset_base_node() const override { return *base_; }
    void plan_walk(walk_plan& plan) override;
    void collect_related_geometry(related_nodes& found) override;

    solve_code solvability(g_node** representative = nullptr, edge_stack* edges = nullptr,
                           bool may_split_centre = true) override;
    int place(bool* exact) override;
    void requeue_neighbours(node_list& unknown) override;
    mode_result apply_own_dimension() override;
    mode_result recompose(bool move) override;

private:
    g_node* base_;
};

} // namespace rkn
