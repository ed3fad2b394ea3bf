// An update of a partition's chirality lists the constraints whose chirality follows the geometry. After a
// move (the trial pass's jig) only those are brought up to date again, and at the end of the trial pass
// the rest wait for the real pass. A follower left off the list, or a list used after the constraints
// have changed, would leave a side stale.

#include "geometry/internal_geometry.h"
#include "graph/constraints/d_node.h"
#include "graph/dimensions/dimension_data.h"
#include "graph/implied_constraints.h"
#include "partition/chirality.h"
#include "support/figure.h"
#include "support/side_flips.h"

#include <gtest/gtest.h>

#include <vector>

namespace rkn::test {
namespace {

int updated(partition& p) {
    int count = 0;
    for (d_node* constraint : constraints_of(p)) count += constraint->data()->side_flipped ? 0 : 1;
    return count;
}

struct followers_case {
    const char* name;
    const char* statements;
    std::size_t followers;
};

TEST(Chirality, FollowsTheGeometryWhereACircleMeetsALine) {
    const followers_case cases[] = {
        {"a point on a line", "points p; lines l; on p l", 0},
        {"two points at a distance", "points p q; distance p q 3", 0},
        {"a point on a circle", "points p; circles c; on p c", 0},
        {"a circle touching a line", "circles c; lines l; touch c l", 1},
        {"a circle at a distance from a line", "circles c; lines l; distance c l 2", 1},
        {"one such pair among others", "points p q; lines l; circles c; on p l; distance p q 3; touch c l",
         1},
    };
    for (const followers_case& c : cases) {
        figure f(c.statements);
        const geometry_followers followers = update_partition_chirality_unless_dependent(f.part());
        EXPECT_FALSE(followers.all) << c.name;
        EXPECT_EQ(followers.constraints.size(), c.followers) << c.name;
        EXPECT_EQ(followers.none(), c.followers == 0) << c.name;
    }
}

TEST(Chirality, GivesNoFollowersWhereARelationMayKeepItsSidesInAnothersRecord) {
    figure f("points p q r; distance p q 3");
    partition& p = f.part();
    make_relation_node(f["q"], f["r"], p.internal_constraint_list, d_type::distance);
    const geometry_followers followers = update_partition_chirality_unless_dependent(p);
    EXPECT_TRUE(followers.all);
    EXPECT_FALSE(followers.none());
}

TEST(Chirality, AfterAMoveUpdatesOnlyTheFollowersUntilTheListsChange) {
    figure f("points p q; lines l; circles c; on p l; distance p q 3; touch c l");
    partition& p = f.part();
    const geometry_followers followers = update_partition_chirality_unless_dependent(p);
    ASSERT_EQ(followers.constraints.size(), 1u);

    flip_every_side(p);
    update_geometry_followers(p, followers);
    EXPECT_EQ(updated(p), 1);
    EXPECT_FALSE(followers.constraints.front()->data()->side_flipped);

    constraints_of(p).front()->move_last();
    flip_every_side(p);
    update_geometry_followers(p, followers);
    EXPECT_EQ(updated(p), static_cast<int>(constraints_of(p).size()));
}

TEST(Chirality, LeavesTheRestToLaterOnlyWhileTheListsStand) {
    figure f("points p q; lines l; circles c; on p l; distance p q 3; touch c l");
    partition& p = f.part();
    const geometry_followers followers = update_partition_chirality_unless_dependent(p);
    ASSERT_EQ(followers.constraints.size(), 1u);
    d_node& follower = *followers.constraints.front();
    const int all = static_cast<int>(constraints_of(p).size());

    flip_every_side(p);
    EXPECT_TRUE(update_followers_only(p, followers));
    EXPECT_EQ(updated(p), 1);
    follower.data()->side_flipped = true;
    update_all_but_followers(p, followers);
    EXPECT_EQ(updated(p), all - 1);
    EXPECT_TRUE(follower.data()->side_flipped) << "a follower is updated once";

    constraints_of(p).front()->move_last();
    flip_every_side(p);
    EXPECT_FALSE(update_followers_only(p, followers));
    EXPECT_EQ(updated(p), all);
}

// A circle turned inside out flips the side at its end of every constraint that meets it, and turned back
// leaves no flip behind.
TEST(Chirality, TakesTheOtherSideAtACircleTurnedInsideOut) {
    figure f("points p; circles c; on p c; distance p c 2");
    partition& p = f.part();
    const auto end_flips = [&] {
        int flips = 0;
        for (d_node* constraint : constraints_of(p))
            flips += constraint->data()->first_end_flipped + constraint->data()->second_end_flipped;
        return flips;
    };
    update_partition_chirality(p);
    ASSERT_EQ(end_flips(), 0);

    f["c"].geometry().inversion.now = true;
    update_partition_chirality(p);
    EXPECT_EQ(end_flips(), 2);

    f["c"].geometry().inversion.now = false;
    update_partition_chirality(p);
    EXPECT_EQ(end_flips(), 0);
}

d_node& distance_in(figure& f) {
    for (d_node* constraint : constraints_of(f.part()))
        if (constraint->is(d_type::distance)) return *constraint;
    return *constraints_of(f.part()).front();
}

// Once a walk has derived every constraint, the walks that follow derive only the followers until something
// that a derivation reads changes. Each change here must be seen, or the constraint would keep a stale side.
TEST(Chirality, DerivesEveryConstraintAgainAfterAChangeOfWhatItIsDerivedFrom) {
    struct change_case {
        const char* name;
        void (*change)(figure&);
        bool (*derived)(figure&);
    };
    const change_case cases[] = {
        {"a circle turned inside out", [](figure& f) { f["c"].geometry().inversion.now = true; },
         [](figure& f) {
             return distance_in(f).data()->first_end_flipped || distance_in(f).data()->second_end_flipped;
         }},
        {"a flip asked for", [](figure& f) { distance_in(f).data()->flip_side = true; },
         [](figure& f) { return bool(distance_in(f).data()->side_flipped); }},
        {"another stored code",
         [](figure& f) {
             distance_in(f).stored_sign = sign_code{distance_in(f).sign == sign_code{1} ? 2u : 1u};
         },
         [](figure& f) { return distance_in(f).sign == distance_in(f).stored_sign; }},
    };
    for (const change_case& c : cases) {
        figure f("points p; circles c; on p c; distance p c 2");
        partition& p = f.part();
        update_partition_chirality_unless_dependent(p);
        c.change(f);
        update_partition_chirality(p);
        EXPECT_TRUE(c.derived(f)) << c.name;
    }
}

// While nothing that a derivation reads has changed, the followers are still derived again: their chirality
// follows where their ends lie. Here the flip is slipped past the count of changes, as a move of the
// geometry would be.
TEST(Chirality, DerivesTheFollowersAgainWhileNothingElseHasChanged) {
    figure f("points p q; lines l; circles c; on p l; distance p q 3; touch c l");
    partition& p = f.part();
    const geometry_followers followers = update_partition_chirality_unless_dependent(p);
    ASSERT_EQ(followers.constraints.size(), 1u);
    dimension_data& follower = *followers.constraints.front()->data();

    const std::uint64_t unchanged = chirality_epoch;
    follower.side_flipped = true;
    chirality_epoch = unchanged;
    update_partition_chirality(p);
    EXPECT_FALSE(follower.side_flipped);
}

// Placing a node updates the constraints at it, and while the derivation of the whole partition stands with
// no followers that update is left out. A flip asked for before or after the update was set up must still be
// derived, and where the derivation has followers, so must a follower whose ends have moved (here its side
// is slipped past the count of changes, as a move of the geometry would be).
TEST(Chirality, AfterPlacingANodeDerivesWhatHasChangedSinceTheLastDerivation) {
    const char* const pair = "points p q; distance p q 3";
    const char* const with_follower = "points p q; lines l; circles c; distance p q 3; touch c l";
    struct move_case {
        const char* name;
        const char* statements;
        bool before_setting_up;
        d_node& (*moved)(figure&);
        void (*change)(d_node&);
    };
    const auto flip = [](d_node& constraint) { constraint.data()->flip_side = true; };
    const auto distance = [](figure& f) -> d_node& { return distance_in(f); };
    const auto follower = [](figure& f) -> d_node& {
        return *update_partition_chirality_unless_dependent(f.part()).constraints.front();
    };
    const auto slip = [](d_node& constraint) {
        const std::uint64_t unchanged = chirality_epoch;
        constraint.data()->flip_side = true;
        chirality_epoch = unchanged;
    };
    const move_case cases[] = {
        {"a flip before the update is set up", pair, true, distance, flip},
        {"a flip after the update is set up", pair, false, distance, flip},
        {"a follower moved", with_follower, false, follower, slip},
    };
    for (const move_case& c : cases) {
        figure f(c.statements);
        partition& p = f.part();
        update_partition_chirality_unless_dependent(p);
        d_node& constraint = c.moved(f);
        if (c.before_setting_up) c.change(constraint);
        const chirality_after_move chirality(p);
        if (!c.before_setting_up) c.change(constraint);
        chirality.update(constraint);
        EXPECT_TRUE(constraint.data()->side_flipped) << c.name;
    }
}

} // namespace
} // namespace rkn::test
