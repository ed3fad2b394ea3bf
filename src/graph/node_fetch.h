// Asking for a node, and for the first few half-edges of its ring with their constraints and far nodes, some
// steps before a walk reaches them.
//
// A walk over a list of nodes reads each node, then its ring of half-edges, then the constraints and the far
// ends of those. Fetched in stages a few steps apart, each stage reads only what the stage before brought in,
// so that the trips to memory overlap instead of following one another.
#pragma once

#include "foundation/prefetch.h"
#include "graph/constraints/d_node.h"
#include "graph/g_node.h"

#include <cstddef>
#include <utility>

namespace rkn::node_fetch {

// How many steps ahead of the walk each stage works: enough for one trip to memory.
inline constexpr std::size_t stage_distance = 4;
// The first cache lines of a node hold what a walk reads: its header, kind, classes, public statuses and ids,
// and the start of its ring of edges.
inline constexpr std::size_t node_lines = 3;

// These are forced inline, as `fetch_lines` is.

// The line of a half-edge that a walk reads: its link to the next, its type, holder and end node. A
// constraint lays its half-edges out so that each has all of these on one line, which for the second is not
// the line that the half-edge starts on (its marks lie on the line before); its last byte is always on it.
[[gnu::always_inline]] inline void half_edge_itself(const half_edge* edge) {
    fetch_lines(reinterpret_cast<const char*>(edge) + sizeof(half_edge) - 1);
}

// The first half-edge of a node's ring, or null.
[[gnu::always_inline]] inline const half_edge* first_attached_edge(const g_node& node) {
    const edge_range ring = node.attached_edges();
    return ring.empty() ? nullptr : &ring.front();
}

// The one after it, once the first is in; null for a node with fewer than two.
[[gnu::always_inline]] inline const half_edge* second_attached_edge(const g_node& node) {
    const edge_range ring = node.attached_edges();
    return ring.size() < 2 ? nullptr : static_cast<const half_edge*>(ring.front().next_member());
}

// A half-edge's constraint, the line of it with the type and flags too, and the partner, which leads to the
// far end.
[[gnu::always_inline]] inline void constraint_of(const half_edge* edge) {
    if (!edge) return;
    fetch_lines(&edge->holder());
    fetch_lines(&edge->constraint().bundle);
    if (edge->has_partner()) half_edge_itself(&edge->partner());
}

// The lines of a node that a test of it at the far end of a link reads: its kind and classes, then its ids
// and the head of its ring. Its header, on the line before, is read only by a walk that marks it.
[[gnu::always_inline]] inline void kind_and_ids(const g_node& node) {
    fetch_lines(reinterpret_cast<const char*>(&node) + cache_line, 2 * cache_line);
}

// The first stage: the node itself.
[[gnu::always_inline]] inline void node_itself(const g_node* node) {
    fetch_lines(node, node_lines * cache_line);
}

// The second: the first half-edge of its ring, once the node is in.
[[gnu::always_inline]] inline void first_edge(const g_node* node) {
    if (const half_edge* edge = first_attached_edge(*node)) half_edge_itself(edge);
}

// The third: that half-edge's constraint, and the second half-edge.
[[gnu::always_inline]] inline void first_constraint(const g_node* node) {
    constraint_of(first_attached_edge(*node));
    if (const half_edge* edge = second_attached_edge(*node)) half_edge_itself(edge);
}

// The fourth: the second half-edge's constraint.
[[gnu::always_inline]] inline void second_constraint(const g_node* node) {
    constraint_of(second_attached_edge(*node));
}

// How many half-edges at the start of a node's ring the stages fetch, each with its constraint and far node:
// enough for a point of a bundle, or a circle with its points and tangents.
inline constexpr int ring_reach = 4;

// The far node of a half-edge, once its partner is in.
[[gnu::always_inline]] inline void far_node_of(const half_edge& edge) {
    if (edge.has_partner()) node_itself(&edge.far_node());
}

// One stage of a node's fetch after the node itself: the half-edge at place `Stage - 1` of its ring, the
// constraint of the one before it, and the far node of the one before that. On its way along the ring it
// reads only half-edges that earlier stages brought in.
template <int Stage>
[[gnu::always_inline]] inline void ring_stage(const g_node& node) {
    const edge_range ring = node.attached_edges();
    if (ring.empty()) return;
    const half_edge* edge = &ring.front();
    for (int place = 0; place < Stage && place < ring_reach; ++place) {
        if (place == Stage - 1) half_edge_itself(edge);
        if (place == Stage - 2) constraint_of(edge);
        if (place == Stage - 3) far_node_of(*edge);
        if (place == Stage - 1 || place + 1 >= ring.size()) return;
        edge = static_cast<const half_edge*>(edge->next_member());
    }
}

// Stage `Stage` works on the node that the walk reaches `ring_reach + 3 - Stage` stage distances on, one
// distance nearer than the stage before it.
template <int Stage, class Reached>
[[gnu::always_inline]] inline void ring_stage_ahead(Reached& reached) {
    if (const g_node* node = reached(static_cast<std::size_t>(ring_reach + 3 - Stage) * stage_distance))
        ring_stage<Stage>(*node);
}

template <class Reached, int... Stage>
[[gnu::always_inline]] inline void ring_stages(Reached& reached, std::integer_sequence<int, Stage...>) {
    (ring_stage_ahead<Stage + 1>(reached), ...);
}

// Every stage at once, each on its own node, so that each stage finds what the stage before brought in.
// `reached(steps)` is the node that the walk reaches `steps` on, or null past its end.
template <class Reached>
[[gnu::always_inline]] inline void in_stages(Reached reached) {
    if (const g_node* node = reached((ring_reach + 3) * stage_distance)) node_itself(node);
    ring_stages(reached, std::make_integer_sequence<int, ring_reach + 2>());
}

// Visits the nodes of a vector in order, each fetched in stages some steps before its visit. The visits must
// erase none of the nodes.
template <class Nodes, class Visit>
void for_each_fetched_ahead(const Nodes& nodes, Visit visit) {
    const auto first = nodes.begin();
    const auto count = static_cast<std::size_t>(nodes.end() - first);
    const auto at = [&](std::size_t step) { return first[static_cast<std::ptrdiff_t>(step)]; };
    const std::size_t fetched = count < fetch_ahead_from ? 0 : count;
    for (std::size_t step = 0; step < count; ++step) {
        in_stages([&](std::size_t steps) { return step + steps < fetched ? at(step + steps) : nullptr; });
        visit(*at(step));
    }
}

} // namespace rkn::node_fetch
