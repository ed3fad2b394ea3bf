#include "partition/analysis/ordering.h"

#include "foundation/scoped_value.h"
#include "foundation/small_vector.h"
#include "graph/graph_revision.h"
#include "graph/node_predicates.h"
#include "graph/walks/marking_walks.h"
#include "partition/analysis/implied_contacts.h"
#include "partition/analysis/implied_relations.h"

#include <cassert>
#include <cstdint>
#include <utility>
#include <vector>

namespace rkn {
namespace {

bool is_still(const g_node& node) { return node.is_fixed_geometry() && !node.is_moved(); }

bool moves_with_the_rest(const g_node& node) {
    return node.is_fixed_geometry() && node.move().state == move_state::listed_with_common_transform &&
           !node.is_set();
}

bool is_only_translated(const g_node& node) {
    return node.is_fixed_geometry() && node.move().kind == move_kind::translation;
}

// Free geometry that is not a set falls in no category, moved or not. Most nodes are such, and the test
// spares them a read of their move record, and of their kind where the list holds no set: each lies on a
// cache line of its own.
bool stays_whether_moved_or_not(const g_node& node, bool sets_possible) {
    return !node.is_fixed_geometry() && !(sets_possible && node.is_set());
}

// The categories into which a list is taken apart. Members of sets are lent to them, and each remembers its
// set by its number, counted from 1.
class categories {
public:
    categories(node_list& nodes, fixed_front* front)
        : fixed(nodes.owner_partition()), moved(nodes.owner_partition()), sets(nodes.owner_partition()),
          rest(nodes.owner_partition()), nodes_(nodes), front_(front), revision_before_(nodes.revision()) {}

    // `choose` answers the category of a node, and changes no list; it puts no node into a category unless
    // the node is fixed geometry or a set. The rest stay where they are in the list; each category takes its
    // nodes at the front, and so holds them last first.
    template <class Choose>
    void sort(Choose choose) {
        const bool sets_possible = sets_live();
        // Past the front that the last ordering left, nothing is fixed geometry or a set.
        int unread = front_ && front_->holds(nodes_) ? front_->count : nodes_.size();
        assert(nothing_fixed_past(unread));
        bool all_taken_so_far = true;
        for (g_node& node : nodes_) {
            if (unread-- == 0) break;
            if (node_list& category = choose(node); &category != &rest) {
                if (all_taken_so_far)
                    taken_front_.push_back(&node);
                else
                    taken_front_in_order_ = false;
                node.move_to(category);
                continue;
            }
            all_taken_so_far = false;
            if (node.is_fixed_geometry() || (sets_possible && node.is_set())) left_in_place_ = true;
        }
    }

    // `choose` answers the category of a member, or null to leave it in its set.
    template <class Choose>
    void borrow_members(Choose choose) {
        for (g_node& set : sets) borrow_members_of(set, choose);
    }

    template <class Choose>
    void borrow_members_of(g_node& set, Choose choose) {
        lenders_.push_back(&set);
        for (g_node& member : *set.member_list())
            if (node_list* category = choose(set, member)) {
                member.number = static_cast<int>(lenders_.size());
                member.move_to(*category);
            }
    }

    void return_members() {
        for (g_node& node : fixed)
            if (const int lender = std::exchange(node.number, 0))
                node.move_to(*lenders_[static_cast<std::size_t>(lender - 1)]->member_list());
    }

    // Where fixed geometry or a set stayed in its place, the front is not known. Where the nodes taken were
    // the first of the list and come back in their order, the list is as it was, and says so.
    void reassemble() {
        int count = 0;
        for (node_list* category : {&fixed, &sets, &moved}) {
            count += category->size();
            category->move_all(&nodes_);
        }
        if (taken_front_in_order_)
            nodes_.note_front_restored(revision_before_,
                                       {taken_front_.data(), std::size_t(taken_front_.size())});
        if (front_)
            *front_ = left_in_place_
                          ? fixed_front{}
                          : fixed_front{&nodes_, nodes_.standing_revision(), graph_revision, count};
    }

