// A point through which a spline is made to pass keeps its own freedom: the spline follows it.
#include "graph/constraints/d_node.h"
#include "graph/g_node.h"
#include "support/host.h"
#include "support/near.h"
#include "support/splines.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace rkn::test {
namespace {

TEST(SplineDefiningPoint, TakesItsDimensionsAndTheSplineFollows) {
    const struct {
        const char* what;
        const char* dimensions;
        std::vector<std::tuple<const char*, double>> distances; // from the point `a`
        const char* status;
        const char* spline_status;
    } cases[] = {
        {"no dimension", "", {}, "G_UNDER_DEFINED", "G_UNDER_DEFINED"},
        {"to another fixed point", "distance k a f 4", {{"f", 4}}, "G_UNDER_DEFINED", "G_UNDER_DEFINED"},
        {"that holds as drawn", "distance k a f 5", {{"f", 5}}, "G_UNDER_DEFINED", "G_UNDER_DEFINED"},
        {"to a point the spline also passes through",
         "distance k a c 7",
         {{"c", 7}},
         "G_UNDER_DEFINED",
         "G_UNDER_DEFINED"},
        {"two that fix it",
         "distance k a f 4 \n distance j a g 5",
         {{"f", 4}, {"g", 5}},
         "G_WELL_DEFINED",
         "G_WELL_DEFINED"},
        // With all its points known the spline is placed through them and is fully defined.
        {"none, the point being fixed", "fix a", {}, "G_FIXED", "G_WELL_DEFINED"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host h("point a 0 0 \n point m 4 4 \n point c 8 0 \n fix m c \n point f 0 -5 \n point g 3 -5 \n fix "
               "f g");
        add_quadratic_through(h, "s", {"a", "m", "c"});
        h.run(std::string(c.dimensions) + " \n evaluate");

        EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
        EXPECT_EQ(h.status("a"), c.status);
        EXPECT_EQ(h.status("s"), c.spline_status);
        for (const auto& [other, value] : c.distances)
            EXPECT_NEAR(distance(h.at("a"), h.at(other)), value, 1e-8) << other;
        // The coincidences that the engine makes for the spline's points are not named to the host.
        for (const half_edge& edge : h.g("s")->all_edges())
            EXPECT_TRUE(status_is_solved(edge.constraint().status()))
                << static_cast<int>(edge.constraint().type());
        EXPECT_TRUE(lies_at(h.on_curve("s", 0).point, h.at("a"), 1e-8));
        EXPECT_TRUE(lies_at(h.on_curve("s", 0.5).point, h.at("m"), 1e-8));
        EXPECT_TRUE(lies_at(h.on_curve("s", 1).point, h.at("c"), 1e-8));
    }
}

// A second point held at the same place of the spline as one of its points is that point: it goes where the
// point is, and the sketch is not over defined for the engine's knowing it.
TEST(SplineDefiningPoint, APointAtItsPlaceIsThatPoint) {
    for (const bool fixed : {false, true}) {
        SCOPED_TRACE(fixed ? "the spline's point fixed" : "the spline's point free");
        const char* defined = fixed ? "G_WELL_DEFINED" : "G_UNDER_DEFINED";
        host h(std::string("point a 0 0 \n point m 4 4 \n point c 8 0 \n point q 3.5 4.5 \n fix a c") +
               (fixed ? " m" : ""));
        add_quadratic_through(h, "s", {"a", "m", "c"});
        h.constrain("on_m", RKN_COINCIDENT, {"m", "s"}, 0, at_parameter(h, "s", 0.5));
        h.constrain("on_q", RKN_COINCIDENT, {"q", "s"}, 0, at_parameter(h, "s", 0.5));
        ASSERT_TRUE(equal_parameter(h, "same", "s", "on_m", "on_q").as<d_node>());
        h.run("evaluate");

        EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
        EXPECT_EQ(h.status("m"), fixed ? "G_FIXED" : defined);
        EXPECT_EQ(h.status("q"), defined);
        EXPECT_EQ(h.status("s"), defined);
        EXPECT_TRUE(lies_at(h.at("m"), {4, 4}, 1e-12));
        EXPECT_TRUE(lies_at(h.at("q"), {4, 4}, 1e-8));
        EXPECT_TRUE(lies_at(h.on_curve("s", 0.5).point, {4, 4}, 1e-8));
    }
}

// n is drawn through a, b and c; u through fixed points, and it touches n where they meet. A point on u at
// the contact that also lies on n is their point of contact, so it lies on n where n touches u.
TEST(SplineDefiningPoint, APointOnBothAtTheContactOfTwoSplinesIsTheContact) {
    host h("point a 0 0 \n point b 5 3 \n point c 10 0 \n point d 0 8 \n point e 5 4 \n point f 10 8 \n"
           "point p 5.5 4.2 \n fix a c d e f");
    ASSERT_EQ(add_quadratic_through(h, "n", {"a", "b", "c"}), RKN_BS_STATUS_OK);
    ASSERT_EQ(add_quadratic_through(h, "u", {"d", "e", "f"}), RKN_BS_STATUS_OK);
    h.constrain("t", RKN_TANGENT, {"n", "u"}, 0, {.help_parameters = {{&h["n"], 0.5}, {&h["u"], 0.5}}});
    h.constrain("on_u", RKN_COINCIDENT, {"p", "u"}, 0, {.help_parameters = {{&h["u"], 0.5}}});
    h.constrain("on_n", RKN_COINCIDENT, {"p", "n"}, 0, {.help_parameters = {{&h["n"], 0.55}}});
    h.evaluate();
    EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
    EXPECT_TRUE(lies_at(h.at("b"), {5, 4}, 1e-9));
    EXPECT_TRUE(lies_at(h.at("p"), {5, 4}, 1e-9));
    EXPECT_NEAR(h.more("on_n").help_parameters[&h["n"]], h.more("t").help_parameters[&h["n"]], 1e-9);
}

// The same contact held at fixed places of both splines, and the point held at that place of u: the engine
// says at once that the point's place on n is the contact's, and the point is the contact.
TEST(SplineDefiningPoint, APointAtAFixedContactOfTwoSplinesSharesItsPlaceOnTheOther) {
    host h("point a 0 0 \n point b 5 3 \n point c 10 0 \n point d 0 8 \n point e 5 4 \n point f 10 8 \n"
           "point p 5.5 4.2 \n fix a c d e f");
    ASSERT_EQ(add_quadratic_through(h, "n", {"a", "b", "c"}), RKN_BS_STATUS_OK);
    ASSERT_EQ(add_quadratic_through(h, "u", {"d", "e", "f"}), RKN_BS_STATUS_OK);
    h.constrain("t", RKN_TANGENT, {"n", "u"}, 0, {.help_parameters = {{&h["n"], 0.5}, {&h["u"], 0.5}}});
    h.constrain("on_u", RKN_COINCIDENT, {"p", "u"}, 0, {.help_parameters = {{&h["u"], 0.5}}});
    h.constrain("on_n", RKN_COINCIDENT, {"p", "n"}, 0, {.help_parameters = {{&h["n"], 0.55}}});
    for (const auto& [constraint, curve] :
         {std::pair{"t", "n"}, std::pair{"t", "u"}, std::pair{"on_u", "u"}}) {
        p_node* place = h.solver().parameter_node(
            &h.add_item({.name = std::string(constraint) + "_on_" + curve}, sketch::role::variable),
            h.g(curve), h.d(constraint));
        ASSERT_TRUE(place);
        h.solver().fix(place);
    }
    h.evaluate();
    EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
    EXPECT_TRUE(lies_at(h.at("b"), {5, 4}, 1e-9));
    EXPECT_TRUE(lies_at(h.at("p"), {5, 4}, 1e-9));
    EXPECT_NEAR(h.more("on_n").help_parameters[&h["n"]], 0.5, 1e-9);
}

} // namespace
} // namespace rkn::test
