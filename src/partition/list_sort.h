#pragma once

// Puts a partition's lists, and each node's rings, into the solver's order (graph/node_order.h), leaving
// what the ordered queue of `ring_sort` would. Where the order of the nodes proves strict, the constraints
// and radii go by integer ranks made of their ends' classes rather than by comparing their ends, and the
// incident rings by the places of their constraints.

#include "partition/partition.h"

#include <vector>

namespace rkn {

class edge_ring;
class half_edge;

// Leaves each node's geometry transforms reset as well, and with `with_inversions_cleared` each of its
// circles no longer inside out, as `clear_inversions` (node_passes.h) leaves it.
void partition_sort_lists(partition& p, bool with_inversions_cleared = false);

// The rings of a list's nodes, set members included, that hold detached half-edges as the list is sorted.
// The reset that follows the sort attaches each of them again at the front of its ring, which would leave the
// rings in an order that tells what the last evaluation detached; the walks of the analysis follow the rings,
// so a sketch that nothing has changed would be planned otherwise than by the evaluation before. Made before
// the sort; `sort_again`, after the reset, sorts again each ring that has had half-edges attached since, and
// leaves at its front, as in any ring, the half-edges that the reset made.
class rings_with_detached_edges {
public:
    explicit rings_with_detached_edges(const node_list& list);
    void sort_again() const;

private:
    struct noted_ring {
        edge_ring* ring;
        int attached;
        std::vector<half_edge*> members; // in ring order, as the sort found them
    };
    std::vector<noted_ring> rings_;
};

} // namespace rkn
