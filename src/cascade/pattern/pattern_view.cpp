/*
 * Reads the pairs of a pattern or of a whole partition out of the graph, and keeps the union-find
 * by which pruning rules learn that a link closes a cycle.
 */
#include "cascade/pattern/pattern_view.h"

namespace rkn {

std::vector<structure_node*> pairs_of(const g_node& pattern) {
    std::vector<structure_node*> pairs;
    for (half_edge& edge : pattern.attached_edges())
        if (edge.constraint().is(d_type::pattern_member)) pairs.push_back(edge.constraint().structure());
    return pairs;
}

std::vector<structure_node*> all_pairs(partition& part) {
    std::vector<structure_node*> pairs;
    if (part.counts.patterned == 0) return pairs;
    for (g_node& node : part.unknown_list)
        if (auto* pair = node_cast<structure_node>(node);
            pair && pair->is_pattern() && pair->all_edges_attached())
            pairs.push_back(pair);
    return pairs;
}

int steps_of(const structure_node& pair) {
    return pair.reference_edge().pattern_multiplier(pair.first(), pair.second());
}

bool imply_same_centre(rule_context& rule, g_node& a, g_node& b) {
    if (a.is_point() && b.is_point()) return !identical(a, b) && imply_if_free(rule, d_type::identical, a, b);
    return !concentric(a, b) && imply_if_free(rule, d_type::concentric, a, b);
}

long cycle_finder::root_of(const g_node& node, int node_class) {
    // A node in no class is keyed by its own number, shifted below zero: number 4 gives -5, so two
    // such nodes do not share a root by their common id 0.
    long root = node_class != 0 ? node_class : -1L - node.get_number();
    for (auto up = parents_.find(root); up != parents_.end(); up = parents_.find(root)) {
        if (const auto above = parents_.find(up->second); above != parents_.end()) up->second = above->second;
        root = up->second;
    }
    return root;
}

bool cycle_finder::join(const g_node& a, int a_class, const g_node& b, int b_class) {
    const long first = root_of(a, a_class), second = root_of(b, b_class);
    // The root of `b` is hung under that of `a`. Equal roots mean that the link closes a cycle,
    // and nothing is stored.
    if (first != second) parents_[second] = first;
    return first != second;
}

} // namespace rkn
