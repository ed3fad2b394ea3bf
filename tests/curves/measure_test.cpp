/*
 * Checks how distances are measured, turned into targets and matched, and which constraints apply
 * between which kinds of geometry. Most of the measuring tests draw shapes on a bench, which
 * records the sides on which they lie, then move a shape and ask for values under the recorded
 * sides. Recording has to come before the move, because these tests turn on the difference between
 * the sides as drawn and the positions as they now are. The last two tests are tables over bare
 * kinds, with no positions involved.
 */
#include "curves/measure/dimension_positions.h"
#include "curves/measure/dimension_values.h"
#include "curves/measure/extreme_points.h"
#include "curves/measure/kind_rules.h"
#include "curves/measure/relation_values.h"
#include "curves/measure/start_position.h"
#include "placement_bench.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

TEST(Measure, DistanceBetweenRimsBecomesOneBetweenCentres) {
    // Circles of radius 2 and 3 whose centres are so far apart, and the least distance between their rims.
    const struct { double centres, rims; } cases[] = {{10, 5}, {0.25, 0.75}};
    // With radii 2 and 3, centres 10 apart leave 10 - 2 - 3 = 5 between the rims. Centres 0.25
    // apart put the smaller circle inside the larger, with 3 - 2 - 0.25 = 0.75 between them. A gap
    // of 0.75 could also mean centres 5.75 apart, so the recorded sides have to decide.
    for (const auto& [centres, rims] : cases) {
        for (bool first_end : {true, false}) {
            bench on;
            internal_geometry &a = on.circle({0, 0}, 2), &b = on.circle({centres, 0}, 3);
            const pair_problem pair = on.hold(a, b, rims, first_end);
            // The sign code was taken with the first end in front, which is b when first_end is
            // false, so the pair is turned round to be measured in that same order.
            const pair_problem ordered = first_end ? pair : pair.reversed();
            EXPECT_NEAR(measure_value(*ordered.placed, *ordered.given, *pair.dimension, pair.signs).value,
                        rims, 1e-12);
            const measured_value target =
                dimension_target_value(pair.signs, *ordered.placed, *ordered.given, *pair.dimension);
            EXPECT_TRUE(target.found);
            EXPECT_NEAR(target.value, centres, 1e-12);
            EXPECT_NEAR(signed_radius_offset(pair), signed_circle_offset(pair), 1e-12);
            // The placed circle's radius follows from the other's 3: 10 - 5 - 3 = 2 when apart, 3
            // - 0.75 - 0.25 = 2 when nested.
            EXPECT_NEAR(radius_from_centre_distance(pair, centres, 3), 2, 1e-12);
            EXPECT_TRUE(distance_holds(pair));
            // The shift runs along the line of centres, so the gap changes by the whole 1e-6,
            // which the check must not let pass.
            b.translate_mode_transform({1e-6, 0});
            EXPECT_FALSE(distance_holds(pair));
        }
    }
}

TEST(Measure, DistanceTurnsNegativeWhenThePointCrossesTheRim) {
    bench on;
    internal_geometry &circle = on.circle({0, 0}, 2), &point = on.point({5, 0});
    const pair_problem pair = on.hold(circle, point, 3);
    point.move_point_to({1.5, 0});
    // The code still says outside, so the value is 1.5 - 2 = -0.5, not the 0.5 that a code taken
    // here would give.
    EXPECT_NEAR(measure_value(circle, point, *pair.dimension, pair.signs).value, -0.5, 1e-12);
    // No gap to the rim can be wider than the radius from inside.
    const pair_problem inside = on.hold(circle, point, 3);
    // A gap of 3 from inside would put the point at 2 - 3 = -1 from the centre, so there is no
    // target.
    EXPECT_FALSE(dimension_target_value(inside.signs, circle, point, *inside.dimension).found);
}

