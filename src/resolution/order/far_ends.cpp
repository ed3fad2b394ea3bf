#include "resolution/order/far_ends.h"

#include "cascade/match/mirror_queries.h"
#include "foundation/pointer_map.h"
#include "foundation/pointer_set.h"
#include "graph/class_ids.h"
#include "graph/edge_walk.h"
#include "graph/graph_revision.h"
#include "graph/node_predicates.h"
#include "resolution/edge_tests.h"
#include "resolution/solvability/solvability_memo.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace rkn {
namespace {

// Walks from a far end that reach more nodes than this ask the group index instead.
constexpr int walk_budget = 8;

// The constraint's `merging` flag, read from the half-edge: the flag and the half-edge's copies of the type
// and classes are set from the same type and ends, and a constraint merges its ends exactly when it joins
// them as a rigid pair, or is a concentricity or a relative position. A walk then reads no constraint that
// leads nowhere rigid.
bool joins_rigidly(const half_edge& edge) {
    const bool joins = edge.merges(relation_class::rigid_pair) || edge.is(d_type::concentric) ||
                       edge.is(d_type::relative_position);
    assert(joins == edge.constraint().merging);
    return joins;
}

// Free nodes that merging constraints join, with the held nodes at their rim, which they reach but do not
// pass. What it holds is what it was when it was found, however long it is kept.
struct rigid_group {
    // A group this small is searched by a scan of `reached`; a larger one also fills `reached_set`.
    static constexpr int scanned_size = 16;

    std::uint64_t serial = 0; // never used again for another group
    // A half-edge that is attached at one end only makes what is reached depend on where the walk starts;
    // such a group is never answered from the index.
    bool one_way = false;
    node_stack reached; // the members and the rim, in the order of a walk from the first member
    std::vector<const g_node*> rim;
    pointer_set<g_node> reached_set; // the same nodes, filled once the walk is over, for a large group only

    // The attached half-edges at the reached nodes by where they lead: to the group's own members, to the
    // members of another group, by its serial, or to a held node. The last two lists are sorted by where
    // their half-edges lead; each keeps the order of the walk among those that lead to one place. Whether a
    // constraint is angular, and whether a node is resolved, can change without a change of the graph's
    // revision, so both are asked when the links are read. Built the second time the group's links are asked
    // for, so that a graph that changes between questions is not indexed for nothing.
    template <class Key>
    using keyed_links = std::vector<std::pair<Key, const half_edge*>>;
    int link_questions = 0;
    bool links_indexed = false;
    std::vector<const half_edge*> links_within;
    keyed_links<std::uint64_t> links_to_group;
    keyed_links<const g_node*> links_to_held;

    bool contains(const g_node& node) const {
        if (reached.size() <= scanned_size) return reached.contains(const_cast<g_node*>(&node));
        return reached_set.contains(&node);
    }
};

// The rigid groups of the walks that exceed the budget, each found once and then shared by every member.
// Owner: `rigid_surroundings`. Stale when `graph_revision` moves; it is then emptied before it is read. A
// group that a caller still holds outlives the index that found it.
class rigid_group_index {
public:
    // Null when the node is in no group yet.
    std::shared_ptr<rigid_group> known_group(const g_node& member) {
        if (revision_ != graph_revision) {
            by_member_.clear();
            groups_.clear();
            revision_ = graph_revision;
        }
        if (by_member_.empty()) return nullptr;
        const group_number* found = by_member_.find(&member);
        return found ? groups_[*found] : nullptr;
    }
    std::shared_ptr<rigid_group> group_of(g_node& member) {
        std::shared_ptr<rigid_group> known = known_group(member);
        return known ? known : build(member);
    }

