#include "numeric/solve/linearisation.h"
#include "numeric/solve/radius_guard.h"
#include "numeric/whole_sketch.h"
#include "support/engine_of.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace rkn::test {
namespace {

const std::vector<std::string> none;

// A triangle hung on three bars. No corner can be placed before the others.
constexpr const char* hung_triangle = R"(
    point F 0 0
    point G 10 0
    point H 7 12
    fix F G H
    point a 3.1 4.1
    point b 7.1 3.9
    point c 6.9 7.1
    distance fa F a 5
    distance gb G b 5
    distance hc H c 5
    distance ab a b 4
    distance bc b c 3
    distance ac a c 5
)";

int count_of(host& h, const std::string& geometry, counter key) {
    const call_scope call(core_of(h, geometry));
    return current_statistics().get(key);
}

void expect_at(host& h, const std::string& name, vec2 place, double tolerance = 1e-8) {
    EXPECT_LT(distance(h.at(name), place), tolerance)
        << name << " is at " << h.at(name).x << ' ' << h.at(name).y;
}

TEST(NumericSolve, PlacesWhatNoConstructionCan) {
    host h(hung_triangle);
    h.evaluate();
    EXPECT_EQ(h.unsolved(), none);
    expect_at(h, "a", {3, 4});
    expect_at(h, "b", {7, 4});
    expect_at(h, "c", {7, 7});
    EXPECT_EQ(h.status("a"), "G_WELL_DEFINED");
}

TEST(NumericSolve, LeavesItAloneWhenSwitchedOff) {
    host h(hung_triangle);
    h.solver().set_option(RKN_OP_SOLVE_NON_ALGEBRAIC_OFF);
    h.evaluate();
    for (const char* corner : {"a", "b", "c"}) EXPECT_EQ(h.status(corner), "G_NON_ALGEBRAIC");
    expect_at(h, "a", {3.1, 4.1});
}

// While the dragged point is held, the triangle is solved and its answer dropped for the first time; it is
// left where it was drawn, and the point goes to the nearest place it can reach.
TEST(NumericSolve, LeavesItAloneWhenSwitchedOffWhileANeighbourIsDragged) {
    host h(hung_triangle);
    h.solver().set_option(RKN_OP_SOLVE_NON_ALGEBRAIC_OFF);
    h.run("point d 3.1 9.1\ndistance ad a d 5\nevaluate\ndrag d 0.5 0.5 1");
    for (const char* corner : {"a", "b", "c"}) EXPECT_EQ(h.status(corner), "G_NON_ALGEBRAIC");
    expect_at(h, "a", {3.1, 4.1}, 1e-12);
    expect_at(h, "b", {7.1, 3.9}, 1e-12);
    expect_at(h, "c", {6.9, 7.1}, 1e-12);
    const vec2 cursor{3.6, 9.6}, a{3.1, 4.1};
    expect_at(h, "d", a + 5 * unit(cursor - a));
    EXPECT_EQ(h.status("d"), "G_UNDER_DEFINED");
    EXPECT_EQ(h.status("ad"), "D_SOLVED");
}

// A ring of given width through three fixed points: its inner circle through two of them, its outer one
// through the third. The width is met only by the radii, and keeps driving them while they are away from it.
TEST(NumericSolve, PlacesARingOfGivenWidthThroughThreePoints) {
    host h(R"(
        point A 0 0
        point B 10 0
        point C 5 9
        fix A B C
        circle inner 5 -1 5.2
        circle outer 5 -1 6.1
        concentric q inner outer
        distance width inner outer 1
        coincident ka A inner
        coincident kb B inner
        coincident kc C outer
        evaluate
    )");
    EXPECT_EQ(h.unsolved(), none);
    // sqrt(25 + y^2) + 1 = 9 - y
    for (const char* circle : {"inner", "outer"}) expect_at(h, circle, {5, 39.0 / 16});
    EXPECT_NEAR(h["inner"].radius, 89.0 / 16, 1e-8);
    EXPECT_NEAR(h["outer"].radius, 105.0 / 16, 1e-8);

    h.run("change width 1.5\nre_evaluate");
    EXPECT_EQ(h.unsolved(), none);
    expect_at(h, "inner", {5, 25.0 / 12});
    EXPECT_NEAR(h["outer"].radius - h["inner"].radius, 1.5, 1e-8);
}

