// Sketches as a new user draws them, with more constraints than they need. Each solves as drawn, without
// moving, and follows when every length grows by a tenth.
#include "support/host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace rkn::test {
namespace {

// Every sketch is held by the fixed origin o and the fixed axes x and y, so the edit scales it about the
// origin.
class drawing {
public:
    // Seventeen significant digits bring a double back from text unchanged, so the host starts
    // from the very coordinates kept in points_.
    drawing() { out_.precision(17), out_ << "point o 0 0\nline x 0 0 1 0\nline y 0 0 0 1\nfix o x y\n"; }

    // Draw a point before any segment or arc that names it. Those look its place up in points_,
    // where an unknown name would be entered silently at the origin and then checked as if it had
    // been drawn.
    void point(const std::string& name, vec2 at) {
        out_ << "point " << name << ' ' << at.x << ' ' << at.y << '\n', points_[name] = at;
    }

    void segment(const std::string& name, const std::string& from, const std::string& to) {
        const vec2 start = points_[from], along = points_[to] - start;
        out_ << "line " << name << ' ' << start.x << ' ' << start.y << ' ' << along.x << ' ' << along.y
             << '\n';
        hold("coincident", from + ' ' + name), hold("coincident", to + ' ' + name);
    }

    // The radius comes from the first point alone, so through must not be empty, and its other
    // points must lie equally far from the centre. In Slot, o at the origin and a at (0, 5) give
    // radius 5.
    void arc(const std::string& name, const std::string& centre, const std::vector<std::string>& through) {
        const vec2 at = points_[centre];
        out_ << "circle " << name << ' ' << at.x << ' ' << at.y << ' ' << distance(at, points_[through[0]])
             << '\n';
        hold("concentric", centre + ' ' + name);
        for (const std::string& end : through) hold("coincident", end + ' ' + name);
    }

    void hold(const std::string& type, const std::string& ends) {
        out_ << type << " k" << ++count_ << ' ' << ends << '\n';
    }

    // Each dimension goes into both texts under one name, which is why hold and size share count_.
    // Slot has written twenty constraints before its first size, so its radius 5 is k21 in out_,
    // and edit_ changes k21 to 5.5.
    void size(const std::string& type, const std::string& ends, double value) {
        out_ << type << " k" << ++count_ << ' ' << ends << ' ' << value << '\n';
        edit_.precision(17), edit_ << "change k" << count_ << ' ' << value * growth << '\n';
    }

    void check() {
        host sketch(out_.str() + "evaluate");
        expect_scaled(sketch, 1);
        sketch.run(edit_.str() + "evaluate");
        expect_scaled(sketch, growth);
    }

private:
    static constexpr double growth = 1.1;

    // Parallels, tangencies and incidences do not depend on size, so once every dimension has
    // grown by one factor, each point belongs at that factor times its drawn place. An ASSERT
    // leaves only this function, so check still makes the edit after a failure at scale 1.
    void expect_scaled(host& sketch, double scale) {
        SCOPED_TRACE(testing::Message() << "at scale " << scale << " of\n"
                                        << out_.str() << "evaluate\n"
                                        << edit_.str() << "evaluate");
        ASSERT_EQ(sketch.unsolved(), std::vector<std::string>());
        for (const auto& [name, at] : points_) {
            ASSERT_LT(distance(sketch.at(name), scale * at), 1e-7) << name;
            ASSERT_TRUE(name == "o" || sketch.status(name) == "G_WELL_DEFINED")
                << name << ' ' << sketch.status(name);
        }
    }

