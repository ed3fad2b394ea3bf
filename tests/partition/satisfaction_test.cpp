/*
 * Solves a small sketch, checks that its partition is satisfied, then displaces one geometry
 * without evaluating again and expects the check to fail.
 */
#include "support/host.h"

#include "graph/g_node_update.h"
#include "partition/partition.h"
#include "partition/satisfaction.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

// A resolved relation is measured again at the positions where the geometry stands now.
TEST(Satisfaction, FailsOnceAResolvedRelationNoLongerHolds) {
    const struct {
        const char* sketch;
        const char* moved;
    } cases[] = {
        {"point a 0 0 \n point b 3 0 \n distance ab a b 3", "b"},
        {"line m 0 1 1 0 \n line n 0 2 1 0 \n parallel mn m n", "n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sketch);
        host h(std::string(c.sketch) + "\n evaluate");
        partition& part = *h.g(c.moved)->owner_partition();
        // Shows that the relation held before the move, so the later failure comes from the move
        // alone.
        EXPECT_TRUE(partition_satisfied(part, check_pass::first));
        // A shift alone would leave the lines parallel; the rotation is what breaks the second
        // case.
        transform turn = transform::rotation(0.5);
        turn.translate({0.5, 0.25});
        set_position_recursive(*h.g(c.moved), turn);
        EXPECT_FALSE(partition_satisfied(part, check_pass::second));
    }
}

} // namespace
} // namespace rkn::test
