/*
 * Checks the plane's basic tools: transforms, boxes, Gauss quadrature and B-splines. Most expected
 * values come from arithmetic that can be done by hand or from an identity, such as a power of a
 * transform against the same transform applied repeatedly. The spline test goes further and
 * compares derivatives with differences of the spline's own values.
 */
#include "foundation/box.h"
#include "foundation/bspline.h"
#include "foundation/quadrature.h"
#include "foundation/transform.h"

#include <gtest/gtest.h>

namespace rkn {
namespace {

TEST(Transform, TurnsClockwiseAndComposesInvertsAndRepeats) {
    // The sine comes before the cosine in the arguments. A sine of 1 turns (1, 0), the offset from
    // the centre, into (0, -1), which is clockwise with y upwards.
    EXPECT_LT(distance(transform::rotation_about({1, 0}, 1, 0).apply_point({2, 0}), {1, -1}), 1e-15);

    transform step = transform::rotation_about({1, 2}, 0.3, 1);
    step.scale_about({-3, 1}, 1.2);
    const vec2 p{4, 5}, thrice = step.apply_point(step.apply_point(step.apply_point(p)));
    EXPECT_LT(distance(power(step, 3).apply_point(p), thrice), 1e-13);
    // Fractional powers have to follow one continuous motion for half a step and two and a half
    // steps to make three.
    EXPECT_LT(distance(compose(power(step, 0.5), power(step, 2.5)).apply_point(p), thrice), 1e-13);
    EXPECT_TRUE(compose(*inverse(step), step).is_identity(precision::resolution));
    EXPECT_FALSE(inverse(transform{.scale = 1e-20}));
}

// A turn composed of many others keeps its cosine and sine only to their rounding, a few units in the last
// place off a unit turn. Its inverse must take back that scale too, or a point a million out comes back off
// by it: a drag that steps back each call would walk its sets apart by as much at every call.
TEST(Transform, InverseTakesBackATurnThatRoundsOffUnit) {
    // The squares of this cosine and sine sum to about 4e-16 over one. For a point 1.4 million
    // from the origin that is near 6e-10, more than twice the limit below, so an inverse that
    // merely swapped the sign of the sine would fail.
    const transform turn{.cos = 0.6, .sin = 0.8000000000000003, .tx = 132, .ty = -132};
    const vec2 far{1e6, 1e6};
    EXPECT_LT(distance(compose(*inverse(turn), turn).apply_point(far), far), 2.5e-10);
    EXPECT_LT(distance(compose(turn, *inverse(turn)).apply_point(far), far), 2.5e-10);
}

TEST(Transform, GivesTheKnownAnswers) {
    const transform turned{.scale = 2, .cos = 0, .sin = 1, .tx = 5};
    EXPECT_LT(distance(turned.apply_point({1, 0}), {5, -2}), 1e-15);

    const transform repeated = power(transform{.offset0 = 0.1, .tx = 2}, 5);
    EXPECT_NEAR(repeated.tx, 10, 1e-14);
    EXPECT_NEAR(repeated.offset0, 0.5, 1e-14);
    // The step x -> 4x + 3 is x -> 2x + 1 done twice, since 2(2x + 1) + 1 = 4x + 3. The shift is
    // therefore 1, not half of 3.
    const transform halved = power(transform{.scale = 4, .tx = 3}, 0.5);
    EXPECT_NEAR(halved.scale, 2, 1e-14);
    EXPECT_NEAR(halved.tx, 1, 1e-14);
    EXPECT_NEAR(halved.sin, 0, 1e-14);

    // A half turn counts as a translation here, although it reverses directions.
    EXPECT_TRUE((transform{.cos = -1}).is_translation(precision::resolution));
    const transform b{.offset0 = 0.25, .scale = 3, .tx = 1, .ty = 2};
    const transform merged = merge(transform{}, b);
    EXPECT_EQ(merged.offset0, b.offset0);
    EXPECT_EQ(merged.scale, b.scale);
    EXPECT_EQ(merged.ty, b.ty);
    // Quarter turns in opposite senses average to no turn. Their cosines and sines sum to zero, so
    // the mean cannot be had by scaling that sum to unit length.
    const transform mean = merge(transform{.cos = 0, .sin = 1}, transform{.cos = 0, .sin = -1});
    EXPECT_NEAR(mean.cos, 1, 1e-15);
    EXPECT_NEAR(mean.sin, 0, 1e-15);

    EXPECT_EQ(transform{}.classify().code(), 0);
    EXPECT_EQ(transform::translation_by({1, 0}).classify().code(), 1);
    EXPECT_EQ((transform{.scale = 2}).classify().code(), 9);
}

TEST(Box, IsRightFarFromTheOrigin) {
    box extent;
    // An empty box has a negative size, which tells it from a box around a single point.
    EXPECT_LT(extent.size(), 0);
    extent.add({2e6, 0});
    extent.add({2e6 + 1, 0});
    EXPECT_EQ(extent.size(), 1);
}

TEST(Quadrature, IsExactUpToItsDegree) {
    for (int order = 1; order <= highest_gauss_order; ++order) {
        // A rule with n nodes is exact up to degree 2n - 1, and the integral of that power over
        // [0, 1] is 1 / (2n).
        const auto highest_power = [&](double t, gauss_node) { return std::pow(t, 2 * order - 1); };
        EXPECT_NEAR(gauss_integrate(order, 0, 1, highest_power), 0.5 / order, 1e-14);
    }
}

TEST(BSpline, ReproducesAStraightLineAndItsOwnDerivatives) {
    for (int degree = 1; degree <= 6; ++degree) {
        bspline_record spline;
        spline.set_knots(degree, dense_vector{0, 0.7, 1, 2.5, 3},
                         std::vector{degree + 1, 1, 1, 1, degree + 1});
        // With x at the knot averages, x(t) is t.
        std::vector<homogeneous_point> points(spline.control_count());
        for (int i = 0; i < spline.control_count(); ++i) {
            for (int k = 1; k <= degree; ++k) points[i].xy.x += spline.knots()[i + k] / degree;
            points[i].xy.y = std::sin(3.0 * i);
        }
        spline.set_control_points(points);
        for (double t : {0.0, 0.3, 1.0, 1.9, 3.0})
            EXPECT_NEAR(spline.evaluate(t, knot_side::upper, 0)[0].x, t, 1e-14);

        // The point is given multiplied by its weight, so it stays where it was while its weight
        // becomes 2. The spline is now rational, and its derivatives must allow for the changing
        // denominator.
        spline.set_control_point(2, {2 * points[2].xy, 2});
        // The parameter and both neighbours used for the difference lie inside the span from 0.7
        // to 1, so no knot disturbs the comparison.
        const double t = 0.85, h = 1e-6;
        const auto at = [&](double u) { return spline.evaluate(u, knot_side::lower, 4); };
        for (int order = 0; order < 4; ++order) {
            const vec2 derivative = at(t)[order + 1],
                       difference = (at(t + h)[order] - at(t - h)[order]) / (2 * h);
            EXPECT_LT(distance(derivative, difference), 1e-6 * (1 + length(derivative))) << degree;
        }
        // The knot at 1 is simple, so the spans on its two sides are direct neighbours.
        EXPECT_EQ(spline.find_span(1, knot_side::lower) + 1, spline.find_span(1, knot_side::upper));
    }
}

} // namespace
} // namespace rkn