    node_list fixed, moved, sets, rest;

private:
    [[maybe_unused]] bool nothing_fixed_past(int count) const {
        for (const g_node& node : nodes_)
            if (count-- <= 0 && (node.is_fixed_geometry() || node.is_set())) return false;
        return true;
    }

    node_list& nodes_;
    fixed_front* front_;
    bool left_in_place_ = false;
    // The nodes taken from the list while they were its first members, in the list's order, and the list's
    // revision before the first was taken.
    std::uint32_t revision_before_;
    small_vector<g_node*, 16> taken_front_;
    bool taken_front_in_order_ = true; // no node was taken after one that stayed
    std::vector<g_node*> lenders_;
    scoped_value<bool> numbers_in_use_{walk_flag, true};
};

// Leaves one node of each bundle in the list.
void set_aside_duplicates(node_list& nodes, node_list& duplicates) {
    node_set seen;
    for (g_node& node : nodes) {
        if (seen.is_set(node)) node.move_to(duplicates);
        mark_component(node, seen);
    }
}

void relate_members(g_node& set, constraint_ring& implied, bool unconstrained_too) {
    implied_directions(*set.member_list(), implied, unconstrained_too);
    implied_centres(*set.member_list(), implied, unconstrained_too);
}

void relate_members_in_place(g_node& set, constraint_ring& implied, bool unconstrained_too) {
    const std::vector<g_node*> order = set.member_list()->snapshot();
    relate_members(set, implied, unconstrained_too);
    for (g_node* member : order) set.member_list()->push_back(*member);
}

// An empty list has nothing to take apart. Its front is where an ordering of it would leave it.
void note_empty(const node_list& nodes, fixed_front* front) {
    if (front) *front = fixed_front{&nodes, nodes.standing_revision(), graph_revision, 0};
}

// Where the last ordering found no fixed geometry and no set in the list, and neither the list nor the graph
// has changed since, every category stays empty: no node is taken out, no relation is found between fewer
// than two nodes, and the front stays as it is.
bool takes_nothing(const node_list& nodes, const fixed_front* front) {
    return front && front->count == 0 && front->holds(nodes);
}

// Where the last ordering left its front standing and no set lives, the front holds fixed geometry alone. An
// ordering that takes every node of it into the category of still fixed geometry puts them back in their
// order, so that the list stands as it stood and the front stays as it is. Where, besides, no node of the
// front is of a kind that the ordering relates, nor are there two to relate, the category keeps its order
// too and no relation is found: the ordering leaves everything as it is.
template <class Relates>
bool front_stays_unrelated(const node_list& nodes, const fixed_front* front, Relates relates) {
    if (!front || !front->holds(nodes) || sets_live()) return false;
    const bool pairs = front->count >= 2;
    int unread = front->count;
    for (const g_node& node : nodes) {
        if (unread-- == 0) break;
        if (!is_still(node) || (pairs && relates(node))) return false;
    }
    return true;
}

} // namespace

bool fixed_front::holds(const node_list& nodes) const {
    return list == &nodes && list_revision == nodes.standing_revision() &&
           graph_revision == rkn::graph_revision;
}

void order_identical_nodes(node_list& nodes, constraint_ring& implied, ordering_options options,
                           fixed_front* front) {
    implied.unlink_members();
    if (nodes.empty()) return note_empty(nodes, front);
    if (takes_nothing(nodes, front)) return;
    categories by(nodes, front);
    const bool sets_possible = sets_live();
    by.sort([&](g_node& node) -> node_list& {
        if (stays_whether_moved_or_not(node, sets_possible)) return by.rest;
        if (node.is_moved()) return moves_with_the_rest(node) ? by.moved : by.rest;
        return node.is_set() ? by.sets : by.fixed;
    });
    by.borrow_members([&](g_node& set, g_node& member) {
        return member.is_fixed_geometry() || is_still(set) ? &by.fixed : nullptr;
    });
    const bool merge = options.identities_join_clusters;
    implied_identities(by.fixed, implied, false, merge);
    implied_identities(by.moved, implied, false, merge);
    by.return_members();
    if (options.within_sets)
        for (g_node& set : by.sets)
            if (!set.is_fixed_geometry()) implied_identities(*set.member_list(), implied, true, merge);
    by.reassemble();
}

void order_incident_nodes(node_list& nodes, constraint_ring& implied, bool live_only, bool within_sets,
                          fixed_front* front) {
    implied.unlink_members();
    if (nodes.empty()) return note_empty(nodes, front);
    if (!takes_nothing(nodes, front) && !front_stays_unrelated(nodes, front, may_be_in_contact)) {
        categories by(nodes, front);
        by.sort([&](g_node& node) -> node_list& {
            if (is_still(node) && !node.is_set()) return by.fixed;
            return moves_with_the_rest(node) ? by.moved : by.rest;
        });
        for (node_list* category : {&by.fixed, &by.moved}) {
            implied_point_curve_coincidences(*category, implied, live_only);
            implied_tangencies(*category, implied);
        }
        by.reassemble();
    }
    if (within_sets && sets_live())
        for (g_node& set : nodes) {
            if (!set.is_set()) continue;
            implied_set_coincidences(*set.member_list(), implied);
            implied_set_tangencies(*set.member_list(), implied);
        }
    implied_spline_overlaps(nodes, implied);
    implied_spline_point_coincidences(nodes, implied);
}

void order_aligned_nodes(node_list& nodes, constraint_ring& implied, ordering_options options,
                         fixed_front* front) {
    if (nodes.empty()) return note_empty(nodes, front);
    if (takes_nothing(nodes, front)) return;
    categories by(nodes, front);
    node_list translated(nodes.owner_partition()); // these keep their directions
    const bool sets_possible = sets_live();
    by.sort([&](g_node& node) -> node_list& {
        if (stays_whether_moved_or_not(node, sets_possible)) return by.rest;
        if (!node.is_moved()) return node.is_set() ? by.sets : by.fixed;
        if (node.is_set() && is_only_translated(node)) return by.sets;
        if (moves_with_the_rest(node)) return by.moved;
        if (is_only_translated(node) && shape_has_direction(node)) return translated;
        if (options.within_sets && node.is_set() && !node.is_fixed_geometry())
            relate_members_in_place(node, implied, options.unconstrained_too);
        return by.rest;
    });
    by.borrow_members([&](g_node& set, g_node& member) -> node_list* {
        if (is_still(member) || is_still(set)) return &by.fixed;
        return is_only_translated(member) || is_only_translated(set) ? &translated : nullptr;
    });

    node_list duplicates(nodes.owner_partition());
    set_aside_duplicates(by.fixed, duplicates);
    implied_centres(by.fixed, implied, false);
    translated.move_all(&by.fixed);
    implied_directions(by.fixed, implied, false);
    implied_directions(by.moved, implied, false);
    implied_centres(by.moved, implied, false);
    duplicates.move_all(&by.fixed);

    by.return_members();
    if (options.within_sets)
        for (g_node& set : by.sets)
            if (!set.is_fixed_geometry()) relate_members(set, implied, options.unconstrained_too);
    by.reassemble();
}

void order_equal_radius_nodes(node_list& nodes, constraint_ring& implied, fixed_front* front) {
    if (nodes.empty()) return note_empty(nodes, front);
    if (takes_nothing(nodes, front) || front_stays_unrelated(nodes, front, may_have_equal_radius)) return;
    categories by(nodes, front);
    const bool sets_possible = sets_live();
    by.sort([&](g_node& node) -> node_list& {
        if (stays_whether_moved_or_not(node, sets_possible)) return by.rest;
        if (!node.is_set()) return by.fixed;
        by.borrow_members_of(node, [&](g_node&, g_node&) { return &by.fixed; });
        return by.sets;
    });
    implied_equal_radii(by.fixed, implied);
    by.return_members();
    by.reassemble();
}

} // namespace rkn
