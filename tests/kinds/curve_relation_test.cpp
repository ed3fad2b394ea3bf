// Equal parameters on a fixed curve, solved through the facade and measured on an ellipse of the test's own.
#include "graph/constraints/derivatives/equal_derivative.h"
#include "support/figure.h"
#include "support/host.h"
#include "support/near.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <tuple>

namespace rkn::test {
namespace {

struct ellipse {
    vec2 centre;
    double a, b; // along x and y
    vec2 at(double t) const { return centre + vec2{a * std::cos(t), b * std::sin(t)}; }
    vec2 first(double t) const { return {-a * std::sin(t), b * std::cos(t)}; }
    vec2 second(double t) const { return {-a * std::cos(t), -b * std::sin(t)}; }
};

double curvature(vec2 first, vec2 second) { return cross(first, second) / std::pow(length(first), 3); }

// Two places on one curve at one parameter are one place: where the first meets a fixed line fixes the other.
TEST(CurveRelation, PointsAtAnEqualParameterOfACurveMeet) {
    const ellipse shape{{0, 0}, 4, 2};
    host h("ellipse e 0 0 1 0 4 2 \n line x 2 0 0 1 \n fix e x \n point p 3 1.3 \n point q 1 1.9 \n"
           "coincident px p x");
    h.constrain("on_p", RKN_COINCIDENT, {"p", "e"}, 0, at_parameter(h, "e", 0.9));
    h.constrain("on_q", RKN_COINCIDENT, {"q", "e"}, 0, at_parameter(h, "e", 1.3));
    ASSERT_TRUE(equal_parameter(h, "same", "e", "on_p", "on_q").as<d_node>());
    h.run("evaluate");
    EXPECT_EQ(h.unsolved(), std::vector<std::string>{});

    const vec2 meeting = shape.at(std::acos(2.0 / 4)); // x = 2 on the ellipse, above its axis
    EXPECT_TRUE(lies_at(h.at("p"), meeting, 1e-7));
    EXPECT_TRUE(lies_at(h.at("q"), meeting, 1e-7));
    EXPECT_EQ(h.status("q"), "G_WELL_DEFINED");
}

// A line through a fixed point, normal to a fixed curve: it crosses the curve where the curve's tangent is
// perpendicular to it. The foot on an ellipse and the tangent there share one parameter.
TEST(CurveRelation, ALineThroughAPointIsNormalToACurve) {
    const struct {
        const char* shape;
        ellipse curve;
    } cases[] = {{"ellipse e 0 0 1 0 4 2", {{0, 0}, 4, 2}}, {"circle e 0 0 3", {{0, 0}, 3, 3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        host h(std::string(c.shape) +
               "\n point p 3 6 \n line l 3 6 -0.3 -1 \n fix e p \n coincident through p l");
        h.constrain("normal", RKN_NORMAL, {"l", "e"}, 0, at_parameter(h, "e", 1.2));
        h.run("evaluate");
        EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
        EXPECT_EQ(h.status("l"), "G_WELL_DEFINED");

        const vec2 on = h.at("l"), along = unit(h.direction("l"));
        const auto off_line = [&](double t) { return std::abs(cross(along, c.curve.at(t) - on)); };
        double foot = 0, step = std::numbers::pi / 2000;
        for (int i = 1; i < 4000; ++i)
            if (const double t = i * step; off_line(t) < off_line(foot)) foot = t;
        for (int round = 0; round < 8; ++round, step /= 10)
            for (int i = -10; i <= 10; ++i)
                if (const double t = foot + i * step / 10; off_line(t) < off_line(foot)) foot = t;
        const vec2 tangent = unit(c.curve.at(foot + 1e-6) - c.curve.at(foot - 1e-6));
        EXPECT_LT(std::abs(cross(along, h.at("p") - on)), 1e-8);
        EXPECT_LT(off_line(foot), 1e-9);
        EXPECT_LT(std::abs(dot(along, tangent)), 1e-7);
    }
}

// The parameters of places on a curve as the unknowns of an equation: s = 1.4 alone, or s = 2 t where the
// place of t is held by a line x = 2, which puts it at t = pi / 3.
TEST(CurveRelation, ParameterNodesInAnEquationPlaceTheirPoints) {
    const ellipse shape{{0, 0}, 4, 2};
    const struct {
        double constant, on_s, on_t, s;
    } cases[] = {{-1.4, 1, 0, 1.4}, {0, 1, -2, 2 * std::numbers::pi / 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.constant << " + " << c.on_s << " s + " << c.on_t << " t");
        host h("ellipse e 0 0 1 0 4 2 \n line x 2 0 0 1 \n fix e x \n point p 3 1.3 \n point q 1 1.9 \n"
               "coincident qx q x");
        h.constrain("on_p", RKN_COINCIDENT, {"p", "e"}, 0, at_parameter(h, "e", 0.9));
        h.constrain("on_q", RKN_COINCIDENT, {"q", "e"}, 0, at_parameter(h, "e", 1.3));
        const auto parameter = [&](const char* name, const char* on) {
            return h.solver().parameter_node(&h.add_item({.name = name}, sketch::role::variable), h.g("e"),
                                             h.d(on));
        };
        p_node *s = parameter("s", "on_p"), *t = parameter("t", "on_q");
        ASSERT_TRUE(s && t);
        item& relation = h.add_relation("relation", {}, {});
        relation.value = c.constant;
        for (const auto& [term, coefficient, place] :
             {std::tuple{"s_term", c.on_s, s}, std::tuple{"t_term", c.on_t, t}})
            if (coefficient != 0)
                h.solver().add_p_to_e(
                    &h.add_item({.name = term, .value = coefficient}, sketch::role::variable),
                    relation.as<e_node>(), place);
        h.run("evaluate");

        EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
        EXPECT_TRUE(lies_at(h.at("p"), shape.at(c.s), 1e-7));
        EXPECT_TRUE(lies_at(h.at("q"), shape.at(std::numbers::pi / 3), 1e-7));
        EXPECT_EQ(h.status("p"), "G_WELL_DEFINED");
        EXPECT_EQ(h.solver().status(s), G_WELL_DEFINED);
    }
}

// An ellipse turns everywhere, so it has the curvature of a line only where a solve flattens it onto a
// segment, as a free one may. One held to its shape never does.
TEST(CurveRelation, AnEllipseHasTheCurvatureOfALineOnlyWhereItIsFlat) {
    const struct {
        const char* holding;
        bool flattens;
    } cases[] = {{"", true},
                 {"major_radius a e 4 \n minor_radius b e 2", false},
                 {"fix e", false},
                 {"point p 9 9 \n set s e p", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.holding);
        host h(std::string("ellipse e 0 0 1 0 4 2 \n line l 0 5 1 0 \n") + c.holding);
        h.constrain("same", RKN_EQUAL_CURVATURE, {"e", "l"}, 0, {.help_parameters = {{&h["e"], 1.0}}});
        h.run("evaluate");
        if (!c.flattens) {
            EXPECT_NE(h.status("same"), "D_SOLVED");
            continue;
        }
        EXPECT_EQ(h.status("same"), "D_SOLVED");
        const double t = h.solver().help_parameter(h.g("e"), h.d("same"));
        const ellipse flat{h.at("e"), h.radius("e"), h["e"].minor_radius};
        EXPECT_LT(std::min(flat.a, flat.b), 1e-7);
        EXPECT_LT(std::abs(curvature(flat.first(t), flat.second(t))), 1e-8);
    }
}

RKN_ed_alignment wanted_alignment = RKN_ED_ALIGNMENT_CURRENT;

// The end of a cubic arch meets a fixed ellipse at pinned places with an equal or opposite derivative. Only
// the arch's third control point is free: a direction or a curvature leaves it one freedom, a derivative
// vector none.
TEST(CurveRelation, EqualDerivativesJoinASplineEndToAnEllipse) {
    const ellipse shape{{0, 0}, 4, 2};
    const double t = 0.8;
    const struct {
        RKN_d_type type;
        RKN_ed_alignment alignment;
        const char* status;
    } cases[] = {{RKN_EQUAL_DIRECTION, RKN_ED_ALIGNMENT_OPPOSITE, "G_UNDER_DEFINED"},
                 {RKN_EQUAL_DIRECTION, RKN_ED_ALIGNMENT_EQUAL, "G_UNDER_DEFINED"},
                 {RKN_EQUAL_FIRST_DERIVATIVE, RKN_ED_ALIGNMENT_OPPOSITE, "G_WELL_DEFINED"},
                 {RKN_EQUAL_FIRST_DERIVATIVE, RKN_ED_ALIGNMENT_EQUAL, "G_WELL_DEFINED"},
                 {RKN_EQUAL_CURVATURE, RKN_ED_ALIGNMENT_OPPOSITE, "G_UNDER_DEFINED"},
                 {RKN_EQUAL_CURVATURE, RKN_ED_ALIGNMENT_EQUAL, "G_UNDER_DEFINED"},
                 {RKN_EQUAL_SECOND_DERIVATIVE, RKN_ED_ALIGNMENT_OPPOSITE, "G_WELL_DEFINED"},
                 {RKN_EQUAL_SECOND_DERIVATIVE, RKN_ED_ALIGNMENT_EQUAL, "G_WELL_DEFINED"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", alignment " << c.alignment);
        host h("ellipse e 0 0 1 0 4 2 \n fix e \n point c0 0 0 \n point c1 3 5 \n point c2 7 5 \n"
               "point c3 10 0 \n spline s 3 c0 c1 c2 c3 \n fix c0 c1 c3");
        wanted_alignment = c.alignment;
        h.replace_callbacks([](RKN_frustum_functions& table) {
            table.equal_derivative_alignment = [](void*) { return wanted_alignment; };
        });
        h.constrain("same", c.type, {"s", "e"}, 0, {.help_parameters = {{&h["e"], t}, {&h["s"], 1.0}}});
        for (const char* curve : {"e", "s"}) {
            item& named = h.add_item({.name = std::string("at_") + curve}, sketch::role::variable);
            p_node* place = h.solver().parameter_node(&named, h.g(curve), h.d("same"));
            ASSERT_TRUE(place);
            h.solver().fix(place);
        }
        h.run("evaluate");

        EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
        EXPECT_EQ(h.status("c2"), c.status);
        const vec2 p1 = h.at("c1"), p2 = h.at("c2"), p3 = h.at("c3");
        const vec2 first = 3 * (p3 - p2), second = 6 * (p3 - 2 * p2 + p1); // of the arch at its end
        const double sign = c.alignment == RKN_ED_ALIGNMENT_EQUAL ? 1 : -1;
        switch (c.type) {
        case RKN_EQUAL_DIRECTION: EXPECT_TRUE(lies_at(unit(first), sign * unit(shape.first(t)), 1e-7)); break;
        case RKN_EQUAL_FIRST_DERIVATIVE: EXPECT_TRUE(lies_at(first, sign * shape.first(t), 1e-7)); break;
        case RKN_EQUAL_CURVATURE:
            EXPECT_NEAR(curvature(first, second), sign * curvature(shape.first(t), shape.second(t)), 1e-7);
            break;
        default: EXPECT_TRUE(lies_at(second, sign * shape.second(t), 1e-7));
        }
    }
}

} // namespace
} // namespace rkn::test

namespace rkn::test {
namespace {

// The end of the arch s is held at the place 0.8 of the ellipse by two relations. What one of them says there
// already, the other need not: an equal direction beside an equal derivative or another equal direction is
// dropped, and so is a tangency beside an equal direction, which leaves a point where the two meet. Held at
// another place of the ellipse, the second relation stays.
TEST(CurveRelation, ARelationThatAnotherAtTheSamePlacesGivesIsDropped) {
    const std::string arch =
        "ellipse e 0 0 1 0 4 2; fix e; point c0 0 0; point c1 3 5; point c2 7 5; point c3 10 0; "
        "spline s 3 c0 c1 c2 c3; fix c0 c1; ";
    const struct {
        const char* what;
        std::string first, second; // the second at 0.8, or at 0.9 on the near miss
        std::vector<std::string> essential;
    } cases[] = {
        {"an equal direction beside an equal derivative",
         "pin_derivative",
         "pin_direction",
         {"prune direction e s", "prune direction e s"}},
        {"two equal directions",
         "pin_direction",
         "pin_direction",
         {"prune direction e s", "prune direction e s"}},
        {"a tangency beside an equal direction",
         "pin_direction",
         "pin_tangent",
         {"prune touch e s", "add on e new", "add on new s"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* place : {"0.8", "0.9"}) {
            figure f(arch + c.first + " s e 0.8 1; " + c.second + " s e " + place + " 1");
            std::vector<std::string> changes = f.changes_by([](partition& p) { equal_derivative_step(p); });
            if (std::string(place) == "0.9") {
                EXPECT_EQ(changes, std::vector<std::string>{}) << "on the near miss";
                continue;
            }
            for (const std::string& wanted : c.essential) {
                const auto found = std::find(changes.begin(), changes.end(), wanted);
                EXPECT_NE(found, changes.end()) << wanted;
                if (found != changes.end()) changes.erase(found);
            }
            for (const std::string& other : changes)
                EXPECT_TRUE(other.find(" parameter ") != std::string::npos) << other;
        }
    }
}

} // namespace
} // namespace rkn::test
