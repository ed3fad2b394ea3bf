#pragma once

// The nodes that the host hands to an evaluation or a drag, sorted by the partition that evaluates them.

#include "partition/evaluate.h"

#include <unordered_map>
#include <vector>

namespace rkn {

class partition_selection {
public:
    // A node is selected together with its copies in other partitions. Null entries are skipped.
    explicit partition_selection(node_span nodes);

    // The partition's share, in the host's order.
    node_span nodes(const partition& p) const;
    // For each node of that share, its index in the host's array.
    std::span<const int> indices(const partition& p) const;

    // The values that go with the partition's nodes, out of an array parallel to the host's; none for a null
    // array.
    template <class T>
    std::vector<T> companions(const partition& p, const T* values) const {
        std::vector<T> share;
        if (values)
            for (int index : indices(p)) share.push_back(values[index]);
        return share;
    }

private:
    struct share {
        std::vector<g_node*> nodes;
        std::vector<int> indices;
    };
    std::unordered_map<const partition*, share> shares_;
};

} // namespace rkn
