#include "geometry/geometry_copy.h"
#include "geometry/position_mode.h"
#include "support/figure.h"
#include "support/host.h"
#include "support/host_curves.h"
#include "support/near.h"
#include "support/splines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace rkn::test {
namespace {

using traced = std::function<vec2(double)>;

// The distance from a point to a curve, by dense sampling and then narrowing down.
double distance_to(const traced& curve, double lower, double upper, vec2 point) {
    for (int round = 0; round < 6; ++round) {
        const double step = (upper - lower) / 400;
        double best = lower;
        for (int i = 1; i <= 400; ++i)
            if (distance(curve(lower + i * step), point) < distance(curve(best), point))
                best = lower + i * step;
        upper = std::min(best + step, upper);
        lower = std::max(best - step, lower);
    }
    return distance(curve(lower), point);
}

double from_ellipse(host& h, const std::string& name, vec2 point) {
    const vec2 centre = h.at(name), major = h.direction(name);
    const double a = h[name].radius, b = h[name].minor_radius;
    return distance_to(
        [&](double t) { return centre + a * std::cos(t) * major + b * std::sin(t) * left_of(major); }, -1, 7,
        point);
}

double from_spline(host& h, const std::string& name, vec2 point) {
    return distance_to([&](double t) { return h.on_curve(name, t).point; }, 0, 1, point);
}

const char* const arch =
    "point c0 0 0 \n point c1 3 5 \n point c2 7 5 \n point c3 10 0 \n spline s 3 c0 c1 c2 c3 \n";

TEST(Offset, OfAnEllipseTakesItsDistanceFromADimensionAndCarriesAPoint) {
    host h("ellipse e 0 0 1 0 4 2 \n fix e \n point p 5 0.3");
    h.add_offset("o", "e", RKN_OFFSET_OUTSIDE, 1);
    h.add_offset("oo", "o", RKN_OFFSET_OUTSIDE, 1);
    h.run("distance gap e o 1.5 \n distance further o oo 0.5 \n coincident on p oo \n evaluate");

    EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
    EXPECT_EQ(h.status("oo"), "G_WELL_DEFINED");
    EXPECT_NEAR(h["o"].value, 1.5, 1e-8);
    EXPECT_NEAR(h["oo"].value, 0.5, 1e-8); // from its own base
    EXPECT_NEAR(from_ellipse(h, "e", h.at("p")), 2, 1e-7);
    EXPECT_GT(h.at("p").x, 5);
}

TEST(Offset, ReachesAFixedPointOrLineAndReportsAChangeOfSide) {
    const struct {
        const char* target;
        double distance;
        RKN_offset_side side;
    } cases[] = {{"point t 0 5 \n coincident c t o", 3, RKN_OFFSET_OUTSIDE},
                 {"point t 0 1.5 \n coincident c o t", 0.5, RKN_OFFSET_INSIDE},
                 {"line t 0 4 1 0 \n tangent c t o", 2, RKN_OFFSET_OUTSIDE},
                 {"line t 0 6 -1 0 \n distance c o t 1.5", 2.5, RKN_OFFSET_OUTSIDE},
                 {"point t 0 6 \n distance c t o 1.5", 2.5, RKN_OFFSET_OUTSIDE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        host h("ellipse e 0 0 1 0 4 2 \n fix e");
        h.add_offset("o", "e", RKN_OFFSET_OUTSIDE, 1);
        h.run(std::string(c.target) + "\n fix t \n evaluate");
        EXPECT_EQ(h.status("c"), "D_SOLVED");
        EXPECT_NEAR(h["o"].value, c.distance, 1e-8);
        EXPECT_EQ(h.more("o").offset_side, c.side);
    }
}

TEST(Offset, OfASplineFollowsADragOfAControlPoint) {
    host h(std::string(arch) + "fix c0 c2 c3 \n point p 5 4.9");
    h.add_offset("o", "s", RKN_OFFSET_LEFT, 0.8);
    h.constrain("gap", RKN_DISTANCE, {"s", "o"}, 1);
    h.constrain("on", RKN_COINCIDENT, {"p", "o"}, 0, at_parameter(h, "o", 0.5));
    h.run("evaluate");
    EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
    EXPECT_NEAR(from_spline(h, "s", h.at("p")), 1, 1e-7);

    const vec2 start = h.at("c1");
    h.run("drag c1 -0.5 1.5 10");
    EXPECT_TRUE(lies_at(h.at("c1"), start + vec2{-0.5, 1.5}, 1e-7));
    EXPECT_NEAR(from_spline(h, "s", h.at("p")), 1, 1e-7);
    EXPECT_NEAR(h["o"].value, 1, 1e-8);
    EXPECT_EQ(h.more("o").offset_side, RKN_OFFSET_LEFT);
}

TEST(Offset, WidensWhenAPointOnItIsDragged) {
    host h("ellipse e 0 0 1 0 4 2 \n fix e \n point p 0 3");
    h.add_offset("o", "e", RKN_OFFSET_OUTSIDE, 1);
    h.run("coincident on p o \n evaluate \n drag p 1 2 8");
    EXPECT_TRUE(lies_at(h.at("p"), {1, 5}, 1e-7));
    EXPECT_NEAR(h["o"].value, from_ellipse(h, "e", {1, 5}), 1e-7);
}

// The base keeps its shape and its turn, so a drag of the offset carries the base along by the same step.
TEST(Offset, DraggedOnItsOwnCarriesItsBase) {
    host h("ellipse e 0 0 1 0 4 2 \n major_radius ma e 4 \n minor_radius mi e 2 \n line x 0 0 1 0 \n fix x \n"
           "parallel pa e x \n point p 0 3");
    h.add_offset("o", "e", RKN_OFFSET_OUTSIDE, 1);
    h.run("distance gap e o 1 \n coincident on p o \n evaluate \n drag o 2 1 5");
    EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
    EXPECT_TRUE(lies_at(h.at("e"), {2, 1}, 1e-7));
    EXPECT_TRUE(lies_at(h.direction("e"), {1, 0}, 1e-9));
    EXPECT_NEAR(h["o"].value, 1, 1e-8);
    EXPECT_NEAR(from_ellipse(h, "e", h.at("p")), 1, 1e-7);
}

// An offset and the geometry that it is built on never lie in a set: no offset is made of a member, and
// neither an offset nor a geometry that carries one may join a set. So a set never moves the root of an
// offset.
TEST(Offset, AndItsBaseStayOutOfEverySet) {
    host h("ellipse e 0 0 1 0 4 2 \n ellipse f 20 0 1 0 4 2 \n point p 5 5 \n scalable_set s p f");
    h.add_offset("o", "e", RKN_OFFSET_OUTSIDE, 1);
    h.add_offset("of", "f", RKN_OFFSET_OUTSIDE, 1);
    EXPECT_EQ(h.status("of"), "REFUSED");
    ASSERT_NE(h.g("o"), nullptr);
    for (const char* outsider : {"e", "o"}) {
        EXPECT_EQ(h.solver().move_to_set(h.g(outsider), h.g("s")), 0) << outsider;
        EXPECT_EQ(h.g(outsider)->parent_set(), nullptr) << outsider;
    }
    EXPECT_EQ(h.g("f")->parent_set(), h.g("s"));
}

// A cubic that keeps its shape but not its size, drawn from (0, 0) to (8, 0), with its ends pinned to the
// points a and b of the script, and an offset `o` at 1 on its left.
void add_scalable_cubic_with_offset(host& h) {
    add_cubic_by_controls(h, "s", {0, 0, 2, 3, 6, 3, 8, 0}, RKN_BS_RIGIDITY_SCALABLE);
    for (const auto& [name, point, t] : {std::tuple{"start", "a", 0.0}, {"end", "b", 1.0}}) {
        item& contact = h.constrain(name, RKN_COINCIDENT, {point, "s"}, 0, at_parameter(h, "s", t));
        h.solver().fix(h.solver().parameter_node(nullptr, h.g("s"), contact.as<d_node>()));
    }
    h.add_offset("o", "s", RKN_OFFSET_LEFT, 1);
}

// A spline that keeps its shape moves with its points as one body, and its offset follows it there: the
// offset's links to the spline's points do not hold the body back. With its ends on fixed points, turned or
// turned and doubled in size, the spline reaches both, and a point on the offset keeps its distance from it.
// With its end free to slide along a line, a fixed point on the offset gives the spline its size.
TEST(Offset, OfASplineThatKeepsItsShapeFollowsItAsItTurnsAndGrows) {
    const struct {
        std::string script;
        bool through_fixed_point;
    } cases[] = {{"point a 1 1 \n point b 1 9 \n fix a b \n point q -2 4", false},
                 {"point a 1 1 \n point b 1 17 \n fix a b \n point q -2 4", false},
                 {"point a 0 0 \n fix a \n line v 8 0 0 1 \n fix v \n point b 8 0 \n coincident bv b v \n "
                  "point q 4 4 \n fix q",
                  true}};
    for (const auto& [script, through_fixed_point] : cases) {
        SCOPED_TRACE(script);
        host h(script);
        add_scalable_cubic_with_offset(h);
        h.constrain("on", RKN_COINCIDENT, {"q", "o"}, 0, at_parameter(h, "o", 0.5));
        if (through_fixed_point) h.run("distance width o s 1");
        h.run("evaluate");
        EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
        EXPECT_EQ(h.status("s"), "G_WELL_DEFINED");
        EXPECT_TRUE(lies_at(h.on_curve("s", 0).point, h.at("a"), 1e-7));
        EXPECT_TRUE(lies_at(h.on_curve("s", 1).point, h.at("b"), 1e-7));
        EXPECT_NEAR(h["o"].value, 1, 1e-8);
        EXPECT_NEAR(from_spline(h, "s", h.at("q")), 1, 1e-6);
        if (through_fixed_point) {
            EXPECT_NEAR(h.at("b").x, 8, 1e-7);
            EXPECT_GT(std::abs(distance(h.at("a"), h.at("b")) - 8), 0.01) << "grown or shrunk";
        }
    }
}

// A placement moves a copy of the offset and then copies that copy to turn it: the second copy must start
// where the first one was moved to, not where the offset lies.
TEST(Offset, CopyOfAMovedCopyStartsWhereThatCopyWasMoved) {
    figure f("ellipses e; offset o e 0.5");
    const position_mode_scope solving(position_mode::solved);
    const internal_geometry& offset = f["o"].geometry();
    geometry_copy moved(offset);
    moved.translate_mode_transform({-0.5, 0.25});
    const geometry_copy again(moved);
    for (const double t : {0.0, 0.2, 2.5}) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(lies_at(moved.point_at(t), offset.point_at(t) + vec2{-0.5, 0.25}, 1e-12));
        EXPECT_TRUE(lies_at(again.point_at(t), moved.point_at(t), 1e-12));
    }
}

// The ellipse keeps its turn and its radii, so the point on its offset leaves it one way to slide.
TEST(Offset, PlacedWithItsBaseThroughAPointOnIt) {
    host h("line x 0 0 1 0 \n fix x \n point f 0 -3 \n fix f \n ellipse e 0 0 0.98480775 0.17364818 4 2 \n"
           "major_radius ma e 4 \n minor_radius mi e 2 \n angle an x e 10 \n point p 4.5 1.2 \n"
           "distance dx x p 1.2 \n distance df f p 5.8");
    h.add_offset("o", "e", RKN_OFFSET_OUTSIDE, 0.5);
    h.run("coincident on p o \n distance g e o 0.3 \n evaluate");
    EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
    EXPECT_EQ(h.status("p"), "G_WELL_DEFINED");
    EXPECT_EQ(h.status("e"), "G_UNDER_DEFINED");
    EXPECT_NEAR(h["o"].value, 0.3, 1e-8);
    EXPECT_NEAR(from_ellipse(h, "e", h.at("p")), 0.3, 1e-7);
    EXPECT_TRUE(lies_at(h.direction("e"), {std::cos(10 * pi / 180), std::sin(10 * pi / 180)}, 1e-9));
}

// Lines through the points at one parameter of a curve and of its offset, parallel and as far apart as the
// offset is from the curve, touch both there.
TEST(Offset, LinesThroughItAndItsBaseAtOneParameterAndAsFarApartTouchBoth) {
    host h("ellipse e 0 0 1 0 4 2 \n fix e \n point m 4 0.2 \n point n 5.5 -0.1 \n line t 4.1 0 0.1 1 \n"
           "line u 5.4 0 -0.05 1");
    h.add_offset("o", "e", RKN_OFFSET_OUTSIDE, 1.5);
    for (const auto& [point, curve] : {std::pair{"m", "e"}, std::pair{"n", "o"}}) {
        const std::string name = std::string("on_") + point;
        h.constrain(name, RKN_COINCIDENT, {point, curve}, 0, at_parameter(h, curve, 0));
        p_node* place = h.solver().parameter_node(&h.add_item({.name = name + "_at"}, sketch::role::variable),
                                                  h.g(curve), h.d(name));
        ASSERT_TRUE(place);
        h.solver().fix(place);
    }
    h.run("distance gap e o 1.5 \n coincident k1 m t \n coincident k2 n u \n parallel k3 t u \n"
          "equal_distance k4 e o t u \n evaluate");

    EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
    EXPECT_TRUE(lies_at(h.at("m"), {4, 0}, 1e-9));
    EXPECT_TRUE(lies_at(h.at("n"), {5.5, 0}, 1e-9));
    for (const char* line : {"t", "u"}) {
        EXPECT_NEAR(std::abs(h.direction(line).y), 1, 1e-9) << line;
        EXPECT_EQ(h.status(line), "G_WELL_DEFINED") << line;
    }
}

// A member stays one while its set is split and it is solved on its own, tied to the set: as after an
// evaluation that placed the set from the member's tangency to geometry outside it.
TEST(Offset, GoesWithItsBaseAndIsRefusedOnAMemberOfASet) {
    host h("ellipse e 0 0 1 0 4 2 \n ellipse member 9 0 1 0 4 2 \n set group member \n point p 0 3");
    h.add_offset("refused", "member", RKN_OFFSET_OUTSIDE, 1);
    EXPECT_EQ(h.g("refused"), nullptr);
    host split("ellipse outside -8 -5 1 -8 8 3 \n ellipse member -7 -7 1 5 8 1 \n point a -10 -10 \n"
               "point b -10 -8 \n set group b a member \n tangent t outside member \n evaluate");
    ASSERT_EQ(split.g("member")->parent_set(), nullptr) << "not split";
    split.add_offset("refused", "member", RKN_OFFSET_RIGHT, 0.75);
    EXPECT_EQ(split.g("refused"), nullptr);
    h.add_offset("o", "e", RKN_OFFSET_OUTSIDE, 1);
    h.run("coincident on p o \n evaluate \n erase e \n evaluate");
    EXPECT_EQ(h.g("o"), nullptr);
    EXPECT_TRUE(lies_at(h.at("p"), {0, 3}));
}

// An evaluation keeps the shape of a rigid or a fixed spline by putting it into a set of its own, which is no
// set of the host's: an offset is built on the spline after an evaluation as before one, and follows it.
TEST(Offset, OnASplineThatKeepsItsShapeIsBuiltAfterAnEvaluationAsBefore) {
    for (const bool fixed : {false, true})
        for (const bool evaluated_first : {false, true}) {
            SCOPED_TRACE(testing::Message() << "fixed " << fixed << ", evaluated first " << evaluated_first);
            host h("point a 1 1 \n fix a \n point q 4 1");
            add_cubic_by_controls(h, "s", {0, 0, 2, 3, 6, 3, 8, 0},
                                  fixed ? RKN_BS_RIGIDITY_FLEXIBLE : RKN_BS_RIGIDITY_RIGID);
            if (fixed) h.run("fix s");
            h.constrain("start", RKN_COINCIDENT, {"a", "s"}, 0, at_parameter(h, "s", 0));
            if (evaluated_first) h.run("evaluate");
            h.add_offset("o", "s", RKN_OFFSET_LEFT, 1);
            ASSERT_NE(h.g("o"), nullptr);
            h.constrain("on", RKN_COINCIDENT, {"q", "o"}, 0, at_parameter(h, "o", 0.5));
            h.run("evaluate");
            EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
            EXPECT_NEAR(from_spline(h, "s", h.at("q")), 1, 1e-6);
        }
}

// The offset is fixed, so its base is held where it was and at its size, whatever its kind and however the
// evaluation solves: a distance from the base to a fixed point that does not hold there, or a radius that
// the base does not have, over-defines it, as it would fixed geometry.
TEST(Offset, FixedHoldsItsBaseWhereItWas) {
    for (const char* base : {"circle b -8 -8 3", "ellipse b -8 -8 1 0 4 2", "line b -8 -8 1 0"})
        for (const char* asked : {"distance d b p 0 \n evaluate", "distance d b p 0 \n evaluate relaxation",
                                  "radius d b 7 \n evaluate"}) {
            SCOPED_TRACE(std::string(base) + " | " + asked);
            host h(std::string("point p -5 -10 \n") + base);
            h.add_offset("o", "b", RKN_OFFSET_OUTSIDE, 1.75);
            const vec2 start = h.at("b");
            const double radius = h.radius("b");
            h.run(std::string("fix p \n fix o \n") + asked);
            EXPECT_TRUE(lies_at(h.at("b"), start));
            EXPECT_EQ(h.radius("b"), radius);
            const std::string status = h.status("d"); // a radius of a line or an ellipse is refused
            EXPECT_TRUE(status == "D_OVER_DEFINED" || status == "REFUSED") << status;
        }
}

// The base of a fixed offset reads well defined, as nothing places it, but over defined where a constraint
// of its own asks more than the offset leaves it: after an evaluation, and after a drag of what lies
// beside it, which analyses nothing. The engine's own constraints at the base, as a weighted drag's or the
// radius that a distance to a circle brings, are not the base's; and an over-defined base still holds what
// is placed from it.
TEST(Offset, FixedLeavesItsBaseOverDefinedByItsOwnConstraints) {
    constexpr const char* circle = "circle b -8 -8 3";
    const struct {
        const char* script;
        const char* base;
        const char* own;              // the status of the base's constraint `r`, where it has one
        const char* placed = nullptr; // the status of `p`, placed from the base, where there is one
        const char* shape = circle;
        RKN_offset_side side = RKN_OFFSET_OUTSIDE;
    } cases[] = {
        {"radius r b 5 \n evaluate", "G_OVER_DEFINED", "D_OVER_DEFINED"},
        {"point q 20 20 \n fix q \n distance r b q 1 \n evaluate", "G_OVER_DEFINED", "D_OVER_DEFINED"},
        {"point q 20 20 \n distance r b q 1 \n evaluate", "G_WELL_DEFINED", "D_SOLVED"},
        {"radius r b 5 \n point p 1 1 \n distance e p b 2 \n evaluate \n drag p 1 1 2", "G_OVER_DEFINED",
         "D_OVER_DEFINED"},
        {"point q 20 20 \n distance r b q 1 \n evaluate \n drag q 1 1 2", "G_WELL_DEFINED", "D_SOLVED"},
        {"drag b 1 1 1 weighted", "G_WELL_DEFINED", nullptr, nullptr, "line b -8 -8 1 0", RKN_OFFSET_RIGHT},
        {"drag b 1 1 1 weighted", "G_WELL_DEFINED", nullptr, nullptr, "ellipse b -8 -8 1 0 3 2"},
        // Two lengths between the base and one point read as they do written from the point's end.
        {"point q 7 -8 \n distance r b q 10 \n distance e b q 10 \n evaluate", "G_OVER_DEFINED",
         "D_OVER_DEFINED"},
        {"point p 2 -7 \n distance r b p 10 \n distance e b p 1 \n evaluate", "G_OVER_DEFINED",
         "D_OVER_DEFINED", "G_OVER_DEFINED"},
        {"point q 0 -2 \n fix q \n point p -2 1 \n distance e b p 10 \n distance f p q 4 \n radius r b 5 \n "
         "evaluate",
         "G_OVER_DEFINED", "D_OVER_DEFINED", "G_WELL_DEFINED"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.shape) + " \n " + c.script);
        host h(c.shape);
        h.add_offset("o", "b", c.side, 1.75);
        h.run(std::string("fix o \n") + c.script);
        if (c.own) {
            EXPECT_EQ(h.status("r"), c.own);
        }
        if (c.placed) {
            EXPECT_EQ(h.status("p"), c.placed);
        }
        EXPECT_EQ(h.status("b"), c.base);
        EXPECT_TRUE(lies_at(h.at("b"), {-8, -8}));
    }
}

