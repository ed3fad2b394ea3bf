#include "graph/constraints/midpoint/midpoint_list.h"

#include "graph/class_ids.h"
#include "partition/partition.h"

namespace rkn {

midpoint_list::midpoint_list(std::vector<d_node*> oldest_first)
    : midpoints_(oldest_first.rbegin(), oldest_first.rend()) {
    for (int index = 0; index < size(); ++index)
        for (const d_node* edge : (*this)[index]->edges()) {
            if (edge->first().cluster_id() < 1) continue;
            std::vector<int>& indices = by_cluster_[edge->first().cluster_id()];
            if (indices.empty() || indices.back() != index) indices.push_back(index);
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

const std::vector<int>& midpoint_list::touching(const g_node& node) const {
    static const std::vector<int> none;
    const auto found = by_cluster_.find(node.cluster_id());
    return found == by_cluster_.end() ? none : found->second;
}

bool has_ends(const structure_node& midpoint, const g_node& a, const g_node& b) {
    return (same_cluster(midpoint.first(), a) && same_cluster(midpoint.second(), b)) ||
           (same_cluster(midpoint.first(), b) && same_cluster(midpoint.second(), a));
}

} // namespace rkn
