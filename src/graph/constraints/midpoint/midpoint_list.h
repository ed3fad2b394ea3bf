// The decomposed midpoints of a partition as the rules go through them, with an index so that a rule compares
// a midpoint only with those that touch it.
#pragma once

#include "graph/constraints/midpoint/midpoint.h"
#include "resolution/internal/structure_node.h"

#include <span>
#include <utility>
#include <vector>

namespace rkn {

class midpoint_list {
public:
    // The host's and then the engine's, the last one first.
    static midpoint_list of_constraints(partition& part);
    // By their centre edges, the last one first.
    static midpoint_list of_structures(partition& part);

    int size() const { return static_cast<int>(midpoints_.size()); }
    // Null once a rule has removed the structure.
    structure_node* operator[](int index) const {
        return midpoints_[static_cast<std::size_t>(index)]->decomposition();
    }
    // In order, those that had an end or their middle in the node's identity cluster when the list was made.
    std::span<const int> touching(const g_node& node) const;

private:
    explicit midpoint_list(std::vector<d_node*> oldest_first);

    std::vector<d_node*> midpoints_;
    // Sorted by cluster and, within one, by index; `indices_` holds the indices in the same order.
    std::vector<int> clusters_;
    std::vector<int> indices_;
};

// In either order, by identity.
bool has_ends(const structure_node& midpoint, const g_node& a, const g_node& b);

} // namespace rkn