// Free geometry is placed from the base of a fixed offset, which stays, and dragged about it; a conflict at
// the base over-defines only the distance that meets it.
TEST(Offset, FixedHoldsItsBaseForTheGeometryPlacedFromIt) {
    const struct {
        const char* script;
        const char* to_base; // the status of `d`, and of `e` where there is one
        const char* to_free;
    } cases[] = {
        {"fix p \n fix o \n point q -7 -3 \n distance d b p 0.2 \n distance e b q 1 \n evaluate",
         "D_OVER_DEFINED", "D_SOLVED"},
        {"fix o \n distance d b p 1 \n evaluate \n drag p 1 1 3", "D_SOLVED", nullptr},
    };
    for (const char* base : {"circle b -8 -8 3", "ellipse b -8 -8 1 0 4 2"})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(base) + " | " + c.script);
            host h(std::string("point p -5 -10 \n") + base);
            h.add_offset("o", "b", RKN_OFFSET_OUTSIDE, 1.75);
            const vec2 start = h.at("b");
            h.run(c.script);
            EXPECT_TRUE(lies_at(h.at("b"), start));
            EXPECT_EQ(h.status("d"), c.to_base);
            if (c.to_free) {
                EXPECT_EQ(h.status("e"), c.to_free);
            }
        }
}