TEST(NumericSolve, WithoutSolutionTriesEveryAttemptAndReportsIt) {
    host h(hung_triangle);
    h.run("change hc 500\nevaluate");
    EXPECT_NE(h.status("hc").find("NOT_CONSISTENT"), std::string::npos) << h.status("hc");
    for (const char* corner : {"a", "b", "c"}) EXPECT_TRUE(std::isfinite(length(h.at(corner))));
    EXPECT_LT(count_of(h, "a", counter::worst_num_subdiagram_steps), 200);

    h.run("change hc 5\nevaluate");
    EXPECT_EQ(h.unsolved(), none);
}

TEST(NumericSolve, FindsTheDependentRowsOfAnOverDefinedFramework) {
    host h(hung_triangle);
    h.run("distance extra F c 9.9\npoint p 20 7\ndistance tail c p 13\nevaluate");
    EXPECT_EQ(h.status("extra"), "D_OVER_DEFINED");
    EXPECT_EQ(h.status("ab"), "D_OVER_DEFINED");
    EXPECT_NE(h.status("tail"), "D_OVER_DEFINED");
}

// Three lengths along a line and their sum: one of the four follows from the others.
constexpr const char* lengths_and_their_sum = R"(
    point O 0 0
    line X 0 0 1 0
    fix O X
    point p1 0 0
    point p2 20 0
    point p3 45 0
    point p4 75 0
    coincident k0 p1 O
    coincident k1 p2 X
    coincident k2 p3 X
    coincident k3 p4 X
    distance l1 p1 p2 20
    distance l2 p2 p3 25
    distance l3 p3 p4 30
    distance total p1 p4 75
)";

TEST(NumericSolve, LengthsThatRepeatEachOtherAreNamedAndTheRestIsSolved) {
    const std::vector<std::string> repeating = {"l1 D_OVER_DEFINED", "l2 D_OVER_DEFINED", "l3 D_OVER_DEFINED",
                                                "total D_OVER_DEFINED"};
    host h(lengths_and_their_sum);
    h.evaluate();
    EXPECT_EQ(h.unsolved(), repeating);

    h.run("change l2 35\nchange total 85\nre_evaluate");
    EXPECT_EQ(h.unsolved(), repeating);
    expect_at(h, "p3", {55, 0});
    expect_at(h, "p4", {85, 0});

    h.run("change l2 30\nre_evaluate");
    const std::vector<std::string> left = h.unsolved();
    EXPECT_TRUE(std::any_of(left.begin(), left.end(), [&](const std::string& item) {
        return item.find("NOT_CONSISTENT") != std::string::npos;
    }));
    expect_at(h, "p4", {85, 0});

    h.run("change total 80\nevaluate");
    EXPECT_EQ(h.unsolved(), repeating);
    expect_at(h, "p3", {50, 0});
}

TEST(NumericSolve, BothOfTwoEqualRowsAreMarkedDependent) {
    linearisation rows(3, 3, 1);
    rows.add(0, 0, 1);
    rows.add(1, 0, 1);
    rows.add(2, 1, 1);
    const rank_result found = rows.rank({.want_flags = true});
    EXPECT_EQ(found.rank, 2);
    EXPECT_EQ(found.independent, (std::vector{false, false, true}));
}

TEST(NumericSolve, MovesIdenticalLinesThatPointOppositeWaysTogether) {
    host h("line x 0 -5 1 0\npoint p 0 0\nline l 0 0 1 0\nline m 4 0 -1 0\nfix x p\nparallel along l x\n"
           "coincident same l m\ncoincident k p m\nevaluate");
    whole_sketch sub(*h.d("k"));
    h.d("k")->first().geometry().translate_mode_transform({0, 3});
    ASSERT_EQ(subdiagram_solve(sub, {}), solve_result::solved);
    for (const char* line : {"l", "m"}) EXPECT_NEAR(h.g(line)->geometry().line_point().y, 3, 1e-9);
}

