// Which unplaced nodes may start a numeric sub-problem.
#include "graph/g_node.h"
#include "partition/numeric_fallback.h"
#include "support/host.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

// A node in a set may start one whatever its own state, since its set places it; the set itself is judged
// as any node that lies in no set: only while it is free and still to be placed.
TEST(NumericFallback, ANodeInASetSeedsASubproblemAndASetIsJudgedByItsOwnState) {
    struct seed_case {
        const char* name;
        node_status status;
        fixed_state fixity;
        bool seeds;
    };
    const seed_case cases[] = {
        {"q", node_status::unresolved, fixed_state::free, true},
        {"q", node_status::resolved, fixed_state::free, false},
        {"q", node_status::non_algebraic, fixed_state::free, false},
        {"q", node_status::unresolved, fixed_state::fixed, false},
        {"a", node_status::resolved, fixed_state::free, true},
        {"a", node_status::unresolved, fixed_state::fixed, true},
        {"s", node_status::unresolved, fixed_state::free, true},
        {"s", node_status::resolved, fixed_state::free, false},
        {"s", node_status::unresolved, fixed_state::fixed, false},
    };
    for (const seed_case& c : cases) {
        host h("point a 0 0\npoint b 4 0\nset s a b\npoint q 9 9\ndistance k a q 5");
        h.evaluate();
        g_node& set = *h.g("s");
        h.g("a")->move_to(*set.member_list());
        ASSERT_EQ(h.g("a")->parent_set(), &set);
        ASSERT_EQ(set.parent_set(), nullptr);
        g_node& node = *h.g(c.name);
        node.set_status(c.status);
        node.set_fixity(c.fixity);
        EXPECT_EQ(can_seed_subproblem(node), c.seeds)
            << c.name << " " << static_cast<int>(c.status) << " " << static_cast<int>(c.fixity);
    }
}

} // namespace
} // namespace rkn::test