    std::ostringstream out_, edit_;
    std::map<std::string, vec2> points_{{"o", {}}};
    int count_ = 0;
};

std::string nth(const char* prefix, int i) { return prefix + std::to_string(i); }

// Corners p0 to p3 from the lower left, and the sides s0 to s3 that start at them.
void rectangle(drawing& d, vec2 half) {
    const vec2 corners[] = {-half, {half.x, -half.y}, half, {-half.x, half.y}};
    for (int i = 0; i < 4; ++i) d.point(nth("p", i), corners[i]);
    for (int i = 0; i < 4; ++i) d.segment(nth("s", i), nth("p", i), nth("p", (i + 1) % 4));
    // Sides s0 and s2 run level, s1 and s3 upright. These parallels and the two sizes settle the
    // shape but not its place, which the caller must tie to the origin.
    for (int i = 0; i < 4; ++i) d.hold("parallel", nth("s", i) + (i % 2 ? " y" : " x"));
    d.size("distance", "p0 p1", 2 * half.x);
    d.size("distance", "p1 p2", 2 * half.y);
}

TEST(NewUserSketches, Slot) {
    drawing d;
    d.point("far", {30, 0});
    d.point("a", {0, 5}), d.point("b", {30, 5}), d.point("c", {30, -5}), d.point("e", {0, -5});
    d.segment("top", "a", "b"), d.segment("bottom", "c", "e"), d.segment("middle", "o", "far");
    d.arc("left", "o", {"a", "e"}), d.arc("right", "far", {"b", "c"});
    for (const char* pair : {"top left", "top right", "bottom left", "bottom right"}) d.hold("tangent", pair);
    // This follows from the rest: top and bottom are level and touch left, so they lie at y = 5
    // and y = -5, and a circle that touches both has radius 5 too.
    d.hold("equal_radius", "left right");
    for (const char* line : {"top x", "bottom x", "middle x"}) d.hold("parallel", line);
    d.size("radius", "left", 5), d.size("distance", "o far", 30);
    d.check();
}

TEST(NewUserSketches, HexagonOfEqualSidesInACircle) {
    drawing d;
    std::vector<std::string> corners;
    for (int i = 0; i < 6; ++i)
        corners.push_back(nth("p", i)),
            d.point(corners.back(), 20 * vec2{std::cos(i * pi / 3), std::sin(i * pi / 3)});
    for (int i = 0; i < 6; ++i) d.segment(nth("s", i), nth("p", i), nth("p", (i + 1) % 6));
    d.arc("rim", "o", corners);
    // Four of these carry the angle of p0 p1 round to p5, and the last, where the index wraps to
    // p0, closes the turn and makes each angle 60 degrees. The parallel after them stops the
    // hexagon turning about o.
    for (int i = 1; i < 6; ++i) d.hold("equal_distance", "p0 p1 " + nth("p", i) + nth(" p", (i + 1) % 6));
    d.hold("parallel", "s1 x");
    d.size("radius", "rim", 20);
    d.check();
}

TEST(NewUserSketches, PlateMirroredAboutTwoAxes) {
    drawing d;
    rectangle(d, {30, 20});
    for (const char* mirror : {"p0 p1 y", "p3 p2 y", "p0 p3 x", "p1 p2 x"}) d.hold("symmetric", mirror);
    const vec2 holes[] = {{-22, -12}, {22, -12}, {22, 12}, {-22, 12}};
    for (int i = 0; i < 4; ++i) d.point(nth("h", i), holes[i]);
    for (const char* mirror : {"h0 h1 y", "h3 h2 y", "h0 h3 x", "h1 h2 x"}) d.hold("symmetric", mirror);
    d.size("distance", "h0 s0", 8), d.size("distance", "h0 s3", 8);
    d.check();
}

TEST(NewUserSketches, RectangleAboutItsCentre) {
    drawing d;
    rectangle(d, {20, 12});
    d.segment("rising", "p0", "p2"), d.segment("falling", "p1", "p3");
    d.hold("coincident", "o rising"), d.hold("coincident", "o falling");
    d.hold("midpoint", "p0 p2 o");
    d.check();
}

TEST(NewUserSketches, ChainOfTangentArcs) {
    drawing d;
    const double radii[] = {10, 6, 8, 5, 9}, bearings[] = {0.3, -0.5, 0.6, -0.2};
    vec2 centre;
    for (int i = 0; i < 4; ++i) {
        const vec2 along{std::cos(bearings[i]), std::sin(bearings[i])};
        d.point(nth("j", i), centre + radii[i] * along);
        centre += (radii[i] + radii[i + 1]) * along;
        d.point(nth("c", i + 1), centre);
        // A distance has no sign, and a centre may lie below the axis: c2 is at 4.73 - 6.71 =
        // -1.98 and gets 1.98.
        d.size("distance", nth("c", i + 1) + " x", std::abs(centre.y));
    }
    d.arc("a0", "o", {"j0"});
    for (int i = 1; i < 4; ++i) d.arc(nth("a", i), nth("c", i), {nth("j", i - 1), nth("j", i)});
    d.arc("a4", "c4", {"j3"});
    for (int i = 0; i < 5; ++i) d.size("radius", nth("a", i), radii[i]);
    for (int i = 0; i < 4; ++i) d.hold("tangent", nth("a", i) + nth(" a", i + 1));
    d.check();
}

// A walk that forgot where it had been would take factorial time on these, or never end.
TEST(RedundantSketches, CirclesRelatedPairwiseSolveAtOnce) {
    for (const auto& [relation, count] : {std::pair("coincident", 3), std::pair("concentric", 14)}) {
        host sketch("point p 1 0 \n point q 0 1");
        for (int i = 0; i < count; ++i) {
            sketch.run(nth("circle c", i) + nth(" 0.", i) + nth(" 0 ", 5 + i));
            for (int j = 0; j < i; ++j)
                sketch.run(relation + nth(" k", i * count + j) + nth(" c", i) + nth(" c", j));
        }
        // With p tied to the first circle and q to the last, the two meet only if the relations
        // between the circles carry through.
        sketch.run("concentric first p c0 \n concentric last q " + nth("c", count - 1) + "\n evaluate");
        EXPECT_EQ(sketch.unsolved(), std::vector<std::string>()) << relation;
        EXPECT_LT(distance(sketch.at("p"), sketch.at("q")), 1e-8) << relation;
    }
}

TEST(RedundantSketches, GeometryThatMustCoincideIsMovedTogether) {
    // Both l and p start at height 1. As p must lie on x, and l must pass through p parallel to x,
    // l can only come down onto x.
    host lines(
        "line x 0 0 1 0 \n fix x \n line l 0 1 1 0 \n point p 1 1 \n parallel a x l \n coincident b p x \n"
        "coincident again p x \n coincident c p l \n evaluate");
    EXPECT_EQ(lines.unsolved(), std::vector<std::string>());
    EXPECT_NEAR(lines.at("l").y, 0, 1e-8);

    // Concentric circles touch only when they are equal, so d has to grow from 4 to 5 while its
    // centre moves by 0.1.
    host circles(
        "circle c 0 0 5 \n fix c \n circle d 0.1 0 4 \n concentric a c d \n tangent b c d \n evaluate");
    EXPECT_EQ(circles.unsolved(), std::vector<std::string>());
    EXPECT_NEAR(circles.radius("d"), 5, 1e-8);
}

} // namespace
} // namespace rkn::test
