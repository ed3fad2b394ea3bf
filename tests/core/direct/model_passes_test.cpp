// The passes that the user of the direct interface runs over the whole model between its evaluations.
#include "core/direct/model_passes.h"
#include "core/engine_core.h"
#include "foundation/traversal_mark.h"
#include "geometry/internal_geometry.h"
#include "graph/constraints/d_node.h"
#include "graph/g_node.h"
#include "partition/partition.h"
#include "support/engine_of.h"
#include "support/host.h"

#include <rkn/direct.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

namespace rkn::test {
namespace {

int inverted_notices = 0;

TEST(ModelPasses, ASolvedCircleReportsItsInversionAndAnotherComesOutOfIt) {
    host h("circle c 0 0 2 \n circle k 5 0 1 \n point p 0 0 \n fix p \n concentric on p c \n radius r c 2 \n"
           "concentric kon p k \n radius rk k 1 \n evaluate");
    h.replace_callbacks(
        [](RKN_frustum_functions& table) { table.circle_inverted = [](void*) { ++inverted_notices; }; });
    direct_interface_base* direct = h.solver().get_direct_interface();
    g_node &solved = *h.g("c"), &failed = *h.g("k");
    ASSERT_EQ(solved.owner_partition(), failed.owner_partition());
    ASSERT_EQ(h.status("c"), "G_WELL_DEFINED");
    {
        const context_scope scope(core_of(solved).context);
        failed.set_status(node_status::not_consistent_unknown);
    }
    solved.geometry().inversion.now = failed.geometry().inversion.now = true;
    failed.geometry().inversion.settled = true;

    inverted_notices = 0;
    EXPECT_EQ(direct->update_circle_inversions(), 0u);
    EXPECT_EQ(inverted_notices, 1);
    EXPECT_TRUE(solved.geometry().inversion.now);
    EXPECT_FALSE(failed.geometry().inversion.now); // not what it had settled on: out of it

    // The publication of transforms tells the host of solved circles, and leaves the others alone.
    failed.geometry().inversion.now = true;
    failed.geometry().inversion.settled = false;
    inverted_notices = 0;
    EXPECT_EQ(direct->notify_statuses_b(), 0u);
    EXPECT_EQ(inverted_notices, 1);
    EXPECT_TRUE(failed.geometry().inversion.now);
}

TEST(ModelPasses, AClearedStateFlagSpreadsThroughItsSetButNotAlongDimensions) {
    host h("point a 1 1 \n point b 3 1 \n point c 5 5 \n set s a b \n distance d b c 2 \n evaluate");
    for (const char* name : {"a", "b", "c", "s"}) h.g(name)->geometry().set_state_flag(true);
    h.g("a")->geometry().set_state_flag(false);
    EXPECT_EQ(h.solver().get_direct_interface()->spread_cleared_state_flags(), 0u);
    for (const char* name : {"a", "b", "s"}) EXPECT_FALSE(h.g(name)->geometry().state_flag()) << name;
    EXPECT_TRUE(h.g("c")->geometry().state_flag());
}

TEST(ModelPasses, APhaseThatStartsAfreshKeepsTheStatusesOfSetsAndTheirMembers) {
    host h("point a 1 1 \n point b 3 1 \n set s a b \n evaluate");
    for (const char* name : {"a", "s"}) h.g(name)->statuses.previous = node_status::not_resolvable;
    unsigned fresh = 9;
    EXPECT_EQ(h.solver().get_direct_interface()->begin_direct_evaluation(1, &fresh), 0u);
    EXPECT_EQ(fresh, 0u);
    for (const char* name : {"a", "s"})
        EXPECT_EQ(h.g(name)->statuses.previous, h.g(name)->statuses.current) << name;
}

TEST(ModelPasses, MarksWhatFailedSinceTheStatesWereKeptAndLooksIntoSetsThatDid) {
    host h(
        "point a 1 1 \n point b 3 1 \n point c 5 5 \n point d 6 5 \n point e 9 9 \n set s a b \n set t c d \n"
        "evaluate");
    direct_interface_base* direct = h.solver().get_direct_interface();
    EXPECT_EQ(direct->track_snapshots(true), 0u); // keeps the present states
    for (const char* name : {"s", "a", "c", "e"}) h.g(name)->statuses.current = node_status::unresolved;
    EXPECT_EQ(direct->mark_new_failures(), 0u);
    for (const char* name : {"s", "a", "e"})
        EXPECT_EQ(h.g(name)->status(), node_status::not_consistent_unknown) << name;
    EXPECT_EQ(h.g("c")->status(), node_status::unresolved); // its set did not fail
}

TEST(ModelPasses, AStartingPhaseReadsTheGeometryAgainAndKeepsWaitingChiralityRequestsToItsEnd) {
    host h("point a 0 0 \n point b 6 0 \n fix a b \n point p 3 1 \n distance k a p 5 \n distance j b p 5 \n"
           "evaluate");
    direct_interface_base* direct = h.solver().get_direct_interface();
    partition& part = *h.g("p")->owner_partition();
    const auto reset = [&] {
        const context_scope call(core_of(h, "p").context);
        const partition_scope scope(part);
        part.reset_evaluation();
    };
    h["p"].point = {3, 2};
    unsigned status = 9;
    EXPECT_EQ(direct->begin_direct_evaluation(1, &status), 0u);
    {
        const context_scope call(core_of(h, "p").context);
        const partition_scope scope(part);
        EXPECT_EQ(h.g("p")->geometry().point_point(coords::base), (vec2{3, 2}));
    }
    EXPECT_EQ(direct->change_chirality_direct(h.d("k"), nullptr, nullptr), 0u);
    ASSERT_FALSE(part.chirality_requests.empty());
    reset();
    EXPECT_FALSE(part.chirality_requests.empty()); // the phase may still apply it
    EXPECT_EQ(direct->end_direct_evaluation(false), 0u);
    reset();
    EXPECT_TRUE(part.chirality_requests.empty());
}

TEST(ModelPasses, ConstraintStatusesOfCodeSixReadEveryDimensionInFull) {
    host h("point a 0 0 \n fix a \n point b 3 1 \n distance k a b 4 along 1 0 \n evaluate");
    direct_interface_base* direct = h.solver().get_direct_interface();
    const auto direction = [&] {
        const context_scope call(core_of(h, "a").context);
        return h.d("k")->data()->directed_distance().direction;
    };
    h["k"].along = sketch::xy{0, 1};
    EXPECT_EQ(direct->prepare_constraint_statuses(5), 0u); // a drag's keeps what the solved partition has
    EXPECT_EQ(direction(), (vec2{1, 0}));
    EXPECT_EQ(direct->prepare_constraint_statuses(6), 0u);
    EXPECT_EQ(direction(), (vec2{0, 1}));
}

// A mark that a walk kept past its end holds its bit until a phase starts; a phase started from within
// another call leaves the marks of that call's walks alone.
TEST(ModelPasses, APhaseStartsWithEveryTraversalMarkFree) {
    host h("point a 0 0 \n evaluate");
    direct_interface_base* direct = h.solver().get_direct_interface();
    unsigned status = 9;
    for (const bool nested : {true, false}) {
        SCOPED_TRACE(nested ? "from within a call" : "on its own");
        const std::uint64_t outside = held_mark_bits;
        std::optional<traversal_mark> kept;
        kept.emplace();
        const std::uint64_t kept_bits = held_mark_bits;
        ASSERT_NE(kept_bits, outside);
        {
            std::optional<call_scope> outer;
            if (nested) outer.emplace(core_of(h, "a"));
            EXPECT_EQ(direct->begin_direct_evaluation(1, &status), 0u);
        }
        EXPECT_EQ(held_mark_bits, nested ? kept_bits : 0u);
        {
            const std::uint64_t before_next = held_mark_bits;
            const traversal_mark next;
            const bool reuses_kept_bit = (held_mark_bits & ~before_next) == (kept_bits & ~outside);
            EXPECT_EQ(reuses_kept_bit, !nested);
        }
        kept.reset();
        EXPECT_EQ(held_mark_bits, outside);
        EXPECT_EQ(direct->end_direct_evaluation(false), 0u);
    }
}

} // namespace
} // namespace rkn::test
