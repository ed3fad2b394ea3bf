#include "cascade/construction/two_curve_points.h"
#include "cascade/match/incidence.h"
#include "graph/constraints/d_node.h"
#include "graph/half_edge.h"
#include "support/figure.h"

#include <gtest/gtest.h>

#include <string>

namespace rkn::test {
namespace {

// p0 ... p9 are one point, large enough a bundle to be kept; p0 is on the fixed spline e and p9 on the fixed
// spline f. r is on e alone.
std::string crossing() {
    std::string statements =
        "point a 0 0; point b 2 4; point c 6 4; point d 8 0; spline e 3 a b c d; "
        "point g 0 4; point h 2 0; point i 6 0; point j 8 4; spline f 3 g h i j; fix e f; "
        "points r p0; lines l; on p0 e; on r e; on l p0";
    for (int i = 1; i < 10; ++i)
        statements +=
            "; points p" + std::to_string(i) + "; on p" + std::to_string(i - 1) + " p" + std::to_string(i);
    return statements + "; on p9 f";
}

TEST(TwoCurvePoints, GivesEveryMemberOfABundleTheAnswerOfItsOwnWalk) {
    for (const char* first : {"p0", "p9", "p4", "r", "l"}) {
        figure fig(crossing());
        two_curve_points index;
        index.contains(fig[first]);
        for (const char* point : {"p0", "p4", "p9"}) EXPECT_TRUE(index.contains(fig[point])) << first;
        EXPECT_FALSE(index.contains(fig["r"])) << first;
        EXPECT_FALSE(index.contains(fig["l"])) << first;
    }
}

TEST(TwoCurvePoints, WalksFromEachMemberWhenABundleEdgeLeadsOneWayOnly) {
    figure fig(crossing());
    half_edge* back = nullptr;
    for (half_edge& edge : fig["p5"].attached_edges())
        if (&edge.far_node() == &fig["p4"]) back = &edge;
    ASSERT_TRUE(back);
    back->detach(); // p5 ... p9 no longer reach p0, nor the spline e through it
    two_curve_points index;
    EXPECT_TRUE(index.contains(fig["p0"]));
    EXPECT_TRUE(index.contains(fig["p4"]));
    EXPECT_FALSE(index.contains(fig["p5"]));
    EXPECT_FALSE(index.contains(fig["p9"]));
}

TEST(TwoCurvePoints, IsStaleOnceAnIncidenceIsDetached) {
    figure fig(crossing());
    two_curve_points before;
    ASSERT_TRUE(before.contains(fig["p0"]));
    lies_on(fig["p9"], fig["f"]).constraint->detach_halves();
    EXPECT_TRUE(before.contains(fig["p5"])) << "kept from the walk that p0 made";
    two_curve_points after;
    EXPECT_FALSE(after.contains(fig["p5"]));
    EXPECT_FALSE(after.contains(fig["p0"]));
}

} // namespace
} // namespace rkn::test
