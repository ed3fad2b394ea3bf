// Asking for a node, and for the first two constraints in its ring, some steps before a walk reaches them.
//
// A walk over a list of nodes reads each node, then its ring of half-edges, then the constraints and the far
// ends of those. Fetched in stages a few steps apart, each stage reads only what the stage before brought in,
// so that the trips to memory overlap instead of following one another.
#pragma once

#include "foundation/prefetch.h"
#include "graph/constraints/d_node.h"
#include "graph/g_node.h"

#include <cstddef>

namespace rkn::node_fetch {

// How many steps ahead of the walk each stage works: enough for one trip to memory.
inline constexpr std::size_t stage_distance = 5;
// The first cache lines of a node hold what a walk reads: its header, kind, classes, public statuses and ids,
// and the start of its ring of edges.
inline constexpr std::size_t node_lines = 3;

// These are forced inline, as `fetch_lines` is.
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
    if (edge->has_partner()) fetch_lines(&edge->partner());
}

// The first stage: the node itself.
[[gnu::always_inline]] inline void node_itself(const g_node* node) {
    fetch_lines(node, node_lines * cache_line);
}

// The second: the first half-edge of its ring, once the node is in.
[[gnu::always_inline]] inline void first_edge(const g_node* node) {
    if (const half_edge* edge = first_attached_edge(*node)) fetch_lines(edge);
}

// The third: that half-edge's constraint, and the second half-edge.
[[gnu::always_inline]] inline void first_constraint(const g_node* node) {
    constraint_of(first_attached_edge(*node));
    if (const half_edge* edge = second_attached_edge(*node)) fetch_lines(edge);
}

// The fourth: the second half-edge's constraint.
[[gnu::always_inline]] inline void second_constraint(const g_node* node) {
    constraint_of(second_attached_edge(*node));
}

// All four stages at once, each on the node that a walk reaches that many stage distances on, so that each
// stage finds what the stage before brought in. `reached(steps)` is the node that the walk reaches `steps`
// on, or null past its end.
template <class Reached>
[[gnu::always_inline]] inline void in_stages(Reached reached) {
    if (const g_node* node = reached(4 * stage_distance)) node_itself(node);
    if (const g_node* node = reached(3 * stage_distance)) first_edge(node);
    if (const g_node* node = reached(2 * stage_distance)) first_constraint(node);
    if (const g_node* node = reached(stage_distance)) second_constraint(node);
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
