// Walks that hand a status on.
#pragma once

#include "foundation/pointer_set.h"
#include "graph/component_walk.h"
#include "graph/g_node.h"

namespace rkn {

// Goes upstream from a node that has failed, and blames the constraints by which things were placed.
class status_propagate_visitor final : public component_visitor {
public:
    explicit status_propagate_visitor(node_status code) : code_(code) {}

    bool visit_node(g_node& node) override;
    bool visit_e_node(e_node& equation) override;
    bool accept_constraint(half_edge& edge) override;
    bool accept_second_edge(half_edge& edge) override;
    bool accept_variable_node(half_edge& link) override { return link.is_detached(); }
    bool accept_term(half_edge& term) override { return term.is_attached(); }
    g_node* node_behind_constraint(half_edge& edge) override;
    bool accept_resolving_node(g_node& placed) override;
    bool enter_internal_unknown(half_edge& arrived_by) override;
    bool follow_unknown_entry(half_edge& entry) override;

private:
    node_status code_;
};

// The walks that take a failure's reach back to where it was go on from a shared unknown to the other
// lengths that share it where the value they were placed from came from what goes back:
// - a length between two members of a scalable set changes with the set's size, and hands that size on to
//   the others, where the set has moved or such a length gives the unknown its value;
// - a length whose ends were found to coincide made the common length zero, and the ends of some others were
//   joined for that. Where the walk reaches that length, its ends go back to where the pass found them,
//   where they need not coincide; then the ends of those others go back too, where that join placed them,
//   and nothing that was placed otherwise.
class followed_length_unknowns {
public:
    // Before the node is taken back.
    void see(const g_node& node);
    // Whether the unknown was reached by such a length; it is remembered if so.
    bool enter(const half_edge& arrived_by);
    bool follows(const half_edge& entry) const;

private:
    pointer_set<g_node> moved_sets_;
    pointer_set<g_node> entered_;
    pointer_set<g_node> zero_by_witness_;
};

// Leaves what is connected to a failure unchanged. Nodes go back to where they were at once with `move_back`,
// or are only marked with `deferred`. Unless `strict`, some constraints that are out of the graph count too.
class parameter_walk_visitor final : public component_visitor {
public:
    parameter_walk_visitor(bool move_back, bool strict, traversal_mark* deferred)
        : move_back_(move_back), strict_(strict), deferred_(deferred) {}

    bool visit_node(g_node& node) override;
    bool visit_e_node(e_node& equation) override;
    bool accept_constraint(half_edge& edge) override;
    bool accept_variable_node(half_edge&) override { return true; }
    bool accept_term(half_edge&) override { return true; }
    bool accept_set(g_node&) override { return true; }
    bool accept_proxied_node(g_node& proxy) override;
    g_node* node_behind_constraint(half_edge& edge) override;
    bool accept_resolving_node(g_node& placed) override;
    bool accept_list_constraint(r_node& radius) override;
    bool enter_internal_unknown(half_edge& arrived_by) override;
    bool follow_unknown_entry(half_edge& entry) override { return followed_lengths_.follows(entry); }

private:
    void leave_unchanged(g_node& node);
    bool move_back_;
    bool strict_;
    traversal_mark* deferred_;
    followed_length_unknowns followed_lengths_;
};

// A node that such a walk has marked goes back to where the pass found it (fixed and frozen geometry never
// left, nor did a member of a rigid set that stays put) and loses the mark.
void put_back_if_marked(g_node& node, traversal_mark& mark);

// A constraint that equates two measurements is joined by its half-edges to its first pair alone, yet it
// placed its second pair too. Taking back what a failed constraint moved starts from its ends and from that
// pair as well.
void walk_back_from_second_pair(const d_node& constraint);

// Takes the nodes that such a walk has marked back to where they were, and clears the mark.
class refresh_marked_visitor final : public component_visitor {
public:
    explicit refresh_marked_visitor(traversal_mark& deferred) : deferred_(deferred) {}

    bool visit_node(g_node& node) override;
    bool accept_constraint(half_edge& edge) override;
    bool accept_variable_node(half_edge&) override { return true; }
    bool accept_term(half_edge&) override { return true; }
    bool accept_set(g_node&) override { return true; }
    bool accept_proxied_node(g_node& proxy) override;
    bool accept_resolving_node(g_node& placed) override;
    bool enter_internal_unknown(half_edge& arrived_by) override {
        return followed_lengths_.enter(arrived_by);
    }
    bool follow_unknown_entry(half_edge& entry) override { return followed_lengths_.follows(entry); }

private:
    void refresh(g_node& node);
    traversal_mark& deferred_;
    followed_length_unknowns followed_lengths_;
};

// Declares a solved piece non-algebraic, up to geometry that is the same as `reference`.
class status_reset_visitor final : public component_visitor {
public:
    status_reset_visitor(const g_node* reference, bool move_back)
        : reference_(reference), move_back_(move_back) {}

    bool visit_node(g_node& node) override;
    bool accept_constraint(half_edge& edge) override;
    bool accept_set(g_node&) override { return true; }
    bool accept_proxied_node(g_node& proxy) override { return proxy.proxy_flag(); }
    bool accept_sub_node(g_node& proxy) override { return proxy.proxy_flag(); }

private:
    const g_node* reference_;
    bool move_back_;
};

} // namespace rkn
