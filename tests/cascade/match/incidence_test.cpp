#include "cascade/match/incidence.h"
#include "graph/walks/marking_walks.h"
#include "support/figure.h"

#include <gtest/gtest.h>

#include <string>

namespace rkn::test {
namespace {

// Both read a ring that leads nowhere by themselves and leave the others to the walks. Here p stands alone,
// q is one point with the fixed r, the circle c has its centre o, the circle d shares a centre with c, e has
// none, and the line l is fixed.
TEST(Incidence, AnchorsAndCentresAreThoseThatTheWalksFind) {
    figure fig("points p q r o; circles c d e; lines l; on q r; concentric o c; concentric d c; fix r l");
    for (const char* name : {"p", "q", "r", "o", "c", "d", "e", "l"}) {
        g_node& node = fig[name];
        EXPECT_EQ(anchor_of(&node), find_fixed_through_bundles(node)) << name;
        EXPECT_EQ(centre_of(&node), walk_linked_nodes(node)) << name;
    }
    EXPECT_EQ(anchor_of(&fig["q"]), &fig["r"]);
    EXPECT_EQ(anchor_of(&fig["p"]), nullptr);
    EXPECT_EQ(centre_of(&fig["d"]), &fig["o"]);
    EXPECT_EQ(centre_of(&fig["e"]), nullptr);
}

} // namespace
} // namespace rkn::test