// A point concentric with the base of a fixed offset is one body with the base's centre, and that body
// cannot move: the base stays, and the point and what meets it end as they would beside the base fixed
// itself, whether a distance, a pattern or a drag of the point asks it to move. The constraints and the
// geometry are judged as they would be there, and the base reads well defined.
TEST(Offset, FixedHoldsItsBaseOutOfTheBodyOfAPointConcentricWithIt) {
    const char* const scripts[] = {
        "fix p \n point q -3 -3 \n concentric d b q \n distance e q p 1 \n evaluate",
        "concentric d b p \n drag p -3 -3 1",
        "concentric d b p \n evaluate \n drag p 1 1 3 minimum_move",
        ("point c -10 -8 \n point q -8 -1 \n fix q \n pattern turns c \n patterned e q p turns 3 \n"
         "concentric d p b \n evaluate"),
        "evaluate",
    };
    for (const char* base : {"circle b -8 -8 3", "ellipse b -8 -8 1 0 4 2"})
        for (const char* script : scripts) {
            SCOPED_TRACE(std::string(base) + " | " + script);
            const std::string start = std::string("point p -5 -10 \n") + base;
            host by_offset(start), fixed(start + "\n fix b");
            by_offset.add_offset("o", "b", RKN_OFFSET_OUTSIDE, 1.75);
            by_offset.run(std::string("fix o \n") + script);
            fixed.run(script);
            EXPECT_TRUE(lies_at(by_offset.at("b"), {-8, -8}));
            EXPECT_EQ(by_offset.status("b"), "G_WELL_DEFINED");
            for (const char* name : {"p", "q", "c", "d", "e"}) {
                if (!fixed.find(name)) continue;
                if (fixed[name].as<g_node>()) {
                    EXPECT_TRUE(lies_at(by_offset.at(name), fixed.at(name))) << name;
                }
                EXPECT_EQ(by_offset.status(name), fixed.status(name)) << name;
            }
        }
}

