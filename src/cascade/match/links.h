// How a rule looks at the graph: a `link` is one constraint seen from one of its ends, and `links` lists
// those of a node. A link stands for the node it leads to wherever a node is wanted, and for its constraint
// wherever a constraint is, so that a rule can say
//
//     for (link point : points_on(circle))
//         if (lies_on(point, line)) prune(point);
//
// Lists are snapshots, in the order that decides which of several equal candidates a rule takes.
#pragma once

#include "foundation/stack.h"
#include "geometry/geometry_kind.h"
#include "graph/constraints/d_type.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rkn {

class d_node;
class g_node;
class half_edge;

// A set of geometry kinds: one bit for each `geometry_kind`, at its value.
enum class kinds : kind_mask {
    point = 1u << 0,
    line = 1u << 1,
    circle = 1u << 2 | 1u << 8, // both sorts of circle
    ellipse = 1u << 3,
    parametric = 1u << 4,
    spline = 1u << 5,
    scalable_set = 1u << 6,
    rigid_set = 1u << 7,
    offset = 1u << 14 | 1u << 15,
    curve = ellipse | parametric | spline | offset,
    any = ~0u,
};

constexpr kinds operator|(kinds a, kinds b) {
    return static_cast<kinds>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}

// A constraint seen from one end. The empty link, false as a condition, is what a failed search gives.
struct link {
    half_edge* edge = nullptr;
    d_node* constraint = nullptr;
    g_node* from = nullptr; // the node asked, or one bundled with it
    g_node* to = nullptr;

    link() = default;
    explicit link(half_edge& own_edge);

    explicit operator bool() const { return edge != nullptr; }
    operator g_node&() const { return *to; }
    g_node* operator->() const { return to; }
    bool operator==(const link& other) const { return edge == other.edge; }

    link reversed() const;
    bool is(d_type type) const;
    // As things stand now, which may differ from when the link was collected.
    bool attached() const;
    bool attached_at_either_end() const;
};

// A constraint seen from its first end.
link first_link(d_node& constraint);

// A node or none, given as a reference, a pointer or a link. Every query finds nothing at no node.
class node_ref {
public:
    node_ref() = default;
    node_ref(std::nullptr_t) {}
    node_ref(g_node* node) : node_(node) {}
    node_ref(g_node& node) : node_(&node) {}
    node_ref(const link& leading_to) : node_(leading_to.to) {}

    explicit operator bool() const { return node_ != nullptr; }
    g_node* get() const { return node_; }
    g_node* operator->() const { return node_; }
    g_node& operator*() const { return *node_; }

private:
    g_node* node_ = nullptr;
};

// A constraint or none, likewise.
class constraint_ref {
public:
    constraint_ref() = default;
    constraint_ref(std::nullptr_t) {}
    constraint_ref(d_node* constraint) : constraint_(constraint) {}
    constraint_ref(d_node& constraint) : constraint_(&constraint) {}
    constraint_ref(const link& through) : constraint_(through.constraint) {}

    explicit operator bool() const { return constraint_ != nullptr; }
    d_node* get() const { return constraint_; }
    d_node* operator->() const { return constraint_; }
    d_node& operator*() const { return *constraint_; }

private:
    d_node* constraint_ = nullptr;
};

// What the equivalence classes already say. None of these looks at positions.
bool is_a(node_ref node, kinds wanted);
bool identical(node_ref a, node_ref b); // in one identity cluster
bool parallel(node_ref a, node_ref b);
bool perpendicular(node_ref a, node_ref b);
bool aligned(node_ref a, node_ref b);    // parallel or perpendicular
bool concentric(node_ref a, node_ref b); // also a point at a centre
bool same_radius(node_ref a, node_ref b);
// Distinct, and parallel lines or concentric circles.
bool runs_beside(node_ref a, node_ref b);

template <class... Nodes>
bool identical_to_any(node_ref node, Nodes&&... others) {
    return (identical(node, others) || ...);
}

// The filters judge the far nodes when they are applied; a rule that merges classes as it goes tests again.
class link_list {
public:
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    std::size_t size() const { return static_cast<std::size_t>(items_.size()); }
    bool empty() const { return items_.empty(); }
    link operator[](std::size_t index) const { return items_[static_cast<int>(index)]; }
    link first() const { return empty() ? link() : items_.front(); }
    void push_back(const link& item) { items_.push_back(item); }
    void append(const link_list& others);
    void reverse();

    template <class Test>
    link_list where(Test&& test) const {
        link_list kept;
        for (const link& item : items_)
            if (test(item)) kept.push_back(item);
        return kept;
    }

