// An ellipse moved onto a centre and then resized until its distance to a line holds: along one of its axes
// only the radius that points at the line changes; otherwise both radii scale alike. The distance's side code
// says where the ellipse reaches: 2 on the line's right (its direction turned clockwise), 1 on its left.
#include "curves/pairs/ellipse_resize.h"
#include "curves/pairs/moved_copy.h"
#include "geometry/curved/ellipse.h"
#include "placement_bench.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

struct resized {
    readiness result;
    vec2 centre;
    double major, minor;
};

// The ellipse is drawn at (1, 0.5) along (1, 0), 7 by 3; its centre goes to the origin.
resized move_and_resize(vec2 line_point, vec2 line_direction, double value, unsigned side, bool one_axis) {
    bench on;
    internal_ellipse ellipse(nullptr, {1, 0.5}, {1, 0}, 7, 3);
    internal_geometry& centre = on.point({0, 0});
    const pair_problem concentric{0, &ellipse, &centre};
    const pair_problem distance = on.hold(ellipse, on.line(line_point, line_direction), value);
    distance.store_side(side);
    transform motion;
    const readiness result = one_axis ? ellipse_move_and_axis_resize(concentric, distance, motion)
                                      : ellipse_move_and_resize(concentric, distance, motion);
    const moved_copy moved(ellipse, motion);
    return {result, moved.ellipse_center(), moved.ellipse_major_radius(), moved.ellipse_minor_radius()};
}

TEST(EllipseResize, AlongAnAxisChangesOnlyTheRadiusThatPointsAtTheLine) {
    const struct {
        const char* name;
        vec2 line_point, line_direction;
        unsigned side;
        double major, minor;
    } cases[] = {
        {"5 below y = 10", {0, 10}, {1, 0}, 2, 7, 5},
        {"5 above y = 10", {0, 10}, {1, 0}, 1, 7, 15},
        {"5 left of x = 10, which runs up", {10, 0}, {0, 1}, 1, 5, 3},
        {"5 left of x = 10, which runs down", {10, 0}, {0, -1}, 2, 5, 3},
        {"5 right of x = 10, which runs down", {10, 0}, {0, -1}, 1, 15, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const resized made = move_and_resize(c.line_point, c.line_direction, 5, c.side, true);
        ASSERT_TRUE(is_placed(made.result));
        EXPECT_TRUE(lies_at(made.centre, {0, 0}, 1e-12));
        EXPECT_NEAR(made.major, c.major, 1e-9);
        EXPECT_NEAR(made.minor, c.minor, 1e-9);
    }
}

// The scaling resize puts the ellipse on the same side: 5 below y = 10 scales it by 5 / 3, 5 above by 5.
TEST(EllipseResize, AcrossTheAxesScalesBothRadiiAlikeToTheSameSide) {
    for (const auto& [side, scale] : {std::pair{2u, 5.0 / 3}, std::pair{1u, 5.0}}) {
        SCOPED_TRACE(side);
        const resized made = move_and_resize({0, 10}, {1, 0}, 5, side, false);
        ASSERT_TRUE(is_placed(made.result));
        EXPECT_NEAR(made.major, 7 * scale, 1e-9);
        EXPECT_NEAR(made.minor, 3 * scale, 1e-9);
    }
}

// A line along neither axis: no one radius puts the nearest axis end at the distance.
TEST(EllipseResize, ALineAlongNeitherAxisIsNotMetByOneRadius) {
    for (const unsigned side : {1u, 2u})
        EXPECT_FALSE(is_placed(move_and_resize({0, 10}, {1, 0.5}, 5, side, true).result));
}

} // namespace
} // namespace rkn::test
