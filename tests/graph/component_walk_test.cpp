// A visitor that rules out the steps it declines is walked through the same nodes in the same order.

#include "graph/component_walk.h"
#include "graph/constraints/d_node.h"
#include "graph/half_edge.h"
#include "support/host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace rkn::test {
namespace {

// Declines every step that may be ruled out, and constraints detached at both ends.
class recording_visitor : public component_visitor {
public:
    bool visit_node(g_node& node) override { return entered.push_back(&node), true; }
    bool accept_constraint(half_edge& edge) override { return !edge.both_detached(); }
    bool accept_second_edge(half_edge&) override { return false; }
    std::vector<const g_node*> entered;
};

class ruling_out_visitor final : public recording_visitor {
public:
    ruling_out_visitor() {
        rule_out(walk_steps({walk_step::proxy_source, walk_step::resolving_node, walk_step::set,
                             walk_step::radius_edge, walk_step::behind_constraint, walk_step::behind_radius,
                             walk_step::term}));
        decline_detached_constraints();
    }
};

TEST(Walks, RulingOutDeclinedStepsKeepsTheOrderOfVisits) {
    host h(R"(
        point a 0 0
        point b 1 0
        point c 2 1
        circle r 3 0 1
        line l 0 2 1 0
        set s a b
        distance ab a b 1
        distance bc b c 1.5
        distance cr c r 1
        radius rr r 1
        distance cl c l 1
        distance al a l 2
        variable v 1
        equation e -1 1 v
        evaluate
    )");
    d_node& cut = *h.d("cl");
    cut.first_edge().detach();
    cut.second_edge().detach();

    for (const char* start : {"a", "c", "r", "l"}) {
        recording_visitor plain;
        ruling_out_visitor ruling_out;
        visit_component(*h.g(start), plain);
        visit_component(*h.g(start), ruling_out);
        EXPECT_GT(plain.entered.size(), 1u) << start;
        EXPECT_EQ(plain.entered, ruling_out.entered) << start;
    }
    cut.first_edge().attach();
    cut.second_edge().attach();
}

// Asked to leave every node that it was walked to, the start last, and also a node reached again.
class leaving_visitor final : public recording_visitor {
public:
    leaving_visitor() { watch_leaving(); }
    void leave_node(g_node& node, half_edge*) override { left.push_back(&node); }
    std::vector<const g_node*> left;
};

TEST(Walks, AVisitorThatWatchesLeavingIsAskedAfterTheNeighbours) {
    host h(R"(
        point a 0 0
        point b 1 0
        point c 2 1
        distance ab a b 1
        distance bc b c 1.5
        distance ca c a 2
        evaluate
    )");
    leaving_visitor watching;
    visit_component(*h.g("a"), watching);
    ASSERT_EQ(watching.entered.size(), 3u);
    for (const g_node* node : watching.entered)
        EXPECT_NE(std::find(watching.left.begin(), watching.left.end(), node), watching.left.end());
    EXPECT_GT(watching.left.size(),
              watching.entered.size()); // the triangle leads back to nodes already entered
    EXPECT_EQ(watching.left.back(), h.g("a"));
}

} // namespace
} // namespace rkn::test
