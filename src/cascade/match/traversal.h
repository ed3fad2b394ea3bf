// The walks that rules share. All keep their own stacks, since a pattern or a chain of parallels may be as
// long as the sketch.
#pragma once

#include "graph/node_fetch.h"
#include "graph/node_list.h"

#include "cascade/match/links.h"
#include "foundation/small_set.h"
#include "foundation/small_vector.h"
#include "foundation/traversal_mark.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace rkn {

// Snapshots in ring order, so that a rule may add and move nodes as it goes, in storage that the nodes of a
// small partition fit in without the heap.
constexpr int node_snapshot_room = 64;
using node_snapshot = small_vector<g_node*, node_snapshot_room>;
node_snapshot nodes_of(node_list& list, kinds wanted = kinds::any);
// With the members of each set in its place.
node_snapshot nodes_and_members_of(node_list& list, kinds wanted = kinds::any);
std::vector<g_node*> members_of_set(node_ref set, kinds wanted = kinds::any);
// Snapshots in ring order too. Those of a partition's long lists are taken from the record of the last walk
// over them while it still holds them as they stand, without a read of every member.
constexpr int constraint_snapshot_room = 64;
using constraint_snapshot = small_vector<d_node*, constraint_snapshot_room>;
constraint_snapshot constraints_of(constraint_ring& list);
// Those of one type, which the rules ask for at every round: most lists hold a few of a type, kept in place.
using typed_constraints = small_vector<d_node*, 16>;
typed_constraints constraints_of(constraint_ring& list, d_type type);

// The node and those joined to it by attached bundle edges, depth first in ring order.
std::vector<g_node*> bundle_of(node_ref node);

// Nodes that a pass has dealt with. It holds one of the traversal marks, and clears it when it goes.
class visited_nodes {
public:
    // Asked at every step of the walks of the rules, so written out here.
    bool contains(node_ref node) const { return node && marked_.is_set(*node); }
    // Whether the node is new.
    bool add(node_ref node) { return node && marked_.set(*node); }
    void add_bundle(node_ref node);

private:
    node_set marked_;
};

// Calls `rule` with the first node, in the order given, of every bundle that the nodes meet. A bundle is
// taken as it stands after its call, so nodes that the rule joins to it get no call of their own. Each node
// is fetched from memory some steps before its turn, with the first few of its constraints and the nodes at
// their far ends.
template <class Rule>
void for_each_bundle_of(const node_snapshot& nodes, Rule&& rule) {
    if (nodes.empty()) return;
    visited_nodes done;
    node_fetch::for_each_fetched_ahead(nodes, [&](g_node& node) {
        if (done.contains(node)) return;
        rule(node);
        done.add_bundle(node);
    });
}
// The same, of the nodes of the wanted kinds of a list, in ring order.
template <class Rule>
void for_each_bundle(node_list& list, kinds wanted, Rule&& rule) {
    for_each_bundle_of(nodes_of(list, wanted), std::forward<Rule>(rule));
}

enum class walk { descend, skip, stop };

// Depth-first search. `steps(place)` lists the places that follow one, in order; `arrive(place)` is called
// when a place's turn comes, after everything behind its elder siblings, and says how to go on. The start is
// not arrived at. Gives the path to the place that stopped the walk, without the start, or nothing.
template <class Place, class Steps, class Arrive>
std::optional<std::vector<Place>> depth_first(const Place& start, Steps&& steps, Arrive&& arrive) {
    struct level {
        decltype(steps(start)) places;
        std::size_t next = 0;
    };
    level first{steps(start)};
    // A walk that cannot leave its start, as most cannot, sets up no levels.
    if (first.places.empty()) return std::nullopt;
    // Most walks go no deeper than the levels that fit in about 2 KB of the frame, eight at most; the deeper
    // levels of the others go to the heap. A level in the frame is built when the walk enters it and undone
    // when it leaves, so that a shallow walk pays for none of those below it.
    constexpr std::size_t near_levels = std::clamp<std::size_t>(2048 / sizeof(level), 1, 8);
    class level_stack {
    public:
        level_stack() {}
        level_stack(const level_stack&) = delete;
        level_stack& operator=(const level_stack&) = delete;
        ~level_stack() {
            while (depth_ > 0) pop();
        }

        std::size_t depth() const { return depth_; }
        level& at(std::size_t d) { return d < near_levels ? near_[d].entered : far_[d - near_levels]; }
        void push(level&& entered) {
            if (depth_ < near_levels)
                std::construct_at(&near_[depth_].entered, std::move(entered));
            else
                far_.push_back(std::move(entered));
            ++depth_;
        }
        void pop() {
            if (--depth_ >= near_levels)
                far_.pop_back();
            else
                std::destroy_at(&near_[depth_].entered);
        }

    private:
        union near_level {
            near_level() {}
            ~near_level() {}
            level entered;
        };
        std::array<near_level, near_levels> near_;
        std::vector<level> far_;
        std::size_t depth_ = 0; // the levels in use
    };
    level_stack levels;
    levels.push(std::move(first));
    while (levels.depth() > 0) {
        level& top = levels.at(levels.depth() - 1);
        if (top.next == static_cast<std::size_t>(top.places.size())) {
            levels.pop();
            continue;
        }
        const Place place = top.places[top.next++];
        const walk verdict = arrive(place);
        if (verdict == walk::descend) levels.push({steps(place)});
        if (verdict != walk::stop) continue;
        std::vector<Place> path;
        for (std::size_t d = 0; d < levels.depth(); ++d) {
            const level& passed = levels.at(d);
            path.push_back(passed.places[passed.next - 1]);
        }
        return path;
    }
    return std::nullopt;
}

// The same walk, in the same order, for one that never stops and so keeps no path: the places still to take
// wait on one stack, the first on top. `arrive(place)` says whether to go on from the place.
template <class Place, class Steps, class Arrive>
void visit_depth_first(const Place& start, Steps&& steps, Arrive&& arrive) {
    const auto first = steps(start);
    // Most walks cannot leave their start.
    if (first.empty()) return;
    small_vector<Place, 16> waiting;
    const auto wait_for = [&](const auto& places) {
        for (auto each = places.end(); each != places.begin();) waiting.push_back(*--each);
    };
    wait_for(first);
    while (!waiting.empty()) {
        const Place place = waiting.back();
        waiting.pop_back();
        if (arrive(place)) wait_for(steps(place));
    }
}

// The first path of attached constraints that `crosses` accepts, from `start` to a node that `arrived`
// accepts. Each node is entered once; the start itself is not tested.
template <class Crosses, class Arrived>
std::optional<std::vector<link>> find_path(g_node& start, Crosses&& crosses, Arrived&& arrived) {
    visited_nodes entered;
    entered.add(start);
    link origin;
    origin.to = &start;
    return depth_first(
        origin, [&](link at) { return own_links(at).where(crosses); },
        [&](link step) {
            if (!entered.add(step)) return walk::skip;
            return arrived(*step.to) ? walk::stop : walk::descend;
        });
}

// Unordered pairs of identity clusters. A node in no cluster is in no pair.
class cluster_pairs {
public:
    bool contains(node_ref a, node_ref b) const;
    void add(node_ref a, node_ref b);

private:
    small_set<std::uint64_t, 16, std::unordered_set<std::uint64_t>> keys_;
};

} // namespace rkn