// The placement of a set that already knows the set's direction leaves the solve only the shift. Here a line
// on a fixed line and a point on a fixed crossing line give it that, and would let a turn pass for it too.
TEST(NumericSolve, SetWhoseDirectionIsKnownIsOnlyShifted) {
    host h("line x 0 0 1 0\nline a 1 0 0 1\nfix x a\nline m 0 0 1 0\npoint p 1.5 1\nset s m p\n"
           "coincident on_x m x\ncoincident on_a p a");
    g_node& set = *h.g("s");
    partition& part = *set.owner_partition();
    const call_scope call(core_of(part));
    const partition_scope entered(part);
    const position_mode_scope mode(position_mode::solved);
    subproblem sub(&set, gather_scope::restricted);
    subproblem_add_members(sub, set, &h.d("on_x")->first_edge(), &h.d("on_a")->first_edge(), nullptr, true);
    subproblem_prepare(sub);
    sub.owner_direction_known = true;
    ASSERT_EQ(subdiagram_solve(sub, {.realign = true, .restore_first = true}), solve_result::solved);
    EXPECT_EQ(h.g("m")->geometry().line_direction(), (vec2{1, 0}));
    for (const char* tie : {"on_x", "on_a"}) EXPECT_TRUE(h.d(tie)->check_satisfied()) << tie;
}

// A set that one fixed line of its own holds can only slide along that line, whichever way the line runs.
TEST(NumericSolve, SetHeldByAFixedLineOfItsOwnSlidesAlongIt) {
    struct held_case {
        const char* line;
        vec2 along;
        const char* set;
    };
    const held_case cases[] = {
        {"X", {1, 0}, "circle c4 4.5825756949558398 10 1\npoint p6 4.5825756949558398 10\nset s p6 X c4"},
        {"Y", {0, 1}, "circle c4 10 4.5825756949558398 1\npoint p6 10 4.5825756949558398\nset s p6 Y c4"},
    };
    for (const held_case& given : cases) {
        SCOPED_TRACE(given.line);
        host h(std::string("point O 0 0\nline X 0 0 1 0\nline Y 0 0 0 1\nfix O X Y\n") + given.set +
               "\ndistance k O c4 10\nevaluate");
        hold_by_the_fixed_member(h);
        const vec2 start = h.at("c4");
        whole_sketch sub(*h.d("k"));
        for (const char* moved : {"s", "c4", "p6"})
            h.g(moved)->geometry().translate_mode_transform(3 * given.along);
        ASSERT_FALSE(h.d("k")->check_satisfied());
        ASSERT_EQ(subdiagram_solve(sub, {}), solve_result::solved);
        EXPECT_TRUE(h.d("k")->check_satisfied());
        EXPECT_NEAR(cross(h.g("c4")->geometry().generic_point() - start, given.along), 0, 1e-9);
    }
}

// A solve frees the one fixed member of a set for a fixed copy of it tied to it, and the set moves freely
// while the tie holds the member. Afterwards the member is where it was, to the last digit: the set's motion
// had slid the fixed line's own point 494 along it.
TEST(NumericSolve, FixedMemberThatASolveOfItsSetFreedIsLeftWhereItWas) {
    host h("point O 0 0\nline X 0 0 1 0\nline Y 0 0 0 1\nfix O X Y\npoint p4 5.0 1.0\n"
           "line l5 499.0 -10.0 1.0 0.0\nline l6 10.0 -10.0 1.0 0.0\n"
           "line l7 0.0 10.0 -0.6275164692162986 0.7786032884995479\npoint p8 0.0 0.0\npoint p9 10.0 -10.0\n"
           "scalable_set s1 l7 l5 l6\ncoincident k1 l5 p9\nequal_distance k5 Y p9 l7 X\nre_evaluate\n"
           "distance k7 O l5 10.0\nset s10 l5 X p4 p8\ndrag l7 10.0 1e-09 1 relaxation");
    EXPECT_EQ(h.at("X"), (vec2{0, 0}));
    EXPECT_EQ(h.direction("X"), (vec2{1, 0}));
    EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
}

