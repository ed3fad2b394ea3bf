// The lists in which nodes live: those of a partition, the members of a set, and temporary ones.
//
// A node that joins a list goes to its FRONT, and loops run from the front. The body of a loop may move or
// erase the node being visited, but not the one after it: loop over `snapshot()` where that can happen.
#pragma once

#include "geometry/geometry_kind.h"
#include "graph/half_edge.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace rkn {

template <class T>
class element_list : public element_ring {
public:
    using element_ring::element_ring;

    auto begin() const { return ring_range<T>(first_member(), size()).begin(); }
    auto end() const { return typename ring_range<T>::iterator(); }

    T* first() const { return static_cast<T*>(first_member()); }
    T* last() const { return empty() ? nullptr : static_cast<T*>(first_member()->previous_member()); }
    // Null after the last member.
    T* after(const graph_element& member) const {
        return member.next_member() == first_member() ? nullptr : static_cast<T*>(member.next_member());
    }
    bool holds(const graph_element& member) const { return member.is_in(*this); }
    void push_front(graph_element& member) { member.set_owner(this), member.move_first(); }
    void push_back(graph_element& member) { member.move_to_end_of(*this); }

    // The members as they stand now, first to last.
    std::vector<T*> snapshot() const {
        std::vector<T*> members;
        members.reserve(static_cast<std::size_t>(size()));
        for (T& member : *this) members.push_back(&member);
        return members;
    }
};

using constraint_ring = element_list<d_node>;
using radius_ring = element_list<r_node>;
using equation_ring = element_list<e_node>;
using p_node_list = element_list<p_node>;

class node_list;

// Moves on whenever a node changes its kind. The kind index of every `node_list` is stale once it has moved.
inline std::uint64_t geometry_kind_epoch = 0;

// How many nodes, in all models, have a list of members (a set does). Kept by the node as it sets its list
// and as it goes, so it is never stale.
inline int nodes_with_members = 0;

// The kinds of which a node lives, in any model: a kind's bit is up while at least one node of it lives. Kept
// by the nodes as they are made, change their kind and go, so it is never stale, and a list holds no member
// of a kind whose bit is down.
inline kind_mask live_kind_bits = 0;

// The nodes of a list with, after each set, its members.
class deep_range {
public:
    class iterator {
    public:
        iterator() = default;
        // Defined with the node, as `take_next` is.
        inline explicit iterator(const node_list& list);
        // Not copied: a walk may be the one that writes its list's record.
        iterator(const iterator&) = delete;
        iterator& operator=(const iterator&) = delete;
        inline ~iterator();
        g_node& operator*() const { return *current_; }
        // This and `take_next` are defined with the node, whose members they read.
        inline iterator& operator++();
        bool operator==(const iterator& other) const { return current_ == other.current_; }

    private:
        inline void take_next();
        // Makes the walk the one that writes the list's record of its last deep walk. Only a long list's
        // walks take it, so it stays out of line, and a short list's walk begins inline and whole.
        [[gnu::noinline]] void start_record(const node_list& list);
        // Writes the node into the record and fetches a node further on. A long list's walks only: a short
        // list's step stays inline and whole.
        void record_visit();
        // The rare case of `record_visit`, kept out of line so that the common one saves no registers.
        [[gnu::noinline]] void record_past_end();
        g_node* current_ = nullptr;
        ring_range<g_node>::iterator outer_, inner_;
        // The list whose record of its last deep walk this walk writes; null for a short list, which keeps
        // none, and for a walk within another over the same list.
        const node_list* recorder_ = nullptr;
        // Whether a node may have members: while none that has them lives, the walk reads no node's list
        // of members.
        bool members_possible_ = true;
        // The slot of the record for the next visit, and the end of the record.
        g_node** next_ = nullptr;
        g_node** recorded_end_ = nullptr;
    };

    explicit deep_range(const node_list& list) : list_(list) {}
    inline iterator begin() const;
    iterator end() const { return {}; }

private:
    const node_list& list_;
};

class node_list : public element_list<g_node> {
public:
    using element_list::element_list;

