// Every pass starts a node's public statuses from its fixed state alone, read from a copy that lies beside
// them; whatever changes the state, the statuses that a pass gives follow it.

#include "support/host.h"

#include "graph/g_node.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace rkn::test {
namespace {

// The status that the state itself gives, from the state where the walks read it.
g_node_status held_by_state(const g_node& node) {
    return node.is_fixed_geometry() ? G_FIXED : node.is_frozen_geometry() ? G_FROZEN : G_UNKNOWN;
}

testing::AssertionResult copy_agrees(host& h, const std::string& name) {
    const g_node& node = *h.g(name);
    if (node.holding_status(G_UNKNOWN) == held_by_state(node)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << name << " is held as " << held_by_state(node)
                                       << " but its copy says " << node.holding_status(G_UNKNOWN);
}

TEST(HeldState, EveryChangeOfTheFixedStateReachesThePassesStatuses) {
    const char* const sketch = "point a 0 0 \n point b 3 0 \n point c 0 4 \n distance ab a b 3 \n "
                               "distance ac a c 4 \n evaluate";
    const auto toggle_fix = [](host& h) { h.solver().fix(h.g("a")); };
    const auto toggle_freeze = [](host& h) { h.solver().freeze(h.g("a")); };
    const struct {
        const char* what;
        std::function<void(host&)> change;
        const char* action;
        const char* a_becomes;
    } cases[] = {
        {"fixed", toggle_fix, "re_evaluate", "G_FIXED"},
        {"fixed and freed", [&](host& h) { toggle_fix(h), toggle_fix(h); }, "re_evaluate", "G_UNDER_DEFINED"},
        {"frozen", toggle_freeze, "re_evaluate", "G_FROZEN"},
        {"frozen and freed", [&](host& h) { toggle_freeze(h), toggle_freeze(h); }, "re_evaluate",
         "G_UNDER_DEFINED"},
        {"frozen, then fixed", [&](host& h) { toggle_freeze(h), toggle_fix(h); }, "evaluate", "G_FIXED"},
        {"fixed, and its dimension erased", [&](host& h) { toggle_fix(h), h.solver().erase(h.d("ab")); },
         "re_evaluate", "G_FIXED"},
        {"fixed, solved and undone", [&](host& h) { toggle_fix(h), h.run("re_evaluate"); }, "undo",
         "G_FIXED"},
        {"fixed, freed and solved", [&](host& h) { toggle_fix(h), h.run("evaluate"), toggle_fix(h); },
         "re_evaluate", "G_UNDER_DEFINED"},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.what);
        host h(sketch);
        one.change(h);
        h.run(one.action);
        EXPECT_EQ(h.status("a"), one.a_becomes);
        for (const char* name : {"a", "b", "c"}) EXPECT_TRUE(copy_agrees(h, name));
    }
}

// A drag holds the nodes it does not move for as long as it lasts, and frees them again.
TEST(HeldState, ADragLeavesTheNodesItHeldAsTheyWere) {
    host h("point O 0 0 \n fix O \n point p 5 0 \n point q 5 3 \n distance d O p 5 \n distance e p q 3 \n "
           "evaluate");
    double shift[3][3] = {{1, 0, 0}, {0, 1, 1}, {0, 0, 1}};
    g_node* dragged = h.g("q");
    double(*matrix)[3] = shift;
    double value = 0;
    RKN_dragging_transformation kind = RKN_DT_GENERAL;
    RKN_dragging_result result = RKN_DRAG_FAILED;
    h.solver().dynamic_evaluate(1, &dragged, &matrix, &value, &kind, &result, RKN_DRAG_POSSIBLE,
                                RKN_STANDARD_SOLVE);
    for (const char* name : {"O", "p", "q"}) EXPECT_TRUE(copy_agrees(h, name));
    h.run("re_evaluate");
    EXPECT_EQ(h.status("O"), "G_FIXED");
    EXPECT_EQ(h.status("p"), "G_UNDER_DEFINED");
    EXPECT_EQ(h.status("q"), "G_UNDER_DEFINED");
    for (const char* name : {"O", "p", "q"}) EXPECT_TRUE(copy_agrees(h, name));
}

} // namespace
} // namespace rkn::test
