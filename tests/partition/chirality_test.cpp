// The update of a partition's chirality says whether any of it follows the geometry. Only then does moving
// the geometry (the trial pass's jig) call for another update, so a wrong "no" would leave a side stale.

#include "partition/chirality.h"
#include "support/figure.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

struct follows_case {
    const char* name;
    const char* statements;
    bool follows_geometry;
};

TEST(Chirality, FollowsTheGeometryWhereACircleMeetsALine) {
    const follows_case cases[] = {
        {"a point on a line", "points p; lines l; on p l", false},
        {"two points at a distance", "points p q; distance p q 3", false},
        {"a point on a circle", "points p; circles c; on p c", false},
        {"a circle touching a line", "circles c; lines l; touch c l", true},
        {"a circle at a distance from a line", "circles c; lines l; distance c l 2", true},
        {"one such pair among others", "points p q; lines l; circles c; on p l; distance p q 3; touch c l",
         true},
    };
    for (const follows_case& c : cases) {
        figure f(c.statements);
        EXPECT_EQ(update_partition_chirality_unless_dependent(f.part()), c.follows_geometry) << c.name;
    }
}

} // namespace
} // namespace rkn::test
