// A set that its members' ties place at two anchors is split there, solved as the anchors are, and carried
// onto them.
#include "support/host.h"
#include "support/near.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rkn::test {
namespace {

// A frozen member of a free set keeps its place in the set, not in the world, so when it leaves the set at
// an anchor it goes where the set goes. f lies on L and a at 2 from M; p, on both f and b, asks what the set
// cannot give and is left over defined.
TEST(SetSplit, AFrozenMemberThatLeavesAtAnAnchorGoesWithItsSet) {
    for (const bool evaluated_before : {false, true}) {
        SCOPED_TRACE(evaluated_before);
        host h("point a -4 -1 \n point f -10 -4 \n point b -4 -8 \n line L -7 -7 3 -8 \n line M -4 -4 0 1 \n"
               "point p 4 4 \n fix L M \n coincident fl f L \n coincident pb p b \n coincident pf p f");
        h.solver().freeze(h.g("f"));
        h.run("set s f a b");
        if (evaluated_before) h.run("evaluate minimum_move");
        h.run("distance am a M 2 \n evaluate");
        EXPECT_NEAR(distance(h.at("f"), h.at("a")), std::hypot(6, 3), 1e-7);
        EXPECT_NEAR(distance(h.at("f"), h.at("b")), std::hypot(6, 4), 1e-7);
        EXPECT_NEAR(distance(h.at("a"), h.at("b")), 7, 1e-7);
        EXPECT_NEAR(cross(h.at("f") - h.at("L"), h.direction("L")), 0, 1e-7);
        EXPECT_NEAR(std::abs(h.at("a").x + 4), 2, 1e-7);
        EXPECT_EQ(h.status("fl"), "D_SOLVED");
        EXPECT_EQ(h.status("am"), "D_SOLVED");
    }
}

} // namespace
} // namespace rkn::test
