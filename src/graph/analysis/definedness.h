// Comparing two solves gives a first verdict on which geometry is well defined. This corrects it from the
// structure of the graph: what its constraints leave no freedom is well defined after all, and a few
// configurations that only seem to be are not.
#pragma once

#include "foundation/traversal_mark.h"
#include "graph/g_node.h"

#include <cstdint>
#include <unordered_map>

namespace rkn {

// Bits of the under-defined status; see `geometry_change`.
inline constexpr int free_to_resize = 1;
inline constexpr int free_to_turn = 8;
inline constexpr int free_to_move = 16;

// While one lives, the analysis remembers each bundle that it has found to hold no well-defined node, with
// the most that the bundle's constraints could remove whatever the statuses around them. A bundle is what a
// node reaches through the bundle constraints attached at it, so it holds the bundle of each node that it
// reaches, and a node's bound follows from its own constraints and those of the nodes it reaches first: a
// long bundle too loosely held to be found well defined is walked once, not once for each of its nodes. What
// the pass remembers holds until the analysis next finds a node well defined. The status pass, which analyses
// every node, holds one.
class definedness_pass {
public:
    definedness_pass();
    ~definedness_pass();
    definedness_pass(const definedness_pass&) = delete;
    definedness_pass& operator=(const definedness_pass&) = delete;

    // The most that the constraints of the node's bundle can remove, if the bundle is remembered.
    const int* most_removable(const g_node& node);
    // Keeps what is remembered already, which may be tighter.
    void remember(const g_node& node, int most);
    void remember(const node_stack& bundle, int most);
    void forget() { most_removable_.clear(); }

    static definedness_pass* current() { return current_; }

private:
    static inline definedness_pass* current_ = nullptr;
    definedness_pass* outer_;
    std::unordered_map<const g_node*, int> most_removable_;
    // What the bounds were read from; they are stale once either has moved.
    std::uint64_t graph_revision_, freedoms_epoch_;
};

// Looks again at the neighbours of a bundle that has become well defined.
void analyse_neighbours_of(g_node& node);
// A circle that is held only by two points, which in turn it holds, is under defined with them. Says
// whether it was.
bool recheck_circle_on_two_points(g_node& circle);
// Whether analysing the node's definedness, as the statuses stand, would change nothing.
bool definedness_is_settled(const g_node& node);

// Marks the node's bundle and proxies, pushes their attached constraints that remove a freedom, leaving out
// each that determines the same as one pushed before it, and sums what those pushed remove.
int count_bundle_constraints(g_node& node, traversal_mark& mark, node_stack& nodes,
                             stack<d_node_base*>& constraints);

} // namespace rkn