// A free offset of the same base reaches a fixed point by its distance alone. Where no construction places
// it, the numeric rescue grows a sub-problem about it, which takes in the base: the base enters held, as
// fixed geometry does, and the fixed offset stays with it.
TEST(Offset, FixedHoldsItsBaseForAnotherOffsetOfItSolvedNumerically) {
    for (const char* base : {"parabola", "ellipse b 0 0 1 0 4 2"})
        for (const char* mode : {"", "relaxation", "minimum_move"}) {
            SCOPED_TRACE(std::string(base) + " | " + mode);
            host h("point p -10 -10 \n fix p \n point q 6 -7");
            if (base == std::string("parabola"))
                h.add_curve("b", parabola_shape());
            else
                h.run(base);
            h.add_offset("free", "b", RKN_OFFSET_RIGHT, 0.75);
            h.add_offset("held", "b", RKN_OFFSET_RIGHT, 0.75);
            h.run(std::string("fix held \n coincident on q free \n distance d p q 0 \n evaluate ") + mode);
            EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
            EXPECT_TRUE(lies_at(h.at("b"), {0, 0}));
            EXPECT_TRUE(lies_at(h.direction("b"), {1, 0}));
            EXPECT_NEAR(h["held"].value, 0.75, 1e-12);
            const double from_base =
                base == std::string("parabola")
                    ? distance_to([&](double t) { return h.on_curve("b", t).point; }, -8, 8, h.at("q"))
                    : from_ellipse(h, "b", h.at("q"));
            EXPECT_NEAR(from_base, h["free"].value, 1e-7);
            EXPECT_TRUE(lies_at(h.at("q"), {-10, -10}, 1e-8));
        }
}

} // namespace
// The base of a fixed offset holds what lies on it as fixed geometry does: a point on the base at a length
// from a fixed point is placed, however the evaluation solves, and the base and the offset stay.
TEST(Offset, FixedHoldsItsBaseForWhatLiesOnIt) {
    for (const char* base : {"circle b -8 -8 3", "line b -8 -8 1 0", "ellipse b -8 -8 1 0 4 2"})
        for (const char* mode : {"", "relaxation", "minimum_move", "weighted"}) {
            SCOPED_TRACE(std::string(base) + " | " + mode);
            host h(std::string("point p -5 -10 \n point q -3 -3 \n") + base);
            h.add_offset("o", "b", RKN_OFFSET_OUTSIDE, 1.75);
            const vec2 start = h.at("b");
            h.run(std::string("fix p \n fix o \n coincident on q b \n distance far q p 4 \n evaluate ") +
                  mode);
            EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
            EXPECT_TRUE(lies_at(h.at("b"), start));
            const vec2 q = h.at("q");
            const double off = h["b"].g_type == RKN_CIRCLE ? std::abs(distance(q, start) - 3)
                               : h["b"].g_type == RKN_LINE ? std::abs(cross(h.direction("b"), q - start))
                                                           : from_ellipse(h, "b", q);
            EXPECT_NEAR(off, 0, 1e-8);
            EXPECT_NEAR(distance(q, h.at("p")), 4, 1e-8);
        }
}

} // namespace rkn::test
