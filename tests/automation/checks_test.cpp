#include "support/host.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

TEST(Check, WithoutAFirstGeometryIsNotPossible) {
    host h("point o 0 0 \n point p 3 4 \n fix o \n evaluate");
    EXPECT_EQ(h.solver().check(RKN_DISTANCE, nullptr, h.g("p"), nullptr, nullptr), RKN_CHECK_NOT_POSSIBLE);
    EXPECT_EQ(h.solver().check(RKN_DISTANCE, h.g("o"), h.g("p"), nullptr, nullptr), RKN_CHECK_POSSIBLE);
}

// The solutions that the checks compare are those of the evaluation; a check changes neither.
TEST(Check, LeavesTheSolvedModelAsItWas) {
    host h("point o 0 0 \n point p 3 4 \n fix o \n distance d o p 5 \n evaluate");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(h.solver().check(RKN_DISTANCE, h.g("o"), h.g("p"), nullptr, nullptr),
                  RKN_CHECK_NOT_POSSIBLE);
        EXPECT_EQ(h.solver().check(RKN_ANGLE, h.g("o"), h.g("p"), nullptr, nullptr), RKN_CHECK_UNKNOWN);
    }
    EXPECT_EQ(h.status("d"), "D_SOLVED");
    EXPECT_EQ(h.status("p"), "G_UNDER_DEFINED");
    EXPECT_NEAR(h.at("p").x, 3, 1e-12);
    EXPECT_NEAR(h.at("p").y, 4, 1e-12);
}

} // namespace
} // namespace rkn::test
