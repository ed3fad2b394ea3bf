// The identity clusters that a partition's preparation numbers stand for the cascade's first numbering only
// while the graph and the order of the list are as they were.
#include "graph/class_ids.h"
#include "graph/class_numbering.h"
#include "graph/implied_constraints.h"
#include "partition/analysis/analysis.h"
#include "partition/analysis/cascade.h"
#include "support/figure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace rkn::test {
namespace {

// Makes the two points one geometry.
void join_a_and_b(figure& fig) {
    make_internal_d_node(fig["a"], fig["b"], d_type::coincident, fig.part().internal_constraint_list, nullptr,
                         false);
}

void move_first_to_the_back(figure& fig) {
    node_list& nodes = fig.part().unknown_list;
    nodes.push_back(*nodes.first());
}

// The list's revision moves, its order does not.
void take_first_out_and_back(figure& fig) {
    node_list& nodes = fig.part().unknown_list;
    node_list aside(&fig.part());
    g_node& first = *nodes.first();
    first.move_to(aside);
    nodes.push_front(first);
}

TEST(PreparedClusters, HoldWhileTheGraphAndTheOrderOfTheListAreAsTheyWere) {
    const struct {
        void (*change)(figure&);
        bool holds;
    } cases[] = {
        {[](figure&) {}, true},
        {take_first_out_and_back, true},
        {move_first_to_the_back, false},
        {join_a_and_b, false},
    };
    for (const auto& c : cases) {
        figure fig("points a b c; lines l; on a l");
        const numbered_clusters kept = number_and_keep_list_clusters(fig.part().unknown_list);
        c.change(fig);
        EXPECT_EQ(kept.holds_for(fig.part().unknown_list), c.holds);
    }
}

// What changed between the preparation and the cascade is in the clusters that the cascade leaves.
TEST(PreparedClusters, TheCascadeNumbersAfreshWhereTheyNoLongerHold) {
    {
        figure fig("points a b c; lines l; on a l");
        numbered_clusters prepared = prepare_partition(fig.part());
        ASSERT_FALSE(same_cluster(fig["a"], fig["b"]));
        join_a_and_b(fig);
        ASSERT_TRUE(solve_cascade(fig.part(), false, &prepared));
        EXPECT_TRUE(same_cluster(fig["a"], fig["b"]));
    }
    {
        figure fig("points a b c; lines l; on a l");
        numbered_clusters prepared = prepare_partition(fig.part());
        g_node& moved = *fig.part().unknown_list.first();
        move_first_to_the_back(fig);
        ASSERT_TRUE(solve_cascade(fig.part(), false, &prepared));
        for (const char* name : {"a", "b", "c", "l"}) {
            if (&fig[name] == &moved) continue;
            EXPECT_GT(moved.cluster_id(), fig[name].cluster_id()) << name;
        }
    }
}

void reverse_the_list(figure& fig) {
    node_list& nodes = fig.part().unknown_list;
    for (g_node* node : nodes.snapshot()) nodes.push_front(*node);
}

std::map<std::string, int> cluster_ids(figure& fig, const std::vector<std::string>& names) {
    std::map<std::string, int> ids;
    for (const std::string& name : names) ids[name] = fig[name].cluster_id();
    return ids;
}

int attached_constraints(figure& fig) {
    int count = 0;
    for (const constraint_ring* ring : {&fig.part().constraint_list, &fig.part().internal_constraint_list})
        for (const d_node& constraint : *ring) count += constraint.is_attached();
    return count;
}

// Clusters numbered again in the list's new order are those that a numbering from scratch gives: the same
// ids, the same count, the same order kept, and nothing more pruned.
TEST(PreparedClusters, NumberedAgainInANewOrderAreWhatAFreshNumberingGives) {
    const struct {
        const char* statements;
        std::vector<std::string> names;
    } figures[] = {
        {"points a b c; lines l; on a l", {"a", "b", "c", "l"}},
        {"points a b c d; coincident a b; coincident c d", {"a", "b", "c", "d"}},
        // A loop of bundles, which the first numbering prunes.
        {"points a b c d; coincident a b; coincident b c; coincident a c", {"a", "b", "c", "d"}},
        {"points a b c; lines l; fix a l; coincident a b; on c l", {"a", "b", "c", "l"}},
        {"points p q; lines l m n; coincident l m; coincident m n; on p l; fix n", {"p", "q", "l", "m", "n"}},
    };
    for (const auto& f : figures)
        for (void (*reorder)(figure&) : {move_first_to_the_back, reverse_the_list}) {
            SCOPED_TRACE(f.statements);
            figure fig(f.statements);
            node_list& nodes = fig.part().unknown_list;
            numbered_clusters kept = number_and_keep_list_clusters(nodes);
            const int attached = attached_constraints(fig);
            reorder(fig);
            ASSERT_FALSE(kept.holds_for(nodes));
            ASSERT_TRUE(kept.renumber_in_list_order(nodes));
            EXPECT_TRUE(kept.holds_for(nodes));
            const std::map<std::string, int> renumbered = cluster_ids(fig, f.names);
            const std::vector<g_node*> renumbered_order = kept.order;

            std::vector<g_node*> fresh_order;
            EXPECT_EQ(number_list_clusters(nodes, &fresh_order), kept.next_id);
            EXPECT_EQ(cluster_ids(fig, f.names), renumbered);
            EXPECT_EQ(fresh_order, renumbered_order);
            EXPECT_EQ(attached_constraints(fig), attached);
        }
}

// Nor is anything numbered again where the graph or the list's members have changed, or where a node has
// since been given a cluster of its own, as a rule gives one without touching the graph. The point d is kept
// out of the list while it is numbered.
TEST(PreparedClusters, AreNotNumberedAgainWhereMoreThanTheOrderHasChanged) {
    const struct {
        void (*change)(figure&);
    } cases[] = {
        {join_a_and_b},
        {[](figure& fig) { fig["a"].move_to(fig.part().resolved_list); }},
        {[](figure& fig) {
            fig["a"].move_to(fig.part().resolved_list);
            fig["d"].move_to(fig.part().unknown_list);
        }},
        {[](figure& fig) { fig["c"].set_cluster_id(fig.part().fresh_identity_id()); }},
    };
    for (const auto& c : cases) {
        figure fig("points a b c d; lines l; on a l");
        node_list& nodes = fig.part().unknown_list;
        fig["d"].move_to(fig.part().resolved_list);
        numbered_clusters kept = number_and_keep_list_clusters(nodes);
        fig.part().identity_cluster_count = kept.next_id;
        reverse_the_list(fig);
        c.change(fig);
        const std::map<std::string, int> before = cluster_ids(fig, {"a", "b", "c", "d", "l"});
        EXPECT_FALSE(kept.renumber_in_list_order(nodes));
        EXPECT_EQ(cluster_ids(fig, {"a", "b", "c", "d", "l"}), before);
    }
}

// A numbering gives a set's members ids of their own and numbers the curves after the rest, so where the list
// holds a set or a spline, its clusters are not numbered again in the list's order.
TEST(PreparedClusters, AreNotNumberedAgainWhereTheListHoldsASetOrASpline) {
    const struct {
        const char* statements;
        std::vector<std::string> names;
    } figures[] = {
        {"points a b c d; lines l; set s a b; on c l", {"a", "b", "c", "d", "l", "s"}},
        {"points a b c d e; lines l; flat_spline k 0.5 a b c; on d l", {"a", "b", "c", "d", "e", "l", "k"}},
    };
    for (const auto& f : figures) {
        SCOPED_TRACE(f.statements);
        figure fig(f.statements);
        node_list& nodes = fig.part().unknown_list;
        numbered_clusters kept = number_and_keep_list_clusters(nodes);
        reverse_the_list(fig);
        const std::map<std::string, int> before = cluster_ids(fig, f.names);
        EXPECT_FALSE(kept.renumber_in_list_order(nodes));
        EXPECT_EQ(cluster_ids(fig, f.names), before);
    }
}

} // namespace
} // namespace rkn::test
