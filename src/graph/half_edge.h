// A constraint joins two nodes through two half-edges, each in a ring of its end node. A half-edge that is
// DETACHED stays in its ring, behind the attached ones, but no longer counts for its node.
//
// The order of visiting, which the engine relies on: a new or re-attached half-edge goes to the FRONT of its
// ring and a detached one to the END; loops run from the front. The body of a loop may detach, move or erase
// the half-edge being visited, but not the one after it; half-edges that it adds are not visited.
#pragma once

#include "graph/constraints/d_type.h"
#include "graph/graph_element.h"

#include <cassert>
#include <memory>
#include <optional>

namespace rkn {

// The first members of a ring.
template <class T>
class ring_range {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using reference = T&;
        using pointer = T*;

        iterator() = default;
        iterator(ring_member* first, int count) : remaining_(count) { arrive_at(first); }
        T& operator*() const { return static_cast<T&>(*current_); }
        T* operator->() const { return &**this; }
        iterator& operator++() { return --remaining_, arrive_at(following_), *this; }
        iterator operator++(int) {
            iterator before = *this;
            return ++*this, before;
        }
        bool operator==(const iterator& other) const { return remaining_ == other.remaining_; }

    private:
        void arrive_at(ring_member* member) {
            current_ = member;
            following_ = remaining_ > 1 ? member->next_member() : nullptr;
        }
        ring_member* current_ = nullptr;
        ring_member* following_ = nullptr;
        int remaining_ = 0;
    };

    ring_range(ring_member* first, int count) : first_(first), count_(count) {}
    iterator begin() const { return {first_, count_}; }
    iterator end() const { return {}; }
    int size() const { return count_; }
    bool empty() const { return count_ == 0; }
    T& front() const { return static_cast<T&>(*first_); }

private:
    ring_member* first_;
    int count_;
};

using edge_range = ring_range<half_edge>;

// How many of a ring's attached half-edges belong to constraints of the types that the solver asks about each
// time a neighbour is placed; a node with thousands of constraints is then answered without a walk. The ring
// keeps it in step with its attached count: a half-edge counts from when it is linked or attached until it is
// detached or unlinked. No constraint changes its type to or from a counted one while it is linked.
struct attached_tally {
    // The count of a type, or nothing for a type that is not counted.
    std::optional<int> of(d_type type) const {
        switch (type) {
        case d_type::equal_radius: return equal_radii;
        case d_type::curve_length: return curve_lengths;
        default: return std::nullopt;
        }
    }
    void add(d_type type, int step);

    int equal_radii = 0;
    int curve_lengths = 0;
    int spline_conditions = 0;
};

// The half-edges that end at one node.
class edge_ring : public ring_owner {
public:
    explicit edge_ring(g_node& node) : node_(node) {}

    g_node& node() const { return node_; }
    int attached_count() const { return attached_; }
    attached_tally tally() const {
        return {equal_radii_, side_ ? side_->curve_lengths : 0, side_ ? side_->spline_conditions : 0};
    }
    int total_count() const { return size(); }
    edge_range attached() const { return {first_member(), attached_}; }
    edge_range all() const { return {first_member(), size()}; }
    // Null when the ring is empty.
    half_edge* first() const;
    half_edge* last() const;

    void attach_all();
    // Moves every half-edge, first to last, to another ring.
    void move_edges_to(edge_ring& target);
    // Puts the half-edges into the order of their constraints; attached ones stay ahead of detached ones.
    void sort();

    // The attached half-edges other than equal radii, oldest first in ring order, for a ring that holds at
    // least `many_equal_radii` of these and each a plain equation (no variable, shared value or bounding
    // inequality, and not NOT_RESOLVABLE). Null for any other ring. A node that many circles are equal to is
    // analysed from these and `tally` each time one of the circles is placed, instead of by a walk of all its
    // constraints.
    const edge_stack* attached_besides_equal_radii() const {
        return equal_radii_ < many_equal_radii ? nullptr : current_besides_index();
    }
    static constexpr int many_equal_radii = 16;

    // The freedoms that the attached constraints which no analysis has retired remove together. A ring of at
    // least `many_constraints` attached half-edges keeps the sum; it is stale once `revision()` or
    // `constraint_freedoms_epoch` has moved since it was taken, except that linking, attaching or detaching a
    // half-edge carries a current sum over by what that half-edge adds or takes away. (Unlinking does not:
    // a half-edge may leave while its constraint is destroyed.) Smaller rings are summed afresh.
    int live_freedoms_removed() const {
        return attached_ < many_constraints ? sum_live_freedoms_removed() : kept_live_freedoms_removed();
    }
    static constexpr int many_constraints = 16;

private:
    // Its half-edges change rings through their `link` alone (see `half_edge::end_node_`).
    using ring_owner::move_all;
    using ring_owner::move_members_to;

    struct freedom_sum {
        std::uint32_t revision = 0;
        std::uint64_t epoch = 0;
        int removed = 0;
        bool taken = false;
    };
    int sum_live_freedoms_removed() const;
    int kept_live_freedoms_removed() const;
    bool keeps_current_sum() const {
        return side_ && side_->sum && side_->sum->taken && side_->sum->revision == revision() &&
               side_->sum->epoch == constraint_freedoms_epoch;
    }
    void carry_sum_over(const half_edge& edge, int step);
    friend class half_edge;
    struct besides_index {
        std::uint32_t revision = 0;
        std::uint64_t epoch = 0;
        bool usable = false;
        edge_stack others;

