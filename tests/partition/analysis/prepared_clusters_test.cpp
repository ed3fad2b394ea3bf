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

} // namespace
} // namespace rkn::test
