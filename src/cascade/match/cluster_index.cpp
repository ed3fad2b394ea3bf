/*
 * Sorts the nodes of one pattern into clusters and keeps each node's steps from its cluster's
 * root, so the steps between two nodes are a subtraction. The constructor walks the graph from
 * each member not yet placed, and `join` adds to or merges the clusters afterwards. The map holds
 * list iterators, which insertions and splices leave valid.
 */
#include "cascade/match/cluster_index.h"

#include "cascade/match/match.h"
#include "cascade/match/mirror_queries.h"
#include "cascade/match/pattern_paths.h"

namespace rkn {

cluster_index::cluster_index(g_node& pattern) {
    for (link edge : own_links(pattern))
        if (edge.is(d_type::pattern_member))
            for (g_node* member :
                 {edge.constraint->structure_member_1(), edge.constraint->structure_member_2()})
                if (!contains(member)) fill_from(*member, pattern);
}

cluster_index::place cluster_index::add(place before, const entry& made) {
    const place added = entries_.insert(before, made);
    // All twins share the one entry, so shifting its offset in `join` moves them together. A twin
    // that already has a place keeps it.
    for (g_node* twin : bundle_of(made.node)) places_.try_emplace(twin, added);
    return added;
}

void cluster_index::fill_from(g_node& root, g_node& pattern) {
    struct step {
        g_node* node;
        int offset;
        bool by_bundle;
    };
    const auto steps = [&](const step& at) {
        std::vector<step> next;
        for (link edge : own_links(at.node))
            if (edge.constraint->bundle || (edge.is(d_type::parallel) && at.node->is_parallel_proxy()))
                next.push_back({edge.to, at.offset, edge.constraint->bundle});
            else if (edge.is(d_type::pattern_member) && pattern_of(edge) == &pattern && image_across(edge))
                next.push_back({image_across(edge), at.offset + steps_across(edge), false});
        return next;
    };
    visited_nodes entered;
    const auto arrive = [&](const step& at) {
        // A node reached across a bundle may have been placed along with its twin before its own
        // links were walked, so only `entered` can stop that step.
        if (at.by_bundle ? entered.contains(at.node) : contains(at.node)) return walk::skip;
        if (!contains(at.node)) add(entries_.end(), {at.node, &root, at.offset});
        entered.add(at.node);
        return walk::descend;
    };
    const step start{&root, 0, false};
    arrive(start);
    depth_first(start, steps, arrive);
}

std::optional<int> cluster_index::steps_between(node_ref a, node_ref b) const {
    if (identical(a, b)) return 0;
    if (!contains(a) || !contains(b)) return std::nullopt;
    const entry &from = *places_.at(a.get()), &to = *places_.at(b.get());
    // With a at offset 2 and b at 5 this gives 3, and -3 when asked the other way round.
    return from.root == to.root ? std::optional(to.offset - from.offset) : std::nullopt;
}

void cluster_index::join(g_node& a, g_node& b, int steps) {
    if (!contains(a) && contains(b)) return join(b, a, -steps);
    const place from = contains(a) ? places_.at(&a) : add(entries_.begin(), {&a, &a, 0});
    if (!contains(b)) return void(add(std::next(from), {&b, from->root, from->offset + steps}));

    const place to = places_.at(&b);
    const g_node* old_root = to->root;
    if (old_root == from->root) return;
    // With a at 2, b at 1 and 3 steps between them, the shift is 4: b lands on 5 and the rest of
    // its cluster moves by the same 4.
    const int shift = from->offset + steps - to->offset;
    place first = to;
    while (first != entries_.begin() && std::prev(first)->root == old_root) --first;
    place last = first;
    for (; last != entries_.end() && last->root == old_root; ++last)
        *last = {last->node, from->root, last->offset + shift};
    // The run goes directly behind a, which keeps the merged cluster together. If it already
    // starts there it must not be spliced, since the target position would lie inside the range
    // being moved.
    if (std::next(from) != first) entries_.splice(std::next(from), entries_, first, last);
}

} // namespace rkn
