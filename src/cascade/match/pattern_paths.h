// Searches along the member edges of patterns.
#pragma once

#include "cascade/match/links.h"

#include <optional>
#include <utility>
#include <vector>

namespace rkn {

// The pattern node of a member edge.
g_node* pattern_of(constraint_ref member_edge);
// The steps of its pattern from the link's own end to the neighbouring member.
int steps_across(const link& member);
// Whether two step counts reach the same member: in a circular pattern they may differ by whole turns.
bool same_pattern_step(g_node& pattern, int a, int b);
// The number of steps in a whole turn; zero for a linear pattern, or while it is unknown.
int steps_per_turn(g_node& pattern);

struct pattern_path {
    int steps = 0;
    // Both run from the target back towards the start, which is left out.
    std::vector<g_node*> nodes;
    std::vector<g_node*> structures;
};

enum class pattern_edges : bool {
    attached,
    all
}; // `all` follows detached edges and patterned constraints too

// A way from a into b's identity cluster through bundle edges and the member edges of `pattern`.
std::optional<pattern_path> find_link_through(g_node& a, g_node& b, g_node& pattern,
                                              pattern_edges followed = pattern_edges::attached);

struct circular_step {
    int steps;
    int per_turn;
};
std::optional<circular_step> circular_pattern_step_between(g_node& a, g_node& b);

struct orbit_member {
    g_node* node;
    int step;
};
// The nodes that bundle edges and the pattern's member edges lead to, in the order reached, `node` first.
std::vector<orbit_member> pattern_orbit(g_node& node, g_node& pattern, int first_step = 0);

enum class pattern_sorts { linear = 1, circular = 2, both = 3 };
// The same through every pattern of the given sorts.
std::vector<g_node*> pattern_component(g_node& node, pattern_sorts sorts);

// The images of a pair of nodes under every whole number of steps but zero.
std::vector<std::pair<g_node*, g_node*>> pattern_image_pairs(g_node& a, g_node& b, g_node& pattern);

// The node that so many steps take `node` to. Pruned member edges count.
g_node* pattern_image(g_node& node, g_node& pattern, int steps);

// A line along a linear pattern, or a point or circle at the centre of a circular one.
bool invariant_under_pattern(node_ref node, g_node& pattern);

bool share_pattern(g_node& a, g_node& b);

} // namespace rkn
