// Sets, scalable sets and patterns follow a drag as one body, measured from where their members end up.
#include "support/figure.h"
#include "support/host.h"
#include "support/near.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rkn::test {
namespace {

// A set on a line slides as one body; a scalable set with one member held at a fixed point grows about it
// when another member is dragged away.
TEST(GroupDrag, SetsMoveAsOneBody) {
    const struct {
        const char* sketch;
        vec2 a, b, k;
        double radius;
    } cases[] = {
        {"line X 0 0 1 0 \n fix X \n point a 1 0 \n point b 5 0 \n circle k 3 2 1 \n set s a b k \n"
         "coincident on_a a X \n coincident on_b b X \n evaluate \n drag s 2 0 4",
         {3, 0},
         {7, 0},
         {5, 2},
         1},
        {"point O 0 0 \n fix O \n point a 1 0 \n point b 3 0 \n circle k 2 1 0.5 \n scalable_set s a b k \n"
         "coincident on_a a O \n evaluate \n drag b 2 0 4",
         {0, 0},
         {4, 0},
         {2, 2},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sketch);
        host h(c.sketch);
        EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
        EXPECT_TRUE(lies_at(h.at("a"), c.a, 1e-7));
        EXPECT_TRUE(lies_at(h.at("b"), c.b, 1e-7));
        EXPECT_TRUE(lies_at(h.at("k"), c.k, 1e-7));
        EXPECT_NEAR(h.radius("k"), c.radius, 1e-9);
    }
}

TEST(GroupDrag, ALinearPatternKeepsItsPitchEqual) {
    host h("line X 0 0 1 0 \n fix X \n circle h0 5 5 1 \n fix h0 \n circle h1 14 5.5 1.2 \n"
           "circle h2 24 4.5 0.9 \n pattern row X \n patterned p1 h0 h1 row 1 \n patterned p2 h1 h2 row 1 \n"
           "evaluate");
    const double before = h.at("h1").x;
    h.run("drag h1 3 0 3");
    EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
    EXPECT_NEAR(h.at("h1").x, before + 3, 1e-7);
    for (const char* hole : {"h1", "h2"}) {
        EXPECT_NEAR(h.at(hole).y, 5, 1e-7) << hole;
        EXPECT_NEAR(h.radius(hole), 1, 1e-9) << hole;
    }
    EXPECT_NEAR(h.at("h2").x - h.at("h1").x, h.at("h1").x - h.at("h0").x, 1e-7);
}

// Two rigid splines share a control point: the second's set holds it through a stand-in, which a split of
// the set in a drag merges back. The spline still named the stand-in as its control point once it was gone,
// and the drag read it (a crash). Both splines are held by their fixed points, so nothing moves.
TEST(GroupDrag, RigidSplinesThatShareAControlPointStayWhereTheirFixedPointsHoldThem) {
    for (const char* drag :
         {"drag c 0.7 0.4 1 standard", "drag b 0.7 0.4 1 weighted", "drag c 0.7 0.4 2 weighted"}) {
        figure drawn(
            "point a 0 0; point b 2 4; point c 6 4; point d 8 0; rigid_spline s a b c d; point f 10 -4; "
            "point g 14 -4; point h 16 0; rigid_spline r d f g h; pin_tangent r s 1 0; fix a d");
        host& h = drawn.sketch();
        h.evaluate();
        h.run(drag);
        EXPECT_EQ(h.at("b"), (vec2{2, 4})) << drag;
        EXPECT_EQ(h.at("c"), (vec2{6, 4})) << drag;
        EXPECT_EQ(h.at("d"), (vec2{8, 0})) << drag;
    }
}

// The points of a rigid spline lie in one rigid set, which its two fixed points hold. A drag of another point
// in any mode leaves it where it is and reads it as the set reads; a weighted drag tied the point near where
// it was dragged, and a set with no freedom left for the tie read over defined.
TEST(GroupDrag, APointOfARigidSplineThatItsFixedPointsHoldStaysWhereItIsInEveryMode) {
    for (const char* mode : {"standard", "minimum_move", "relaxation", "weighted"}) {
        figure drawn("point a 0 0; point b 2 4; point c 6 4; point d 8 0; rigid_spline s a b c d; fix a d");
        host& h = drawn.sketch();
        h.evaluate();
        h.run(std::string("drag b 0.7 0.4 2 ") + mode);
        EXPECT_EQ(h.at("b"), (vec2{2, 4})) << mode;
        EXPECT_EQ(h.at("c"), (vec2{6, 4})) << mode;
        for (const char* node : {"b", "c", "s"})
            EXPECT_EQ(h.status(node), "G_UNDER_DEFINED") << node << ", " << mode;
    }
}

// A free spline leaves its tangent pinned to a rigid one that shares its end, or has its end on it, and whose
// set is held by a fixed point. The rule that keeps the set's shape lays help lines through its members, some
// through the stand-in of the shared point, which a merge in the drag absorbs: the help line was then placed
// from the freed stand-in (a crash). Nothing moves the fixed point.
TEST(GroupDrag, HelpLinesOfASplineSetFollowAStandInThatAMergeAbsorbs) {
    for (const char* second : {"spline r 3 d f g h", "spline r 3 e f g h; on d e"})
        for (const char* contact : {"pin_tangent r s 1 0", "slide_tangent r s 1", "pin_direction r s 1 0"})
            for (const char* drag : {"drag b 0.7 0.4 2 minimum_move", "drag h 0.7 0.4 2 weighted",
                                     "drag c 0.7 0.4 2 relaxation", "drag b 0.7 0.4 2 standard"}) {
                figure drawn(
                    std::string("point a 0 0; point b 2 4; point c 6 4; point d 8 0; point e 8 0; "
                                "rigid_spline s a b c d; point f 10 -4; point g 14 -4; point h 16 0; ") +
                    second + "; " + contact + "; set q a b c d; fix a");
                host& h = drawn.sketch();
                h.evaluate();
                h.run(drag);
                EXPECT_EQ(h.at("a"), (vec2{0, 0})) << second << ", " << contact << ", " << drag;
            }
}

// A fixed spline has a rigid one's end on its own and the rigid one's tangent sliding along it. The rigid
// spline's points sit in its set's list: a split reached them from the contacts but not the set, so they
// followed the set into another part while the contacts stayed behind; that part's stand-ins then took the
// contacts with them, and the teardown read them (a crash). Drags in minimum move and a weighted one regroup
// the parts before the teardown.
TEST(GroupDrag, ASplineOnARigidOneSurvivesDragsInMixedModesAndTeardown) {
    for (const char* held : {"spline s 3 a b c d", "rigid_spline s a b c d", "scalable_spline s a b c d"}) {
        figure drawn(std::string("point a 0 0; point b 2 4; point c 6 4; point d 8 0; point e 8 0; ") + held +
                     "; point f 10 -4; point g 14 -4; point h 16 0; rigid_spline r e f g h; on d e; "
                     "slide_tangent r s 1; fix s");
        host& h = drawn.sketch();
        h.evaluate();
        for (const char* drag : {"drag b 0.7 0.4 2 minimum_move", "drag h 0.7 0.4 2 minimum_move",
                                 "drag c 0.7 0.4 2 minimum_move", "drag c 0.7 0.4 2 weighted"})
            h.run(drag);
        EXPECT_EQ(h.at("a"), (vec2{0, 0})) << held;
    }
}

// A failure early in a drag's pass puts a scalable set and its free members back where they were and
// reports them not changed; the set, met again further down the pass, must not then move them. In the
// first sketch s5 would scale p4 about the origin, in the second s1 would carry p3 and p5.
TEST(GroupDrag, AScalableSetThatAFailurePutBackStaysWhereItIsReported) {
    const struct {
        const char* sketch;
        const char* drag;
        std::vector<std::string> kept;
    } cases[] = {
        {"point O 0 0 \n line X 0 0 1 0 \n line Y 0 0 0 1 \n point p3 -1.5822144224900612 1e-09 \n"
         "point p4 45.28632038239708 10 \n line l5 0 499 1 0 \n circle c6 1 -49.234049622912956 5 \n"
         "circle c7 1 -49.234049622912956 1 \n fix O X Y \n scalable_set s1 c7 X O c6 \n"
         "scalable_set s5 X O p4 \n radius k4 c6 0 \n coincident k5 p4 p3 \n equal_distance k7 p4 l5 c6 p3",
         "drag l5 499 -10 1 standard",
         {"p3", "p4"}},
        {"point O 0 0 \n line X 0 0 1 0 \n line Y 0 0 0 1 \n point p3 0 0 \n point p4 1 5 \n point p5 1 5 \n"
         "point p6 1 5 \n circle c7 499 43.14286542063908 11.368401567708894 \n"
         "line l9 5 10 0.4061201471195166 -0.9138196901487855 \n fix O X Y \n scalable_set s0 O Y X p4 \n"
         "scalable_set s1 p3 p5 c7 \n fix c7 \n coincident k4 l9 p4 \n distance k7 p3 l9 1 \n"
         "coincident k12 p6 p4",
         "drag c7 -26.75646653726845 10 1 minimum_move",
         {"p3", "p5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sketch);
        host h(c.sketch);
        std::vector<vec2> before;
        for (const std::string& name : c.kept) before.push_back(h.at(name));
        h.run(c.drag);
        for (std::size_t k = 0; k < before.size(); ++k) {
            ASSERT_EQ(h.status(c.kept[k]), "G_NOT_CHANGED") << c.kept[k];
            EXPECT_TRUE(lies_at(h.at(c.kept[k]), before[k], 1e-9)) << c.kept[k];
        }
    }
}

} // namespace
} // namespace rkn::test
