// The fixed geometry that holds each component of one relation, found once for the whole component.
#pragma once

#include "foundation/pointer_map.h"
#include "foundation/small_vector.h"

namespace rkn {

class g_node;
enum class relation_class;

class anchor_index {
public:
    // `expected` is about how many nodes may be asked about or passed, which sizes the table at the first
    // question.
    anchor_index(relation_class joined_by, int expected) : joined_by_(joined_by), expected_(expected) {}

    // Null when the node's component holds no fixed geometry.
    g_node* anchor(g_node& node);

private:
    // Most components are a few nodes.
    using passed_nodes = small_vector<const g_node*, 16>;

    // Depth first in ring order along the constraints that join the relation, as `find_path` walks: the first
    // fixed geometry reached, and every node reached until then.
    g_node* first_anchor_reached(g_node& start, passed_nodes& passed) const;

    relation_class joined_by_;
    int expected_;
    // A node whose component holds no fixed geometry maps to null. One table for every node asked about, so
    // a larger model adds no allocation for each of its nodes.
    pointer_map<g_node, g_node*> anchors_;
};

} // namespace rkn