    // False while the group's links are not indexed yet. The links come grouped by where they lead.
    bool links_between(rigid_group& from, const rigid_group& to, constraint_stack& links) {
        if (!from.links_indexed && ++from.link_questions < 2) return false;
        if (!from.links_indexed) index_links(from);
        const auto take = [&](const half_edge& edge) {
            if (!edge.constraint().is_angular() && !edge.far_node().is_resolved())
                links.push(&edge.constraint());
        };
        const auto add = [&](const auto& list, const auto& key) {
            const auto leads_before = [](const auto& link, const auto& sought) {
                return std::less{}(link.first, sought);
            };
            for (auto link = std::lower_bound(list.begin(), list.end(), key, leads_before);
                 link != list.end() && link->first == key; ++link)
                take(*link->second);
        };
        if (to.serial == from.serial)
            for (const half_edge* edge : from.links_within) take(*edge);
        else
            add(from.links_to_group, to.serial);
        for (const g_node* node : to.rim) add(from.links_to_held, node);
        return true;
    }

private:
    std::shared_ptr<rigid_group> build(g_node& first) {
        auto group = std::make_shared<rigid_group>();
        group->serial = ++serials_;
        const auto number = static_cast<group_number>(groups_.size());
        groups_.push_back(group);
        node_set reached;
        const auto reach = [&](g_node& node) {
            if (!reached.set(node)) return false;
            group->reached.push(&node);
            if (node.is_held_geometry())
                group->rim.push_back(&node);
            else if (!by_member_.insert(&node, number))
                group->one_way = true; // it leads into a group found before
            return true;
        };
        reach(first);
        for (edge_walk walk(first.attached_edges()); const half_edge* edge = walk.next();) {
            if (!joins_rigidly(*edge)) continue;
            g_node& other = edge->far_node();
            if (!other.is_held_geometry() && edge->partner().is_detached()) group->one_way = true;
            if (reach(other) && !other.is_held_geometry()) walk.descend(other.attached_edges());
        }
        if (group->reached.size() > rigid_group::scanned_size)
            for (const g_node* node : group->reached.oldest_first()) group->reached_set.insert(node);
        return group;
    }

    void index_links(rigid_group& group) {
        for (g_node* node : group.reached.oldest_first()) {
            for (const half_edge& edge : node->attached_edges()) {
                g_node& other = edge.far_node();
                if (other.is_held_geometry())
                    group.links_to_held.emplace_back(&other, &edge);
                else if (const std::uint64_t leads_to = group_of(other)->serial; leads_to == group.serial)
                    group.links_within.push_back(&edge);
                else
                    group.links_to_group.emplace_back(leads_to, &edge);
            }
        }
        const auto by_where_they_lead = [](const auto& a, const auto& b) {
            return std::less{}(a.first, b.first);
        };
        std::stable_sort(group.links_to_group.begin(), group.links_to_group.end(), by_where_they_lead);
        std::stable_sort(group.links_to_held.begin(), group.links_to_held.end(), by_where_they_lead);
        group.links_indexed = true;
    }

    using group_number = int; // a place in `groups_`

    std::uint64_t revision_ = 0, serials_ = 0;
    std::vector<std::shared_ptr<rigid_group>> groups_; // in the order found
    pointer_map<g_node, group_number> by_member_;
};

rigid_group_index index_of_groups;

rigid_group_index& group_index() { return index_of_groups; }

// The walks from far ends that passed many constraints, kept for the next asks of a round of classification:
// the nodes of one cluster each ask in turn about the same far ends. A walk steps round the two nodes being
// placed; one that met neither is the whole walk from its start, and so is the walk that steps round any two
// nodes that it did not reach. A walk that gave up is not kept.
//
// Owner: `rigid_surroundings::walk`. Stale when `graph_revision` moves or the round of classification does
// (`classification_round`): outside a round, or across a pause, what a walk reads of statuses and classes
// may change while the graph's revision stands still.
class walk_memo {
public:
    struct key {
        const g_node* start = nullptr;
        int budget = 0;
        bool own_cluster_only = false;

        bool operator==(const key&) const = default;
    };
    // Fewer constraints than this cost less to pass again than to keep.
    static constexpr int edges_worth_keeping = 16;

