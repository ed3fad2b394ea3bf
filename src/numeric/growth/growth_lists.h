// The nodes and constraints of a growing sub-problem, and the rules by which they join it.
#pragma once

#include "foundation/traversal_mark.h"
#include "graph/g_node.h"

namespace rkn {

struct growth_contents {
    node_stack free;                 // become unknowns
    node_stack held;                 // enter as fixed references
    stack<d_node_base*> constraints; // with the radii and equations
    constraint_stack relations;      // stand-ins that walks pass through
};

class growth_lists : public growth_contents {
public:
    growth_lists() = default;
    explicit growth_lists(const growth_contents& start);

    bool has(const graph_element& element) const { return mark_.is_set(element); }
    void forget_marks() { mark_.clear_all(); }

    // These list what is not listed yet, and nothing besides.
    void list_node(g_node& node, bool as_held);
    void list_constraint(d_node_base& constraint);

    // Starts from a node that could not be placed. False when it, or one that it stands for, may not move.
    bool seed(g_node& node);
    // Adds what the node was placed from. False when some of that cannot join.
    bool grow_from(g_node& node);

    g_node* origin = nullptr; // the first node of the seed
    bool hold_new_nodes = false;
    bool changed = false;

private:
    template <class Nodes>
    bool seed_all(const Nodes& nodes);
    bool seed_unknown(g_node& unknown);
    bool grow_from_profile(g_node& profile);
    bool add_member(g_node& node);
    bool add_plain_member(g_node& node);
    bool add_ends(d_node_base& constraint);
    bool add_constraint(d_node_base& constraint);
    bool add_plain_constraint(d_node_base& constraint);
    bool add_shared_value(d_node& constraint);

    node_set mark_;
};

bool growth_eligible(const g_node& node);

// A rigid cluster, a mirror node or a step chain: it stands for nodes that join in its place.
bool places_group(const g_node& node);

} // namespace rkn