// A point drawn inside or outside a circle of radius 2 and brought onto its rim, or within resolution of it,
// is no distance from it whichever side its code keeps: the far side of the circle is no answer.
TEST(Measure, APointOnTheRimIsNoDistanceFromItFromEitherSide) {
    for (const double drawn_at : {1.0, 5.0}) {
        for (const double off : {0.0, 5e-9, -5e-9}) {
            bench on;
            internal_geometry &circle = on.circle({0, 0}, 2), &point = on.point({drawn_at, 0});
            // The side is recorded here, before the point moves to the rim; the value held is the
            // drawn gap, 1 from inside or 3 from outside.
            const pair_problem pair = on.hold(point, circle, std::abs(drawn_at - 2));
            point.move_point_to({2 + off, 0});
            const measured_value measured = measure_value(point, circle, *pair.dimension, pair.signs);
            EXPECT_TRUE(measured.found);
            // Only the size is tested, since the two codes measure in opposite senses and a miss
            // of 5e-9 may come out with either sign.
            EXPECT_LT(std::abs(measured.value), res_linear()) << drawn_at << " " << off;
        }
    }
}

TEST(Measure, AMatchAloneAnswersAsTheSignedMatchWhicheverSideTheCodeKeeps) {
    // A point and a circle of radius 2 about the origin, with the codes of a point drawn outside and inside.
    bench on;
    internal_geometry &circle = on.circle({0, 0}, 2), &point = on.point({5, 0});
    const pair_problem outside = on.hold(circle, point, 3);
    point.move_point_to({1, 0});
    const pair_problem inside = on.hold(circle, point, 1);
    // Under the outside code the value is the distance from the centre less 2, under the inside
    // code 2 less that distance. At (5, 0) that makes 3 and -3, so each matches under one code
    // alone, while a point on the rim gives 0 under both.
    const struct {
        vec2 at;
        double value;
        bool matches_outside, matches_inside;
    } cases[] = {{{2, 0}, 0.0, true, true},  {{2 + 1e-3, 0}, 0.0, false, false},
                 {{5, 0}, 3.0, true, false}, {{5, 0}, -3.0, false, true},
                 {{1, 0}, 1.0, false, true}, {{5, 0}, 2.0, false, false}};
    for (const auto& [at, value, matches_outside, matches_inside] : cases) {
        point.move_point_to(at);
        for (const pair_problem* pair : {&outside, &inside}) {
            // Blank records for each pass keep positions found in one case from reaching the next.
            position_record a = blank_position(circle, pair->dimension),
                            b = blank_position(point, pair->dimension);
            const bool matches = matches_given_distance(circle, point, *pair->dimension, pair->signs, value);
            EXPECT_EQ(matches,
                      match_given_distance(circle, point, *pair->dimension, pair->signs, value, a, b) != 0)
                << at.x << " " << value;
            EXPECT_EQ(matches, pair == &outside ? matches_outside : matches_inside) << at.x << " " << value;
        }
    }
}

// A contact at zero between points, lines and circles is met where the nearest points meet, as the full
// search finds it, and missed a little way off, whichever sides the code keeps.
TEST(Measure, AContactIsMatchedAsTheFullSearchMatchesIt) {
    const struct {
        const char* name;
        bool second_is_line;
    } shapes[] = {{"circle and line", true}, {"circle and circle", false}};
    for (const auto& [name, second_is_line] : shapes) {
        for (const double off : {0.0, 1e-3, -1e-3}) {
            bench on;
            internal_geometry& circle = on.circle({0, 0}, 2);
            internal_geometry& other = second_is_line ? on.line({0, 3}, {1, 0}) : on.circle({5, 0}, 2);
            const pair_problem pair = on.hold(circle, other, 1);
            // Both pairs are drawn with a gap of 1, so a shift of off - 1 leaves a gap of off: the
            // line ends at y = 2 + off, the second circle's centre at x = 4 + off.
            other.translate_mode_transform(second_is_line ? vec2{0, off - 1} : vec2{off - 1, 0});
            position_record a = blank_position(circle, pair.dimension),
                            b = blank_position(other, pair.dimension);
            // The distance asked about is the 0.0 passed here, not the 1 with which the dimension
            // was made.
            const bool matches = matches_given_distance(circle, other, *pair.dimension, pair.signs, 0.0);
            EXPECT_EQ(matches,
                      match_given_distance(circle, other, *pair.dimension, pair.signs, 0.0, a, b) != 0)
                << name << " " << off;
            EXPECT_EQ(matches, off == 0.0) << name << " " << off;
        }
    }
}