    // for (g_node& node : list.deep()) ...
    deep_range deep() const { return deep_range(*this); }
    // Also from the members of sets.
    void clear_mark_deep(const traversal_mark& mark) const;
    // The members, not those of sets, whose kinds are in `wanted`, in ring order.
    std::vector<g_node*> members_of_kinds(kind_mask wanted) const;
    // Adds them to `found`, which has `push_back`.
    template <class Out, class Node = g_node>
    void append_members_of_kinds(kind_mask wanted, Out& found) const {
        if ((wanted & live_kind_bits) == 0) return;
        if (size() < kinds_indexed_from) {
            for (Node& node : *this)
                if (has_kind(wanted, node.kind())) found.push_back(&node);
            return;
        }
        const kind_index& index = current_kind_index();
        for (std::size_t i = 0; i < index.members.size(); ++i)
            if (has_kind(wanted, static_cast<geometry_kind>(index.kinds[i])))
                found.push_back(index.members[i]);
    }
    // Calls `visit` on each of them, gathered first, as `members_of_kinds` does, but on the stack while the
    // list is short.
    template <class Visit, class Node = g_node>
    void visit_members_of_kinds(kind_mask wanted, Visit visit) const {
        if ((wanted & live_kind_bits) == 0) return;
        if (size() >= kinds_indexed_from) {
            for (g_node* node : members_of_kinds(wanted)) visit(*node);
            return;
        }
        std::array<Node*, kinds_indexed_from> gathered;
        std::size_t count = 0;
        for (Node& node : *this)
            if (has_kind(wanted, node.kind())) gathered[count++] = &node;
        for (std::size_t i = 0; i < count; ++i) visit(*gathered[i]);
    }
    // A list shorter than this is read node by node; a longer one keeps an index of its members' kinds. The
    // value is shared with `fetch_ahead_from` by chance, not by rule.
    static constexpr int kinds_indexed_from = 64;

    // The revision at which the members first stood as they stand now, as far as the list knows:
    // `revision()`, unless members have since left and come back to their places (`note_front_restored`).
    // What is learnt of the members at one standing revision (their order, their kinds) holds while it stays
    // the same.
    std::uint32_t standing_revision() const { return standing_at(revision()); }
    // Notes that `front`, the first members at revision `earlier`, have each left the list once and joined it
    // once since, and that they are its first members again, in that order. Each leaving and each joining
    // moves the revision one step, so the revision tells whether the list has changed in any other way; the
    // list checks that and the order of the front, and where either fails it notes nothing.
    void note_front_restored(std::uint32_t earlier, std::span<g_node* const> front);
    // Takes `order` for the record of the last deep walk, where whoever has just put the members in that
    // order knows that the next deep walk visits them so. Ignored while a deep walk writes the record.
    void expect_deep_walk(std::vector<g_node*> order) const;

private:
    std::uint32_t standing_at(std::uint32_t revision) const {
        return revision == restored_.at ? restored_.from : revision;
    }
    // The last revision at which the members were seen back where they stood at an earlier one, `from`.
    // Stale once the revision moves on; at first both are the first revision, which stands for itself.
    struct restored_front {
        std::uint32_t at = 0, from = 0;
    };
    restored_front restored_;

    friend class deep_range;
    // The members in ring order with their kinds, so that a long list can be asked again and again for the
    // few members of some kinds without a read of every node. Owned by the list and rebuilt on demand; stale
    // once `standing_revision()` (any member joining, leaving or changing its place, but for members put back
    // where they were) or `geometry_kind_epoch` has moved since it was built.
    struct kind_index {
        std::uint32_t revision = 0;
        std::uint64_t epoch = 0;
        bool built = false;
        std::vector<g_node*> members;
        // Each member's kind in a byte, so that asking for a few kinds reads a quarter as many lines.
        std::vector<std::uint8_t> kinds;

        bool is_current(const node_list& list) const {
            return built && revision == list.standing_revision() && epoch == geometry_kind_epoch;
        }
    };
    const kind_index& current_kind_index() const;
    mutable kind_index kind_index_;
    // The nodes that the last deep walk visited, in order: a guess at what the next walk will visit, so that
    // it can fetch nodes from memory well before it reaches them. Owned by the list and rewritten by every
    // deep walk as it goes, so it is stale from the first change to the list or to a set's members until the
    // next walk over it. The walk follows the live links only, as the build of the index of kinds, which
    // fetches by it too, does; a stale guess costs time, never a different visit.
    mutable std::vector<g_node*> last_deep_walk_;
    // Whether a deep walk is writing `last_deep_walk_`. A walk that starts within it leaves the record alone,
    // so that the places in it that the outer walk holds stay valid.
    mutable bool deep_walk_recording_ = false;
};

inline deep_range::iterator::~iterator() {
    if (recorder_) recorder_->deep_walk_recording_ = false;
}

// Orders by decreasing running number.
void sort_by_number(element_ring& list);
// Orders by `g_node::compare`, and sorts the rings of each node.
void sort_by_compare(node_list& list);

} // namespace rkn