TEST(NumericSolve, JigIsAlwaysTheSameAndNeverShrinksARadius) {
    host h("circle c 0 0 2\npoint p 5 0\nfix p\ndistance k c p 3\nevaluate");
    whole_sketch sub(*h.d("k"));
    ASSERT_TRUE(sub.assemble());
    sub.model_size = 100;
    jig_unknowns(sub, 1);
    const internal_geometry& circle = h.g("c")->geometry();
    EXPECT_LT(distance(circle.generic_point(), {0.2, 0.379238475}), 1e-9);
    EXPECT_NEAR(circle.circle_radius(), 2.44152305, 1e-9);
}

TEST(NumericSolve, ARadiusSlowsDownOnItsWayToZero) {
    engine_core core(0.001, 1000, nullptr);
    const call_scope call(core);
    EXPECT_NEAR(radius_step_fraction(1, -2, false), 0.396, 1e-9);
    EXPECT_NEAR(radius_step_fraction(0.005, -0.01, false), 0.3, 1e-9);
    EXPECT_GE(radius_step_fraction(1, 2, false), 1);
}

// A start that carries a shape along with a moved one takes its offsets only while they leave every radius
// above the floor, or shrink none.
TEST(NumericSolve, AnOffsetIsTakenOnlyWhileItLeavesTheRadiiAboveTheirFloor) {
    host h("circle c 0 0 5\ncircle t 0 0 1e-9\nellipse e 0 0 1 0 5 3\n");
    const call_scope call(core_of(h, "c"));
    const struct {
        const char* node;
        transform motion;
        bool kept;
    } cases[] = {
        {"c", {.offset0 = -4}, true},
        {"c", {.offset0 = 1}, true},
        {"c", {.offset0 = -5.5}, false},
        {"c", {.offset0 = -3, .scale = 0.5}, false},
        {"t", {.offset0 = 1e-10}, true},
        {"t", {.offset0 = -1e-10}, false},
        {"e", {.offset0 = -1, .offset1 = -1}, true},
        {"e", {.offset1 = -3.5}, false},
        {"e", {.offset0 = -6}, false},
        {"e", {.offset0 = -2, .offset1 = -2, .scale = 0.5}, false},
    };
    for (const auto& [node, motion, kept] : cases)
        EXPECT_EQ(keeps_radii_above_floor(*h.g(node), motion), kept) << node << " " << motion.offset0;
}

// The solution is symmetric, and there the rows are dependent: only the jig shows that they are not in
// general.
TEST(NumericSolve, ASpecialStartIsNotTakenForOverDefinition) {
    host h("point F 0 0\npoint G 4 0\npoint H 2 -1\nfix F G H\npoint a 0 5\npoint b 4 5\npoint c 2 8\n"
           "distance fa F a 5\ndistance gb G b 5\ndistance hc H c 9\ndistance ab a b 4\n"
           "distance bc b c 3.605551275463989\ndistance ac a c 3.605551275463989\nevaluate");
    EXPECT_EQ(h.unsolved(), none);
}

TEST(NumericSolve, AnInequalityHoldsOnlyWhenItsBoundIsPassed) {
    for (const auto& [bound, expected] : {std::pair{6.0, 5.0}, {4.5, 4.5}}) {
        host h(hung_triangle);
        h.run("evaluate\nvariable v of ac");
        h.add_relation("limit", {"v"}, {.maximum = bound});
        h.evaluate();
        EXPECT_EQ(h.unsolved(), none);
        EXPECT_NEAR(distance(h.at("a"), h.at("c")), expected, 1e-7);
    }
}

// The corner of a four-bar linkage cannot follow the cursor, and stops where its path comes nearest. That
// path bends tightly; the place is from a sweep of the crank.
TEST(NumericSolve, ADragThatCannotBeMetIsApproached) {
    host h(hung_triangle);
    h.run("evaluate\nerase hc\nevaluate\ndrag c 1 0.5 10");
    EXPECT_EQ(h.unsolved(), none);
    expect_at(h, "c", {6.9684, 7.1295}, 1e-3);
}

// Whichever joint is left where it is, the other cannot reach both of its neighbours.
constexpr const char* short_linkage = R"(
    point F 0 0
    point G 10 0
    fix F G
    point a 0 4
    point b 6 5
    distance fa F a 4
    distance ab a b 6.082762530298219
    distance gb G b 6.4031242374328485
    evaluate
    change ab 3.5
    change gb 3.5
)";

