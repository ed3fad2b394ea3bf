// A pattern as its rules see it: a list of pairs, each a geometry and its image so many steps on. A pair is
// the structure node of one patterned constraint.
#pragma once

#include "cascade/match/match.h"
#include "cascade/match/mirror_queries.h"
#include "cascade/match/pattern_paths.h"
#include "cascade/pattern/pattern_steps.h"
#include "cascade/symmetry/symmetry_view.h"
#include "kinds/patterns/pattern_node.h"
#include "partition/partition.h"
#include "resolution/internal/structure_node.h"

#include <unordered_map>
#include <vector>

namespace rkn {

inline constexpr kinds round_kinds = kinds::point | kinds::circle;
inline constexpr kinds basic_kinds = round_kinds | kinds::line | kinds::ellipse;

// The partition's patterns of one class, last first.
template <class Pattern = pattern_node>
std::vector<Pattern*> patterns_of(partition& part) {
    std::vector<Pattern*> found;
    if (part.counts.patterned == 0) return found;
    for (g_node& node : part.unknown_list)
        if (Pattern* pattern = node_cast<Pattern>(node)) found.push_back(pattern);
    return {found.rbegin(), found.rend()};
}

// Those that are in the graph now.
std::vector<structure_node*> pairs_of(const g_node& pattern);
std::vector<structure_node*> all_pairs(partition& part);

inline pattern_node& pattern_of(const structure_node& pair) {
    return *node_cast<pattern_node>(pair.reference());
}
inline pattern_node& pattern_across(const link& member) {
    return *node_cast<pattern_node>(pattern_of(member));
}
// From the first member to the second.
int steps_of(const structure_node& pair);
inline bool is_circular(const g_node& pattern) { return pattern.is(geometry_kind::circular_pattern); }

// The member edges of a geometry: all, or those of one pattern.
inline link_list member_links(node_ref node) { return links(node, d_type::pattern_member); }

// Puts two points, or the centres of circles and ellipses, at one place.
bool imply_same_centre(rule_context& rule, g_node& a, g_node& b);

// Finds which of a series of links close a cycle among equivalence classes.
class cycle_finder {
public:
    // A node in no class, whose id is 0, stands alone. False when the two are joined already.
    bool join(const g_node& a, int a_class, const g_node& b, int b_class);

private:
    long root_of(const g_node& node, int node_class);

    std::unordered_map<long, long> parents_;
};

// Parts of the propagation and orbit consistency steps.
bool pattern_circle_centres(partition& part);
bool pattern_spline_members(partition& part);
void prune_patterns_of_spline_points(partition& part);
bool propagate_relations_through_patterns(partition& part);
void prune_orbit_cycles(partition& part);

} // namespace rkn