    // The nodes that a walk kept for the question reached, in the order reached; empty when none is kept now.
    // The caller still checks that the walk did not reach the nodes being placed (see `stepped_round_none`).
    std::span<g_node* const> reached(const key& sought, const g_node& placed_a,
                                     const g_node& placed_b) const {
        for (const slot& kept : std::span(slots_).first(used_)) {
            if (!(kept.asked == sought) || !(kept.stepped_round_none || same_pair(kept, placed_a, placed_b)))
                continue;
            if (kept.revision != graph_revision || kept.round == 0 || kept.round != classification_round())
                return {};
            return {kept.nodes.data(), kept.size};
        }
        return {};
    }

    void keep(const key& asked, const g_node& placed_a, const g_node& placed_b, bool stepped_round_none,
              const stack<ring_member*>& reached) {
        const std::uint64_t round = classification_round();
        if (round == 0 || static_cast<std::size_t>(reached.size()) > most_nodes) return;
        // A walk with a key that is kept already takes its slot, so that a key is in one slot at most.
        std::size_t place = next_;
        for (std::size_t i = 0; i < used_; ++i)
            if (slots_[i].asked == asked) place = i;
        if (place == next_) {
            next_ = (next_ + 1) % slots_.size();
            used_ = std::max(used_, place + 1);
        }
        slot& kept = slots_[place];
        kept = {asked,
                round,
                graph_revision,
                &placed_a,
                &placed_b,
                stepped_round_none,
                static_cast<std::size_t>(reached.size())};
        std::size_t i = 0;
        for (ring_member* node : reached.oldest_first()) kept.nodes[i++] = static_cast<g_node*>(node);
    }

private:
    // The most nodes that a kept walk holds; a walk that reached more is not kept.
    static constexpr std::size_t most_nodes = 32;
    // The asks that repeat come close together, and one far-end link keeps at most one walk for each of its
    // two far ends, and one more where it needs their links in walk order.
    static constexpr std::size_t slot_count = 4;

    struct slot {
        key asked;
        std::uint64_t round = 0;
        std::uint64_t revision = 0;
        const g_node* placed_a = nullptr;
        const g_node* placed_b = nullptr;
        bool stepped_round_none = false;
        std::size_t size = 0;
        std::array<g_node*, most_nodes> nodes{};
    };

    static bool same_pair(const slot& kept, const g_node& a, const g_node& b) {
        return (kept.placed_a == &a && kept.placed_b == &b) || (kept.placed_a == &b && kept.placed_b == &a);
    }

    std::array<slot, slot_count> slots_{};
    std::size_t used_ = 0; // the slots written at least once
    std::size_t next_ = 0; // the slot that a new key takes: they are taken in turn, the oldest first
};

walk_memo recent_walks;

// What is rigidly joined to a far end, without passing through the nodes being placed. A large group is taken
// from the index when the nodes being placed are not in it; its nodes then come in the index's order.
class rigid_surroundings {
public:
    enum class order { any, walk };

    rigid_surroundings(g_node& start, const g_node& placed_a, const g_node& placed_b,
                       order wanted = order::any)
        : start_(start), own_cluster_only_(start.is(geometry_kind::circle) && open_freedoms(start) == 3) {
        if (wanted == order::any && !own_cluster_only_ && !start.is_held_geometry()) {
            if (take(group_index().known_group(start), placed_a, placed_b)) return;
            if (walk(placed_a, placed_b, walk_budget) ||
                take(group_index().group_of(start), placed_a, placed_b))
                return;
        }
        walk(placed_a, placed_b, -1);
    }

