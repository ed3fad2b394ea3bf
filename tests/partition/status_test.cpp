#include "core/engine_core.h"
#include "geometry/internal_geometry.h"
#include "graph/analysis/definedness.h"
#include "graph/constraints/d_node.h"
#include "host/context.h"
#include "partition/counts.h"
#include "partition/partition.h"
#include "partition/status.h"
#include "support/engine_of.h"
#include "support/figure.h"
#include "support/host.h"

namespace rkn::test {

namespace {

// Within the partition's engine, reading solved positions, as the status analysis does after a solve.
struct inside_solved {
    explicit inside_solved(partition& p) : in_context(core_of(p).context), in_partition(p) {}
    const context_scope in_context;
    const partition_scope in_partition;
    const position_mode_scope solved{position_mode::solved};
};

// One distance leaves a point free to turn about a fixed one, so that only its move can say well defined; its
// trial solve left it half the linear resolution from where the real solve put it.
struct point_moved_in_trial {
    point_moved_in_trial() {
        internal_geometry& point = c.geometry();
        point.record(record_slot::trial) = point.record(record_slot::solved);
        point.record(record_slot::trial).translate({res_linear() / 2, 0});
    }
    host h{"point a 0 0 \n fix a \n point c 3 4 \n distance d a c 5 \n evaluate"};
    g_node& c = *h.g("c");
    partition& p = *c.owner_partition();
    const inside_solved inside{p};
};

// A node that its trial solve moved is under defined. Rounding grows with the geometry, so a move within the
// linear resolution is forgiven once the solved geometry spans more than twice what it did before the solve,
// and only then.
TEST(Statuses, ForgiveRoundingOnlyWhereTheGeometryHasMoreThanDoubled) {
    point_moved_in_trial moved;
    g_node& c = moved.c;
    partition& p = moved.p;
    ASSERT_EQ(c.list(), &p.resolved_list);
    // The solved geometry, with the origin, spans 4.
    for (const auto& [span_before, expected] :
         {std::pair{1.9, node_status::well_defined}, std::pair{2.1, node_status::under_defined}}) {
        box before;
        before.add({});
        before.add({span_before, span_before});
        p.settings().extent = before;
        c.set_status(node_status::resolved);
        compute_partition_status(p);
        EXPECT_EQ(c.status(), expected) << "spanning " << span_before << " before";
    }
}

// A solve that placed the node only in part is forgiven a move within the linear resolution too, though the
// geometry has not grown: its quality is asked once the strict comparison has found the move.
TEST(Statuses, ForgiveRoundingWhereTheSolvePlacedTheNodeOnlyInPart) {
    point_moved_in_trial moved;
    g_node& c = moved.c;
    partition& p = moved.p;
    ASSERT_EQ(c.list(), &p.resolved_list);
    box before;
    before.add({});
    before.add({10, 10});
    p.settings().extent = before;
    for (const auto& [quality, expected] : {std::pair{mode_result::full, node_status::under_defined},
                                            std::pair{mode_result::partial, node_status::well_defined}}) {
        c.set_mode_value(quality);
        c.set_status(node_status::resolved);
        compute_partition_status(p);
        EXPECT_EQ(c.status(), expected) << (quality == mode_result::partial ? "placed in part" : "placed");
    }
}

// The span that decides is that of all the solved nodes, those that the walk meets before the first that
// moved as well as those after it.
TEST(Statuses, MeasureTheSpanOverNodesBeforeTheFirstThatMoved) {
    host h("point a 0 0 \n fix a \n point u 3 4 \n point v 3 -4 \n distance d a u 5 \n "
           "distance e a v 5 \n evaluate");
    partition& p = *h.g("u")->owner_partition();
    const inside_solved inside(p);
    ASSERT_EQ(h.g("v")->owner_partition(), &p);
    g_node* first = nullptr;
    g_node* second = nullptr;
    for (g_node& node : p.resolved_list.deep())
        if (&node == h.g("u") || &node == h.g("v")) (first ? second : first) = &node;
    ASSERT_TRUE(second);

    // The first stays where the solve put it, far out; the second moved a little.
    internal_geometry& stays = first->geometry();
    stays.record(record_slot::solved).translate({7, 0});
    stays.record(record_slot::trial) = stays.record(record_slot::solved);
    internal_geometry& moved = second->geometry();
    moved.record(record_slot::trial) = moved.record(record_slot::solved);
    moved.record(record_slot::trial).translate({res_linear() / 2, 0});
    // With the origin, the second alone spans 4, the first 10.
    for (const auto& [span_before, expected] :
         {std::pair{4.9, node_status::well_defined}, std::pair{5.1, node_status::under_defined}}) {
        box before;
        before.add({});
        before.add({span_before, span_before});
        p.settings().extent = before;
        first->set_status(node_status::resolved);
        second->set_status(node_status::resolved);
        compute_partition_status(p);
        EXPECT_EQ(first->status(), node_status::well_defined);
        EXPECT_EQ(second->status(), expected) << "spanning " << span_before << " before";
    }
}

// The analysis of statuses runs even where every first verdict is well defined: a line that only a flat angle
// to a fixed one turns may still slide.
TEST(Statuses, WeakenAWellDefinedLineThatAFlatAngleAloneHolds) {
    host h("point o 0 0 \n line x 0 0 1 0 \n fix o x \n line l 5 5 1 0 \n angle a x l 0 \n evaluate");
    g_node& l = *h.g("l");
    partition& p = *l.owner_partition();
    const inside_solved inside(p);
    ASSERT_EQ(l.list(), &p.resolved_list);

    internal_geometry& line = l.geometry();
    line.record(record_slot::trial) = line.record(record_slot::solved);
    l.set_status(node_status::resolved);
    compute_partition_status(p);
    EXPECT_EQ(l.status(), node_status::under_defined);
    EXPECT_EQ(l.under_defined.current, free_to_move);
}

// A numeric solve that placed its nodes from three or more held or well-defined ones, and found them
// determined, vouches for them however far their trial solve took them.
TEST(Statuses, TakeTheWordOfANumericSolveThatPlacedTheNodes) {
    // A triangle hung by its corners from three fixed points: no construction places it.
    host h(R"(
        point f1 0 0
        point f2 10 0
        point f3 5 9
        fix f1 f2 f3
        point v1 3.2 1.8
        point v2 6.8 2.2
        point v3 5.1 5.2
        distance t12 v1 v2 4.031128874149275
        distance t23 v2 v3 3.605551275463989
        distance t31 v3 v1 4.031128874149275
        distance h1 f1 v1 3.605551275463989
        distance h2 f2 v2 3.905124837953327
        distance h3 f3 v3 3.5
        evaluate
    )");
    partition& p = *h.g("v1")->owner_partition();
    const inside_solved inside(p);
    for (const char* name : {"v1", "v2", "v3"}) {
        g_node& corner = *h.g(name);
        ASSERT_TRUE(corner.resolving_node) << name;
        internal_geometry& point = corner.geometry();
        point.record(record_slot::trial) = point.record(record_slot::solved);
        point.record(record_slot::trial).translate({1, 0});
        corner.set_status(node_status::resolved);
    }
    compute_partition_status(p);
    for (const char* name : {"v1", "v2", "v3"})
        EXPECT_EQ(h.g(name)->status(), node_status::well_defined) << name;
}

// The same solve cannot vouch for a curve that its control points define: the spline is as defined as they
// are. Here the end that it shares with a rigid spline touching it there is still free to move, and the
// solve that placed both splines from the three fixed points had been taken at its word.
TEST(Statuses, KeepASplineAsLooseAsAControlPointThatANumericSolveLeftFree) {
    figure drawn("point a 0 0; point b 2 4; point c 6 4; point d 8 0; spline s 3 a b c d; point f 10 -4; "
                 "point g 14 -4; point h 16 0; rigid_spline r d f g h; pin_tangent r s 1 0; fix a b c");
    host& h = drawn.sketch();
    h.evaluate();
    for (const char* name : {"d", "s"}) EXPECT_EQ(h.status(name), "G_UNDER_DEFINED") << name;
}

// A trial solve that fails where it started puts its nodes back where the real pass has them. They are
// displaced again, or they would look as if nothing could move them: here nothing is fixed at all.
TEST(Statuses, CallNothingWellDefinedThatAFailedTrialSolvePutBack) {
    figure drawn("point a 0 0; point b 2 4; point c 6 4; point d 8 0; spline s 3 a b c d; point f 10 -4; "
                 "point g 14 -4; point h 16 0; scalable_spline r d f g h; pin_tangent r s 1 0");
    host& h = drawn.sketch();
    h.evaluate();
    for (const char* name : {"a", "b", "c", "d", "f", "g", "h", "s", "r"})
        EXPECT_EQ(h.status(name), "G_UNDER_DEFINED") << name;
}

// Where a copy of a spline stands for it towards one of its control points, the spline still follows the
// others as a numeric solve moves them. Left where the solve began, it let the trial solve put the rigid
// spline back against it and report the contact held, and the rigid spline looked as if nothing could move
// it.
TEST(Statuses, CallNothingWellDefinedThatATrialSolveOnlyHeldAgainstAStaleSpline) {
    figure drawn("point a 0 0; point b 2 4; point c 6 4; point d 8 0; spline s 3 a b c d; point f 10 -4; "
                 "point g 14 -4; point h 16 0; rigid_spline r d f g h; pin_tangent r s 1 0; fix a");
    host& h = drawn.sketch();
    h.evaluate();
    for (const char* name : {"b", "c", "d", "f", "g", "h", "s", "r"})
        EXPECT_EQ(h.status(name), "G_UNDER_DEFINED") << name;
    EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
}

// Where two curves touch at fixed places and one point defines both, a stand-in takes the point's place in
// the second curve's set. That point was the set's one fixed member here, and the set went on being held by
// it after it had left (a crash).
TEST(Statuses, HoldASetOnlyByAFixedMemberThatIsStillInIt) {
    figure drawn("point a 0 0; point b 2 4; point c 6 4; point d 8 0; spline s 3 a b c d; point f 10 -4; "
                 "point g 14 -4; point h 16 0; scalable_spline r d f g h; pin_tangent r s 1 0; fix d");
    host& h = drawn.sketch();
    h.evaluate();
    EXPECT_EQ(h.status("d"), "G_FIXED");
    for (const char* name : {"a", "b", "c", "f", "g", "h", "s", "r"})
        EXPECT_EQ(h.status(name), "G_UNDER_DEFINED") << name;
    EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
}

// The same spline follows its control points as the analysis of the rows moves them one at a time. Left where
// it was, its rows had no columns for them, and the contact of two free splines held at the ends where they
// meet read over defined, with the end points of both.
TEST(Statuses, JudgeTheRowsOnASplineByTheCurveThatItsMovedControlPointsMake) {
    const std::string splines =
        "point a 0 0; point b 2 4; point c 6 4; point d 8 0; spline s 3 a b c d; "
        "point e 8 0; point f 10 -4; point g 14 -4; point h 16 0; spline r 3 e f g h; "
        "pin_tangent r s 1 0; ";
    // Joined at their ends, and again through a twin that both hold there.
    for (const char* joint : {"on d e", "point p 8 0; pin p s 1; pin p r 0; on p d; on d e"}) {
        figure drawn(splines + joint);
        host& h = drawn.sketch();
        h.evaluate();
        for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h", "s", "r"})
            EXPECT_EQ(h.status(name), "G_UNDER_DEFINED") << name << " joined by " << joint;
        EXPECT_EQ(h.unsolved(), std::vector<std::string>{}) << joint;
    }
}

// Two points made one geometry by a coincidence are held together: each has one distance to a fixed point,
// too little alone, but the two together are enough.
TEST(Statuses, HoldTwoCoincidentPointsByWhatHoldsEither) {
    host h("point a 0 0 \n point b 4 0 \n fix a b \n point c 2 3 \n point e 2 3 \n coincident k c e \n"
           "distance d1 a c 3.605551275463989 \n distance d2 b e 3.605551275463989 \n evaluate");
    partition& p = *h.g("c")->owner_partition();
    const inside_solved inside(p);
    for (const char* name : {"c", "e"}) {
        g_node& point = *h.g(name);
        ASSERT_EQ(point.list(), &p.resolved_list) << name;
        internal_geometry& moved = point.geometry();
        moved.record(record_slot::trial) = moved.record(record_slot::solved);
        moved.record(record_slot::trial).translate({1, 0});
        point.set_status(node_status::resolved);
    }
    compute_partition_status(p);
    for (const char* name : {"c", "e"}) EXPECT_EQ(h.g(name)->status(), node_status::well_defined) << name;
}

// A distance holds the point at its end only once its value is known: a variable that it is tied to must be
// well defined first. A sketch without variables never asks, so each case keeps the one that it needs alive.
TEST(Statuses, CountADistanceForAPointOnlyOnceItsVariableIsWellDefined) {
    const std::string held_point =
        "point a 0 0 \n point b 4 0 \n fix a b \n point c 2 3 \n"
        "distance d2 b c 3.605551275463989 \n distance d1 a c 3.605551275463989 \n";
    const struct {
        const char* variable;
        const char* expected;
    } cases[] = {
        {"", "G_WELL_DEFINED"},
        {"variable v of d1", "G_UNDER_DEFINED"},
        {"variable u 1 \n equation e 1 1 u", "G_WELL_DEFINED"},
    };
    for (const auto& [variable, expected] : cases) {
        host h(held_point + variable + "\n evaluate");
        EXPECT_EQ(h.status("c"), expected) << variable;
    }
}

// A constraint that the plan left as a repeat and the publication settled at a failure of what it repeats
// takes the plan's status back at the start of the next pass, so that the pass reads it as the same repeat. A
// failure of its own since the settling, or a new plan, leaves only the failure to forget; a settling at no
// failure leaves nothing to take back.
TEST(Statuses, GiveARepeatSettledAtAFailureItsPlannedStatusBackAtTheNextPass) {
    using s = node_status;
    enum class between { nothing, own_failure, new_plan };
    const struct {
        const char* what;
        node_status planned, settled;
        between then;
        node_status next_pass;
    } cases[] = {
        {"redundant, over defined", s::redundant, s::over_defined, between::nothing, s::redundant},
        {"pruned, not consistent", s::pruned, s::not_consistent_other, between::nothing, s::pruned},
        {"failed on its own", s::redundant, s::over_defined, between::own_failure, s::resolved},
        {"planned again", s::redundant, s::over_defined, between::new_plan, s::resolved},
        {"settled at no failure", s::redundant, s::well_defined, between::nothing, s::well_defined},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.what);
        host h("point a 0 0 \n point b 3 0 \n distance d a b 3 \n evaluate");
        d_node& d = *h.d("d");
        d.set_status(one.planned);
        d.settle_from_plan(one.settled);
        ASSERT_EQ(d.status(), one.settled);
        if (one.then == between::own_failure) d.set_status(s::not_consistent_dimensions);
        if (one.then == between::new_plan) {
            // The new plan reads the constraint over defined again, as the settling had left it.
            d.reset();
            d.set_status(one.settled);
        }
        d.reset_public_status();
        EXPECT_EQ(d.status(), one.next_pass) << "reads " << node_status_name(d.status());
        EXPECT_EQ(d.public_status, d_status::unknown);
    }
}

} // namespace
} // namespace rkn::test
