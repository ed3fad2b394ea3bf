#include "cascade/equality/radius/tangencies.h"
#include "cascade/match/incidence.h"
#include "support/figure.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

// The kept tangencies of a circle follow a pruning made between two rules around it.
TEST(CircleSurroundings, AnswerAsTheGraphStandsAfterAPruning) {
    figure fig("circles c d; lines l m; concentric c d; touch c l m; touch d l");
    circle_surroundings around(fig["c"]);
    ASSERT_EQ(around.tangencies().size(), 2u);
    ASSERT_EQ(around.concentric_tangencies().size(), 3u);

    ASSERT_TRUE(prune(touches(fig["c"], fig["m"])));
    EXPECT_EQ(around.tangencies().size(), 1u);
    EXPECT_EQ(around.tangencies().first().to, &fig["l"]);
    EXPECT_EQ(around.concentric_tangencies().size(), 2u);
    ASSERT_TRUE(prune(touches(fig["d"], fig["l"])));
    EXPECT_EQ(around.concentric_tangencies().size(), 1u);
}

} // namespace
} // namespace rkn::test