    // A group, and a walk that keeps to its start's cluster and reached few nodes, answer by the node's
    // address; any other walk by its mark, which is one read where a scan of the walk would be many.
    bool contains(const g_node& node) const {
        if (group_) return group_->contains(node);
        // The walk keeps exactly the nodes that it marked and that count; every node that it marked counts
        // unless it keeps to the start's own cluster, and the mark is then the answer.
        if (!own_cluster_only_) return reached_.is_set(node);
        if (walked_.size() <= rigid_group::scanned_size) return walked_.contains(const_cast<g_node*>(&node));
        return reached_.is_set(node) && counts(node);
    }
    std::span<g_node* const> nodes() const {
        const node_stack& nodes = group_ ? group_->reached : walked_;
        return nodes.oldest_first();
    }
    bool in_walk_order() const { return !group_; }
    bool anchored() const { return group_ ? !group_->rim.empty() : anchored_; }

    // The non-angular constraints from here to unresolved nodes of the other side.
    void links_to(const rigid_surroundings& to, g_node* axis, link_search search,
                  constraint_stack& links) const {
        links.clear();
        if (axis) return links_to_mirror_images(to, *axis, links);
        if (group_ && to.group_ && group_index().links_between(*group_, *to.group_, links)) return;
        if (search == link_search::fewer_constraints && far_side_is_smaller(to) &&
            only_link_from_far_side(to, links))
            return;
        for (const g_node* node : nodes()) {
            for (const half_edge& edge : node->attached_edges()) {
                // Few half-edges lead to the other side, so the far node is read only for those, and the
                // constraint last.
                const g_node& other = edge.far_node();
                if (to.contains(other) && !other.is_resolved() && !edge.constraint().is_angular())
                    links.push(&edge.constraint());
            }
        }
    }

private:
    // The same, to the mirror images about the axis of the other side's nodes.
    void links_to_mirror_images(const rigid_surroundings& to, g_node& axis, constraint_stack& links) const {
        for (const g_node* node : nodes()) {
            for (const half_edge& edge : node->attached_edges()) {
                if (edge.constraint().is_angular()) continue;
                const g_node* image =
                    mirror_image_about(edge.far_node(), axis, detached_edges::included).node;
                if (image && !image->is_resolved() && to.contains(*image)) links.push(&edge.constraint());
            }
        }
    }

    // Whether the far side's rings hold fewer half-edges than the attached ones of this side (a fixed axis
    // that many others lie on, or a large group linked to a small one): it is then the faster to search. A
    // constraint's half-edges lie in the incident rings of its two ends, and this side reads only the
    // attached ones.
    bool far_side_is_smaller(const rigid_surroundings& to) const {
        int far_side_edges = 0, own_edges = 0;
        for (const g_node* node : to.nodes()) far_side_edges += node->incident.total_count();
        for (const g_node* node : nodes())
            if ((own_edges += node->incident.attached_count()) > far_side_edges) return true;
        return false;
    }

    // The links, sought from the far side. When only one of its constraints leads here, their order does not
    // matter and that one is the answer; with more, false, and this side's walk must give their order.
    bool only_link_from_far_side(const rigid_surroundings& to, constraint_stack& links) const {
        d_node* found = nullptr;
        for (const g_node* node : to.nodes()) {
            if (node->is_resolved()) continue;
            for (const half_edge& edge : node->all_edges()) {
                const half_edge& here = edge.partner();
                if (here.is_detached() || !contains(here.node()) || edge.constraint().is_angular()) continue;
                if (found) return false;
                found = &edge.constraint();
            }
        }
        if (found) links.push(found);
        return true;
    }

    // The group is what the walk would reach unless the walk would have to step round a node being placed.
    bool take(std::shared_ptr<rigid_group> group, const g_node& placed_a, const g_node& placed_b) {
        if (!group || group->one_way || group->contains(placed_a) || group->contains(placed_b)) return false;
        group_ = std::move(group);
        return true;
    }

    // Being concentric with something does not hold the rim of a circle whose radius is free.
    bool counts(const g_node& node) const {
        return !own_cluster_only_ || &node == &start_ || same_cluster(node, start_);
    }