TEST(Measure, DirectedGapTakesTheNearestExtremes) {
    bench on;
    internal_geometry &a = on.circle({0, 0}, 2), &b = on.circle({7, 9}, 3);
    // The pair is a temporary, but the dimension it points to belongs to the bench, so this
    // reference outlasts it.
    const dimension_data& data = *on.hold(a, b, 1).dimension;
    // Along x the first circle reaches 2 and the second begins at 7 - 3 = 4. The gap is 2 although
    // the direction has length 2, so that length must not scale the answer.
    EXPECT_NEAR(*extreme_gap_along_direction(a, b, data, {2, 0}), 2, 1e-12);
    EXPECT_TRUE(lies_at(measure_pair_tangent(a, b, data, {0, 1})->on_second, {7, 6}));
    EXPECT_FALSE(extreme_gap_along_direction(a, on.line({}, {0, 1}), data, {1, 0}));
}

TEST(Measure, DirectionsAreComparedCounterClockwise) {
    bench on;
    const internal_geometry &east = on.line({}, {1, 0}), &south = on.line({}, {0, -1});
    // A quarter turn clockwise counts as three quarters counter-clockwise: 3 pi / 2, not -pi / 2.
    EXPECT_NEAR(direction_angle(east, south), 3 * half_pi, 1e-15);
    EXPECT_EQ(chirality_of_pair(east, south), 3u);
    // Lines at right angles have no distance. The line through (1, 3) below runs the opposite way
    // yet still counts as parallel, and its offset of 1 along x does not enter the 3.
    EXPECT_FALSE(current_relation_value(d_type::distance, east, south));
    EXPECT_EQ(current_relation_value(d_type::distance, east, on.line({1, 3}, {-1, 0})), 3.0);
}

TEST(Measure, UnequalCirclesNeverPassForCoincident) {
    bench on;
    // The centres are 1 apart and the radii differ by 1, so these circles touch at (-2, 0);
    // touching must not read as coinciding.
    EXPECT_GT(relation_value(on.circle({0, 0}, 2), on.circle({1, 0}, 3), d_type::coincident), 1);
}

TEST(KindRules, RefuseConstraintsThatMeanNothingForTheKinds) {
    using enum geometry_kind;
    const struct {
        d_type type;
        geometry_kind a, b;
        bool stated, proposed;
    } cases[] = {{d_type::concentric, point, point, true, false},
                 {d_type::concentric, line, circle, false, false},
                 {d_type::coincident, line, circle, false, false},
                 {d_type::coincident, circle, circle_variant, true, false},
                 {d_type::tangent, line, line, false, false},
                 {d_type::tangent, point, circle, false, false},
                 {d_type::tangent, line, curve_offset, true, false},
                 {d_type::distance, set, point, false, false},
                 {d_type::parallel, ellipse, line, true, true},
                 {d_type::equal_curvature, circle, spline, true, false},
                 {d_type::equal_direction, circle, spline, false, false}};
    for (const auto& c : cases) {
        const internal_geometry a(c.a), b(c.b);
        SCOPED_TRACE(&c - cases);
        EXPECT_EQ(d_type_applies(c.type, a, &b), c.stated);
        // The stated rule has to answer alike in either order; the proposed one is asked only in
        // the table's order.
        EXPECT_EQ(d_type_applies(c.type, b, &a), c.stated);
        EXPECT_EQ(autocon_d_type_applies(c.type, a, b), c.proposed);
    }
}

TEST(KindRules, ACoincidenceMakesOneGeometryOfTwoCirclesOfEitherSort) {
    using enum geometry_kind;
    // Two circles come to share a centre and a radius, 2 + 1 = 3 freedoms; two ellipses a centre,
    // a direction and two radii, 2 + 1 + 2 = 5. A point on a circle loses one, as it can still run
    // round the rim.
    const struct {
        geometry_kind a, b;
        int removed;
    } cases[] = {{circle, circle, 3},
                 {circle, circle_variant, 3},
                 {circle_variant, circle_variant, 2},
                 {ellipse, ellipse, 5},
                 {line, line, 1},
                 {point, circle, 1}};
    for (const auto& c : cases) {
        const internal_geometry a(c.a), b(c.b);
        SCOPED_TRACE(&c - cases);
        EXPECT_EQ(freedoms_removed_by_kind(a, b, d_type::coincident), c.removed);
        EXPECT_EQ(freedoms_removed_by_kind(b, a, d_type::coincident), c.removed);
    }
}

} // namespace
} // namespace rkn::test
