// Loops that constraints of one relation close, and how blame for an over-defined loop is shared.

#include "support/host.h"

namespace rkn::test {
namespace {

// The parallel that closes the loop is pruned before the solve; it is on the loop all the same.
TEST(Loops, EveryConstraintOfAnOverDefinedLoopSharesTheBlame) {
    host h(R"(
        line a 0 0 1 0
        line b 0 1 1 0.01
        line c 0 2 1 -0.01
        parallel p1 a b
        parallel p2 b c
        parallel p3 a c
        perpendicular q a c
        evaluate
    )");
    for (const char* name : {"p1", "p2", "p3", "q"}) EXPECT_EQ(h.status(name), "D_OVER_DEFINED") << name;
    for (const char* name : {"a", "b", "c"}) EXPECT_EQ(h.status(name), "G_OVER_DEFINED") << name;
}

} // namespace
} // namespace rkn::test
