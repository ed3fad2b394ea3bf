// A member proxy stands for a geometry in another part of the graph, inside a set or in a piece that the
// cluster search has split off, so that the two can be solved apart. It sees its source through a geometry
// copy, keeps the source's classes, and can be merged back.
#pragma once

#include "graph/g_node.h"

namespace rkn {

// Makes the proxy that suits the node in `list`, as the node's newest sub-node. An offset brings a proxy of
// its root with it. The radii of a circle or an ellipse are kept in step with the proxy's.
g_node& make_member_proxy(g_node& node, node_list& list);
// The proxy of a node of a piece that the cluster search cuts off, as the node's newest sub-node. The radii
// of a circle or an ellipse stay free, in step with the proxy's; a circle whose radius is no freedom gives a
// proxy of its kind.
g_node& make_piece_proxy(g_node& node, node_list& list);
// The circle that a copy in a set stands for, where that circle has left the set for the solve: it keeps its
// radius there, and the copy's radius takes the set's scale in its stead. Null for any other copy.
g_node* circle_left_out_of_its_set(const g_node& copy);
// The proxy alone: it is not registered with the node, and nothing is done about radii.
g_node& make_proxy_node(g_node& node, node_list& list);
// The proxy of a whole set, with proxies of those members that are still constrained. Not registered either.
g_node& make_set_proxy(g_node& set, node_list& list);

// The parts that every class of member proxy shares.
void take_over_from_source(g_node& proxy, g_node& source);
void combine_proxy_status(g_node& proxy, g_node_status status);
void return_equation_terms(g_node& proxy);
// Whether the two stand for one node; if so, a frozen proxy hands that state on.
bool prepare_proxy_merge(g_node& proxy, g_node& target);
void merge_member_proxy(g_node& proxy, g_node& target);

// Makes a class of node a member proxy.
template <class Node>
class member_proxy : public Node {
public:
    void unlink() override {
        return_equation_terms(*this);
        Node::unlink();
    }
    bool is_internal() const override { return true; }
    bool not_application_owned() const override { return true; }
    g_node* proxied_node() const override { return source_; }
    void set_proxied_node(g_node& source) override { source_ = &source; }
    g_node& original_node() const override { return original_; }
    bool proxy_flag() const override { return flag_; }
    void set_proxy_flag(bool on) override { flag_ = on; }
    split_marker* binding_split() const override { return split_; }
    void set_binding_split(split_marker* split) override { split_ = split; }
    void combine_status(g_node_status status) override { combine_proxy_status(*this, status); }
    void merge_into(g_node& target) override { merge_member_proxy(*this, target); }

protected:
    template <class... Arguments>
    explicit member_proxy(g_node& source, Arguments&&... arguments)
        : Node(std::forward<Arguments>(arguments)...), source_(&source), original_(source.original_node()) {
        this->add_class(node_class::member_proxy);
    }

private:
    g_node* source_;
    g_node& original_; // kept, since the proxies between may be erased first
    bool flag_ = false;
    split_marker* split_ = nullptr;
};

// ---- Where the graph may be split

// A proxy of the node can be carried back onto it. With `strict` that must need no rotation.
bool usable_as_help_base(g_node& node, bool strict);
// The same, and nothing else has a claim on the node.
bool usable_as_rule_base(g_node& node, bool strict);
// Whether the graph may be split at the pair. `skip_hold` does not ask whether a drag holds them.
bool may_join_as_parallel(g_node& a, g_node& b, bool no_two_lines, bool skip_hold);
// An inequality bounds one of the node's dimensions.
bool has_used_constraint(const g_node& node);
// The extension, a profile or a drag holds a node of the marked component.
bool component_is_held(g_node& node, bool strict);
void move_component_to_list(g_node& node, node_list& list);

} // namespace rkn