        bool is_current(const edge_ring& ring) const {
            return revision == ring.revision() && epoch == constraint_plainness_epoch;
        }
    };
    // What few rings need, apart from the fields that every walk reads: the counts of the rarer counted
    // types and the two indexes, each built on demand. Made when first needed, and kept with the ring.
    struct side_record {
        int curve_lengths = 0;
        int spline_conditions = 0;
        // Stale once `revision()` or `constraint_plainness_epoch` has moved since it was built, except that
        // linking, unlinking, attaching or detaching a plain equal radius carries a current index over: the
        // other half-edges keep their order.
        std::unique_ptr<besides_index> besides;
        // See `live_freedoms_removed`.
        std::unique_ptr<freedom_sum> sum;
    };
    side_record& side() const;
    const edge_stack* current_besides_index() const;
    void count(const half_edge& edge, int step);
    bool carries_index_over(const half_edge& edge) const;
    void restamp_index();

    g_node& node_;
    int attached_ = 0;
    int equal_radii_ = 0; // of `tally`, kept here since the freedom count asks for it at every node
    mutable std::unique_ptr<side_record> side_;
};

// Belongs to its constraint, and leaves its ring when it is destroyed.
class half_edge : public ring_member {
public:
    // A constraint's two half-edges are the two elements of an array that it holds, first and second, and
    // each finds the other by its place. Radius edges and terms are of no pair.
    enum class pair_place : std::uint8_t { none, first, second };

    // In no ring until `link` is called.
    explicit half_edge(d_node_base& holder, pair_place place = pair_place::none);
    half_edge(d_node_base& holder, edge_ring& ring) : half_edge(holder) { link(ring); }
    ~half_edge() { unlink(); }

    // Joins the front of a ring, attached.
    void link(edge_ring& ring);
    void unlink();

    // The constraint, radius node or equation that the half-edge belongs to.
    d_node_base& holder() const { return *holder_; }
    // The same by its class: a `d_node` in every incident ring, an `r_node` among the radius edges.
    template <class T = d_node>
    T& constraint() const {
        return static_cast<T&>(*holder_);
    }
    // The holder's type and, for a constraint, its bundle flag and the classes that it merges, read from the
    // half-edge's own cache line: a walk that passes a half-edge by on these never reads its constraint.
    d_type holder_type() const { return static_cast<d_type>(holder_type_); }
    bool is(d_type type) const { return holder_type_ == static_cast<std::uint8_t>(type); }
    bool is_bundle() const { return (holder_bits_ & bundle_bit) != 0; }
    bool merges(relation_class which) const { return (holder_bits_ >> static_cast<int>(which) & 1u) != 0; }
    // A constraint gives these to both its half-edges wherever it sets its type, its bundle flag or its class
    // bits; until then the copies are stale. (A half-edge is made with its holder's type and no class.) The
    // constraint, not the half-edge, tells the nodes when its half-edges become bundle edges: it knows that
    // once for both.
    void take_holder_kind(d_type type, bool bundle, std::uint32_t class_bits) {
        holder_type_ = static_cast<std::uint8_t>(type);
        holder_bits_ = static_cast<std::uint8_t>(class_bits | (bundle ? bundle_bit : 0u));
    }

    // Radius edges and terms have no partner.
    bool has_partner() const { return partner_step_ != 0; }
    half_edge& partner() const { return const_cast<half_edge&>(this[partner_step_]); }
    edge_ring& end_ring() const { return *static_cast<edge_ring*>(owner()); }
    // The node at this end and the node at the other. These never answer a set for its member.
    g_node& node() const {
        assert(end_node_ == &end_ring().node());
        return *end_node_;
    }
    g_node& far_node() const { return partner().node(); }
    // The same, but a member of a set is answered by its set.
    g_node& node_or_set() const;
    g_node& far_node_or_set() const { return partner().node_or_set(); }

    bool is_attached() const { return !detached_; }
    bool is_detached() const { return detached_; }
    bool both_attached() const { return !detached_ && !partner().detached_; }
    bool both_detached() const { return detached_ && partner().detached_; }
    void attach();
    void detach();

    // Changes the end: to the front of the new ring when attached, else to its end.
    void move_to(edge_ring& ring);
    // To the node's incident ring.
    void move_to(g_node& node);

private:
    static constexpr std::uint32_t bundle_bit = 1u << 7;

    // First, to fill the padding of the ring member.
    bool detached_ = false;
    std::uint8_t holder_type_ = 0;
    // A bit for each class that the holder merges, and above them its bundle flag.
    std::uint8_t holder_bits_ = 0;
    // From this half-edge to its partner in their array: 1 for the first, -1 for the second, 0 for none.
    std::int8_t partner_step_;
    d_node_base* holder_;
    // The node of the ring that holds the half-edge, or held it last, so that a walk learns which node an
    // edge leaves without reading the ring, which lies on another cache line. Only `link` gives a half-edge
    // another ring (every other move keeps its ring), and it sets this too; a ring's node never changes. It
    // is stale only for a half-edge whose ring has been destroyed, which has no node to answer either.
    g_node* end_node_ = nullptr;
};

inline half_edge* edge_ring::first() const { return static_cast<half_edge*>(first_member()); }
inline half_edge* edge_ring::last() const {
    return empty() ? nullptr : static_cast<half_edge*>(first_member()->previous_member());
}

// For a pattern member edge, the pattern node; null for any other.
g_node* pattern_member_node(const half_edge& edge);
// The node that the edge's structure pairs with the node at this end, if any.
g_node* structure_partner_of_end(const half_edge& edge);
// Crosses the constraint and goes on through free nodes that hang on one resolved constraint. Answers the
// half-edge at the last node reached.
half_edge& follow_free_chain(const half_edge& edge);
// False only at a circle that the constraint does not hold by its centre.
bool half_edge_circle_test(const half_edge& edge);
// Whether `node` is a circle and the edge constrains no more than its centre.
bool is_circle_end_fixed(const half_edge& edge, const g_node& node);

} // namespace rkn
