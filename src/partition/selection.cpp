#include "partition/selection.h"

#include "graph/g_node.h"

namespace rkn {

partition_selection::partition_selection(node_span nodes) {
    for (int index = 0; g_node* const selected : nodes) {
        const auto add = [&](g_node* node) {
            share& its = shares_[node->owner_partition()];
            its.nodes.push_back(node);
            its.indices.push_back(index);
        };
        if (selected) {
            add(selected);
            for (g_node* copy : selected->partition_copies()) add(copy);
        }
        ++index;
    }
}

node_span partition_selection::nodes(const partition& p) const {
    const auto found = shares_.find(&p);
    return found == shares_.end() ? node_span() : node_span(found->second.nodes);
}

std::span<const int> partition_selection::indices(const partition& p) const {
    const auto found = shares_.find(&p);
    return found == shares_.end() ? std::span<const int>() : std::span<const int>(found->second.indices);
}

} // namespace rkn
