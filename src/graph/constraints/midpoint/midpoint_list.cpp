/*
 * Gathers the decomposed midpoints of a partition, newest first, and indexes them by the identity
 * clusters of their ends and middles. Both factories collect in ring order and leave the reversal
 * and the index to the constructor; `touching` then answers by binary search. The index is a
 * snapshot: it does not follow clusters that merge or structures that are removed later, so
 * callers must check each entry for null.
 */
#include "graph/constraints/midpoint/midpoint_list.h"

#include "foundation/small_vector.h"
#include "graph/class_ids.h"
#include "partition/partition.h"

#include <algorithm>
#include <utility>

namespace rkn {

midpoint_list::midpoint_list(std::vector<d_node*> oldest_first) : midpoints_(std::move(oldest_first)) {
    if (midpoints_.empty()) return;
    std::reverse(midpoints_.begin(), midpoints_.end());
    // The passes that ask for the list make it afresh each time; a few midpoints gather in place.
    small_vector<std::pair<int, int>, 32> entries; // cluster, index
    for (int index = 0; index < size(); ++index) {
        // Duplicates are sought only among this midpoint's own entries, so two of its geometries
        // in one cluster yield one entry. Clusters below 1 are left out.
        const int first_of_index = entries.size();
        for (const d_node* edge : (*this)[index]->edges()) {
            const int cluster = edge->first().cluster_id();
            if (cluster < 1) continue;
            const auto seen = std::find_if(entries.begin() + first_of_index, entries.end(),
                                           [&](const auto& e) { return e.first == cluster; });
            if (seen == entries.end()) entries.push_back({cluster, index});
        }
    }
    // Midpoint 0 in clusters 7 and 4 and midpoint 1 in cluster 7 sort to (4,0), (7,0), (7,1).
    // Asking for cluster 7 then yields indices 0 and 1, ascending, as the pair rules need for
    // their own binary search.
    std::sort(entries.begin(), entries.end());
    clusters_.reserve(static_cast<std::size_t>(entries.size()));
    indices_.reserve(static_cast<std::size_t>(entries.size()));
    for (const auto& [cluster, index] : entries) {
        clusters_.push_back(cluster);
        indices_.push_back(index);
    }
}

midpoint_list midpoint_list::of_constraints(partition& part) {
    std::vector<d_node*> found;
    for (constraint_ring* ring : {&part.constraint_list, &part.internal_constraint_list})
        for (d_node& edge : *ring)
            if (edge.is(d_type::midpoint) && edge.decomposition()) found.push_back(&edge);
    return midpoint_list(std::move(found));
}

midpoint_list midpoint_list::of_structures(partition& part) {
    std::vector<d_node*> found;
    for (d_node& edge : part.internal_constraint_list)
        if (edge.is(d_type::midpoint_centre)) found.push_back(&midpoint_of(*edge.structure()));
    return midpoint_list(std::move(found));
}

// The span points into `indices_` and must not outlive the list. It is empty for a node whose
// cluster was not indexed.
std::span<const int> midpoint_list::touching(const g_node& node) const {
    const auto [first, last] = std::equal_range(clusters_.begin(), clusters_.end(), node.cluster_id());
    return {indices_.data() + (first - clusters_.begin()), static_cast<std::size_t>(last - first)};
}

bool has_ends(const structure_node& midpoint, const g_node& a, const g_node& b) {
    return (same_cluster(midpoint.first(), a) && same_cluster(midpoint.second(), b)) ||
           (same_cluster(midpoint.first(), b) && same_cluster(midpoint.second(), a));
}

} // namespace rkn
