/*
 * Checks curves of several kinds, drawn by a host, as ellipses or as splines, through the
 * operations they share: evaluation on either side of a corner, parameters with gaps, periodic
 * pieces, extensions and lengths. Many expected values come from shapes with known answers, such
 * as a unit square, a 3-4-5 triangle and a quarter circle. Others come from a second way to the
 * same result, such as quadrature against chords. Where a curve has its own shortcut for its
 * length, the shortcut must match the general path to the last bit.
 */
#include "geometry/basic_geometry.h"
#include "geometry/curved/curvature.h"
#include "geometry/curved/ellipse.h"
#include "geometry/curved/ellipse_terms.h"
#include "geometry/curved/parameter_interval.h"
#include "geometry/curved/spline_geometry.h"
#include "geometry/geometry_copy.h"
#include "geometry/relations/curve_length.h"
#include "geometry/relations/profile_measures.h"
#include "support/bare_curves.h"
#include "support/near.h"

namespace rkn::test {
namespace {

// The host is constructed before each test body runs and destroyed after it, so it outlives the
// curves a test creates.
class Curve : public testing::Test {
    bare_host host_;
};

// The x axis from 0 to 0.8, with a parameter that jumps from 0.5 to 0.7.
bare_shape gapped() {
    // Past the jump the point lags the parameter by 0.2: parameter 0.7 gives x = 0.5, where 0.5
    // itself left off. The break at 0.3 is listed twice on purpose, and the test below expects it
    // to count once.
    return {[](double t, bool) {
                return curve_frame{t, {t > 0.6 ? t - 0.2 : t, 0}, {1, 0}};
            },
            {0, 1, true},
            {{0.3, 0.3}, {0.3, 0.3}, {0.5, 0.7}}};
}

void make_spline(spline_geometry& spline, int order, std::vector<vec2> points, std::vector<double> knots,
                 std::vector<double> weights = {}, bool periodic = false) {
    // This has to be read before the weights are filled up with ones, or every spline would count
    // as rational.
    const bool rational = !weights.empty();
    weights.resize(points.size(), 1.0);
    spline.setup(periodic, rational, order, points, weights, knots, true);
}

TEST_F(Curve, IsEvaluatedFromEitherSideOfACorner) {
    bare_curve curve(elbow());
    // At the corner the curve has two derivatives, and the side asked for chooses between them.
    EXPECT_TRUE(lies_at(curve.derivative_at(1, eval_side::above), {0, 1}));
    EXPECT_TRUE(lies_at(curve.derivative_at(1, eval_side::below), {1, 0}));
    EXPECT_TRUE(discontinuity_at_parameter(curve, 1)->corner);

    geometry_copy turned(curve);
    // The arguments after the centre are the sine and then the cosine. A sine of -1 is a quarter
    // turn counterclockwise, which takes the direction (1, 0) before the corner to (0, 1).
    turned.rotate_mode_transform({}, -1, 0);
    EXPECT_TRUE(lies_at(turned.point_at(2), {-1, 1}));
    EXPECT_TRUE(lies_at(turned.discontinuity_data(1, discontinuity_side::lower).first, {0, 1}));
}

TEST_F(Curve, ClosesTheGapsInItsParameter) {
    const bare_curve curve(gapped());
    EXPECT_EQ(curve.discontinuity_count(), 2);
    // The gap from 0.5 to 0.7 is closed by taking 0.2 off what lies beyond it, so 0.8 becomes 0.6.
    // A parameter inside the gap, such as 0.6, falls back to the gap's lower end, 0.5.
    EXPECT_DOUBLE_EQ(curve.gapless_parameter(0.8), 0.6);
    EXPECT_DOUBLE_EQ(curve.gapless_parameter(0.6), 0.5);
    EXPECT_DOUBLE_EQ(curve.raw_parameter(0.6), 0.8);
    EXPECT_EQ(curve.normalise_parameter(0.6), 0.5);
    EXPECT_EQ(curve.parameter_in_gap(0.6)->upper, 0.7);
    // The length is that of the x axis covered, 0.8; the jump in the parameter adds nothing.
    EXPECT_NEAR(*curve_length_between(curve, 0, 1), 0.8, 1e-12);
}

TEST_F(Curve, IsCutIntoPiecesThatWrapAwayFromItsCorners) {
    const bare_curve square(unit_square());
    parameter_interval& pieces = *square.curve_parameter_interval();
    // The square has period 4 and a corner at each whole number. Its range starts halfway along a
    // side, so the place where it wraps is not a corner.
    EXPECT_EQ(pieces.range().lower, -0.5);
    // Two periods are taken off, 7.75 - 8 = -0.25, and the result is written back to the variable.
    // The piece that holds it runs from -0.5 up to the corner at 0.
    double t = 7.75;
    interval_piece piece;
    ASSERT_TRUE(pieces.locate(t, piece, true));
    EXPECT_EQ(t, -0.25);
    EXPECT_TRUE(piece.upper->is_corner());
    // Below the first piece the search wraps to the last one, which starts at the corner at 3.
    EXPECT_EQ(pieces.piece_below(*piece.lower, true)->lower_limit(), 3);
    // The step would end at 2.1, beyond the corner at 2.
    EXPECT_EQ(pieces.step_test(1.5, 0.6), step_verdict::leaves);
}

TEST_F(Curve, AsksTheHostOnceWhileItsCacheIsOn) {
    bare_curve curve(wave());
    curve.set_cache_enabled(true);
    // Starting from zero leaves out whatever evaluations came before, so the six reads below
    // should add exactly three.
    curve.drawing.evaluations = 0;
    for (const double t : {1.0, 2.0, 7.0, 1.0, 2.0, 7.0})
        EXPECT_TRUE(lies_at(curve.frame_at(t).point, {t, std::sin(t)}));
    EXPECT_EQ(curve.drawing.evaluations, 3);
    // While this object lives the cache is passed over, so a parameter already read goes to the
    // host again.
    const cache_suspension afresh(curve);
    curve.frame_at(1);
    EXPECT_EQ(curve.drawing.evaluations, 4);
}

TEST_F(Curve, RunsOnAlongItsExtensionsAndRefusesBadOnes) {
    bare_shape shape = wave();
    shape.ends[0] = {0, -2};
    shape.ends[1] = {7, 9, RKN_PARA_EXT_TYPE_CUSTOM};
    const bare_curve curve(shape), plain(wave());
    // The extensions stretch the range to run from -2 to 9.
    EXPECT_EQ(curve.parameter_range().width(), 11);
    // A parameter beyond the extension stops at its end, -2. The extension there is the tangent at
    // 0, with direction (1, 1), so the point is (-2, -2).
    EXPECT_TRUE(lies_at(curve.point_at(-5), {-2, -2}));
    EXPECT_TRUE(lies_at(curve.point_at(8), {8, std::sin(8)}));
    // The part from -1 to 0 is straight and has length √2. The plain curve starts at 0 and gives
    // no length at all for the same request, rather than a shortened one.
    EXPECT_NEAR(*curve_length_between(curve, -1, 3), std::sqrt(2.0) + *curve_length_between(plain, 0, 3),
                1e-12);
    EXPECT_FALSE(curve_length_between(plain, -1, 3));

    shape.ends[0] = {0, 0};
    shape.ends[1] = {7, 9, RKN_PARA_EXT_TYPE_LINEAR, RKN_PARA_EXT_START_TYPE_FIXED};
    const bare_curve refused(shape);
    EXPECT_EQ(refused.extension_errors, 7u | 81u);
    EXPECT_FALSE(refused.has_extension());
}

TEST_F(Curve, AnEllipseWhoseExtensionsOverlapIsStillEvaluated) {
    bare_shape ends;
    // The extension at the start takes over below 2 and the one at the end above about 1.57, so no
    // parameter is left to the ellipse alone.
    ends.ends[0] = {2, 1, RKN_PARA_EXT_TYPE_LINEAR, RKN_PARA_EXT_START_TYPE_FIXED};
    ends.ends[1] = {half_pi, 3, RKN_PARA_EXT_TYPE_LINEAR, RKN_PARA_EXT_START_TYPE_FIXED};
    internal_ellipse arc(&ends);
    ASSERT_EQ(arc.update_extensions(false), 0u);
    // At the top of the ellipse the point is (0, 1) and the derivative (-2, 0), so one unit
    // further along the straight extension lies (-2, 1).
    EXPECT_TRUE(lies_at(arc.point_at(half_pi + 1), {-2, 1}));
    EXPECT_TRUE(lies_at(arc.point_at(2, eval_side::above), {2 * std::cos(2), std::sin(2)}));
}

TEST_F(Curve, HasTheSameLengthByBothMethodsAndOverWholePeriods) {
    const internal_ellipse round(nullptr, {}, {1, 0}, 1, 1);
    const bare_curve square(unit_square());
    for (const length_method method : {length_method::quadrature, length_method::chords}) {
        for (double start = -7; start < 7; start += 1.15) {
            EXPECT_NEAR(*curve_length_between(round, start, start + two_pi, method), two_pi, 1e-9) << start;
            // Going backwards gives a negative length. The starts from -7 upwards put the ends of
            // the stretch at many places relative to the period.
            EXPECT_NEAR(*curve_length_between(round, start + two_pi, start, method), -two_pi, 1e-9) << start;
        }
        // The square's parameter is its arc length, so two full rounds and a remainder of 1.5 make
        // 9.5.
        EXPECT_NEAR(*curve_length_between(square, 2.75, 12.25, method), 9.5, 1e-9);
    }
    // Frames that are not numbers must lead to no result, not to a length that is itself not a
    // number.
    const bare_curve broken({[](double t, bool) {
                                 return curve_frame{t, {NAN, 0}, {NAN, 0}};
                             },
                             {0, 1, true}});
    EXPECT_FALSE(curve_length_between(broken, 0, 1, length_method::chords));
    EXPECT_FALSE(curve_length_between(broken, 0, 1));
}

// An ellipse reads its axes once for a length; the length is, to the bit, what its evaluation at each node of
// the quadrature gives, where it lies and where it was moved to.
TEST_F(Curve, AnEllipseMeasuresWhatItsEvaluationGives) {
    internal_ellipse ellipse(nullptr, {1, -2}, unit(vec2{3, 4}), 11, 1);
    ellipse.rotate_mode_transform({2, 1}, 0.6, 0.8);
    ellipse.translate_mode_transform({-3, 5});
    const std::pair<double, double> pieces[] = {{0, two_pi}, {0.3, 1.1}, {1e-3, 3}, {2, 6.2}};
    for (const coords where : {coords::base, coords::current})
        for (const auto& [from, to] : pieces)
            EXPECT_EQ(*ellipse.curve_length(from, to, length_method::quadrature, where),
                      *smooth_piece_length(ellipse, from, to, length_method::quadrature, 6, where))
                << from << " " << to;
}

// A spline reads its motion once for a length, and the derivative at each node from the span that holds it;
// the length is, to the bit, what its evaluation at each node gives: within a span, beside a knot or a corner
// (where a node takes its side of the corner), where it lies and where it was moved to, rational or of a
// degree that no closed form covers.
TEST_F(Curve, ASplineMeasuresWhatItsEvaluationGives) {
    struct shape {
        int order;
        std::vector<vec2> points;
        std::vector<double> knots;
        std::vector<double> weights = {};
    };
    // The first and third shapes have a corner at knot 1: there the knot is repeated as often as
    // the degree. The second and fourth pass it smoothly. The fifth is rational, and the sixth has
    // degree 4.
    const shape shapes[] = {
        {2, {{0, 0}, {3, 0}, {0, 4}}, {0, 0, 1, 2, 2}},
        {3, {{0, 0}, {1, 2}, {3, 2}, {4, 0}}, {0, 0, 0, 1, 3, 3, 3}},
        {3, {{0, 0}, {1, 2}, {3, 2}, {4, 0}, {5, 3}}, {0, 0, 0, 1, 1, 3, 3, 3}},
        {4, {{0, 0}, {1, 2}, {3, 2}, {4, 0}, {6, 1}}, {0, 0, 0, 0, 1, 3, 3, 3, 3}},
        {3, {{2, 0}, {2, 2}, {0, 2}}, {0, 0, 0, 1, 1, 1}, {1, std::sqrt(0.5), 1}},
        {5, {{0, 0}, {1, 2}, {3, 2}, {4, 0}, {6, 1}}, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1}},
    };
    for (const shape& drawn : shapes) {
        spline_geometry spline(nullptr);
        make_spline(spline, drawn.order, drawn.points, drawn.knots, drawn.weights);
        spline.rotate_mode_transform({2, 1}, 0.6, 0.8);
        spline.translate_mode_transform({-3, 5});
        // Both sides must use the same number of nodes to agree to the bit: 7 for the plain spline
        // of order 4, and 25 for the rational one of order 3.
        const int nodes = (2 * drawn.order - 1) * (drawn.weights.empty() ? 1 : 5);
        // Thin enough for the first and last nodes of a rule to lie within the resolution of the knot.
        const double knot = 1, sliver = 12 * spline.parameter_resolution();
        const std::pair<double, double> pieces[] = {
            {0.1, 0.9}, {knot - sliver, knot}, {knot, knot + sliver}, {0.25, knot}};
        for (const coords where : {coords::base, coords::current})
            for (const auto& [from, to] : pieces)
                EXPECT_EQ(*spline.curve_length(from, to, length_method::quadrature, where),
                          *smooth_piece_length(spline, from, to, length_method::quadrature, nodes, where))
                    << drawn.order << ": " << from << " " << to;
    }
}

// A piece between a corner and the end of the stretch that is too thin to be halved adds nothing, and does
// not fail the whole length: its own length is below the rounding of the curve's parameter.
TEST_F(Curve, APieceTooThinToHalveAddsNothing) {
    const bare_curve curve(elbow());
    // Half of this piece is 0.75 of the resolution, too little to stand as a parameter step of its
    // own.
    const double sliver = 1.5 * curve.parameter_resolution();
    for (const length_method method : {length_method::quadrature, length_method::chords}) {
        const std::optional<double> with_sliver = curve_length_between(curve, 1 - sliver, 2, method);
        ASSERT_TRUE(with_sliver);
        EXPECT_EQ(*with_sliver, *curve_length_between(curve, 1, 2, method));
        EXPECT_EQ(smooth_piece_length(curve, 1 - sliver, 1, method, 6, coords::current), 0.0);
    }
}

TEST_F(Curve, ARationalSplineMeasuresLikeTheArcItDraws) {
    spline_geometry quarter(nullptr);
    // The middle weight √½ makes this an exact quarter of a circle of radius 2. Its curvature is
    // therefore 1/2 and its length a quarter of 4 pi.
    make_spline(quarter, 3, {{2, 0}, {2, 2}, {0, 2}}, {0, 0, 0, 1, 1, 1}, {1, std::sqrt(0.5), 1});
    const internal_circle circle({0, 0}, 2);
    const vec2 from{2, 0}, to{0, 2}, reference{5, 1};
    EXPECT_NEAR(curvature_at(quarter, 0.3), 0.5, 1e-12);
    EXPECT_NEAR(*curve_length_between(quarter, 0, 1), pi, 1e-12);
    EXPECT_NEAR(curve_swept_area(quarter, 0, 1, reference).value, arc_swept_area(circle, from, to, reference),
                1e-11);
    EXPECT_NEAR(curve_excess(quarter, 0, 1).value, arc_excess(circle, from, to), 1e-11);
    EXPECT_NEAR(curve_transverse_integral(quarter, 0, 1, {1, 0}).value, half_pi, 1e-11);
}

TEST_F(Curve, SplinesKnowTheirCornersBasisAndLikes) {
    spline_geometry triangle(nullptr), a(nullptr), b(nullptr), segment(nullptr);
    // The legs are 3, 5 and 4 long, which gives a perimeter of 12 and an area of 6. The stretch
    // from 0.5 to 3.5 is one whole period that starts in the middle of a leg, and for a closed
    // outline the area does not depend on the reference point.
    make_spline(triangle, 2, {{0, 0}, {3, 0}, {0, 4}, {0, 0}}, {-1, 0, 1, 2, 3, 4}, {}, true);
    EXPECT_EQ(triangle.discontinuity_count(), 3);
    EXPECT_TRUE(lies_at(triangle.discontinuity_data(1, discontinuity_side::lower).first, {0, -4}));
    EXPECT_NEAR(*curve_length_between(triangle, 0.5, 3.5), 12, 1e-12);
    EXPECT_NEAR(curve_swept_area(triangle, 0.5, 3.5, {7, 7}).value, 6, 1e-12);

    const std::vector<vec2> points{{0, 0}, {1, 2}, {3, 2}, {4, 0}};
    make_spline(a, 3, points, {0, 0, 0, 1, 3, 3, 3});
    // Read from the far end, the inner knot 2 of this spline stands at 3 - 2 = 1, where the other
    // has its own, and the control points are symmetric about x = 2.
    make_spline(b, 3, points, {0, 0, 0, 2, 3, 3, 3});
    EXPECT_EQ(a.same_shape(b, true), spline_match::reversed);
    // Without weights the basis values alone must blend the control points into the point on the
    // curve.
    vec2 blended;
    for (int i = 0; i < 4; ++i) blended += a.basis_value(i, 1.7) * points[i];
    EXPECT_TRUE(lies_at(a.point_at(1.7), blended));

    make_spline(segment, 2, {{0, 0}, {1, 0}}, {0, 0, 1, 1});
    EXPECT_TRUE(segment.discontinuities_of_order(1).empty());
}

// A spline points along its chord, along its first leg where the chord is nothing, and nowhere, as (1, 0),
// where that leg is only rounding.
TEST_F(Curve, ASplinePointsAlongItsChordElseItsFirstLeg) {
    // The third leg is tiny at 1e-9 but still a real direction. The fourth, near 2e-15, is only a
    // few steps of a double at 5, so its direction would be noise.
    const struct {
        std::vector<vec2> points;
        vec2 direction;
    } cases[] = {
        {{{0, 0}, {1, 2}, {0, 3}}, {0, 1}},
        {{{0, 0}, {3, 4}, {0, 1e-9}}, {0.6, 0.8}},
        {{{5, 5}, {5, 5 + 1e-9}}, {0, 1}},
        {{{5, 5}, {5 - 2e-15, 5 + 1e-15}}, {1, 0}},
    };
    for (const auto& drawn : cases) {
        spline_geometry spline(nullptr);
        std::vector<double> knots{0, 0};
        // A spline of order 2 needs two more knots than points, so each inner point brings one
        // knot between the doubled ends.
        for (std::size_t i = 1; i + 1 < drawn.points.size(); ++i) knots.push_back(0.5);
        knots.insert(knots.end(), {1, 1});
        make_spline(spline, 2, drawn.points, knots);
        EXPECT_TRUE(lies_at(spline.curve_direction(), drawn.direction)) << drawn.points.back().x;
    }
}

TEST(Ellipse, RadiusDerivativesAgreeWithDifferences) {
    constexpr double h = 1e-6, t = 0.7;
    const auto terms = [](double da, double db, double dt) {
        return ellipse_point_derivative_terms(internal_ellipse(nullptr, {1, 1}, {3, 4}, 3 + da, 1 + db),
                                              t + dt);
    };
    const auto tangent = [](double da, double db) {
        return unit(internal_ellipse(nullptr, {1, 1}, {3, 4}, 3 + da, 1 + db).derivative_at(t));
    };
    // With a step of 1e-6 the central difference errs by about 1e-12 from its formula and 1e-10
    // from rounding, both well within the 1e-8 allowed.
    const std::pair<vec2, vec2> cases[] = {
        {terms(0, 0, 0).tangent_a, tangent(h, 0) - tangent(-h, 0)},
        {terms(0, 0, 0).tangent_b, tangent(0, h) - tangent(0, -h)},
    };
    for (const auto& [derivative, difference] : cases)
        EXPECT_TRUE(lies_at(derivative, difference / (2 * h), 1e-8));
}

} // namespace
} // namespace rkn::test
