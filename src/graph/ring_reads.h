// Reading a ring from both of its ends at once: a node's ring of half-edges, or a list of nodes or
// constraints.
//
// Each member of a ring is found only through its neighbour, so a long ring read from the front alone is one
// chain of trips to memory, each waiting for the one before. Read from the front and the back together, it is
// two chains, and their trips overlap.
#pragma once

#include "foundation/ring.h"
#include "foundation/small_vector.h"
#include "graph/half_edge.h"

#include <cstddef>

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

// Calls `visit(member, place)` once for each of the `count` members of a ring from `first` on, `place` being
// the member's place from `first` in ring order. The front's member comes first, then the back's, then the
// next from the front, so the places meet in the middle. `visit` must leave the ring as it is.
template <class Member, class Visit>
void for_each_member_from_both_ends(ring_member* first, std::size_t count, Visit visit) {
    if (count == 0) return;
    ring_member* front = first;
    ring_member* back = first->previous_member();
    for (std::size_t at_front = 0, at_back = count - 1; at_front <= at_back;) {
        // The next two are asked for before the visits, which would otherwise hold up their reads.
        ring_member* const after_front = front->next_member();
        ring_member* const before_back = back->previous_member();
        visit(*static_cast<Member*>(front), at_front++);
        if (at_front <= at_back) visit(*static_cast<Member*>(back), at_back--);
        front = after_front;
        back = before_back;
    }
}

} // namespace rkn
