// Asking for a constraint, its ends and the places of a ring some steps before a rule's walk over a long list
// of constraints reaches them.
//
// A rule that visits the constraints of a list reads each constraint, then its two end nodes, then the ring
// of the end that is not a line, one half-edge after another. Those lie scattered in memory, and fetched in
// stages some constraints apart, each stage reading only what the stages before brought in, the trips to
// memory overlap. Nothing here changes what a visit reads or finds.
#pragma once

#include "foundation/prefetch.h"
#include "graph/constraints/d_node.h"
#include "graph/node_fetch.h"

#include <cstddef>
#include <span>
#include <vector>

namespace rkn::constraint_fetch {

// The end whose ring a rule walks: the first, unless the second is the one that is not a line.
[[gnu::always_inline]] inline const g_node& walked_end(const d_node& constraint) {
    return constraint.second().is_line() ? constraint.first() : constraint.second();
}

// The first stage on a constraint: the line of its type and flags, and the lines of its two half-edges that
// lead to its ends.
[[gnu::always_inline]] inline void type_and_half_edges(const d_node& constraint) {
    fetch_lines(&constraint.sign);
    node_fetch::half_edge_itself(&constraint.first_edge());
    node_fetch::half_edge_itself(&constraint.second_edge());
}

// The second: its two end nodes, once its half-edges are in.
[[gnu::always_inline]] inline void end_nodes(const d_node& constraint) {
    node_fetch::node_itself(&constraint.first());
    node_fetch::node_itself(&constraint.second());
}

// Fetches the half-edge at `place` in the node's ring, with its partner, and the far node of the one before
// it, reached by a walk over the places before, which were fetched before it.
[[gnu::always_inline]] inline void ring_place(const g_node& node, int place) {
    const edge_range ring = node.attached_edges();
    if (place > ring.size()) return;
    const ring_member* member = ring.empty() ? nullptr : &ring.front();
    const half_edge* before = nullptr;
    for (int passed = 0; passed < place; ++passed) {
        before = static_cast<const half_edge*>(member);
        member = member->next_member();
    }
    if (before && before->has_partner()) node_fetch::kind_and_ids(before->far_node());
    if (place == ring.size()) return;
    const auto* edge = static_cast<const half_edge*>(member);
    node_fetch::half_edge_itself(edge);
    if (edge->has_partner()) node_fetch::half_edge_itself(&edge->partner());
}

// The stages for the visit at `step`, each on the constraint that the walk reaches that many stage distances
// on. `visited(constraint)` says, from its type and flags alone, whether the visit reads more of it than
// those; the others get no stage past the first. Forced inline, as `fetch_lines` is.
template <class Visited>
[[gnu::always_inline]] inline void ahead(std::span<d_node* const> members, std::size_t step,
                                         Visited visited) {
    constexpr std::size_t distance = node_fetch::stage_distance;
    if (members.size() < fetch_ahead_from) return;
    const auto read_on = [&](std::size_t steps) -> const d_node* {
        if (step + steps >= members.size()) return nullptr;
        const d_node* constraint = members[step + steps];
        return visited(*constraint) && constraint->has_ends() ? constraint : nullptr;
    };
    if (step + 4 * distance < members.size()) {
        const d_node* constraint = members[step + 4 * distance];
        type_and_half_edges(*constraint);
    }
    if (const d_node* constraint = read_on(3 * distance)) {
        end_nodes(*constraint);
    }
    if (const d_node* constraint = read_on(2 * distance)) node_fetch::first_edge(&walked_end(*constraint));
    if (const d_node* constraint = read_on(distance)) node_fetch::first_constraint(&walked_end(*constraint));
}

// For a visit that walks the whole ring of an end, and that takes long enough for a trip to memory: one stage
// a constraint, and a stage for each place of the ring up to `ring_places`. The constraint is fetched first,
// then its ends, then the first half-edge of the walked end's ring with its partner, then the second with the
// far node of the first, and so on, each stage walking over the places that the stages before brought in.
template <int ring_places>
[[gnu::always_inline]] inline void ahead_with_ring(std::span<d_node* const> members, std::size_t step) {
    if (members.size() < fetch_ahead_from) return;
    const auto at = [&](std::size_t steps) -> const d_node* {
        if (step + steps >= members.size()) return nullptr;
        const d_node* constraint = members[step + steps];
        return constraint->has_ends() ? constraint : nullptr;
    };
    constexpr std::size_t last = ring_places + 2;
    if (const d_node* constraint = at(last)) {
        type_and_half_edges(*constraint);
    }
    if (const d_node* constraint = at(last - 1)) {
        end_nodes(*constraint);
    }
    for (int place = 0; place < ring_places; ++place)
        if (const d_node* constraint = at(last - 2 - static_cast<std::size_t>(place)))
            ring_place(walked_end(*constraint), place);
}

// The same for a walk over nodes whose visits walk their rings: the node is fetched first, then the places
// of its ring one by one.
template <int ring_places, class Nodes>
[[gnu::always_inline]] inline void nodes_ahead_with_ring(const Nodes& nodes, std::size_t step) {
    const auto count = static_cast<std::size_t>(nodes.size());
    if (count < fetch_ahead_from) return;
    const auto at = [&](std::size_t ahead) { return nodes.begin()[static_cast<std::ptrdiff_t>(ahead)]; };
    constexpr std::size_t last = ring_places + 1;
    if (step + last < count) node_fetch::node_itself(at(step + last));
    for (int place = 0; place < ring_places; ++place)
        if (const std::size_t ahead = step + last - 1 - static_cast<std::size_t>(place); ahead < count)
            ring_place(*at(ahead), place);
}

} // namespace rkn::constraint_fetch
