/*
 * Checks the placing of patterned geometry: a member sent to its image under a pattern of known
 * step, and a pattern sent to where its members imply it belongs. Each constraint involves three
 * geometries, two members and the pattern, and the one to be moved takes the placed slot of the
 * problem. The solver hands back a motion, which the test applies or examines. Problems hold plain
 * pointers, so the bench, the pattern and the constraint must outlive them.
 */
#include "curves/placement/pattern_geometry.h"
#include "curves/placement/pattern_member.h"
#include "geometry/pattern_geometry.h"
#include "placement_bench.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

// A patterned constraint: `second` lies `steps` on from `first`.
struct patterned {
    // The geometries are only referred to and stay the bench's, while the constraint is held by
    // value and dies with this object.
    patterned(internal_geometry& first, internal_geometry& second, int steps)
        : first(first), second(second), data(d_type::patterned, nullptr, holding(steps), &first, &second) {
        data.refresh();
        data.record_sign(sign_code{1});
    }

    static std::unique_ptr<value_holder> holding(int steps) {
        auto holder = std::make_unique<value_holder>(d_type::patterned);
        holder->pattern_multiplier = steps;
        return holder;
    }

    // Here the pattern is what gets placed, with first as the given geometry and second as the
    // third one.
    pair_problem at(const internal_geometry& pattern) {
        return {0, &pattern, &first, &data, true, {}, &second};
    }

    internal_geometry &first, &second;
    dimension_data data;
};

TEST(PatternPlacement, MemberGoesToItsImageFromEitherEnd) {
    for (int sense : {1, -1}) {
        bench on;
        circular_pattern_geometry pattern(nullptr, {0, 0});
        // Two steps of pi / 6 turn the line through (2, 0) by pi / 3 about the origin, so it must
        // pass through (1, sqrt 3), or (1, -sqrt 3) in the other sense.
        pattern.store_pattern_value(pi / 6);
        pattern.orientation = sense;
        patterned pair(on.line({2, 0}, {0, 1}), on.line({5, 5}, {1, 0}), 2);

        transform forwards, backwards;
        ASSERT_EQ(
            replace_pattern_member({0, &pair.second, &pair.first, &pair.data, true, {}, &pattern}, forwards),
            readiness::placed);
        pair.second.compose_mode_transform(forwards);
        EXPECT_NEAR(apart(pair.second, on.point({1, sense * std::sqrt(3.0)})), 0, 1e-12);
        EXPECT_TRUE(lies_at(pair.second.line_direction(), bench::heading(half_pi + sense * pi / 3)));
        // With second already on the image of first, placing first from second must ask for no
        // motion; turning the wrong way would show up here.
        replace_pattern_member({0, &pair.first, &pair.second, &pair.data, true, {}, &pattern}, backwards);
        EXPECT_TRUE(backwards.is_identity(precision::resolution));
    }
}

// A line that the pattern only turns: two steps of pi / 6 turn it from a's direction to b's, and a distance
// from a point then sets where it lies, on the side of the point on which it was drawn.
TEST(PatternPlacement, LineTurnedByTheStepsGoesToItsDistanceFromAPoint) {
    for (int sense : {1, -1}) {
        SCOPED_TRACE(sense);
        bench on;
        circular_pattern_geometry pattern(nullptr, {0, 0});
        pattern.store_pattern_value(pi / 6);
        pattern.orientation = sense;
        internal_geometry& q = on.point({1, -2});
        patterned pair(on.line({2, 0}, {0, 1}), on.line({5, 5}, {1, 0}), 2);
        const pair_problem distance = on.hold(pair.second, q, 3);
        // Read before the motion is applied. q starts 7 from the line y = 5 and must end 3 from
        // it, on the same side of the line's direction.
        const double drawn_side =
            cross(pair.second.line_direction(), q.generic_point() - pair.second.generic_point());

        transform motion;
        ASSERT_TRUE(is_placed(replace_pattern_member_at_distance(
            {0, &pair.second, &pair.first, &pair.data, true, {}, &pattern}, distance, motion)));
        pair.second.compose_mode_transform(motion);
        const vec2 along = pair.second.line_direction();
        // The cross product also vanishes for opposed directions, so the line may point either way
        // here.
        EXPECT_NEAR(std::abs(cross(along, bench::heading(half_pi + sense * pi / 3))), 0, 1e-12);
        EXPECT_NEAR(apart(pair.second, q), 3, 1e-9);
        EXPECT_GT(drawn_side * cross(along, q.generic_point() - pair.second.generic_point()), 0);
    }
}

TEST(PatternPlacement, CentreFollowsFromTwoPointsAndAKnownStep) {
    for (double step : {0.4, pi / 3, 1.9, -0.7}) {
        for (int sense : {1, -1}) {
            bench on;
            circular_pattern_geometry pattern(nullptr, {9, 9});
            pattern.store_pattern_value(step);
            pattern.orientation = sense;
            const vec2 centre{1, 2};
            // Both points lie 4 from the centre sought, three steps apart. The steps give turns of
            // 1.2, of exactly pi, where the centre is midway between the points, of 5.7, which is
            // past the half turn and puts the centre across the chord, and of -2.1.
            patterned pair(on.point(centre + 4 * bench::heading(1)),
                           on.point(centre + 4 * bench::heading(1 + sense * 3 * step)), 3);
            transform motion;
            ASSERT_EQ(replace_circular_centre_settled(pair.at(pattern), motion), readiness::placed);
            EXPECT_TRUE(lies_at(motion.apply_point({9, 9}), centre)) << step << " " << sense;
        }
    }
}

TEST(PatternPlacement, LinearStepFollowsFromTwoPairsOfLinesEvenWhenOnePairCoincides) {
    for (vec2 step : {vec2{3, 4}, vec2{5, 0}}) {
        bench on;
        linear_pattern_geometry pattern(nullptr, {0.8, 0.6});
        pattern.store_pattern_value(1);
        // For the step (3, 4), the lines y = 0 and y = 8 are two steps apart and give 8 / 2 = 4
        // for y; x = 1 and x = -2 are minus one step apart and give 3 for x. For (5, 0) the level
        // lines coincide, which still fixes y at 0.
        patterned level(on.line({}, {1, 0}), on.line(2 * step, {1, 0}), 2);
        patterned upright(on.line({1, 1}, {0, 1}), on.line(vec2{1, 1} - step, {0, -1}), -1);
        transform motion;
        ASSERT_EQ(replace_linear_step_from_two_pairs(level.at(pattern), upright.at(pattern), motion),
                  readiness::placed);
        pattern.compose_mode_transform(motion);
        EXPECT_TRUE(lies_at(pattern.pattern_value() * pattern.pattern_direction(), step));
    }
}

} // namespace
} // namespace rkn::test
