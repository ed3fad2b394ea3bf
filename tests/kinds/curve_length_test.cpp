// Lengths along curves, solved through the facade and measured along curves of the test's own.
#include "support/host.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace rkn::test {
namespace {

using traced = std::function<vec2(double)>;

// The signed length from a to b, as a sum of fine chords.
double length_along(const traced& curve, double a, double b) {
    constexpr int pieces = 20000;
    double sum = 0;
    for (int i = 0; i < pieces; ++i)
        sum += distance(curve(a + (b - a) * i / pieces), curve(a + (b - a) * (i + 1) / pieces));
    return b < a ? -sum : sum;
}

vec2 bezier(const std::array<vec2, 4>& p, double t) {
    const double s = 1 - t;
    return s * s * s * p[0] + 3 * s * s * t * p[1] + 3 * s * t * t * p[2] + t * t * t * p[3];
}

// Of the two places the host gives, the one that comes first along the curve stays; the other goes where the
// length, measured from the first place to the second, says. A change of the length moves it again.
TEST(CurveLength, PlacesTheFarEndOfAFixedCurveAtItsLength) {
    const traced oval = [](double t) { return vec2{4 * std::cos(t), 2 * std::sin(t)}; };
    const traced arch = [](double t) { return bezier({vec2{0, 0}, {3, 5}, {7, 5}, {10, 0}}, t); };
    const struct {
        const char* sketch;
        const traced& curve;
        double from, to, length, changed;
    } cases[] = {
        {"ellipse c 0 0 1 0 4 2 \n fix c", oval, 0.3, 1.0, 3, 4.5},
        {"ellipse c 0 0 1 0 4 2 \n fix c", oval, 2.0, 1.0, 3, 1},
        {"ellipse c 1 1 0.9 0.3 3 1 \n circle k 0 0 1 \n line x 0 0 1 0 \n fix k x \n concentric cc k c \n"
         "major_radius ma c 4 \n minor_radius mi c 2 \n parallel pa c x",
         oval, 0.5, 2.5, 5, 2},
        {"point c0 0 0 \n point c1 3 5 \n point c2 7 5 \n point c3 10 0 \n spline c 3 c0 c1 c2 c3 \n"
         "fix c0 c1 c2 c3",
         arch, 0.2, 0.5, 6, 2},
        {"point c0 0 0 \n point c1 3 5 \n point c2 7 5 \n point c3 10 0 \n spline c 3 c0 c1 c2 c3 \n"
         "fix c0 c1 c2 c3",
         arch, 0.9, 0.6, 4, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sketch << " from " << c.from << " to " << c.to);
        host h(c.sketch);
        extras ends;
        ends.parameter_pair[0] = c.from, ends.parameter_pair[1] = c.to;
        h.constrain("length", RKN_CURVE_LENGTH, {"c", "c"}, c.length, ends);
        const double* found = h.more("length").parameter_pair;
        for (const double length : {c.length, c.changed}) {
            const int kept = found[0] > found[1] ? 1 : 0;
            const double start = found[kept];
            h["length"].value = length;
            h.run("evaluate");
            EXPECT_EQ(h.status("length"), "D_SOLVED");
            EXPECT_EQ(found[kept], start);
            EXPECT_NEAR(length_along(c.curve, found[0], found[1]), length, 1e-7);
        }
    }
}

// A spline drawn at one point has no length to give. Found to depend on the other rows, its length is no
// value that could follow them: the search for one that can gives up on it, and the evaluation ends.
TEST(CurveLength, OfASplineDrawnAtOnePointIsNoValueThatFollowsTheOthers) {
    host h("point p -5 8 \n spline c 2 p p p");
    h.add_offset("o", "c", RKN_OFFSET_RIGHT, 1.75);
    extras ends;
    ends.parameter_pair[0] = 0.25, ends.parameter_pair[1] = 0.75;
    h.constrain("length", RKN_CURVE_LENGTH, {"c", "c"}, 4, ends);
    h.run("distance k o c 5 \n re_evaluate relaxation");
    EXPECT_EQ(h.status("length"), "D_OVER_DEFINED");
    EXPECT_NE(h.status("k"), "D_SOLVED");
    EXPECT_EQ(h.at("p"), (vec2{-5, 8}));
}

} // namespace
} // namespace rkn::test
