// Constraints on the length of a chain of curves, or on the area that it encloses. The direct interface that
// makes them also publishes their statuses; here the geometry tells.

#include "resolution/profile_fixture.h"
#include "support/near.h"

#include <cmath>
#include <numbers>

namespace rkn::test {
namespace {

constexpr double pi = std::numbers::pi;

TEST(Profile, ScalesAFreeCircleToALengthOrAnArea) {
    struct reshape {
        profile_measure what;
        double value;
    };
    for (const reshape wanted : {reshape{profile_measure::length, 4 * pi}, {profile_measure::area, 4 * pi}}) {
        host h("circle c 1 1 1");
        add_profile(h, "profile", wanted.what, wanted.value, {{.curve = h.g("c")}}, true);
        h.evaluate();
        EXPECT_NEAR(h.radius("c"), 2, 1e-9);
    }
}

// Asked for twice its perimeter or four times its area, an ellipse doubles both radii.
TEST(Profile, ScalesAFreeEllipseToALengthOrAnArea) {
    constexpr int steps = 20000;
    double perimeter = 0;
    for (int i = 0; i < steps; ++i) {
        const double t = (i + 0.5) * 2 * pi / steps;
        perimeter += std::hypot(3 * std::sin(t), std::cos(t)) * 2 * pi / steps;
    }
    const std::pair<profile_measure, double> cases[] = {{profile_measure::length, 2 * perimeter},
                                                        {profile_measure::area, 4 * pi * 3 * 1}};
    for (const auto& [what, value] : cases) {
        host h("ellipse e 0 0 1 0 3 1");
        add_profile(h, "profile", what, value, {{.curve = h.g("e")}}, true);
        h.evaluate();
        EXPECT_NEAR(h.radius("e"), 6, 1e-6);
        EXPECT_NEAR(h["e"].minor_radius, 2, 1e-6);
    }
}

TEST(Profile, ReshapesAnArcBetweenItsHeldEnds) {
    // The arc runs counter-clockwise from b to a, over the top of its circle.
    for (const double length : {pi, 1.5}) {
        SCOPED_TRACE(length);
        host h("point a -1 0 \n point b 1 0 \n fix a b \n circle c 0 -0.2 1.1 \n coincident ka a c \n "
               "coincident kb b c");
        h.evaluate();
        const vec2 centre = h.at("c");
        const double radius = h.radius("c");
        add_profile(h, "profile", profile_measure::length, length,
                    {{.forward = true, .start = h.g("b"), .end = h.g("a"), .curve = h.g("c")}}, false);
        h.evaluate();
        if (length > 2) {
            EXPECT_TRUE(lies_at(h.at("c"), {0, 0}));
            EXPECT_NEAR(h.radius("c"), 1, 1e-9);
        } else { // shorter than the chord
            EXPECT_TRUE(lies_at(h.at("c"), centre));
            EXPECT_NEAR(h.radius("c"), radius, 1e-12);
        }
    }
}

// A quadratic spline on (-1, 0), (0, h) and (1, 0) is sqrt(1 + h^2) + asinh(h) / h long: a length asked of it
// between its fixed ends lifts the free control point straight up or down to that height.
TEST(Profile, LiftsTheFreeControlPointOfASplineBetweenItsHeldEndsToALength) {
    for (const double height : {1.0, 2.0}) {
        SCOPED_TRACE(height);
        host h("point a -1 0 \n point b 0 1.3 \n point c 1 0 \n fix a c \n spline s 2 a b c \n"
               "coincident ka a s at 0 \n coincident kc c s at 1");
        h.evaluate();
        add_profile(h, "profile", profile_measure::length,
                    std::sqrt(1 + height * height) + std::asinh(height) / height,
                    {{.forward = true, .start = h.g("a"), .end = h.g("c"), .curve = h.g("s")}}, false);
        h.evaluate();
        EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
        EXPECT_TRUE(lies_at(h.at("b"), {0, height}, 1e-8));
    }
}

// An elliptical arc over a chord along its axis, centred on the chord's bisector, where the two ends say the
// same about the shape: the arc takes the length or the area asked, and stays symmetric.
TEST(Profile, ReshapesASymmetricEllipticalArcBetweenItsHeldEnds) {
    // The length of the arc from one point to the other, counter-clockwise, and the area between it and its
    // chord.
    const auto measure = [](const host& h, profile_measure what) {
        const vec2 centre = h.at("e"), axis = h.direction("e"), across{-axis.y, axis.x};
        const double major = h.radius("e"), minor = h["e"].minor_radius;
        const vec2 from = h.at("b"), to = h.at("a"), middle = (from + to) * 0.5;
        const auto parameter = [&](vec2 p) {
            return std::atan2(dot(across, p - centre) / minor, dot(axis, p - centre) / major);
        };
        double start = parameter(from), end = parameter(to), sum = 0;
        if (end < start) end += 2 * pi;
        constexpr int steps = 20000;
        const double dt = (end - start) / steps;
        for (int i = 0; i < steps; ++i) {
            const double t = start + (i + 0.5) * dt;
            const vec2 point = centre + major * std::cos(t) * axis + minor * std::sin(t) * across;
            const vec2 speed = -major * std::sin(t) * axis + minor * std::cos(t) * across;
            sum +=
                (what == profile_measure::length ? length(speed) : 0.5 * cross(point - middle, speed)) * dt;
        }
        return sum;
    };
    for (const profile_measure what : {profile_measure::length, profile_measure::area}) {
        SCOPED_TRACE(what == profile_measure::length ? "length" : "area");
        host h("point a -2 0 \n point b 2 0 \n fix a b \n ellipse e 0 -0.5 1 0 2.5 0.8333333333333334 \n"
               "coincident ka a e \n coincident kb b e");
        h.evaluate();
        const double wanted = 1.2 * measure(h, what);
        add_profile(h, "profile", what, wanted,
                    {{.forward = true, .start = h.g("b"), .end = h.g("a"), .curve = h.g("e")}}, false);
        h.evaluate();
        const vec2 centre = h.at("e"), axis = h.direction("e");
        for (const char* end : {"a", "b"}) {
            const vec2 local = h.at(end) - centre;
            EXPECT_NEAR(
                std::hypot(dot(axis, local) / h.radius("e"), cross(axis, local) / h["e"].minor_radius), 1,
                1e-9)
                << end;
        }
        EXPECT_NEAR(measure(h, what), wanted, 1e-6);
        EXPECT_NEAR(centre.x, 0, 1e-9);
    }
}

// A run from one fixed point to another, over a line, an arc and a line: its free points move across the
// chord, and the arc is refitted between them, until the run is as long as asked.
TEST(Profile, StretchesARunOfLinesAndAnArcBetweenFixedEndsToALength) {
    host h("point a -2 0 \n point d 2 0 \n fix a d \n point b -1 1 \n point c 1 1 \n line l -2 0 1 1 \n"
           "line m 2 0 -1 1 \n circle k 0 0.5 1.118033988749895 \n coincident k1 a l \n coincident k2 b l \n"
           "coincident k3 c m \n coincident k4 d m \n coincident k5 b k \n coincident k6 c k");
    h.evaluate();
    add_profile(h, "profile", profile_measure::length, 6,
                {{.forward = true, .start = h.g("a"), .end = h.g("b"), .curve = h.g("l")},
                 {.forward = false, .start = h.g("b"), .end = h.g("c"), .curve = h.g("k")},
                 {.forward = true, .start = h.g("c"), .end = h.g("d"), .curve = h.g("m")}},
                false);
    h.evaluate();
    const vec2 a = h.at("a"), b = h.at("b"), c = h.at("c"), d = h.at("d"), centre = h.at("k");
    const double radius = h.radius("k");
    EXPECT_NEAR(distance(b, centre), radius, 1e-9);
    EXPECT_NEAR(distance(c, centre), radius, 1e-9);
    // Clockwise from b to c, over the top, as drawn.
    double turn = std::atan2(b.y - centre.y, b.x - centre.x) - std::atan2(c.y - centre.y, c.x - centre.x);
    if (turn < 0) turn += 2 * pi;
    EXPECT_LT(turn, pi);
    EXPECT_NEAR(distance(a, b) + radius * turn + distance(c, d), 6, 1e-6);
    // Straight across the chord.
    EXPECT_NEAR(b.x, -1, 1e-9);
    EXPECT_NEAR(c.x, 1, 1e-9);
}

// The run above, its arc drawn clockwise from b to c.
constexpr const char* run_between_fixed_ends =
    "point a -2 0 \n point d 2 0 \n fix a d \n point b -1 1 \n point c 1 1 \n line l -2 0 1 1 \n"
    "line m 2 0 -1 1 \n circle k 0 0.5 1.118033988749895 \n coincident k1 a l \n coincident k2 b l \n"
    "coincident k3 c m \n coincident k4 d m \n coincident k5 b k \n coincident k6 c k";

profile_constraint& add_area_over_run(host& h, double area) {
    return add_profile(h, "profile", profile_measure::area, area,
                       {{.forward = true, .start = h.g("a"), .end = h.g("b"), .curve = h.g("l")},
                        {.forward = false, .start = h.g("b"), .end = h.g("c"), .curve = h.g("k")},
                        {.forward = true, .start = h.g("c"), .end = h.g("d"), .curve = h.g("m")}},
                       false);
}

// The same run, drawn clockwise, asked for an area of either sign: asked for the other sign, it folds over
// its chord, and a trial solve that reverses the arc must leave the real one starting from the arc as drawn.
TEST(Profile, TakesAnAreaOfEitherSignOnARunBetweenFixedEnds) {
    for (const double wanted : {5.0, -5.0}) {
        SCOPED_TRACE(wanted);
        host h(run_between_fixed_ends);
        h.evaluate();
        add_area_over_run(h, wanted);
        h.evaluate();
        const vec2 a = h.at("a"), b = h.at("b"), c = h.at("c"), d = h.at("d"), centre = h.at("k");
        const double radius = h.radius("k");
        const double side = wanted > 0 ? -1 : 1;
        EXPECT_GT(side * b.y, 0.5);
        EXPECT_LT(length(b) + length(c), 6);
        // The area swept about the mean of the points, the arc bulging away from the fixed ends.
        const auto angle = [&](vec2 p) { return std::atan2(p.y - centre.y, p.x - centre.x); };
        const auto turn_to = [](double from, double to) {
            return std::remainder(to - from - pi, 2 * pi) + pi;
        };
        const double from = angle(b), far_side = angle(centre + vec2{0, side * radius});
        const double sweep = turn_to(from, far_side) < turn_to(from, angle(c)) ? turn_to(from, angle(c))
                                                                               : -turn_to(angle(c), from);
        const vec2 about = 0.25 * (a + b + c + d);
        const auto swept = [&](vec2 p, vec2 q) { return 0.5 * cross(p - about, q - about); };
        const double arc = swept(b, centre) + swept(centre, c) + 0.5 * sweep * radius * radius;
        EXPECT_NEAR(swept(a, b) + arc + swept(c, d), wanted, 1e-6);
    }
}

// Automatic constraining solves the run to try constraints out but leaves it as drawn, arc and all: a fold
// that its solves make must not stay behind in the arc's direction for the next evaluation to measure.
TEST(Profile, KeepsTheDrawnDirectionOfItsArcThroughAutomaticConstraining) {
    host h(run_between_fixed_ends);
    const profile_constraint& profile = add_area_over_run(h, 5);
    constexpr int coincident_class = 4;
    h.solver().autoconstrain(1e-6, 1e-4, coincident_class, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                             nullptr, 0, nullptr, 0);
    EXPECT_FALSE(profile.entries[1].forward);
    EXPECT_TRUE(lies_at(h.at("b"), {-1, 1}));
    h.evaluate();
    // Folded below the chord, as an evaluation alone leaves it.
    EXPECT_TRUE(profile.entries[1].forward);
    EXPECT_NEAR(h.at("b").x, -1.016, 1e-3);
    EXPECT_NEAR(h.at("b").y, -1.681, 1e-3);
    EXPECT_NEAR(h.at("c").x, 1.016, 1e-3);
}

// A chain that loses a curve or one of its points is no chain: the profile is erased with it.
TEST(Profile, IsErasedWithACurveOrAPointOfItsChain) {
    for (const char* erased : {"d", "a"}) {
        SCOPED_TRACE(erased);
        host h("point a -1 0 \n point b 1 0 \n circle c 0 0 1 \n coincident ka a c \n coincident kb b c \n "
               "circle d 5 0 1");
        add_profile(
            h, "profile", profile_measure::length, 2 * pi,
            {{.forward = true, .start = h.g("b"), .end = h.g("a"), .curve = h.g("c")}, {.curve = h.g("d")}},
            false);
        h.evaluate();
        const double radius = h.radius("c");
        h.run(std::string("erase ") + erased);
        EXPECT_TRUE(h.g("c")->owner_partition()->extension_constraint_list.empty());
        h.evaluate();
        EXPECT_NEAR(h.radius("c"), radius, 1e-12);
    }
}

// The chain keeps its coincidences with it, in one partition, before the erasure and after: what is left is
// solved as it would be had it been drawn alone.
TEST(Profile, KeepsTheCoincidencesOfItsChainBesideTheirGeometryThroughAnErasure) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {{"d", {"ka", "kb"}}, {"a", {"kb"}}};
    for (const auto& [erased, left] : cases) {
        SCOPED_TRACE(erased);
        host h("point a -1 0 \n point b 1 0 \n circle c 0 0 1 \n coincident ka a c \n coincident kb b c \n "
               "circle d 5 0 1");
        add_profile(
            h, "profile", profile_measure::length, 2 * pi,
            {{.forward = true, .start = h.g("b"), .end = h.g("a"), .curve = h.g("c")}, {.curve = h.g("d")}},
            false);
        h.evaluate();
        for (const char* coincidence : {"ka", "kb"}) {
            EXPECT_EQ(h.status(coincidence), "D_SOLVED") << coincidence;
            EXPECT_EQ(h.d(coincidence)->owner_partition(), h.g("c")->owner_partition()) << coincidence;
        }
        h.run(std::string("erase ") + erased);
        h.evaluate();
        for (const std::string& coincidence : left) {
            EXPECT_EQ(h.status(coincidence), "D_SOLVED") << coincidence;
            EXPECT_EQ(h.d(coincidence)->owner_partition(), h.g("c")->owner_partition()) << coincidence;
        }
    }
}

} // namespace
} // namespace rkn::test
