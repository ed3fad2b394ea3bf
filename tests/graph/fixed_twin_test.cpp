// Geometry tied onto a fixed member at its place is held as that member is, but not the set's own stand-in.

#include "core/engine_core.h"
#include "graph/analysis/rigid_motion.h"
#include "graph/constraints/d_node.h"
#include "partition/partition.h"
#include "resolution/internal/part_proxies.h"
#include "support/engine_of.h"
#include "support/host.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

// X is the one fixed member of s, so a stand-in takes its place in the set while X goes out. m, along X
// outside every set, is tied onto it as a line that left its set there is. The stand-in is tied onto X in
// the same way, but it holds the set to X and must go where the set goes.
TEST(FixedTwins, ALineOutsideItsSetIsHeldOnAFixedLineButTheSetsStandInIsNot) {
    host h(R"(
        line X 0 0 1 0
        line l 0 1 1 0
        set s X l
        fix X
        line m 0 0 1 0
    )");
    g_node& fixed_line = *h.g("X");
    g_node& outside = *h.g("m");
    const call_scope scope(core_of(fixed_line));
    within_owner_of(fixed_line, [&](partition& part) {
        fixed_line.set_cluster_id(part.fresh_identity_id());
        g_node& stand_in = build_cluster_proxy(fixed_line, part.unknown_list, part.internal_constraint_list);
        ASSERT_TRUE(stand_in.parent_set());
        EXPECT_FALSE(tied_to_fixed_twin(stand_in));

        outside.set_cluster_id(fixed_line.cluster_id());
        (new d_node(d_type::coincident, outside, fixed_line, part.internal_constraint_list))->reset();
        EXPECT_TRUE(tied_to_fixed_twin(outside));
    });
}

} // namespace
} // namespace rkn::test
