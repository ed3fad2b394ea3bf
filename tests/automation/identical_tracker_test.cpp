/*
 * Checks when the tracker's dirty flag is raised: it starts raised, and after being lowered by
 * hand it rises again for new tolerances but not when the same pair is repeated.
 */
#include "support/figure.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

TEST(IdenticalTracker, ForgetsItsClassesWhenTheTolerancesChange) {
    figure f("points p q");
    identical_tracker& tracker = f.part().identical;
    EXPECT_TRUE(tracker.dirty);
    tracker.dirty = false;
    tracker.set_tolerances(0, 1e-16);
    EXPECT_FALSE(tracker.dirty);
    tracker.set_tolerances(1e-6, 1e-9);
    EXPECT_TRUE(tracker.dirty);
    tracker.dirty = false;
    tracker.set_tolerances(1e-6, 1e-9);
    EXPECT_FALSE(tracker.dirty);
    EXPECT_TRUE(tracker.identical_list.empty() && tracker.dont_need_list.empty());
}

} // namespace
} // namespace rkn::test
