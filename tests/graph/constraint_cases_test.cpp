// Constraints whose meaning lies in their own nodes: a directed distance, a symmetry of circles, a variable
// on a distance, an equal distance between circles measured at the host's points, and the codes by which two
// circles' arrangement is kept, and the sides of the parallel that a distance between lines implies.

#include "graph/constraints/d_node.h"
#include "graph/dimensions/sign_code.h"
#include "support/figure.h"
#include "support/host.h"
#include "support/near.h"

#include <tuple>

namespace rkn::test {
namespace {

const std::vector<std::string> none;

TEST(DirectedDistance, KeepsItsFixedDirectionThroughChanges) {
    host h("point a 0 0 \n fix a \n point b 3 4 \n distance d a b 5 along 1 0 \n evaluate");
    EXPECT_TRUE(lies_at(h.at("b"), {5, 4}));
    EXPECT_EQ(h.unsolved(), none);
    h.run("change d 7 \n re_evaluate");
    EXPECT_TRUE(lies_at(h.at("b"), {7, 4}));
    h.run("change d 2 \n evaluate");
    EXPECT_TRUE(lies_at(h.at("b"), {2, 4}));
    EXPECT_EQ(h.unsolved(), none);
}

TEST(Symmetry, MirrorsAFixedCircleOntoAFreeOne) {
    host h("line axis 0 0 0 1 \n circle fixed -3 0 1 \n fix axis fixed \n circle free 2 1 2 \n"
           "symmetric s fixed free axis \n evaluate");
    EXPECT_TRUE(lies_at(h.at("free"), {3, 0}));
    EXPECT_NEAR(h.radius("free"), 1, 1e-9);
    EXPECT_EQ(h.status("free"), "G_WELL_DEFINED");
}

TEST(DistanceVariable, StartsWithTheSignThatTheHostAsks) {
    host h("point a 0 0 \n point b 4 0 \n fix a \n distance d a b 4 \n");
    h.replace_callbacks([](RKN_frustum_functions& f) {
        f.variable_dist_start_sign = [](void*) { return RKN_VDIST_NEGATIVE; };
    });
    h.run("variable x of d \n evaluate");
    EXPECT_NEAR(h.value("x"), -4, 1e-9);
    h.run("equation e 10 2 x \n evaluate");
    EXPECT_NEAR(h.value("x"), -5, 1e-9);
    EXPECT_NEAR(distance(h.at("a"), h.at("b")), 5, 1e-9);
}

// Between two circles the host says where on each the distance is measured; the library measures there and
// tells the host where those points went. Disabled while an equal distance with a circle at either end comes
// out not consistent, with the host's points or without them.
TEST(EqualDistance, BetweenCirclesMeasuresAtThePointsTheHostGives) {
    const struct {
        const char* sides;
        vec2 on_c, on_d;
        double centre; // of d, along the x axis, once the gap is as long as a to b
        vec2 reported_on_d;
    } cases[] = {
        {"facing", {1, 0}, {4, 0}, 8, {7, 0}},
        {"far sides", {-1, 0}, {6, 0}, 4, {5, 0}},
    };
    for (const auto& one : cases) {
        host h("circle c 0 0 1 \n circle d 5 0 1 \n point m 5 0 \n line x 0 0 1 0 \n point a 0 10 \n"
               "point b 6 10 \n fix c x a b \n radius r d 1 \n concentric n m d \n coincident o m x");
        h.constrain("k", RKN_EQUAL_DISTANCE, {"c", "d", "a", "b"}, 0,
                    {.pair_help_points = {{{&h["c"], &h["d"]}, one.on_c}, {{&h["d"], &h["c"]}, one.on_d}}});
        h.run("evaluate");
        EXPECT_EQ(h.unsolved(), none) << one.sides;
        EXPECT_TRUE(lies_at(h.at("d"), {one.centre, 0})) << one.sides;
        const auto& reported = h.more("k").pair_help_points;
        EXPECT_TRUE(lies_at(reported.at({&h["c"], &h["d"]}), one.on_c)) << one.sides;
        EXPECT_TRUE(lies_at(reported.at({&h["d"], &h["c"]}), one.reported_on_d)) << one.sides;
    }
}

TEST(SignCode, NamesHowTwoCirclesLie) {
    const struct {
        double apart;
        sign_code expected;
    } cases[] = {
        {5, circle_pair::apart},
        {3.5, circle_pair::crossing},
        {2.5, circle_pair::second_centre_inside},
        {1, circle_pair::second_inside},
    };
    for (const auto& one : cases)
        EXPECT_EQ(circle_pair_configuration({0, 0}, {one.apart, 0}, 3, 1), one.expected) << one.apart;
}

TEST(SignCode, GivesBackTheSignsThatItWasMadeOf) {
    for (int first : {-1, 1})
        for (int second : {-1, 1})
            for (int third : {-1, 1}) {
                const sign_triple signs{first, second, third};
                for (const sign_code code : {sign_code::table(signs), sign_code::flagged(signs)}) {
                    const sign_triple back = code.signs();
                    EXPECT_EQ(std::tuple(back.first, back.second, back.third),
                              std::tuple(first, second, third))
                        << code.value;
                }
            }
    for (const std::uint32_t unknown : {0u, 9u, 63u}) {
        const sign_triple neutral = sign_code{unknown}.signs();
        EXPECT_EQ(std::tuple(neutral.first, neutral.second, neutral.third), std::tuple(0, 0, 1)) << unknown;
    }
}

// The parallel comes with the sign of the lines' orientation, recorded as the initial one too.
TEST(SignCode, TheParallelImpliedBetweenTwoLinesTakesTheirOrientation) {
    const struct {
        const char* second;
        std::uint32_t sign;
        bool drawn_parallel;
    } cases[] = {
        {"1 0", 1, true},
        {"-1 0", 2, true},
        {"0.6 -0.8", 3, false},
        {"-0.6 -0.8", 4, false},
    };
    for (const auto& one : cases) {
        figure fig(std::string("line l 0 0 1 0; line m 0 5 ") + one.second + "; distance l m 5");
        const d_node* parallel = nullptr;
        for (d_node& constraint : fig.part().internal_constraint_list)
            if (constraint.is(d_type::parallel)) parallel = &constraint;
        ASSERT_TRUE(parallel) << one.second;
        EXPECT_EQ(parallel->sign, chirality_sign{sign_code{one.sign}}) << one.second;
        EXPECT_EQ(parallel->stored_sign, parallel->sign) << one.second;
        EXPECT_EQ(parallel->drawn_parallel, one.drawn_parallel) << one.second;
        EXPECT_FALSE(parallel->drawn_square) << one.second;
    }
}

TEST(Spline, AStraightOneOfTwoPointsHasNoCorners) {
    host h("point a 0 0 \n point b 1 0 \n spline s 1 a b");
    int count = -1;
    double parameters[4] = {};
    h.solver().spline_discontinuities(h.g("s"), 1, &count, parameters);
    EXPECT_EQ(count, 0);
}

} // namespace
} // namespace rkn::test
