// Reading a ring of half-edges from both of its ends at once.
//
// Each half-edge of a ring is found only through its neighbour, so a long ring read from the front alone is
// one chain of trips to memory, each waiting for the one before. Read from the front and the back together,
// it is two chains, and their trips overlap.
#pragma once

#include "foundation/small_vector.h"
#include "graph/half_edge.h"

namespace rkn {

// Some of the half-edges of one node's ring, in ring order; a node seldom has more than a few.
using ring_edges = small_vector<half_edge*, 16>;

// A ring shorter than this is read from the front: it ends before a second chain would pay.
inline constexpr int read_from_both_ends = 4;

// Calls `visit(edge, from_back)` once for each half-edge of `ring`. A long ring is read from both ends, and
// `from_back` says which reached the edge: those from the front come in ring order, those from the back last
// to first, each after the one from the front before it. `ring` must run to the end of its ring, whose back
// is then the front's previous member, and `visit` must leave the ring as it is. Forced inline, as the walks
// that call it are.
template <class Visit>
[[gnu::always_inline]] inline void for_each_from_both_ends(edge_range ring, Visit visit) {
    if (ring.size() < read_from_both_ends) {
        for (half_edge& edge : ring) visit(edge, false);
        return;
    }
    auto* front = &ring.front();
    auto* back = static_cast<half_edge*>(front->previous_member());
    for (int left = ring.size(); left > 0; left -= 2) {
        auto* after_front = static_cast<half_edge*>(front->next_member());
        auto* before_back = static_cast<half_edge*>(back->previous_member());
        visit(*front, false);
        if (left > 1) visit(*back, true);
        front = after_front;
        back = before_back;
    }
}

} // namespace rkn
