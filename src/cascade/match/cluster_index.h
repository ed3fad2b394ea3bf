// Which nodes are copies of each other under one pattern, and by how many steps. It lasts for one rule.
#pragma once

#include "cascade/match/links.h"

#include <list>
#include <optional>
#include <unordered_map>

namespace rkn {

class cluster_index {
public:
    // One for each bundle.
    struct entry {
        g_node* node;
        const g_node* root; // of its cluster
        int offset;         // steps from the root
    };

    explicit cluster_index(g_node& pattern);

    // Those of one cluster stand together.
    const std::list<entry>& entries() const { return entries_; }
    bool contains(node_ref node) const { return places_.contains(node.get()); }
    // Nothing unless b is a copy of a, or identical to it.
    std::optional<int> steps_between(node_ref a, node_ref b) const;
    // Records that b lies so many steps from a.
    void join(g_node& a, g_node& b, int steps);

private:
    using place = std::list<entry>::iterator;

    void fill_from(g_node& root, g_node& pattern);
    place add(place before, const entry& made);

    std::list<entry> entries_;
    std::unordered_map<const g_node*, place> places_;
};

} // namespace rkn
