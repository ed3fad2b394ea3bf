// The rules' snapshots of a long constraint list are taken from the record of the last walk over it while
// that holds; a change to the list between the walk and the snapshot must show in the snapshot all the same.

#include "cascade/match/traversal.h"
#include "graph/constraints/d_node.h"
#include "partition/constraint_walk.h"
#include "support/figure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rkn::test {
namespace {

// Long enough that walks over the list are recorded; a tenth as many tangencies follow the incidences.
constexpr int point_count = 200;

std::string points_on_a_line_and_tangents(int tangent_count = point_count / 10) {
    std::string points, tangents;
    for (int i = 0; i < point_count; ++i) points += " p" + std::to_string(i);
    for (int i = 0; i < tangent_count; ++i) tangents += " t" + std::to_string(i);
    return "lines l" + tangents + "; circles c; points" + points + "; on l" + points + "; touch c" + tangents;
}

void walk(partition& p) {
    walk_constraint_list<walk_reads::data_only>(p.constraint_list, p.constraint_walk.lists[0],
                                                [](d_node&) {});
}

std::vector<d_node*> in_ring_order(constraint_ring& list, bool tangents_only) {
    std::vector<d_node*> members;
    for (d_node& constraint : list)
        if (!tangents_only || constraint.is(d_type::tangent)) members.push_back(&constraint);
    return members;
}

d_node& nth(constraint_ring& list, int n) {
    for (d_node& constraint : list)
        if (n-- == 0) return constraint;
    return *list.first();
}

struct change {
    const char* name;
    std::function<void(partition&)> apply;
};

TEST(ConstraintSnapshots, FollowTheListAsItStandsAfterAWalk) {
    figure f(points_on_a_line_and_tangents());
    partition& p = f.part();
    ASSERT_GT(p.constraint_list.size(), point_count);
    const change changes[] = {
        {"none", [](partition&) {}},
        {"reordered", [](partition& q) { nth(q.constraint_list, 40).move_first(); }},
        {"moved to the last place", [](partition& q) { nth(q.constraint_list, 3).move_last(); }},
        {"erased", [](partition& q) { nth(q.constraint_list, 30).unlink(); }},
        {"moved to the engine's list",
         [](partition& q) { nth(q.constraint_list, 10).move_to(q.internal_constraint_list); }},
    };
    const auto as_vector = [](const auto& found) { return std::vector<d_node*>(found.begin(), found.end()); };
    const auto of_type = [&](d_type type) { return as_vector(rkn::constraints_of(p.constraint_list, type)); };
    for (const change& c : changes) {
        walk(p);
        c.apply(p);
        EXPECT_EQ(as_vector(rkn::constraints_of(p.constraint_list)), in_ring_order(p.constraint_list, false))
            << c.name;
        EXPECT_EQ(of_type(d_type::tangent), in_ring_order(p.constraint_list, true)) << c.name;
        // More incidences than a typed snapshot gathers in place.
        std::vector<d_node*> incidences;
        for (d_node& constraint : p.constraint_list)
            if (constraint.is(d_type::coincident)) incidences.push_back(&constraint);
        EXPECT_EQ(of_type(d_type::coincident), incidences) << c.name;
    }
}

// The members of a type that a list holds few of are kept from one ask to the next; a change to the list
// between the two must show in the second all the same.
TEST(ConstraintSnapshots, OfATypeAskedAgainFollowTheList) {
    const auto nth_tangent = [](constraint_ring& list, int n) -> d_node& {
        for (d_node& constraint : list)
            if (constraint.is(d_type::tangent) && n-- == 0) return constraint;
        return *list.first();
    };
    const change changes[] = {
        {"none", [](partition&) {}},
        {"reordered", [&](partition& q) { nth_tangent(q.constraint_list, 3).move_first(); }},
        {"moved to the last place", [&](partition& q) { nth_tangent(q.constraint_list, 0).move_last(); }},
        {"erased", [&](partition& q) { nth_tangent(q.constraint_list, 1).unlink(); }},
        {"moved to the engine's list",
         [&](partition& q) { nth_tangent(q.constraint_list, 2).move_to(q.internal_constraint_list); }},
    };
    for (const change& c : changes) {
        figure f(points_on_a_line_and_tangents(6));
        partition& p = f.part();
        const auto tangents = [&](constraint_ring& list) {
            const typed_constraints found = rkn::constraints_of(list, d_type::tangent);
            return std::vector<d_node*>(found.begin(), found.end());
        };
        ASSERT_EQ(tangents(p.constraint_list), in_ring_order(p.constraint_list, true)) << c.name;
        EXPECT_TRUE(tangents(p.internal_constraint_list).empty()) << c.name;
        c.apply(p);
        EXPECT_EQ(tangents(p.constraint_list), in_ring_order(p.constraint_list, true)) << c.name;
        EXPECT_EQ(tangents(p.internal_constraint_list), in_ring_order(p.internal_constraint_list, true))
            << c.name;
    }
}

// Enough pairs that the set outgrows the room it searches in place, with the pairs in both orders.
TEST(ClusterPairs, KnowEveryPairAddedAndNoOther) {
    figure f(points_on_a_line_and_tangents());
    std::vector<g_node*> points;
    for (int i = 0; i < 40; ++i) {
        g_node& point = f["p" + std::to_string(i)];
        point.set_cluster_id(i + 1);
        points.push_back(&point);
    }
    cluster_pairs pairs;
    for (int i = 0; i + 1 < 40; i += 2) {
        pairs.add(points[static_cast<std::size_t>(i + 1)], points[static_cast<std::size_t>(i)]);
        pairs.add(points[static_cast<std::size_t>(i)], points[static_cast<std::size_t>(i + 1)]);
        for (int j = 0; j + 1 < 40; j += 2) {
            const bool added = j <= i;
            EXPECT_EQ(
                pairs.contains(points[static_cast<std::size_t>(j)], points[static_cast<std::size_t>(j + 1)]),
                added)
                << i << " " << j;
            EXPECT_FALSE(pairs.contains(points[static_cast<std::size_t>(j + 1)],
                                        points[static_cast<std::size_t>((j + 2) % 40)]));
        }
    }
    g_node& outside = f["p45"];
    outside.set_cluster_id(0);
    pairs.add(outside, points[0]);
    EXPECT_FALSE(pairs.contains(outside, points[0]));
}

// A walk over the tree 1 -> {2, 3}, 2 -> {4}, 3 -> {5}: the places come depth first, the path leads to the
// place that stopped the walk, and a start with nowhere to go arrives nowhere.
TEST(DepthFirst, ArrivesDepthFirstAndGivesThePathToWhereItStopped) {
    const auto steps = [](int place) {
        return place == 1  ? std::vector<int>{2, 3}
               : place < 4 ? std::vector<int>{place + 2}
                           : std::vector<int>{};
    };
    for (const int stop : {0, 3, 4, 5}) {
        std::vector<int> arrived;
        const std::optional<std::vector<int>> path = depth_first(1, steps, [&](int place) {
            arrived.push_back(place);
            return place == stop ? walk::stop : walk::descend;
        });
        const std::vector<int> all = {2, 4, 3, 5};
        EXPECT_EQ(arrived, std::vector<int>(all.begin(),
                                            std::find(all.begin(), all.end(), stop) + (stop == 0 ? 0 : 1)))
            << stop;
        const std::vector<int> expected = stop == 0   ? std::vector<int>{}
                                          : stop == 4 ? std::vector<int>{2, 4}
                                          : stop == 5 ? std::vector<int>{3, 5}
                                                      : std::vector<int>{stop};
        EXPECT_EQ(path.value_or(std::vector<int>{}), expected) << stop;
        EXPECT_EQ(path.has_value(), stop != 0) << stop;
    }
    int calls = 0;
    EXPECT_FALSE(depth_first(4, steps, [&](int) { return ++calls, walk::stop; }));
    EXPECT_EQ(calls, 0);
}

// The walk without a path takes the places in the order of the walk with one, and goes on from none that it
// refuses: over 1 -> {2, 3, 4}, 2 -> {5, 6}, 3 -> {7}, 5 -> {8}, whichever place is refused.
TEST(DepthFirst, VisitsAsTheWalkWithAPathDoes) {
    const auto steps = [](int place) {
        switch (place) {
        case 1: return std::vector<int>{2, 3, 4};
        case 2: return std::vector<int>{5, 6};
        case 3: return std::vector<int>{7};
        case 5: return std::vector<int>{8};
        default: return std::vector<int>{};
        }
    };
    for (const int refused : {0, 2, 3, 5, 8}) {
        std::vector<int> with_path, without;
        depth_first(1, steps, [&](int place) {
            with_path.push_back(place);
            return place == refused ? walk::skip : walk::descend;
        });
        visit_depth_first(1, steps, [&](int place) {
            without.push_back(place);
            return place != refused;
        });
        EXPECT_EQ(without, with_path) << refused;
    }
    std::vector<int> all;
    visit_depth_first(1, steps, [&](int place) { return all.push_back(place), true; });
    EXPECT_EQ(all, (std::vector<int>{2, 5, 8, 6, 3, 7, 4}));
}

// A chain deeper than the levels kept in the frame: the levels below them are entered and left in turn, and a
// walk stopped deep down gives the whole path and leaves nothing behind.
TEST(DepthFirst, WalksAChainDeeperThanTheFrameLevels) {
    constexpr int last = 20;
    const auto steps = [](int place) {
        return place < last ? std::vector<int>{place + 1} : std::vector<int>{};
    };
    for (const int stop : {0, 15, last}) {
        std::vector<int> arrived;
        const std::optional<std::vector<int>> path = depth_first(1, steps, [&](int place) {
            arrived.push_back(place);
            return place == stop ? walk::stop : walk::descend;
        });
        std::vector<int> expected;
        for (int place = 2; place <= (stop == 0 ? last : stop); ++place) expected.push_back(place);
        EXPECT_EQ(arrived, expected) << stop;
        EXPECT_EQ(path.has_value(), stop != 0) << stop;
        EXPECT_EQ(path.value_or(std::vector<int>{}), stop == 0 ? std::vector<int>{} : expected) << stop;
    }
}

} // namespace
} // namespace rkn::test