    // False when it gave up, past a budget that is not negative.
    bool walk(const g_node& placed_a, const g_node& placed_b, int budget) {
        reached_.clear_all();
        walked_.clear();
        anchored_ = false;
        const walk_memo::key asked{&start_, budget, own_cluster_only_};
        if (const std::span<g_node* const> kept = recent_walks.reached(asked, placed_a, placed_b);
            !kept.empty()) {
            for (g_node* node : kept) reach(*node);
            if (!reached_elsewhere(placed_a) && !reached_elsewhere(placed_b)) return true;
            reached_.clear_all();
            walked_.clear();
            anchored_ = false;
        }
        reach(start_);
        if (start_.is_held_geometry()) return true;
        int passed = start_.incident.attached_count();
        bool stepped_round_none = true;
        for (edge_walk walk(start_.attached_edges()); const half_edge* edge = walk.next();) {
            g_node& other = edge->far_node();
            if (!joins_rigidly(*edge)) continue;
            if (&other == &placed_a || &other == &placed_b) {
                // Coming back to the start, where the start is itself a node being placed, steps round
                // nothing.
                stepped_round_none = stepped_round_none && &other == &start_;
                continue;
            }
            if (!reach(other)) continue;
            if (budget >= 0 && reached_.visited().size() > budget) return false;
            if (other.is_held_geometry()) continue;
            walk.descend(other.attached_edges());
            passed += other.incident.attached_count();
        }
        if (passed >= walk_memo::edges_worth_keeping)
            recent_walks.keep(asked, placed_a, placed_b, stepped_round_none, reached_.visited());
        return true;
    }

    // A walk that reached a node being placed, other than its start, would have stepped round it.
    bool reached_elsewhere(const g_node& placed) const {
        return &placed != &start_ && reached_.is_set(placed);
    }

    // Forced inline: the walk calls it at every node it reaches.
    [[gnu::always_inline]] bool reach(g_node& node) {
        if (!reached_.set(node)) return false;
        if (counts(node)) {
            walked_.push(&node);
            anchored_ = anchored_ || node.is_held_geometry();
        }
        return true;
    }

    g_node& start_;
    bool own_cluster_only_;
    node_set reached_;
    node_stack walked_;
    bool anchored_ = false;
    std::shared_ptr<rigid_group> group_;
};

} // namespace

far_end_link::far_end_link(const half_edge& a, const half_edge& b, g_node* axis, link_search search,
                           links_wanted wanted)
    : first(a.far_node()), second(b.far_node()) {
    const rigid_surroundings around_first(first, a.node(), b.node()),
        around_second(second, a.node(), b.node());
    both_anchored = around_first.anchored() && around_second.anchored();
    if (wanted == links_wanted::for_distance && anchoring_keeps_distance()) return;

    // A link shows from either side. A lone second far end with fewer constraints than the first is the
    // cheaper side to start from; `links_to` may still search from the other.
    const bool from_second = !axis && around_second.nodes().size() == 1 &&
                             second.incident.attached_count() < first.incident.attached_count();
    const rigid_surroundings& from = from_second ? around_second : around_first;
    const rigid_surroundings& to = from_second ? around_first : around_second;
    from.links_to(to, axis, search, links);
    // Which of several links comes first depends on the order in which the walk from the far end meets them.
    if (links.size() > 1 && !from.in_walk_order()) {
        const rigid_surroundings walked(from_second ? second : first, a.node(), b.node(),
                                        rigid_surroundings::order::walk);
        walked.links_to(to, axis, search, links);
    }
}

d_node* far_end_link::given_link() const {
    for (d_node* link : links)
        if (!has_unknown_value(*link)) return link;
    return nullptr;
}

bool far_end_link::keeps_distance() const {
    if (first.is_held_geometry() && second.is_held_geometry()) return true;
    if (const d_node* link = given_link())
        if (!circle_radius_open(link->first()) && !circle_radius_open(link->second())) return true;
    return anchoring_keeps_distance();
}

bool far_end_link::anchoring_keeps_distance() const {
    return both_anchored && !circle_radius_open(first) && !circle_radius_open(second);
}

bool far_end_is_solvable(const half_edge& edge) { return is_solvable(edge.far_node_or_set()); }

} // namespace rkn
