// A patterned constraint that closes a cycle whose steps add up says nothing new.
#include "cascade/pattern/pattern_view.h"

#include <algorithm>

namespace rkn {

namespace {

// Numbers groups of nodes by the steps of one pattern, and prunes the pairs that lead to a group whose number
// they confirm. It gives up at the first that contradicts one.
class orbit_numbering {
public:
    // The groups are the orbits of `within`, or else the bundles.
    orbit_numbering(pattern_node& followed, pattern_node* within) : followed_(followed), within_(within) {}

    // Starts that an earlier walk has reached are passed over by this test, so a connected set of
    // groups is walked once and keeps one zero.
    bool has_numbered(const g_node& node) const { return numbers_.contains(&node); }

    // The group of `start` gets 0 and the others the sum of signed steps on the route that first
    // reaches them. Numbers from earlier calls stay in the map, and so do those given before a
    // contradiction stops the walk.
    void number_from(g_node& start) {
        depth_first(
            place{{}, &start, 0}, [&](const place& at) { return enter(at); },
            [&](const place& at) {
                // Links are listed when their group is entered, so one may have come off by the
                // time its turn comes. The start has no link at all.
                if (!at.by.attached()) return walk::skip;
                // A node without a number belongs to a group not yet entered. Going down calls
                // `enter`, which numbers the whole group.
                if (!has_numbered(*at.node)) return walk::descend;
                // A line is its own image after half a turn.
                const int gap = (numbers_[at.node] - at.step) * (at.node->is_line() ? 2 : 1);
                // Suppose a node is numbered 3 and this route arrives with 1, so the gap is 2. A
                // line doubles it to 4, which a pattern of 4 steps to the turn takes as no step at
                // all, while a point keeps its 2 and contradicts.
                if (!followed_.same_step_position(gap, 0)) return walk::stop;
                return prune(at.by), walk::skip;
            });
    }

private:
    struct place {
        link by;
        g_node* node;
        int step;
    };

    std::vector<g_node*> group_of(g_node& node) const {
        if (!within_) return bundle_of(node);
        std::vector<g_node*> group;
        for (const orbit_member& member : pattern_orbit(node, *within_)) group.push_back(member.node);
        return group;
    }

    // The whole group gets its number before the walk goes on, so a link that leads back into the
    // same group is checked and not descended. The constraint just crossed is left out: going back
    // over it gives +1 and then -1, which would seem to confirm it and would prune the very link
    // that the number rests on.
    std::vector<place> enter(const place& at) {
        std::vector<place> next;
        for (g_node* node : group_of(*at.node)) {
            numbers_[node] = at.step;
            for (link member : own_links(node))
                if (pattern_of(member) == &followed_ && member.to != at.by.to)
                    next.push_back({member, image_across(member), at.step + steps_across(member)});
        }
        std::reverse(next.begin(), next.end());
        return next;
    }

    pattern_node& followed_;
    // Null means that the groups are bundles.
    pattern_node* within_;
    std::unordered_map<const g_node*, int> numbers_;
};

// A row that one translation links moves as a whole under any other.
void prune_between_rows(pattern_node& rows, const std::vector<g_node*>& starts) {
    // One numbering for each other translation, shared by all the starts, so that a row reached
    // from one start is not walked again from the next.
    std::unordered_map<const g_node*, orbit_numbering> by_pattern;
    for (g_node* start : starts)
        for (const orbit_member& member : pattern_orbit(*start, rows))
            for (link across : own_links(member.node)) {
                auto* other = node_cast<linear_pattern_node>(pattern_of(across));
                if (!other || other == &rows) continue;
                orbit_numbering& numbering = by_pattern.try_emplace(other, *other, &rows).first->second;
                // The test is on `start` and not on the member that has the link, because the
                // whole row is one group and takes its number together.
                if (!numbering.has_numbered(*start)) numbering.number_from(*start);
            }
}

// In a grid of translations each geometry has one coordinate for each pattern.
class grid_walk {
public:
    explicit grid_walk(std::vector<linear_pattern_node*> axes) : axes_(std::move(axes)) {}

    // `seen` begins afresh with each start, since coordinates mean something only from their own
    // origin. `used_` lasts through all the runs, so a constraint is crossed at most once.
    void run_from(g_node& start) {
        std::unordered_map<int, coordinates> seen;
        const place origin{{}, &start, coordinates(axes_.size())};
        seen.emplace(key_of(start), origin.at);
        depth_first(
            origin, [&](const place& from) { return onward(from); },
            [&](const place& to) {
                if (!to.by.attached() || !used_.add(to.by)) return walk::skip;
                const auto [known, is_new] = seen.try_emplace(key_of(*to.node), to.at);
                // Two routes to one cluster agree when every axis agrees, so (1,2) confirms (1,2)
                // but not (2,1). On a mismatch the first coordinates stand and the link is kept.
                if (!is_new && known->second == to.at) prune(to.by);
                // The walk goes on even from a known cluster, because this node may have member
                // links that the earlier one lacked. It still ends, as no link is used twice.
                return walk::descend;
            });
    }

private:
    using coordinates = std::vector<int>;
    struct place {
        link by;
        g_node* node;
        coordinates at;
    };

    // Nodes of one cluster share a key. The sign keeps the two sorts apart: cluster 7 has key 7
    // and the unclustered node 7 has key -7.
    static int key_of(const g_node& node) {
        return node.cluster_id() > 0 ? node.cluster_id() : -node.get_number();
    }

    std::vector<place> onward(const place& from) const {
        std::vector<place> next;
        for (link member : member_links(from.node)) {
            const auto axis = std::find(axes_.begin(), axes_.end(), pattern_of(member));
            if (axis == axes_.end() || used_.contains(member)) continue;
            next.push_back({member, image_across(member), from.at});
            next.back().at[static_cast<std::size_t>(axis - axes_.begin())] += steps_across(member);
        }
        return next;
    }

    // The place of a pattern in this list is the index of its coordinate, so the list must not
    // change during a walk.
    std::vector<linear_pattern_node*> axes_;
    visited_nodes used_; // structure nodes
};

} // namespace

void prune_orbit_cycles(partition& part) {
    std::vector<pattern_node*> patterns = patterns_of(part);
    std::reverse(patterns.begin(), patterns.end());
    for (pattern_node* pattern : patterns) {
        orbit_numbering numbering(*pattern, nullptr);
        std::vector<g_node*> starts;
        for (link pair : member_links(pattern)) {
            g_node& first = pair.constraint->structure()->first();
            if (!pair.attached() || numbering.has_numbered(first)) continue;
            starts.push_back(&first);
            numbering.number_from(first);
        }
        std::reverse(starts.begin(), starts.end());
        // Only translations go on to the second pass, which takes their orbits as rows. The starts
        // found above give it one member for each connected set.
        if (!is_circular(*pattern)) prune_between_rows(*pattern, starts);
    }

    grid_walk grid(patterns_of<linear_pattern_node>(part));
    const node_snapshot nodes = nodes_and_members_of(part.unknown_list, basic_kinds | kinds::curve);
    for (int i = nodes.size() - 1; i >= 0; --i) grid.run_from(*nodes[i]);
}

} // namespace rkn