    template <class Test>
    link first_where(Test&& test) const {
        for (const link& item : items_)
            if (test(item)) return item;
        return {};
    }

    template <class... Nodes>
    link_list outside(Nodes&&... nodes) const {
        return where([&](link item) { return !identical_to_any(item, nodes...); });
    }

    link_list of_kind(kinds wanted) const;
    link_list inside(node_ref cluster) const;
    link_list parallel_to(node_ref other) const;
    link_list perpendicular_to(node_ref other) const;
    link_list concentric_with(node_ref other) const;
    link_list with_radius_of(node_ref circle) const;
    link_list after(const link& item) const;
    link_list except(const link& item) const;
    link first_to(node_ref cluster) const;

private:
    small_vector<link, 8> items_;
};

// Turns links gathered by a walk into a list: the last one gathered comes first.
link_list newest_first(const std::vector<link>& collected);
link_list newest_first(const stack<half_edge*>& collected);

// Finds the links of a long list by the cluster they lead to, so that a rule need not try every pair.
class link_index {
public:
    explicit link_index(const link_list& indexed);

    // The indexed links that lead where one of `candidates` does, in their own order.
    link_list among(const link_list& candidates) const;
    // The same, of those that come after `item`.
    link_list among_after(const link& item, const link_list& candidates) const;

private:
    link_list select(const link_list& candidates, std::size_t first_place) const;

    link_list indexed_;
    std::unordered_multimap<int, std::size_t> places_;
};

// The attached constraints of a node and of the nodes bundled with it, except those that stay inside its
// identity cluster.
link_list links(node_ref node, d_type type, kinds far_kinds = kinds::any);
link_list links(node_ref node, d_type type, d_type other_type);
link_list links(node_ref node, std::initializer_list<d_type> types);
link_list all_links(node_ref node);

// The same with the pruned constraints too, which remain true; without those found redundant or between fixed
// geometry.
link_list active_links(node_ref node, d_type type, kinds far_kinds = kinds::any);

// The node's own ring in ring order, bundle edges included and not crossed.
link_list own_links(node_ref node);
link_list own_links_with_detached(node_ref node);

// A question about the links that `links(node, type, far_kinds)` or `active_links` gives, asked without
// building the list: the same links are read in the same order, and the reading stops at the first link that
// decides the answer. `where` keeps only the links whose constraint passes its test, as `link_list::where`
// would. The ring is read when the question is asked, and a test must not change the graph.
class link_query {
public:
    link_query(node_ref node, d_type type, kinds far_kinds = kinds::any)
        : node_(node), type_(type), other_type_(type), far_kinds_(far_kinds) {}
    // The links of either type, as `links(node, type, other_type)` gives them.
    link_query(node_ref node, d_type type, d_type other_type)
        : node_(node), type_(type), other_type_(other_type) {}

    // Read as `active_links` reads them: the pruned links too, none found redundant or between fixed
    // geometry. Of one type only.
    link_query active() const;
    link_query where(bool (*keep)(constraint_ref)) const;

    // How many there are, counting no further than `limit`.
    std::size_t count(std::size_t limit = static_cast<std::size_t>(-1)) const;
    bool at_least(std::size_t wanted) const { return count(wanted) >= wanted; }
    bool any() const { return at_least(1); }
    link first() const;
    link first_to(node_ref cluster) const;

    template <class Test>
    link first_where(Test&& test) const {
        auto call = [&test](const link& item) { return static_cast<bool>(test(item)); };
        return find([](void* held, const link& item) { return (*static_cast<decltype(call)*>(held))(item); },
                    &call);
    }

private:
    using test_fn = bool (*)(void*, const link&);
    link find(test_fn test, void* held) const;

    node_ref node_;
    d_type type_;
    d_type other_type_;
    kinds far_kinds_ = kinds::any;
    bool active_ = false;
    bool (*keep_)(constraint_ref) = nullptr;
};

// The first of `links(a, type)` that leads into b's identity cluster.
link link_between(node_ref a, d_type type, node_ref b);
link active_link_between(node_ref a, d_type type, node_ref b);

// `link_between(from, type, b)` for many a `b`, from one walk of the node's constraints. The walk is taken at
// the first question that needs it, and is stale once a constraint has been added, erased, attached or
// detached at the node or at a node bundled with it, or once identity clusters have been renumbered.
class links_from {
public:
    links_from(node_ref from, d_type type) : from_(from), type_(type) {}
    link to(node_ref b);

private:
    node_ref from_;
    d_type type_;
    std::optional<link_list> walked_;
};

} // namespace rkn
