#include "graph/constraints/d_node.h"
#include "graph/implied_constraints.h"
#include "partition/partition.h"
#include "resolution/proxy/member_proxy.h"
#include "support/figure.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

// A constraint that an analysis made on a copy names the node the copy stood for once the copy merges back
// into it: nothing may name the copy after it is gone, or a later check of the constraint reads freed memory.
TEST(MemberProxy, AConstraintMadeOnACopyNamesItsNodeOnceTheCopyMergesBack) {
    figure fig("point p 1 2 \n point q 3 4");
    g_node& p = fig["p"];
    g_node& copy = make_member_proxy(p, fig.part().unknown_list);
    d_node& on_copy = make_internal_d_node(fig["q"], copy, d_type::coincident,
                                           fig.part().internal_constraint_list, nullptr, false);
    ASSERT_EQ(on_copy.end_2(), &copy);
    // Set aside, as a constraint that a solve keeps for its checks: the merge moves it rather than drops it.
    on_copy.detach_halves();
    merge_member_proxy(copy, p);
    EXPECT_EQ(&on_copy.second(), &p);
    EXPECT_EQ(on_copy.end_2(), &p);
    EXPECT_TRUE(on_copy.at_recorded_ends());
}

} // namespace
} // namespace rkn::test
