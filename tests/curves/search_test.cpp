// The curve searches against answers found by dense sampling.
#include "curves/search/ellipse_pairs.h"
#include "curves/search/ellipse_search.h"
#include "curves/search/quantity_solves.h"
#include "curves/search/windows.h"
#include "curves/solve/corner.h"
#include "curves/solve/problems_1d.h"
#include "geometry/basic_geometry.h"
#include "geometry/curved/curvature.h"
#include "geometry/curved/ellipse.h"
#include "geometry/curved/spline_geometry.h"
#include "geometry/relations/curve_length.h"
#include "geometry/relations/pairs.h"
#include "support/bare_curves.h"
#include "support/idle_extension.h"
#include "support/near.h"

#include <algorithm>

namespace rkn::test {
namespace {

bare_shape extended_wave() {
    bare_shape shape = wave();
    shape.ends[0] = {0, -3};
    shape.ends[1] = {7, 9, RKN_PARA_EXT_TYPE_CUSTOM};
    return shape;
}

class CurveSearch : public testing::Test {
    bare_host host_;

protected:
    bare_curve open{wave()}, closed{bean()}, extended{extended_wave()}, cornered{elbow()},
        square{unit_square()};
    internal_ellipse ellipse{nullptr, {1, -0.5}, {2, 1}, 4, 1.5};
    std::vector<const internal_geometry*> smooth{&open, &closed, &extended, &ellipse};
};

std::vector<double> feet_of(vec2 point, const internal_geometry& curve) {
    return sampled_roots(curve.parameter_range(),
                         [&](double t) { return dot(curve.point_at(t) - point, curve.derivative_at(t)); });
}

// Each expected parameter is among the second positions, and there are no others.
void expect_found(const position_pairs& pairs, const std::vector<double>& expected,
                  const internal_geometry& curve) {
    EXPECT_EQ(pairs.size(), expected.size());
    for (const double t : expected)
        EXPECT_TRUE(std::any_of(pairs.begin(), pairs.end(), [&](const position_pair& pair) {
            return distance(pair.second.point(), curve.point_at(t)) < 1e-7;
        })) << t;
}

TEST_F(CurveSearch, ANearbyStartLeadsToEachFootAndTangent) {
    const vec2 point{2.3, 0.4}, direction = unit({3, 1});
    for (const internal_geometry* curve : smooth) {
        for (const double aside : {-0.08, 0.08}) {
            for (const double t : feet_of(point, *curve))
                EXPECT_TRUE(
                    lies_at(point_curve_parameter(point, t + aside, *curve).point, curve->point_at(t)))
                    << t;
            for (const double t : sampled_roots(curve->parameter_range(), [&](double u) {
                     return cross(direction, curve->derivative_at(u));
                 }))
                EXPECT_TRUE(lies_at(tangent_direction_parameter({}, direction, t + aside, *curve).point,
                                    curve->point_at(t)))
                    << t;
        }
    }
}

TEST_F(CurveSearch, CrossesSeamsCornersAndJunctionsButStopsAtEnds) {
    const std::tuple<const internal_geometry&, vec2, double, vec2> cases[] = {
        {closed, closed.point_at(-0.2), 0.15, closed.point_at(-0.2)},
        {closed, closed.point_at(0.2), 6.1, closed.point_at(0.2)},
        {cornered, {1.5, 0.7}, 0.2, {1, 0.7}},
        {cornered, {0.3, -1}, 1.8, {0.3, 0}},
        {cornered, {2, -1}, 0.2, {1, 0}},
        {cornered, {2, -1}, 1.9, {1, 0}},
        {square, {0.4, -0.5}, 3.2, {0.4, 0}},
        {square, {-1, -1}, 3.2, {0, 0}},
        {square, {-1, 0.8}, 0.6, {0, 0.8}},
        {extended, {-3, -1}, 0.5, {-2, -2}},
    };
    for (const auto& [curve, point, start, foot] : cases) {
        curve_solution record;
        const curve_point found = point_curve_parameter(point, start, curve, &record);
        EXPECT_TRUE(found && lies_at(found.point, foot)) << point.x << " from " << start;
        EXPECT_EQ(record.bound_on(curve) != nullptr, foot == vec2({1, 0}) || foot == vec2{});
    }
    curve_solution record;
    EXPECT_FALSE(point_curve_parameter({-3, -1}, 0.5, open, &record));
    EXPECT_TRUE(record.at_lower_limit(open));
    EXPECT_TRUE(lies_at(tangent_direction_parameter({}, {1, 1}, 0.5, cornered).point, {1, 0}));
}

TEST_F(CurveSearch, ScansFindEveryCrossingAndExtreme) {
    const internal_line line({0, 0.3}, {1, 0.05});
    const internal_circle circle({2, 0.5}, 1.9);
    const internal_point point(vec2{2.3, 0.4});
    for (const internal_geometry* curve : smooth) {
        const curve_range range = curve->parameter_range();
        const auto roots_of = [&](auto f) {
            return sampled_roots(range, [&](double t) { return f(curve->frame_at(t)); });
        };
        expect_found(intersection_pairs(line, *curve), roots_of([&](curve_frame at) {
                         return cross(at.point - line.line_point(), line.line_direction());
                     }),
                     *curve);
        expect_found(intersection_pairs(circle, *curve), roots_of([&](curve_frame at) {
                         return distance(at.point, {2, 0.5}) - 1.9;
                     }),
                     *curve);
        expect_found(extreme_distance_pairs(point, *curve, pair_search::distance),
                     feet_of(point.point_point(), *curve), *curve);
        expect_found(extreme_pairs_along_direction(point, *curve, unit({0.3, 1})),
                     roots_of([](curve_frame at) {
                         return dot(at.first, {0.3, 1});
                     }),
                     *curve);
    }
    EXPECT_EQ(intersection_pairs(line, square).size(), 2u);
    EXPECT_EQ(extreme_distance_pairs(circle, ellipse, pair_search::distance, 5).size(), 5u);
}

TEST_F(CurveSearch, TheGridFindsWhereCurvesMeetAndHaveCommonNormals) {
    const auto outside_ellipse = [&](vec2 p) {
        const vec2 radial = p - ellipse.ellipse_center(), u = ellipse.ellipse_direction();
        return length({dot(radial, u) / 4, cross(u, radial) / 1.5}) - 1;
    };
    for (const internal_geometry* curve : {&open, &closed})
        expect_found(intersection_pairs(ellipse, *curve),
                     sampled_roots(curve->parameter_range(),
                                   [&](double t) { return outside_ellipse(curve->point_at(t)); }),
                     *curve);

    closed.translate_mode_transform({3, 7});
    const position_pairs pairs = extreme_distance_pairs(closed, open, pair_search::distance);
    EXPECT_GE(pairs.size(), 4u);
    for (const auto& [a, b] : pairs) {
        EXPECT_NEAR(dot(a.point() - b.point(), closed.tangent_at(a)), 0, 1e-8);
        EXPECT_NEAR(dot(a.point() - b.point(), open.tangent_at(b)), 0, 1e-8);
    }

    bare_shape dot_shape = wave();
    dot_shape.range.upper = 0;
    EXPECT_TRUE(intersection_pairs(bare_curve(dot_shape), closed).empty());
}

TEST_F(CurveSearch, ACornerCanBeTheNearestPointToAnotherCurve) {
    const internal_ellipse round(nullptr, {4, -3}, {1, 0}, 1, 1);
    closed.translate_mode_transform({6, -6});
    for (const internal_geometry* other : std::initializer_list<const internal_geometry*>{&round, &closed}) {
        position_record on_corner(cornered, 1.0), on_other(*other, 2.5);
        curve_solution record;
        ASSERT_TRUE(g_distance_positions_near({cornered, on_corner}, {*other, on_other}, &record));
        EXPECT_TRUE(record.bound_on(cornered));
        EXPECT_NEAR(dot(on_other.point() - vec2{1, 0}, other->tangent_at(on_other)), 0, 1e-8);
    }
}

// The extension says, with the parameters of the corner's two ends, whether a point belongs at it.
class corner_judge : public idle_extension {
public:
    bool accepts = false;
    std::vector<std::pair<double, double>> asked;
    bool help_parameter_notice(void*, double first, double second) override {
        asked.emplace_back(first, second);
        return accepts;
    }
};

TEST_F(CurveSearch, TheCornersOfACurveThatOnlyTheExtensionServesAreItsToJudge) {
    double t = 0.5;
    interval_piece piece;
    ASSERT_TRUE(cornered.curve_parameter_interval()->locate(t, piece, true));
    const interval_bound& bound = *piece.upper;
    const corner at(bound, cornered);
    // Up and to the left of the corner at (1, 0), a point is inside the turn, not outside it.
    const vec2 inside{0, 1};
    EXPECT_FALSE(at.takes_point(inside, corner_side::outside));

    corner_judge judge;
    current_context->extension = &judge;
    judge.accepts = true;
    EXPECT_FALSE(at.takes_point(inside, corner_side::outside)); // the host's curve: nobody asks
    EXPECT_TRUE(judge.asked.empty());

    cornered.set_made_for_extension(true);
    EXPECT_TRUE(at.takes_point(inside, corner_side::outside));
    ASSERT_EQ(judge.asked.size(), 1u);
    EXPECT_EQ(judge.asked[0], std::pair(bound.upper_end_value(), bound.upper_end_value()));
    judge.accepts = false;
    judge.asked.clear();
    EXPECT_FALSE(at.takes_point(inside, corner_side::outside)); // both ends asked, then the geometry decides
    EXPECT_EQ(judge.asked.size(), 2u);
    EXPECT_TRUE(at.takes_point({1.5, -1}, corner_side::outside));

    cornered.set_made_for_extension(false);
    current_context->extension = nullptr;
}

// A solve moves a spline's control points one by one, and its corners turn with them: a line that touched
// the spline at a corner crosses it once the leg that arrives there has swung past the line.
TEST_F(CurveSearch, ASplineCornerIsJudgedWhereTheControlPointsNowAre) {
    spline_geometry polyline(nullptr);
    const std::vector<vec2> points{{0, 0}, {1, 0}, {1, 1}};
    const std::vector<double> weights(3, 1.0), knots{0, 0, 0.5, 1, 1};
    polyline.setup(false, false, 2, points, weights, knots, true);
    double t = 0.25;
    interval_piece piece;
    ASSERT_TRUE(polyline.curve_parameter_interval()->locate(t, piece, true));
    const interval_bound& bound = *piece.upper;
    ASSERT_TRUE(bound.is_corner());
    const vec2 diagonal{1, 1};
    EXPECT_TRUE(corner(bound, polyline).takes_direction(diagonal));

    polyline.set_control_point(0, {2, -1}); // the first leg now arrives along (-1, 1)
    const corner moved(bound, polyline);
    EXPECT_TRUE(lies_at(moved.point(), {1, 0}));
    EXPECT_FALSE(moved.takes_direction(diagonal));
    EXPECT_TRUE(moved.takes_direction({-1, 3}));
}

TEST_F(CurveSearch, AnEllipseGivesItsNearestFootFromAnywhere) {
    for (double x = -5.2; x < 7; x += 1.35) {
        for (double y = -4.1; y < 4; y += 0.7) {
            double least = 1e9;
            for (const double t : feet_of({x, y}, ellipse))
                least = std::min(least, distance(ellipse.point_at(t), {x, y}));
            const point_pair nearest = g_nearest_points(ellipse, internal_point(vec2{x, y}));
            EXPECT_NEAR(distance(nearest.first, nearest.second), least, 1e-8) << x << " " << y;
        }
    }
    const internal_ellipse upright(nullptr, {}, {1, 0}, 2, 1);
    EXPECT_EQ(ellipse_line_intersections(upright, {}, {1, 0}), (std::array{pi, 0.0}));
    expect_found(extreme_distance_pairs(internal_point(vec2{1, 1e-4}), upright, pair_search::distance),
                 {0.8411086666330339, 3.141612653589793, 5.442156640547719, 6.283085307178419}, upright);
    EXPECT_NEAR(ellipse_signed_distance({0, 0.25}, upright), -0.75, 1e-12);
}

// Near the tip of a needle, one step of the parameter's rounding turns the tangent so far that the foot
// condition holds at no parameter to the tolerance: the foot lies between two neighbours.
TEST_F(CurveSearch, AFootBetweenNeighbouringParametersIsFoundOnANeedle) {
    const internal_ellipse needle(nullptr, {}, {0, 1}, 10, 1e-7);
    const vec2 point{499, 42};
    const double start = 6.2831851512420869;
    const auto foot_value = [&](double t) {
        return dot(point - needle.point_at(t), needle.derivative_at(t));
    };
    ASSERT_LT(foot_value(std::nextafter(start, 0.0)) * foot_value(start), 0);
    for (const double from : {start, std::nextafter(start, 0.0), 6.2831, 0.0}) {
        const curve_point foot = point_curve_parameter(point, from, needle);
        ASSERT_TRUE(foot) << from;
        EXPECT_LE(std::abs(std::remainder(foot.t - start, 2 * pi)), 4e-15) << from;
    }
    // Beyond the other tip of a still thinner one, a little beside the axis, the foot is the tip, within
    // the rounding of pi.
    const internal_ellipse thinner(nullptr, {}, {0, 1}, 10, 1e-9);
    const vec2 beyond{-2.44929359829287e-06, -11.999999999998501};
    const ellipse_foot tip = ellipse_foot_search(beyond, thinner);
    EXPECT_TRUE(tip.found);
    EXPECT_NEAR(distance(thinner.point_at(tip.t), beyond), 2, 1e-9);
}

TEST_F(CurveSearch, NormalPositionsLieOnANormalOfOneThatTouchesTheOther) {
    const internal_circle circle({9, 3}, 2), other_circle({0, 0}, 1);
    const internal_ellipse other(nullptr, {9, 4}, {1, -1}, 2, 1);
    const internal_line line({0, 8}, {1, 0.2});
    const std::pair<const internal_geometry&, const internal_geometry&> cases[] = {
        {ellipse, circle},      {ellipse, other}, {line, ellipse}, {line, circle},
        {other_circle, circle}, {closed, circle}, {closed, other}};
    for (const auto& [a, b] : cases) {
        position_record on_a(a), on_b(b);
        ASSERT_TRUE(g_normal_positions(a, b, on_a, on_b));
        const vec2 join = on_a.point() - on_b.point(), along_a = a.tangent_at(on_a),
                   along_b = b.tangent_at(on_b);
        EXPECT_NEAR(dot(along_a, along_b), 0, 1e-10);
        EXPECT_NEAR(std::min(std::abs(dot(join, along_a)), std::abs(dot(join, along_b))), 0, 1e-8);
    }
}

TEST_F(CurveSearch, QuantitiesAreMatchedAcrossTheAngleSeamAndOnClockwiseCurves) {
    position_record a(closed, 1.5);
    ASSERT_TRUE(
        solve_interpolation(curve_quantity::direction, true, {closed, a}, eval_side::none, pi - 0.01));
    EXPECT_NEAR(angle_of(closed.tangent_at(a)), pi - 0.01, 1e-11);

    position_record b(open, 1.0), c(extended, 1.9);
    ASSERT_TRUE(solve_equal_quantity_pair(curve_quantity::radius, true, {open, b}, {extended, c}));
    EXPECT_NEAR(radius_of_curvature_at(open, b.parameter()), radius_of_curvature_at(extended, c.parameter()),
                1e-8);

    position_record rim(vec2{});
    b.set_parameter(4.2);
    ASSERT_TRUE(solve_equal_quantity_one_end(curve_quantity::curvature, true, {open, b}, eval_side::none,
                                             {internal_circle({}, 2), rim}, eval_side::none));
    EXPECT_NEAR(curvature_at(open, b.parameter()), 0.5, 1e-8);

    position_record end(closed, true);
    ASSERT_TRUE(solve_curve_length_parameter({closed, end}, false, 1, 30));
    EXPECT_NEAR(*curve_length_between(closed, 1, end.parameter(), length_method::chords), 30, 1e-8);
    EXPECT_FALSE(solve_curve_length_parameter({open, b}, false, 1, 30));
}

TEST_F(CurveSearch, AWindowHoldsOneFootOnly) {
    const internal_point point(vec2{4.6, 3});
    const std::vector<double> feet = feet_of(point.point_point(), open);
    ASSERT_EQ(feet.size(), 3u);
    const parameter_window window =
        parameter_window_on_curve(open, position_record(open, feet[1]), point, nullptr);
    EXPECT_TRUE(window.usable);
    EXPECT_TRUE(feet[0] < window.lower && window.lower < feet[1] && feet[1] < window.upper &&
                window.upper < feet[2]);
}

// From beyond the point where the tangent turns furthest from the direction, Newton's method runs to the
// end of the curve and stops there; only a search that may restart gets over that hump to the tangency.
TEST_F(CurveSearch, AParallelTangentBeyondAHumpNeedsARestart) {
    const bare_curve parabola{bare_shape{[](double t, bool) {
                                             return curve_frame{t, {t, t * t / 4}, {1, t / 2}, {0, 0.5}};
                                         },
                                         {-8, 8, true}}};
    const vec2 direction{1, 1.8};
    curve_solution plain;
    EXPECT_FALSE(tangent_direction_parameter({}, direction, -6, parabola, &plain));
    EXPECT_EQ(plain.code, solve_outcome::first_at_lower);
    EXPECT_NEAR(plain.first_parameter, -8, 1e-9);
    EXPECT_NEAR(tangent_direction_parameter({}, direction, -6, parabola).t, 3.6, 1e-9);
    EXPECT_NEAR(tangent_direction_parameter({}, direction, 2, parabola, &plain).t, 3.6, 1e-9);
}

struct plain_problem : curve_problem_1d {
    explicit plain_problem(std::function<value_and_slope(double)> function)
        : curve_problem_1d(nullptr), f(function) {}
    std::optional<value_and_slope> evaluate(double t) override { return f(t); }
    std::function<value_and_slope(double)> f;
};

TEST(ParameterSolver, RestartsOverAHumpKeepsToTheNearestRootAndSurvivesNonsense) {
    plain_problem hollow([](double t) { return value_and_slope{t * t * t - 2 * t + 2, 3 * t * t - 2}; });
    EXPECT_FALSE(solve_parameter(hollow, 0.5));
    EXPECT_NEAR(solve_parameter(hollow, 0.5, solve_mode::restart).t, -1.7692923542, 1e-9);

    plain_problem sine([](double t) { return value_and_slope{std::sin(t), std::cos(t)}; });
    EXPECT_GT(std::abs(solve_parameter(sine, 1.45).t), 3);
    const solve_result_1d nearest = solve_parameter(sine, 1.45, solve_mode::nearest);
    EXPECT_NEAR(nearest.t, 0, 1e-9);
    EXPECT_EQ(nearest.solution.first_parameter, nearest.t);

    // Steep enough that no parameter meets the tolerance: the root lies between 3 and the next double.
    const auto steep = [](double t) { return value_and_slope{1e9 * (t - 3) - 2e-7, 1e9}; };
    struct continuous_problem : plain_problem {
        using plain_problem::plain_problem;
        bool root_at_sign_change() const override { return true; }
    };
    continuous_problem continuous(steep);
    plain_problem may_be_a_pole(steep);
    for (const double start : {3.5, 2.0, 3.0}) {
        const solve_result_1d found = solve_parameter(continuous, start);
        EXPECT_TRUE(found) << start;
        EXPECT_EQ(found.solution.code, solve_outcome::converged);
        EXPECT_TRUE(found.t == 3 || found.t == std::nextafter(3.0, 4.0)) << found.t;
        EXPECT_FALSE(solve_parameter(may_be_a_pole, start)) << start;
    }

    plain_problem nonsense([](double t) { return value_and_slope{t == 1 ? 1 : NAN, 1}; });
    EXPECT_EQ(solve_parameter(nonsense, 1, solve_mode::restart).solution.code, solve_outcome::failed);
}

struct counted_foot : foot_problem {
    using foot_problem::foot_problem;
    std::optional<value_and_slope> evaluate(double t) override {
        ++evaluations;
        return foot_problem::evaluate(t);
    }
    int evaluations = 0;
};

// The point comes nearer all along the curve, but the foot function dips towards zero inside: Newton's
// method aims past one end and then past the other. The upper end is the foot.
TEST_F(CurveSearch, AFootAtTheEndOfTheCurveIsFoundThereAtOnce) {
    const vec2 point{17, -10};
    // From either side of the dip, where the function is least.
    for (const double start : {0.0, 6.0, 6.6}) {
        counted_foot problem(open, point);
        const solve_result_1d found = solve_parameter(problem, start);
        EXPECT_EQ(found.solution.code, solve_outcome::first_at_upper) << start;
        EXPECT_EQ(found.solution.first_parameter, 7) << start;
        EXPECT_LT(problem.evaluations, 50) << start;
    }
}

// A quadratic spline whose last control point is its first runs out to the midpoint of the middle one and
// back, and its tangent turns round there: the foot function jumps across zero at that cusp, and Newton's
// steps aim past one end and then past the other. From beyond the cusp, the cusp is the nearest point; from
// beside the curve the foot is an ordinary one, even one just short of the cusp from a start beside it.
TEST_F(CurveSearch, AFootAcrossTheCuspOfASplineThatTurnsBackIsFoundByHalving) {
    spline_geometry there_and_back(nullptr);
    const std::vector<vec2> points{{0, 0}, {4, 0}, {0, 0}};
    const std::vector<double> weights(3, 1.0), knots{0, 0, 0, 1, 1, 1};
    there_and_back.setup(false, false, 3, points, weights, knots, true);
    const struct {
        vec2 point;
        double start;
        vec2 foot;
    } cases[] = {
        {{5, 1}, 0.1, {2, 0}},           {{5, 1}, 0.9, {2, 0}},   {{3, -2}, 0.49, {2, 0}},
        {{1, 1}, 0.4, {1, 0}},           {{1, -1}, 0.55, {1, 0}}, {{1.999, 1}, 0.499, {1.999, 0}},
        {{1.999, 1}, 0.501, {1.999, 0}},
    };
    for (const auto& [point, start, foot] : cases) {
        counted_foot problem(there_and_back, point);
        const solve_result_1d found = solve_parameter(problem, start);
        EXPECT_TRUE(found) << point.x << " " << point.y << " from " << start;
        EXPECT_LT(distance(there_and_back.point_at(found.t), foot), 1e-8)
            << point.x << " " << point.y << " from " << start;
        EXPECT_LT(problem.evaluations, 70) << point.x << " " << point.y << " from " << start;
    }
}

// A cubic spline whose control points run out and back stands still at its tip, a third of the way along,
// and turns back there. A circle beyond the tip touches the curve there, where the curve has no tangent: its
// centre's nearest place is the tip, even where it stands nearly beside the tip. A search that starts at the
// tip, read a few roundings either way, finds it so, although the tip's derivative there is the rounding of
// terms that cancel.
TEST_F(CurveSearch, ACircleBeyondTheTipOfASplineThatTurnsBackTouchesItAtTheTip) {
    spline_geometry there_and_back(nullptr);
    const vec2 end{-805.40471313990497, -205.92562948146136}, out{275.6221653881326, -990.80239848729866};
    const std::vector<vec2> points{end, out, end, end};
    const std::vector<double> weights(4, 1.0), knots{0, 0, 0, 0, 1, 1, 1, 1};
    there_and_back.setup(false, false, 4, points, weights, knots, true);
    const vec2 back = unit(end - out);
    for (const vec2 way : {-back, unit(perp(back) - 0.02 * back), unit(-perp(back) - 0.02 * back)}) {
        for (int roundings = -4; roundings <= 4; ++roundings) {
            double at_tip = 1.0 / 3;
            for (int i = 0; i < std::abs(roundings); ++i)
                at_tip = std::nextafter(at_tip, roundings > 0 ? 1.0 : 0.0);
            const vec2 tip = there_and_back.point_at(at_tip);
            const internal_circle touching(tip + 50 * way, 50);
            position_record on_circle(touching), on_curve(there_and_back, at_tip);
            on_circle.set_point(tip);
            ASSERT_TRUE(g_distance_positions_near({touching, on_circle}, {there_and_back, on_curve}))
                << roundings << " roundings, way " << way.x << " " << way.y;
            EXPECT_LT(distance(on_curve.point(), tip), 1e-9) << roundings;
            EXPECT_LT(distance(on_circle.point(), tip), 1e-9) << roundings;
        }
    }
}
} // namespace
} // namespace rkn::test
