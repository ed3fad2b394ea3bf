/*
 * Random connected graphs and small hand-made ones are laid out by depth-first search as records,
 * tree links and fronds, then split into groups. The tests check the result from outside: each
 * input edge is still there exactly once as a link without a twin, and a hanging group shares no
 * record with the rest beyond its separator.
 */
#include "partition/cluster/path_search.h"

#include "partition/cluster/cluster_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

namespace rkn::test {
namespace {

using edge_list = std::vector<std::pair<int, int>>;
using record_set = std::set<const cluster_record*>;

class split_graph {
public:
    // The search starts at vertex 0 and must reach all the others before the split, so the edges
    // have to form one connected graph without loops.
    explicit split_graph(const edge_list& edges) : edges_(edges), taken_(edges.size()) {
        visit(0);
        split_into_groups(graph);
    }

    // The groups that stay when the others have been merged into their neighbours.
    std::vector<const cluster_group*> hanging_groups() const {
        std::vector<const cluster_group*> groups;
        for (const cluster_group& group : graph.groups)
            if (!group.links.empty() && group.role != cluster_group::attachment::root)
                groups.push_back(&group);
        return groups;
    }

    // The records that the group, with all that hangs on it, shares with the rest.
    record_set boundary_of(const cluster_group& group) const {
        record_set inside, outside, shared;
        for (const cluster_group& other : graph.groups) {
            const cluster_group* holder = &other;
            // Climbs from group to neighbour; holder ends as the given group if other hangs on it,
            // directly or through others, and as null once a root is passed.
            while (holder && holder != &group)
                holder = holder->role == cluster_group::attachment::root ? nullptr : holder->neighbour();
            for (const cluster_link* link : other.links)
                if (!link->twin) (holder ? inside : outside).insert({link->source, link->target});
        }
        std::set_intersection(inside.begin(), inside.end(), outside.begin(), outside.end(),
                              std::inserter(shared, shared.end()));
        return shared;
    }

    std::size_t real_links() const {
        std::size_t count = 0;
        for (const cluster_group& group : graph.groups)
            for (const cluster_link* link : group.links) count += !link->twin;
        return count;
    }

    cluster_graph graph;

private:
    cluster_record& visit(int vertex) {
        // The record is entered before its edges are followed, so that deeper vertices find it and
        // close a cycle with a frond.
        cluster_record& record = *(records_[vertex] = &graph.add_record(nullptr));
        for (std::size_t i = 0; i < edges_.size(); ++i) {
            const auto [a, b] = edges_[i];
            if (taken_[i] || (a != vertex && b != vertex)) continue;
            taken_[i] = true;
            // The sum gives the far end: edge {3, 5} seen from 5 leads to 3. A new vertex is
            // searched to its end before its tree link is added; a second edge between the same
            // two vertices becomes a frond.
            if (const int other = a + b - vertex; records_.contains(other))
                graph.add_frond(record, *records_[other], link_kind::constraint, nullptr);
            else
                graph.add_tree_link(record, visit(other), link_kind::constraint, nullptr);
        }
        return record;
    }

    edge_list edges_;
    std::vector<bool> taken_;
    std::map<int, cluster_record*> records_;
};

// Makes 3 to 12 vertices. Joining each vertex to an earlier one keeps the graph connected; extra
// edges may run parallel, but loops are dropped.
edge_list random_connected_graph(std::mt19937& random) {
    const auto below = [&](int limit) { return static_cast<int>(random() % static_cast<unsigned>(limit)); };
    const int vertices = 3 + below(10);
    edge_list edges;
    for (int v = 1; v < vertices; ++v) edges.push_back({v, below(v)});
    for (int extra = below(2 * vertices); extra > 0; --extra)
        if (const int a = below(vertices), b = below(vertices); a != b) edges.push_back({a, b});
    // Shuffling varies the order in which the search meets the edges.
    for (std::size_t i = edges.size(); i > 1; --i) std::swap(edges[i - 1], edges[random() % i]);
    return edges;
}

TEST(PathSearch, EveryGroupHangsOnlyOnItsOwnSeparator) {
    std::mt19937 random(1);
    for (int round = 0; round < 3000; ++round) {
        SCOPED_TRACE(round);
        const edge_list edges = random_connected_graph(random);
        const split_graph split(edges);
        ASSERT_EQ(split.real_links(), edges.size());
        for (const cluster_group* group : split.hanging_groups()) {
            ASSERT_NE(group->neighbour(), nullptr);
            const record_set separator =
                group->cut ? record_set{group->cut}
                           : record_set{group->first_link()->source, group->first_link()->target};
            const record_set boundary = split.boundary_of(*group);
            // Inclusion is enough, since a group may touch fewer records than its separator names.
            ASSERT_TRUE(std::includes(separator.begin(), separator.end(), boundary.begin(), boundary.end()));
        }
    }
}

TEST(PathSearch, CutsBetweenRigidBlocksAndNotThroughThem) {
    const edge_list block{{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    EXPECT_EQ(split_graph(block).hanging_groups().size(), 0u);

    edge_list hinged = block, braced = block;
    // Two complete blocks of four share only vertex 3, so one hangs on the other there.
    hinged.insert(hinged.end(), {{3, 4}, {3, 5}, {3, 6}, {4, 5}, {4, 6}, {5, 6}});
    EXPECT_EQ(split_graph(hinged).hanging_groups().size(), 1u);

    // Without edge {2, 3} the two halves meet only at vertices 2 and 3, which gives a cut at a
    // pair.
    braced.pop_back();
    braced.insert(braced.end(), {{2, 4}, {2, 5}, {3, 4}, {3, 5}, {4, 5}});
    EXPECT_EQ(split_graph(braced).hanging_groups().size(), 1u);
}

} // namespace
} // namespace rkn::test
