// Each ordering leaves a list in a stated order, which the cascade's rules then meet: the fixed geometry
// first, and within each part the order that the list had.
#include "graph/graph_revision.h"
#include "partition/analysis/implied_relations.h"
#include "partition/analysis/ordering.h"
#include "partition/node_passes.h"
#include "support/figure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace rkn::test {
namespace {

std::vector<g_node*> members(const node_list& list) {
    std::vector<g_node*> found;
    for (g_node& node : list) found.push_back(&node);
    return found;
}

TEST(Ordering, PutsTheFixedGeometryFirstAndKeepsTheOrderWithinEachPart) {
    const auto by_identity = [](node_list& nodes, constraint_ring& implied) {
        order_identical_nodes(nodes, implied, {});
    };
    const auto by_incidence = [](node_list& nodes, constraint_ring& implied) {
        order_incident_nodes(nodes, implied, true, true);
    };
    const auto by_alignment = [](node_list& nodes, constraint_ring& implied) {
        order_aligned_nodes(nodes, implied, {.within_sets = true});
    };
    const auto by_radius = [](node_list& nodes, constraint_ring& implied) {
        order_equal_radius_nodes(nodes, implied);
    };
    for (const auto& ordering : {+by_identity, +by_incidence, +by_alignment, +by_radius}) {
        figure fig("points a b c d e; lines l m n; circles k o; fix b; fix m; fix o; on a l; touch k n");
        node_list& nodes = fig.part().unknown_list;
        std::vector<g_node*> fixed, rest;
        for (g_node* node : members(nodes)) (node->is_fixed_geometry() ? fixed : rest).push_back(node);
        ASSERT_EQ(fixed.size(), 3u);

        constraint_ring implied(&fig.part());
        ordering(nodes, implied);
        const std::vector<g_node*> after = members(nodes);
        ASSERT_EQ(after.size(), fixed.size() + rest.size());
        std::vector<g_node*> leading(after.begin(), after.begin() + 3),
            trailing(after.begin() + 3, after.end());
        std::sort(leading.begin(), leading.end());
        std::sort(fixed.begin(), fixed.end());
        EXPECT_EQ(leading, fixed);
        EXPECT_EQ(trailing, rest);
        implied.unlink_members();
    }
}

// A run of orderings reads no further than where the last one left the fixed geometry, until the list or
// the graph changes: a node moved to the back, or one fixed there, is found again.
TEST(Ordering, FindsTheFixedGeometryAgainOnceTheListOrTheGraphHasChanged) {
    const auto move_fixed_point_last = [](figure& fig) { fig.part().unknown_list.push_back(fig["b"]); };
    const auto fix_last_point = [](figure& fig) { fig["e"].set_fixity(fixed_state::fixed); };
    for (const auto& change : {+move_fixed_point_last, +fix_last_point}) {
        figure fig("points a b c d e; lines l m n; circles k o; fix b; fix m; fix o; on a l; touch k n");
        node_list& nodes = fig.part().unknown_list;
        constraint_ring implied(&fig.part());
        fixed_front front;
        order_identical_nodes(nodes, implied, {}, &front);
        change(fig);
        order_equal_radius_nodes(nodes, implied, &front);

        const std::vector<g_node*> after = members(nodes);
        const auto is_fixed = [](const g_node* node) { return node->is_fixed_geometry(); };
        const auto first_free = std::find_if_not(after.begin(), after.end(), is_fixed);
        EXPECT_EQ(std::count_if(after.begin(), after.end(), is_fixed), first_free - after.begin());
        implied.unlink_members();
    }
}

// Where the last ordering found no fixed geometry in the list, the next ones take nothing out of it and leave
// the list and the front as they were, until the graph changes: a node fixed since is brought first.
TEST(Ordering, PassesOverAListWithoutFixedGeometryUntilTheGraphChanges) {
    figure fig("points a b c; lines l; circles k; on a l; touch k l");
    node_list& nodes = fig.part().unknown_list;
    constraint_ring implied(&fig.part());
    fixed_front front;
    order_identical_nodes(nodes, implied, {}, &front);
    ASSERT_TRUE(front.holds(nodes));
    ASSERT_EQ(front.count, 0);
    const std::vector<g_node*> before = members(nodes);
    const std::uint32_t revision = nodes.revision();
    order_incident_nodes(nodes, implied, true, true, &front);
    order_aligned_nodes(nodes, implied, {.within_sets = true}, &front);
    order_equal_radius_nodes(nodes, implied, &front);
    order_identical_nodes(nodes, implied, {}, &front);
    EXPECT_EQ(members(nodes), before);
    EXPECT_EQ(nodes.revision(), revision);
    EXPECT_TRUE(implied.empty());
    EXPECT_TRUE(front.holds(nodes));
    EXPECT_EQ(front.count, 0);

    fig["c"].set_fixity(fixed_state::fixed);
    order_aligned_nodes(nodes, implied, {}, &front);
    EXPECT_EQ(nodes.first(), &fig["c"]);
    EXPECT_EQ(front.count, 1);
    implied.unlink_members();
}

// An ordering that finds the fixed geometry at the front puts it back there, and the list stands as it was;
// one that brings it forward leaves a list that has changed.
TEST(Ordering, LeavesTheListStandingWhereTheFixedGeometryWasFirst) {
    for (const bool fixed_first : {true, false}) {
        figure fig("lines l; points a b c d; fix d; on a l");
        node_list& nodes = fig.part().unknown_list;
        if (!fixed_first) nodes.push_back(fig["d"]);
        ASSERT_EQ(nodes.first() == &fig["d"], fixed_first);
        const std::uint32_t before = nodes.standing_revision();
        constraint_ring implied(&fig.part());
        fixed_front front;
        order_identical_nodes(nodes, implied, {}, &front);
        order_aligned_nodes(nodes, implied, {}, &front);
        EXPECT_EQ(nodes.first(), &fig["d"]);
        EXPECT_EQ(nodes.standing_revision() == before, fixed_first);
        EXPECT_TRUE(front.holds(nodes));
        implied.unlink_members();
    }
}

// The reset of the nodes notes how far the fixed geometry reaches in the list, wherever it stands, for the
// first ordering to read no further.
TEST(Ordering, StartsFromWhereTheResetFoundTheFixedGeometry) {
    for (const bool fixed_first : {true, false}) {
        figure fig("lines l; points a b c d; fix d; on a l");
        partition& part = fig.part();
        if (!fixed_first) part.unknown_list.push_back(fig["d"]);
        partition_reset_nodes(part);
        const fixed_front& front = part.unknown_fixed_front;
        ASSERT_TRUE(front.holds(part.unknown_list));
        EXPECT_EQ(front.count, fixed_first ? 1 : part.unknown_list.size());
        part.unknown_list.push_back(fig["a"]);
        EXPECT_FALSE(front.holds(part.unknown_list));
    }
}

// The orderings pass over the kinds of nodes only while no set lives; once one does, it is put before the
// fixed geometry, whether it is fixed or free.
TEST(Ordering, PutsTheSetsBeforeTheFixedGeometry) {
    const auto by_identity = [](node_list& nodes, constraint_ring& implied) {
        order_identical_nodes(nodes, implied, {});
    };
    const auto by_alignment = [](node_list& nodes, constraint_ring& implied) {
        order_aligned_nodes(nodes, implied, {.within_sets = true});
    };
    const auto by_radius = [](node_list& nodes, constraint_ring& implied) {
        order_equal_radius_nodes(nodes, implied);
    };
    for (const auto& ordering : {+by_identity, +by_alignment, +by_radius}) {
        figure fig("points a b c d e; lines l; fix c; set s a b; on d l");
        node_list& nodes = fig.part().unknown_list;
        constraint_ring implied(&fig.part());
        ordering(nodes, implied);
        const std::vector<g_node*> after = members(nodes);
        ASSERT_GE(after.size(), 2u);
        EXPECT_EQ(after[0], &fig["s"]);
        EXPECT_EQ(after[1], &fig["c"]);
        implied.unlink_members();
    }
}

// An empty list is left as it is, and so is the front of the fixed geometry that the run of orderings reads.
// Only the first two orderings empty the ring of implied constraints.
TEST(Ordering, LeavesAnEmptyListAndItsFrontAsTheyWere) {
    struct ordering_case {
        void (*order)(node_list&, constraint_ring&, fixed_front*);
        bool empties_ring;
    };
    const ordering_case cases[] = {
        {[](node_list& nodes, constraint_ring& implied, fixed_front* front) {
             order_identical_nodes(nodes, implied, {}, front);
         },
         true},
        {[](node_list& nodes, constraint_ring& implied, fixed_front* front) {
             order_incident_nodes(nodes, implied, true, true, front);
         },
         true},
        {[](node_list& nodes, constraint_ring& implied, fixed_front* front) {
             order_aligned_nodes(nodes, implied, {.within_sets = true}, front);
         },
         false},
        {[](node_list& nodes, constraint_ring& implied, fixed_front* front) {
             order_equal_radius_nodes(nodes, implied, front);
         },
         false},
    };
    for (const ordering_case& ordering : cases) {
        figure fig("lines l m; fix l; fix m");
        constraint_ring implied(&fig.part());
        add_retired(fig["l"], fig["m"], d_type::parallel, implied);
        node_list empty(&fig.part());
        const std::uint32_t revision = empty.revision();
        const fixed_front before{&empty, empty.standing_revision(), graph_revision, 0};
        fixed_front front = before;
        ordering.order(empty, implied, &front);
        EXPECT_TRUE(empty.empty());
        EXPECT_EQ(empty.revision(), revision);
        EXPECT_EQ(implied.empty(), ordering.empties_ring);
        EXPECT_TRUE(front.holds(empty));
        EXPECT_EQ(front.count, 0);
        implied.unlink_members();
    }
}

// Where the fixed geometry stands at the front as the last ordering left it, an ordering that can relate none
// of it leaves the list untouched; it ends as an ordering that reads the whole list would leave it: the same
// order, front and relations. Where the front holds what it relates, it takes the front apart as before.
TEST(Ordering, PassesOverAStandingFrontThatHoldsNothingItRelates) {
    using ordering = void (*)(node_list&, constraint_ring&, fixed_front*);
    const ordering by_incidence = [](node_list& nodes, constraint_ring& implied, fixed_front* front) {
        order_incident_nodes(nodes, implied, true, true, front);
    };
    const ordering by_radius = [](node_list& nodes, constraint_ring& implied, fixed_front* front) {
        order_equal_radius_nodes(nodes, implied, front);
    };
    const struct {
        const char* statements;
        ordering order;
        bool passed_over;
    } cases[] = {
        {"lines l m n; points a b; fix l m; on a n", by_incidence, true},
        {"lines l m; circles k; points a; fix l m k; on a l", by_incidence, false},
        {"lines l m; points c a; on c l; fix l m c; on a m", by_incidence, false},
        {"lines l m; circles k; points a; fix l m; on a k", by_radius, true},
        {"circles k; lines l m; points a; fix k l m; on a l", by_radius, false},
        {"circles k o; points a; fix k o; on a k", by_radius, false},
    };
    const std::vector<std::string> names = {"a", "b", "c", "k", "l", "m", "n", "o"};
    struct outcome {
        std::vector<std::string> order;
        int front_count;
        bool front_holds;
        int relations;
        bool list_moved;
    };
    const auto run = [&](const char* statements, ordering order, bool front_stands) {
        figure fig(statements);
        const auto name_of = [&](const g_node* node) {
            for (const std::string& name : names)
                if (const item* found = fig.sketch().find(name); found && found->as<g_node>() == node)
                    return name;
            return std::string("?");
        };
        node_list& nodes = fig.part().unknown_list;
        constraint_ring implied(&fig.part());
        fixed_front front;
        order_identical_nodes(nodes, implied, {}, &front);
        EXPECT_TRUE(front.holds(nodes)) << statements;
        if (!front_stands) front = {};
        const std::uint32_t revision = nodes.revision();
        order(nodes, implied, &front);
        outcome seen{{}, front.count, front.holds(nodes), implied.size(), nodes.revision() != revision};
        for (g_node* node : members(nodes)) seen.order.push_back(name_of(node));
        implied.unlink_members();
        return seen;
    };
    for (const auto& c : cases) {
        const outcome standing = run(c.statements, c.order, true);
        const outcome read_whole = run(c.statements, c.order, false);
        EXPECT_EQ(standing.list_moved, !c.passed_over) << c.statements;
        EXPECT_TRUE(read_whole.list_moved) << c.statements;
        EXPECT_EQ(standing.order, read_whole.order) << c.statements;
        EXPECT_EQ(standing.front_count, read_whole.front_count) << c.statements;
        EXPECT_TRUE(standing.front_holds) << c.statements;
        EXPECT_TRUE(read_whole.front_holds) << c.statements;
        EXPECT_EQ(standing.relations, read_whole.relations) << c.statements;
    }
}

} // namespace
} // namespace rkn::test