TEST(GrowthSearch, MovesSolvedNeighboursToPlaceANodeThatFailed) {
    host h(short_linkage);
    h.evaluate();
    EXPECT_EQ(h.unsolved(), none);
    EXPECT_TRUE(core_of(h, "a").last_chance_used);
    EXPECT_NEAR(distance(h.at("a"), h.at("b")), 3.5, 1e-8);
    EXPECT_NEAR(distance(h.at("G"), h.at("b")), 3.5, 1e-8);
    EXPECT_NEAR(distance(h.at("F"), h.at("a")), 4, 1e-8);
}

TEST(GrowthSearch, SolvesAgainWhatHangsOnTheMovedNeighbours) {
    host h(short_linkage);
    h.run("point p -3 8\ndistance ap a p 5\npoint q 6 9\ndistance bq b q 4\nevaluate");
    EXPECT_EQ(h.unsolved(), none);
    EXPECT_NEAR(distance(h.at("a"), h.at("p")), 5, 1e-8);
    EXPECT_NEAR(distance(h.at("b"), h.at("q")), 4, 1e-8);
}

TEST(GrowthSearch, GivesUpWhenSwitchedOffOrOutOfReach) {
    host off(short_linkage), hopeless(short_linkage);
    off.solver().set_option(RKN_OP_EVAL_RESOLVE_NOT_CONSISTENT_OFF);
    hopeless.run("change gb 1");
    for (host* h : {&off, &hopeless}) {
        h->evaluate();
        EXPECT_NE(h->unsolved(), none);
        EXPECT_FALSE(core_of(*h, "a").last_chance_used);
    }
}

// A spline from a to c tangent to a line l that a keeps 3 from, with a in a scalable set beside a line m. The
// set is placed after l, so while l is sought the copy of a in the set is not yet placed: the search moves
// a alone, and the set follows it afterwards.
constexpr const char* spline_end_in_a_scalable_set = R"(
    line l 8 8 1 1
    line m 1 -8 4 -8
    point b 2 6
    point c -2 3
    point a -9 2
    spline s 2 a b c
    scalable_set g a m
    distance k1 a l 3
    tangent k2 s l
)";

TEST(GrowthSearch, MovesANodeWhoseCopyInASetIsPlacedAfterIt) {
    for (const bool held_set_line : {false, true}) {
        SCOPED_TRACE(held_set_line ? "m fixed" : "m free");
        host h(spline_end_in_a_scalable_set);
        if (held_set_line) h.run("fix m");
        const vec2 a0 = h.at("a"), m0 = h.at("m");
        h.evaluate();
        EXPECT_EQ(h.unsolved(), none);
        EXPECT_TRUE(core_of(h, "a").last_chance_used);
        for (const char* node : {"l", "a", "b", "c", "s", "g"}) EXPECT_EQ(h.status(node), "G_UNDER_DEFINED");

        const vec2 origin = h.at("l"), along = h.direction("l");
        const auto off_l = [&](const char* point) { return cross(along, h.at(point) - origin); };
        EXPECT_NEAR(std::abs(off_l("a")), 3, 1e-8);
        // The quadratic of its control points' distances from l has a double root where it touches.
        EXPECT_NEAR(off_l("b") * off_l("b"), off_l("a") * off_l("c"), 1e-7);
        expect_at(h, "b", {2, 6});
        expect_at(h, "c", {-2, 3});
        EXPECT_GT(distance(h.at("a"), a0), 1);

        // A point and a line keep nothing of each other that a similarity could not change, so m either
        // stays where it is held or goes along with a.
        const vec2 m_wanted = held_set_line ? m0 : m0 + (h.at("a") - a0);
        expect_at(h, "m", m_wanted);
        EXPECT_LT(distance(h.direction("m"), unit(vec2{4, -8})), 1e-12);
        EXPECT_EQ(h.status("m"), held_set_line ? "G_FIXED" : "G_UNDER_DEFINED");
    }
}

} // namespace
} // namespace rkn::test
