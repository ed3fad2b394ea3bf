#include "cascade/construction/two_curve_points.h"
#include "cascade/match/incidence.h"
#include "graph/constraints/d_node.h"
#include "graph/half_edge.h"
#include "support/figure.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

// p and q are one point, on the fixed splines e and f; r is on e alone.
const std::string crossing =
    "point a 0 0; point b 2 4; point c 6 4; point d 8 0; spline e 3 a b c d; "
    "point g 0 4; point h 2 0; point i 6 0; point j 8 4; spline f 3 g h i j; fix e f; "
    "points p q r; lines l; on p q; on p e; on q f; on r e; on l p";

TEST(TwoCurvePoints, GivesEveryMemberOfABundleTheAnswerOfItsOwnWalk) {
    for (const char* first : {"p", "q", "r", "l"}) {
        figure fig(crossing);
        two_curve_points index;
        index.contains(fig[first]);
        EXPECT_TRUE(index.contains(fig["p"])) << first;
        EXPECT_TRUE(index.contains(fig["q"])) << first;
        EXPECT_FALSE(index.contains(fig["r"])) << first;
        EXPECT_FALSE(index.contains(fig["l"])) << first;
    }
}

TEST(TwoCurvePoints, WalksFromEachMemberWhenABundleEdgeLeadsOneWayOnly) {
    figure fig(crossing);
    half_edge* to_p = nullptr;
    for (half_edge& edge : fig["q"].attached_edges())
        if (&edge.far_node() == &fig["p"]) to_p = &edge;
    ASSERT_TRUE(to_p);
    to_p->detach(); // q no longer reaches p, nor the spline e through it
    two_curve_points index;
    EXPECT_TRUE(index.contains(fig["p"]));
    EXPECT_FALSE(index.contains(fig["q"]));
}

TEST(TwoCurvePoints, IsStaleOnceAnIncidenceIsDetached) {
    figure fig(crossing);
    two_curve_points before;
    ASSERT_TRUE(before.contains(fig["p"]));
    lies_on(fig["q"], fig["f"]).constraint->detach_halves();
    EXPECT_TRUE(before.contains(fig["q"])) << "kept from the walk that p made";
    two_curve_points after;
    EXPECT_FALSE(after.contains(fig["q"]));
    EXPECT_FALSE(after.contains(fig["p"]));
}

} // namespace
} // namespace rkn::test
