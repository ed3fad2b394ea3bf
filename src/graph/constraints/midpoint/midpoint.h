// A geometry lies midway between two points or two lines.
//
// The constraint is never solved itself. It is decomposed into a structure node with three edges, about which
// the rules reason; a structure that cannot be resolved as it is becomes a symmetry about a constructed axis.
#pragma once

#include "graph/constraints/d_node.h"

namespace rkn {

class midpoint_d_node final : public d_node {
public:
    midpoint_d_node(g_node& first, g_node& second, g_node& middle, constraint_ring& owner,
                    value_source source = {});

    void decompose(node_list& nodes, constraint_ring& internal);
    // Erases the structure; the constraint stays out of the graph.
    void remove_structure();
    void convert_to_symmetric();

    g_node* mid_geometry() const override { return middle_; }
    structure_node* decomposition() const override { return structure_; }
    void unlink() override;
    void restore_ends() override;
    void replace_end(g_node& old_node, g_node& new_node) override;
    d_status worse_status(d_status status) override;
    fixity ends_fixed_relation() override;

    d_node* symmetric_replacement = nullptr;

private:
    g_node* middle_;
    structure_node* structure_ = nullptr;
};

// The constraint behind the structure node of a midpoint.
midpoint_d_node& midpoint_of(structure_node& structure);
inline void remove_midpoint_structure(structure_node& structure) {
    midpoint_of(structure).remove_structure();
}

// Whether the middle geometry can be resolved with the structure in place.
bool midpoint_structure_stays(structure_node& structure);

// ---- Steps of the cascade. Each returns whether it changed something.

bool decompose_midpoints(partition& part);
// Removes midpoints that are degenerate or stated twice.
bool midpoint_reduction_step(partition& part);
// The midpoint of two fixed points lies on their fixed perpendicular bisector.
bool midpoint_bisector_step(partition& part);
// Theorems about one or two midpoints. The cascade runs it in its first ten iterations only.
bool midpoint_pair_step(partition& part);
bool midpoint_conversion_step(partition& part);
// Prunes midpoints that a symmetry implies.
bool midpoint_symmetry_step(partition& part);

} // namespace rkn
