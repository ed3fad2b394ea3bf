#pragma once

// A node without a shape that stands in the plan for a configuration that is solved in one piece. It is made
// in the resolved list, takes over the constraints that fix the configuration, and later moves its members.

#include "graph/g_node.h"

namespace rkn {

class internal_node : public g_node {
public:
    bool is_internal() const override { return true; }
    bool not_application_owned() const override { return true; }
    internal_node_kind resolving_kind() const override { return family_; }
    // Puts the constraints back, and leaves the node under defined.
    void demote_resolved() override;

protected:
    internal_node(node_list& resolved, node_class tag, internal_node_kind family);

private:
    internal_node_kind family_;
};

// Gives the node its place in the order of resolution, at the front of `resolved`.
void enter_into_plan(g_node& node, node_list& resolved);

} // namespace rkn
