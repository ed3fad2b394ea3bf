// The links of a geometry node besides its half-edges: its set, the constraints that name it, and its copies
// in other partitions.
#pragma once

#include "graph/g_node.h"

#include <array>

namespace rkn {

// These keep the records of who was put where; the caller moves the node between lists.
void put_in_set(g_node& node, g_node& set);
void leave_set(g_node& node);

// Gives b the half-edges, the dependants and the attached nodes of a.
void merge_node_into(g_node& a, g_node& b);
// The node itself if the partition holds it, else the first of its copies there; null when there is none.
g_node* representative_in(g_node& node, const partition* part);

// Stands for a host's geometry in a further partition.
class g_node_proxy : public g_node {
public:
    static constexpr node_class class_tag = node_class::partition_copy;
    g_node_proxy(g_node& source, node_list& list);
    g_node& proxy_original() const override { return source_; }

private:
    g_node& source_;
};

// For up to four nodes, the ones among them and their copies that share a partition. Where there is no such
// partition each node stands for itself.
class partition_copies_map {
public:
    explicit partition_copies_map(g_node* a, g_node* b, g_node* c = nullptr, g_node* d = nullptr);
    // Null for a node that was not given.
    g_node* lookup(const g_node* node) const;

private:
    std::array<g_node*, 4> given_;
    std::array<g_node*, 4> representatives_;
};

} // namespace rkn
