// An ellipse that touches two lines at points as far from their corner, and passes at a given distance from
// the corner, is placed in closed form before the numeric solve, which cannot find it from afar.
#include "host/statistics.h"
#include "support/engine_of.h"
#include "support/host.h"
#include "support/near.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

namespace rkn::test {
namespace {

struct ellipse_now {
    vec2 centre, u, v; // along the two axes
    double a, b;       // their radii

    explicit ellipse_now(const item& e)
        : centre{e.point.x, e.point.y}, u(unit(vec2{e.direction.x, e.direction.y})), v(perp(u)), a(e.radius),
          b(e.minor_radius) {}
    double level(vec2 p) const {
        const double x = dot(p - centre, u) / a, y = dot(p - centre, v) / b;
        return x * x + y * y;
    }
    vec2 normal(vec2 p) const { return dot(p - centre, u) / (a * a) * u + dot(p - centre, v) / (b * b) * v; }
    // Of the points on the line from the centre towards `p`, the one on the ellipse.
    vec2 towards(vec2 p) const { return centre + (p - centre) / std::sqrt(level(p)); }
};

int newton_steps(host& h) {
    return core_of(h, "C").context.statistics.get(counter::subdiagram_num_tot_loops);
}

// The corner C between L1 along x and L2 at the turn, A on L1 and B on L2 at 1 from C, or B at `stretch`.
std::string sketch(double turn, double depth, const char* drawn, double stretch = 1) {
    std::ostringstream script;
    script.precision(17);
    const double c = std::cos(turn), s = std::sin(turn);
    script << "point C 0 0 \n line L1 0 0 1 0 \n line L2 0 0 " << c << " " << s
           << " \n point A 1 0 \n point B " << stretch * c << " " << stretch * s
           << " \n fix C L1 L2 A B \n ellipse e " << drawn
           << " \n tangent t1 e L1 \n tangent t2 e L2 \n coincident k1 A e \n coincident k2 B e \n"
           << "distance d C e " << depth;
    return script.str();
}

TEST(EllipseSeed, PlacesTheEllipseThatTouchesBothLinesAtTheirPoints) {
    const struct {
        const char* what;
        double turn, depth;
        const char* drawn;
    } cases[] = {
        {"a right angle", std::numbers::pi / 2, 0.5, "0.7 0.5 1 1 0.5 0.3"},
        {"drawn across its bisector", std::numbers::pi / 2, 0.5, "0.7 0.5 1 -1 0.5 0.3"},
        {"a third of a turn, deeper", 2 * std::numbers::pi / 3, 0.3, "0.2 0.9 0.3 1 0.4 0.2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host h(sketch(c.turn, c.depth, c.drawn));
        h.evaluate();
        EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
        EXPECT_EQ(newton_steps(h), 0); // it was placed where the constraints hold

        const ellipse_now e(h["e"]);
        const vec2 a = h.at("A"), b = h.at("B"), bisector = unit(a + b);
        for (const auto& [point, line] : {std::pair{a, vec2{1, 0}}, {b, unit(b)}}) {
            EXPECT_NEAR(e.level(point), 1, 1e-9);
            EXPECT_NEAR(dot(unit(e.normal(point)), line), 0, 1e-9);
        }
        // The vertex nearest the corner lies on the bisector, at the distance.
        EXPECT_NEAR(cross(e.centre, bisector), 0, 1e-9);
        EXPECT_NEAR(length(e.towards({0, 0})), c.depth, 1e-9);
        // The axes keep to how the ellipse was drawn, whichever of them lies along the bisector.
        const vec2 drawn = unit(vec2{h["e"].direction.x, h["e"].direction.y});
        EXPECT_GT(std::abs(dot(drawn, e.u)), std::cos(std::numbers::pi / 4));
    }
}

// A corner at the middle of the chord between the two points leaves no such ellipse, and points at unequal
// distances none that is symmetric: the solve starts from the drawing.
TEST(EllipseSeed, LeavesTheEllipseToTheSolveWhenItCannotPlaceIt) {
    for (const auto& [depth, stretch] : {std::pair{std::sqrt(0.5) / 2, 1.0}, {0.5, 1.001}}) {
        host h(sketch(std::numbers::pi / 2, depth, "0.7 0.5 1 1 0.5 0.3", stretch));
        h.evaluate();
        EXPECT_GT(newton_steps(h), 0) << depth << " " << stretch;
    }
}

} // namespace
} // namespace rkn::test
