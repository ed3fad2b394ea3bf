// The walk over the plan visits the nodes as the live ring has them, and takes up a record only while it
// still describes the ring, whatever became of the plan since the walk before.

#include "partition/plan_order_walk.h"
#include "support/figure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace rkn::test {
namespace {

// Long enough that walks over the plan are recorded.
constexpr int point_count = 200;

std::string many_points() {
    std::string names;
    for (int i = 0; i < point_count; ++i) names += " p" + std::to_string(i);
    return "points" + names;
}

std::vector<g_node*> walked(partition& p) {
    std::vector<g_node*> visited;
    walk_plan_order(p.resolved_list, p.plan_order, [&](g_node& node) {
        visited.push_back(&node);
        return true;
    });
    return visited;
}

g_node& nth(node_list& list, int n) {
    for (g_node& node : list)
        if (n-- == 0) return node;
    return *list.first();
}

TEST(PlanOrderWalk, FollowsThePlanAsItStandsAndRecordsItAfresh) {
    struct change {
        const char* name;
        std::function<void(partition&)> apply;
    };
    const std::vector<change> changes = {
        {"none", [](partition&) {}},
        {"reordered", [](partition& p) { nth(p.resolved_list, 40).move_first(); }},
        {"moved to the last place", [](partition& p) { nth(p.resolved_list, 3).move_last(); }},
        {"left the plan", [](partition& p) { nth(p.resolved_list, 30).move_to(p.unresolved_list); }},
        {"one left and one joined",
         [](partition& p) {
             nth(p.resolved_list, 7).move_to(p.unresolved_list);
             p.unresolved_list.first()->move_to(p.resolved_list);
         }},
    };
    figure f(many_points());
    partition& p = f.part();
    for (g_node* node : p.unknown_list.snapshot()) node->move_to(p.resolved_list);
    ASSERT_GE(p.resolved_list.size(), point_count);

    EXPECT_EQ(walked(p), p.resolved_list.snapshot());
    EXPECT_TRUE(p.plan_order.is_current(p.resolved_list));
    for (const change& c : changes) {
        c.apply(p);
        EXPECT_EQ(p.plan_order.is_current(p.resolved_list), c.name == std::string("none")) << c.name;
        EXPECT_EQ(walked(p), p.resolved_list.snapshot()) << c.name;
        EXPECT_EQ(p.plan_order.nodes, p.resolved_list.snapshot()) << c.name;
        EXPECT_EQ(walked(p), p.resolved_list.snapshot()) << c.name << ", walked again";
    }
}

// The places in the first plan of the nodes that a walk visits, when the tenth visit takes the node two
// ahead out of the plan.
std::vector<std::size_t> visits_when_a_node_ahead_leaves(partition& p, bool by_record) {
    const std::vector<g_node*> first = p.resolved_list.snapshot();
    std::vector<std::size_t> visited;
    const auto visit = [&](g_node& node) {
        visited.push_back(
            static_cast<std::size_t>(std::find(first.begin(), first.end(), &node) - first.begin()));
        if (visited.size() == 10)
            p.resolved_list.after(*p.resolved_list.after(node))->move_to(p.unresolved_list);
        return true;
    };
    if (by_record)
        walk_plan_order(p.resolved_list, p.plan_order, visit);
    else
        for (g_node& node : p.resolved_list) visit(node);
    return visited;
}

// The walk goes on as a range-for over the live ring does, and the record it leaves is not taken for the
// plan.
TEST(PlanOrderWalk, DropsItsRecordWhenTheVisitChangesThePlan) {
    figure by_loop(many_points()), by_record(many_points());
    for (figure* f : {&by_loop, &by_record})
        for (g_node* node : f->part().unknown_list.snapshot()) node->move_to(f->part().resolved_list);
    partition& p = by_record.part();
    walked(p);
    ASSERT_TRUE(p.plan_order.is_current(p.resolved_list));

    EXPECT_EQ(visits_when_a_node_ahead_leaves(p, true),
              visits_when_a_node_ahead_leaves(by_loop.part(), false));
    EXPECT_FALSE(p.plan_order.is_current(p.resolved_list));
    EXPECT_EQ(walked(p), p.resolved_list.snapshot());
    EXPECT_TRUE(p.plan_order.is_current(p.resolved_list));
}

} // namespace
} // namespace rkn::test
