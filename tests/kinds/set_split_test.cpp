// A set that its members' ties place at two anchors is split there, solved as the anchors are, and carried
// onto them.
#include "support/host.h"
#include "support/near.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace rkn::test {
namespace {

// A frozen member of a free set keeps its place in the set, not in the world, so when it leaves the set at
// an anchor it goes where the set goes. f lies on L and a at 2 from M; p, on both f and b, asks what the set
// cannot give and is left over defined.
TEST(SetSplit, AFrozenMemberThatLeavesAtAnAnchorGoesWithItsSet) {
    for (const bool evaluated_before : {false, true}) {
        SCOPED_TRACE(evaluated_before);
        host h("point a -4 -1 \n point f -10 -4 \n point b -4 -8 \n line L -7 -7 3 -8 \n line M -4 -4 0 1 \n"
               "point p 4 4 \n fix L M \n coincident fl f L \n coincident pb p b \n coincident pf p f");
        h.solver().freeze(h.g("f"));
        h.run("set s f a b");
        if (evaluated_before) h.run("evaluate minimum_move");
        h.run("distance am a M 2 \n evaluate");
        EXPECT_NEAR(distance(h.at("f"), h.at("a")), std::hypot(6, 3), 1e-7);
        EXPECT_NEAR(distance(h.at("f"), h.at("b")), std::hypot(6, 4), 1e-7);
        EXPECT_NEAR(distance(h.at("a"), h.at("b")), 7, 1e-7);
        EXPECT_NEAR(cross(h.at("f") - h.at("L"), h.direction("L")), 0, 1e-7);
        EXPECT_NEAR(std::abs(h.at("a").x + 4), 2, 1e-7);
        EXPECT_EQ(h.status("fl"), "D_SOLVED");
        EXPECT_EQ(h.status("am"), "D_SOLVED");
    }
}

// A frozen member of a free set is frozen against its set only: in the world it is as free as the set, in an
// evaluation, a move and a drag alike. So wherever the set is split, at one anchor, at two or at members that
// lie at one place, the frozen member goes with its set, the whole figure ends where it ends with the member
// free, and the member is still frozen. f lies on the circle c that the host moves; at two anchors a is also
// 6 from the fixed line m; at one place, the lines l1 and l2 of the set are held from m1 and m2. In the
// figure that the fuzzer found, n3 on the circle n6 lay on n5 when the set was made.
TEST(SetSplit, AFrozenMemberGoesWithItsSetInMovesAndDrags) {
    const struct {
        const char* name;
        const char* sketch;
        const char* moved;
        std::vector<std::string> members; // the frozen one first
    } figures[] = {
        {"one anchor",
         "point f 0 0 \n point a 4 0 \n point b 0 3 \n circle c 1 0 1 \n coincident k f c \n set s f a b",
         "c",
         {"f", "a", "b"}},
        {"two anchors",
         "point f 0 0 \n point a 4 0 \n point b 0 3 \n circle c 1 0 1 \n line m 10 -5 0 1 \n fix m \n"
         "coincident k f c \n distance d a m 6 \n set s f a b",
         "c",
         {"f", "a", "b"}},
        {"one place",
         "point f 0 0 \n point a 0 3 \n line l1 0 1 1 0 \n line l2 0 -1 1 0 \n parallel p l1 l2 \n"
         "line m1 0 5 1 0 \n line m2 0 -5 1 0 \n fix m1 m2 \n distance d1 l1 m1 4 \n distance d2 l2 m2 4 \n"
         "circle c 1 0 1 \n coincident k f c \n set s f a l1 l2",
         "c",
         {"f", "a", "l1"}},
        {"found",
         "point n1 -8 4 \n line n2 -8 5 8 -9 \n point n3 -8 2 \n line n4 1 -1 0 3 \n point n5 1 9 \n"
         "circle n6 5 0 5 \n point n7 -8 7 \n coincident n8 n3 n6 \n coincident n9 n3 n5 \n"
         "distance n11 n7 n4 4 \n radius n13 n6 1 \n fix n1",
         "n6",
         {"n3", "n5", "n7"}},
    };
    for (const auto& figure : figures)
        for (const bool drag : {false, true}) {
            SCOPED_TRACE(std::string(figure.name) + (drag ? ", drag" : ", move"));
            std::vector<vec2> free_ends;
            for (const bool frozen : {false, true}) {
                host h(figure.sketch);
                if (frozen) h.solver().freeze(h.g(figure.members[0]));
                if (figure.name == std::string("found")) {
                    g_node* moved = h.g("n1");
                    double matrix[3][3] = {{1, 0, -7}, {0, 1, -5}, {0, 0, 1}}, no_change = 0;
                    double(*matrices[])[3] = {matrix};
                    h.solver().move_and_evaluate(1, &moved, matrices, &no_change, &no_change,
                                                 RKN_STANDARD_SOLVE);
                    h.run("set n17 n7 n3 n5 \n coincident n18 n1 n2 \n evaluate weighted \n re_evaluate "
                          "standard");
                } else {
                    h.evaluate();
                }
                std::vector<double> apart;
                for (std::size_t i = 0; i < 3; ++i)
                    apart.push_back(distance(h.at(figure.members[i]), h.at(figure.members[(i + 1) % 3])));
                if (drag) {
                    h.run(std::string("drag ") + figure.moved + " -3 3 2 weighted");
                } else {
                    g_node* moved = h.g(figure.moved);
                    double matrix[3][3] = {{1, 0, -3}, {0, 1, 3}, {0, 0, 1}};
                    double(*matrices[])[3] = {matrix};
                    h.solver().move_and_evaluate(1, &moved, matrices, nullptr, nullptr, RKN_STANDARD_SOLVE);
                }
                for (std::size_t i = 0; i < 3; ++i)
                    EXPECT_NEAR(distance(h.at(figure.members[i]), h.at(figure.members[(i + 1) % 3])),
                                apart[i], 1e-7);
                if (figure.name == std::string("found")) {
                    if (frozen) {
                        EXPECT_EQ(h.status(figure.members[0]), "G_FROZEN");
                    }
                    continue;
                }
                if (!frozen) {
                    for (std::size_t i = 0; i < 3; ++i) free_ends.push_back(h.at(figure.members[i]));
                    continue;
                }
                for (std::size_t i = 0; i < 3; ++i)
                    EXPECT_TRUE(lies_at(h.at(figure.members[i]), free_ends[i], 1e-7)) << figure.members[i];
                EXPECT_EQ(h.status(figure.members[0]), "G_FROZEN");
            }
        }
}

// At one anchor the walk brings the set onto the frozen member that left it, and must not carry that member
// on too: in the figure that the fuzzer found, f lies on g in the set, so the walk reached f again through g
// and f ended twice as far as the set went. The coincidence between members changes nothing of the answer.
TEST(SetSplit, AFrozenMemberThatLeavesAtOneAnchorIsNotCarriedOnThroughAnotherMember) {
    std::vector<vec2> ends;
    for (const bool coincide : {false, true}) {
        SCOPED_TRACE(coincide);
        host h("point f -10 -10 \n point g -10 -10 \n circle o -2.718 -3.146 7 \n circle c -8 3 2 \n"
               "set s f c g \n distance d o f 3");
        h.solver().freeze(h.g("f"));
        h.run("variable v of d");
        h.add_relation("least", {"v"}, {.minimum = 8});
        if (coincide) h.run("coincident fg f g");
        h.evaluate();
        EXPECT_TRUE(lies_at(h.at("f"), h.at("g"), 1e-7));
        EXPECT_NEAR(distance(h.at("f"), h.at("c")), std::hypot(2, 13), 1e-7);
        EXPECT_EQ(h.status("f"), "G_FROZEN");
        EXPECT_EQ(h.status("least"), "D_SOLVED");
        const std::string names[] = {"f", "c", "o"};
        for (std::size_t i = 0; i < 3; ++i) {
            if (!coincide)
                ends.push_back(h.at(names[i]));
            else
                EXPECT_TRUE(lies_at(h.at(names[i]), ends[i], 1e-7)) << names[i];
        }
    }
}

// Members that lie at one place leave the set together at one anchor, and outside it a tie keeps them on one
// spot. In the figure that the fuzzer found, the inequality on the length from n5 to n1 made the solve hold
// the dragged n1 in place, the held freedoms of n1 went over to n2 as its unknowns, and n2 moved on alone to
// 0.03 from n1.
TEST(SetSplit, MembersOnOneSpotThatLeaveAtOneAnchorStayTogether) {
    for (const char* mode : {"standard", "minimum_move", "relaxation"}) {
        SCOPED_TRACE(mode);
        host h("point n1 -10 -10 \n point n2 -10 -10 \n ellipse n4 -4 5 1 -10 6 7 \n point n5 -8 -6 \n"
               "line n7 6 -7 3 7 \n set n9 n1 n7 n2 \n distance n10 n5 n1 3 \n drag n4 -8 -5 2 standard \n"
               "variable n15 of n10");
        h.add_relation("n17", {"n15"}, {.minimum = 8});
        h.run("distance n23 n4 n2 0 \n coincident n26 n4 n2 \n drag n1 -6 5 1 " + std::string(mode));
        EXPECT_TRUE(lies_at(h.at("n1"), h.at("n2"), 1e-7));
        EXPECT_GE(distance(h.at("n5"), h.at("n1")), 8 - 1e-7);
    }
}

// A fixed circle that the host moves and gives a new radius takes along the ellipse whose distance from it is
// a variable held above 7: the ellipse leaves its set at that tie, and the set follows it. The new radius is
// the circle's own: the ellipse and the set keep their sizes and their shape.
TEST(SetSplit, AMemberThatFollowsAFixedCircleGivenANewRadiusKeepsItsSize) {
    for (const double radius : {0.0, 1.5}) {
        SCOPED_TRACE(radius);
        host h("circle c -8 -2 3 \n point p -9 5 \n ellipse e 5 5 1 9 8 4 \n line l -6 -7 2 -1 \n fix c \n"
               "distance d c e 0 \n variable v of d \n set s e p l");
        h.add_relation("least", {"v"}, {.minimum = 7});
        h.evaluate();
        const double apart = distance(h.at("e"), h.at("p")), turn = cross(h.direction("e"), h.direction("l"));
        g_node* circle = h.g("c");
        double motion[3][3] = {{1, 0, 1}, {0, 1, -10}, {0, 0, 1}}, sizes[] = {radius}, no_change[] = {0};
        double(*motions[])[3] = {motion};
        EXPECT_NE(h.solver().move_and_evaluate(1, &circle, motions, sizes, no_change, RKN_STANDARD_SOLVE),
                  RKN_M_AND_E_FAILED);
        EXPECT_NEAR(h.radius("c"), radius, 1e-9);
        EXPECT_NEAR(h.radius("e"), 8, 1e-9);
        EXPECT_NEAR(h["e"].minor_radius, 4, 1e-9);
        EXPECT_NEAR(distance(h.at("e"), h.at("p")), apart, 1e-7);
        EXPECT_NEAR(cross(h.direction("e"), h.direction("l")), turn, 1e-7);
        EXPECT_EQ(h.status("least"), "D_SOLVED");
    }
}

// A scalable set held by a fixed line and tied at a point is split at the two, and grows onto the point
// wherever the point is placed: p is on no place of its fixed line Y that the circle's set can reach, so p
// goes onto c and its set grows or shrinks about l. Which set is split first follows from the order in which
// they were made, and in every mode and either order p ends on c, and each set keeps its shape.
TEST(SetSplit, AScalableSetSplitAtALineAndAPointGrowsOntoThePointWhateverTheOrderOfItsSets) {
    const std::string circle_set = "scalable_set s c Y \n", point_set = "scalable_set t p l \n";
    for (const bool circle_first : {true, false}) {
        for (const char* mode : {"standard", "minimum_move", "relaxation", "weighted"}) {
            SCOPED_TRACE(std::string(circle_first ? "circle's set first, " : "point's set first, ") + mode);
            host h("line Y 0 0 0 1 \n line l 50 0 0 1 \n circle c 20 5 5 \n point p 0 0 \n fix Y l \n" +
                   (circle_first ? circle_set + point_set : point_set + circle_set) + "coincident k c p \n" +
                   "evaluate " + mode);
            EXPECT_EQ(h.status("k"), "D_SOLVED");
            EXPECT_NEAR(distance(h.at("p"), h.at("c")), h.radius("c"), 1e-7);
            EXPECT_NEAR(h.at("c").x / h.radius("c"), 4, 1e-9);
            EXPECT_LT(h.at("p").x, 50);
            EXPECT_TRUE(lies_at(h.at("Y"), {0, 0}));
            EXPECT_TRUE(lies_at(h.at("l"), {50, 0}));
        }
    }
}

} // namespace
} // namespace rkn::test
