#include "foundation/scoped_value.h"
#include "geometry/basic_geometry.h"
#include "geometry/curved/ellipse.h"
#include "geometry/relations/carry.h"
#include "geometry/relations/frame_placement.h"
#include "geometry/relations/identity_tests.h"
#include "geometry/relations/jig.h"
#include "geometry/relations/kinds.h"
#include "geometry/relations/notices.h"
#include "geometry/relations/pair_positions.h"
#include "geometry/relations/pairs.h"
#include "geometry/relations/steps.h"
#include "geometry/relations/symmetry_tests.h"
#include "support/bare_curves.h"
#include "support/near.h"

#include <cmath>
#include <utility>

namespace rkn::test {
namespace {

// The jig of a geometry is worked out once for each ratio; the same ratio under another tolerance or factor
// must still give the jig worked out afresh, to the bit.
TEST(Jig, OfAGeometryIsTheFreshJigWhateverCameBefore) {
    const position_mode_scope trial(position_mode::trial);
    const partition_tolerance wide{.length_tolerance = 1e-9};
    const struct {
        double ratio, factor;
        const partition_tolerance* tolerance;
    } cases[] = {{0.3, 1, &default_partition_tolerance},
                 {0.3, 1, &wide},
                 {0.3, 2, &wide},
                 {0.3, 1, &default_partition_tolerance},
                 {0.7, 1, &default_partition_tolerance}};
    for (const auto& [ratio, factor, tolerance] : cases) {
        const scoped_value in_partition(current_partition_tolerance, tolerance);
        internal_circle jigged({3, 4}, 2), expected({3, 4}, 2);
        jig_geometry(jigged, ratio, factor);
        const jig_amounts fresh = make_jig_transform({}, ratio, factor, true, true);
        expected.compose_mode_transform(fresh.motion);
        expected.set_circle_radius(expected.circle_radius() + fresh.size);
        EXPECT_EQ(jigged.circle_center(), expected.circle_center()) << ratio << " " << factor;
        EXPECT_EQ(jigged.circle_radius(), expected.circle_radius()) << ratio << " " << factor;
    }
}

TEST(CommonPoint, IsTheOneOnTheSideOfTheStart) {
    const internal_circle left({0, 0}, 5), right({6, 0}, 5), touching({8, 0}, 3), apart({9, 0}, 3);
    const internal_line line({3, 9}, {0, -1});
    const std::tuple<const internal_geometry&, vec2, std::optional<vec2>> cases[] = {
        {right, {0, 1}, vec2{3, 4}},    {right, {0, -1}, vec2{3, -4}}, {line, {0, -1}, vec2{3, -4}},
        {touching, {0, 1}, vec2{5, 0}}, {apart, {0, 1}, std::nullopt}, {left, {0, 1}, std::nullopt}};
    for (const auto& [other, start, expected] : cases) {
        position_record on_left(start), on_other(start);
        ASSERT_EQ(g_common_point_near({other, on_other}, {left, on_left}), expected.has_value());
        EXPECT_TRUE(lies_at(on_left.point(), expected.value_or(start)));
    }
}

// The nearest points of two circles lie on the line of their centres, whichever circle is the larger and
// whichever centre lies on the other circle.
TEST(NearestPoints, OfTwoCirclesLieOnTheLineOfTheirCentres) {
    const internal_circle small({10, 10}, 1), large({10, 0}, 10), apart({10, 30}, 2), beside({20, 0}, 3);
    const struct {
        const internal_circle &a, &b;
        vec2 on_a, on_b;
    } cases[] = {{small, large, {10, 9}, {10, 10}},
                 {large, small, {10, 10}, {10, 9}},
                 {large, apart, {10, 10}, {10, 28}},
                 {apart, large, {10, 28}, {10, 10}},
                 {large, beside, {20, 0}, {17, 0}}};
    for (const auto& [a, b, on_a, on_b] : cases) {
        const point_pair nearest = g_nearest_points(a, b);
        ASSERT_TRUE(nearest.found);
        EXPECT_TRUE(lies_at(nearest.first, on_a));
        EXPECT_TRUE(lies_at(nearest.second, on_b));
    }
}

TEST(DistancePositions, StayOnTheRimsOfConcentricCirclesAndOnTheFarSideWhenStartedThere) {
    const internal_circle inner({0, 0}, 1), outer({0, 0}, 3);
    position_record a(vec2{0, 1}), b(vec2{3, 0});
    ASSERT_TRUE(g_distance_positions_near({inner, a}, {outer, b}));
    EXPECT_TRUE(lies_at(a.point(), {1, 0}));
    EXPECT_TRUE(lies_at(b.point(), {3, 0}));
    ASSERT_TRUE(g_distance_positions_near({internal_line({-7, 5}, {0, 1}), a}, {outer, b}));
    EXPECT_TRUE(lies_at(a.point(), {-7, 0}));
    EXPECT_TRUE(lies_at(b.point(), {3, 0}));
}

// Started at the nearest points, the search leaves a circle and a line that misses its centre where they
// are; one through the centre (within the resolution) still has its ends searched for. Either way, in either
// order, the positions are those of the search to the bit.
TEST(DistancePositions, FromTheNearestPointsAreThoseOfTheSearchStartedThere) {
    const internal_circle circle({0.3, 0.7}, 2.1);
    const internal_line lines[] = {internal_line({-5, 4.4}, unit(vec2{1, 0.2})),
                                   internal_line({-5, 0.7 + res_linear() / 2}, {1, 0})};
    for (const internal_line& line : lines) {
        for (const bool circle_first : {true, false}) {
            const internal_geometry& a = circle_first ? static_cast<const internal_geometry&>(circle) : line;
            const internal_geometry& b = circle_first ? static_cast<const internal_geometry&>(line) : circle;
            position_record searched_a(a), searched_b(b), from_a(a), from_b(b);
            const point_pair nearest = g_nearest_points(a, b);
            searched_a.set_point(nearest.first);
            searched_b.set_point(nearest.second);
            ASSERT_TRUE(g_distance_positions_near({a, searched_a}, {b, searched_b}));
            ASSERT_TRUE(g_distance_positions_from_nearest({a, from_a}, {b, from_b}));
            EXPECT_EQ(from_a.point().x, searched_a.point().x);
            EXPECT_EQ(from_a.point().y, searched_a.point().y);
            EXPECT_EQ(from_b.point().x, searched_b.point().x);
            EXPECT_EQ(from_b.point().y, searched_b.point().y);
        }
    }
}

TEST(Coincidence, IsNeverClaimedWithoutAMeasurement) {
    const bare_host host;
    const bare_curve curve(wave());
    const internal_point origin(vec2{0, 0}), away(vec2{0, 50});
    EXPECT_FALSE(point_coincides_with_g(away, curve));
    EXPECT_FALSE(geometries_touch(origin, internal_geometry(geometry_kind::set)));
    EXPECT_FALSE(pair_distances_equal(away, curve, origin, away));
    EXPECT_TRUE(point_coincides_with_g(internal_ellipse(nullptr, {0, 49}, {1, 0}, 4, 1), away));
}

// A copy whose radius is no freedom stands for a circle's centre alone; any other copy must be the circle.
TEST(Identity, ACopyLiesWhereItsOriginalLiesByWhatItStandsFor) {
    const internal_circle original({3, 4}, 5);
    const struct {
        vec2 centre;
        double radius;
        bool centre_only, lies_there;
    } cases[] = {{{3, 4}, 5, false, true},
                 {{3, 4}, 2, false, false},
                 {{3, 4}, 2, true, true},
                 {{3, 4.1}, 5, true, false}};
    for (const auto& [centre, radius, centre_only, lies_there] : cases) {
        internal_circle copy(centre, radius);
        if (centre_only) copy.set_kind(geometry_kind::circle_variant);
        EXPECT_EQ(lies_where_its_original_lies(copy, original), lies_there) << radius << " " << centre_only;
    }
}

// A line sits on a line only along it, whatever else is asked; a turned ellipse sits on its centre, but is no
// match by kind. A motion takes the line onto the other before it is judged.
TEST(Identity, ALineSitsOnlyAlongALineAndAnythingElseAsAsked) {
    const internal_line along({0, 1}, {1, 0}), beside({0, 1.5}, {1, 0}), across({0, 1}, {0, 1});
    const internal_line base({4, 1}, {1, 0});
    const internal_ellipse ellipse(nullptr, {2, 3}, {1, 0}, 4, 1), turned(nullptr, {2, 3}, {0, 1}, 4, 1);
    const internal_point point(vec2{2, 3}), off(vec2{2, 3.1});
    const transform lift = transform::translation_by({0, 0.5}), turn = transform::rotation(0.5);
    const struct {
        const internal_geometry &a, &b;
        placed_by placed;
        const transform* motion;
        bool sits;
    } cases[] = {{along, base, placed_by::kind, nullptr, true},
                 {beside, base, placed_by::kind, nullptr, false},
                 {beside, base, placed_by::centre, nullptr, false},
                 {across, base, placed_by::kind, nullptr, false},
                 {along, beside, placed_by::centre, &lift, true},
                 {along, base, placed_by::centre, &turn, false},
                 {point, ellipse, placed_by::centre, nullptr, true},
                 {off, point, placed_by::centre, nullptr, false},
                 {turned, ellipse, placed_by::centre, nullptr, true},
                 {turned, ellipse, placed_by::kind, nullptr, false},
                 {ellipse, ellipse, placed_by::kind, nullptr, true}};
    int row = 0;
    for (const auto& [a, b, placed, motion, sits] : cases)
        EXPECT_EQ(sits_on(a, b, placed, motion), sits) << "row " << row++;
}

// Lines that cross far out at an angle inside the tolerance meet at the one's point and are apart at the
// other's; they are the same line in neither order, while a line and its own slide along itself are.
TEST(Identity, OfTwoLinesHoldsAtTheOnesPointAndTheOthers) {
    const internal_line far({3e7, 0}, unit(vec2{1, 1e-7})), near({0, 0}, {1, 0}), slid({-5e6, 0}, {1, 0});
    EXPECT_FALSE(geometries_identical(far, near, 0.1, 1e-3));
    EXPECT_FALSE(geometries_identical(near, far, 0.1, 1e-3));
    EXPECT_TRUE(geometries_identical(near, slid, 0.1, 1e-3));
    EXPECT_TRUE(geometries_identical(slid, near, 0.1, 1e-3));
}

TEST(Carry, TakesAGeometryAndItsReferenceOntoTheirImages) {
    const transform rigid = compose(transform::translation_by({2, -1}), transform::rotation(0.8));
    const auto image_of = [&](const internal_geometry& g) -> std::unique_ptr<internal_geometry> {
        const vec2 point = rigid.apply_point(g.generic_point()),
                   along = rigid.rotate_vector(g.generic_direction());
        if (g.is_point()) return std::make_unique<internal_point>(point);
        return std::make_unique<internal_line>(point + 3 * along, along);
    };
    const internal_point p(vec2{1, 2}), q(vec2{4, -1});
    const internal_line l({0, 1}, {2, 1}), m({5, 5}, {-1, 3});
    const std::pair<const internal_geometry&, const internal_geometry&> cases[] = {
        {p, q}, {p, l}, {l, p}, {l, m}};
    for (const auto& [g, reference] : cases) {
        transform found, shift;
        EXPECT_TRUE(transform_between_g(found, g, *image_of(g), &reference, image_of(reference).get(), true));
        EXPECT_TRUE(lies_at(found.apply_point({9, 9}), rigid.apply_point({9, 9})));
        EXPECT_FALSE(
            transform_between_g(shift, g, *image_of(g), &reference, image_of(reference).get(), false));
    }
}

// A reference carried in from far off lands to the rounding of the numbers there, which far enough out is
// coarser than the resolution; near the origin the same miss is a miss.
TEST(Carry, LandsAReferenceToTheRoundingOfWhereItWasCarriedFrom) {
    const double far = 0x1p30, miss = std::nextafter(far, 2 * far) - far; // one unit of the last place there
    for (const auto& [from, lands] : {std::pair{far, true}, std::pair{10.0, false}}) {
        const internal_point p(vec2{from, 0}), r(vec2{from, 1}), q(vec2{0, 0}), s(vec2{0, 1 + miss});
        transform found;
        EXPECT_EQ(transform_between_g(found, p, q, &r, &s, false), lands) << from;
    }
}

// Two lines that meet at an angle below the angular resolution meet, if at all, some 1e14 away: a pair that
// lies together cannot be carried onto a pair 5 apart by moving its crossing out there. Lines that truly meet
// are still carried by their crossing.
TEST(Carry, TakesLinesBelowTheAngularResolutionForParallel) {
    const struct {
        double slope;
        bool found;
    } cases[] = {{2.7686186676589848e-14, false}, {1e-3, true}};
    for (const auto& [slope, found] : cases) {
        const vec2 along = unit(vec2{1, slope});
        const internal_line line({-4, -8}, {1, 0}), reference({1, -8}, along), target({1, -3}, along);
        transform motion;
        EXPECT_EQ(transform_between_g(motion, line, line, &reference, &target, false), found) << slope;
        if (!found) {
            EXPECT_LT(length(motion.translation()), 10) << slope;
        }
    }
}

TEST(Mirror, ImagesAreRecognised) {
    const internal_line axis({1, 0}, {0, 1}), line({2, 0}, {1, 1});
    EXPECT_TRUE(is_mirror_image(line, internal_line({-1, 1}, {1, -1}), axis));
    EXPECT_FALSE(is_mirror_image(line, internal_line({0, 0}, {1, 1}), axis));
    const internal_ellipse ellipse(nullptr, {3, 2}, {1, 2}, 3, 1);
    EXPECT_TRUE(is_mirror_image(ellipse, internal_ellipse(nullptr, {-1, 2}, {1, -2}, 3, 1), axis));
    EXPECT_FALSE(is_mirror_image(ellipse, internal_ellipse(nullptr, {-1, 2}, {1, -2}, 3, 2), axis));
}

TEST(UnknownStep, OfZeroLeavesAScalableSetItsSize) {
    internal_geometry set(geometry_kind::scalable_set);
    vec2 origin{1, 1};
    apply_unknown_step(set, origin, 10, std::array{0.0, 0.0, 0.0, 0.0});
    EXPECT_TRUE(set.mode_transform().is_negligible());
    apply_unknown_step(set, origin, 10, std::array{1.0, 0.0, 0.0, 5.0});
    EXPECT_TRUE(lies_at(set.map_point({3, 1}), {5, 1}));
    EXPECT_TRUE(lies_at(origin, {2, 1}));
}

TEST(FramePlacement, GivesBothDistancesTheirValues) {
    const auto measured = [](const frame_item& item) {
        const point_pair nearest = g_nearest_points(*item.a, *item.b);
        return distance(nearest.first, nearest.second);
    };
    for (const frame_form form : {frame_form::two_distances, frame_form::two_distances_and_angle}) {
        for (int lines = 0; lines <= 2; ++lines) {
            internal_point origin(vec2{0, 0}), p(vec2{4, -1}), q(vec2{-1, 3});
            internal_line u({0, 0}, {1, 0}), v({0, 0}, {0.1, 1});
            frame_problem problem{form, {&origin, &p, 5}, {&origin, &q, 4}, {&u, &v, 1.4}};
            if (lines >= 1) problem.first = {&u, &p, 2, frame_item_class::with_line};
            if (lines == 2) problem.second = {&q, &v, 3, frame_item_class::with_line, true};
            if (lines == 1) problem.second.value = 7;

            frame_placement frame;
            ASSERT_EQ(frame_placement_solve(problem, frame), frame_outcome::placed) << lines;
            for (internal_geometry* g : std::initializer_list<internal_geometry*>{&p, &q, &u, &v})
                apply_frame_map(frame, *g);
            EXPECT_NEAR(measured(problem.first), problem.first.value, 1e-9) << lines;
            EXPECT_NEAR(measured(problem.second), problem.second.value, 1e-9) << lines;
            if (form == frame_form::two_distances) continue;
            EXPECT_NEAR(angle_of(v.line_direction()), 1.4, 1e-12);
        }
    }
}

TEST(FramePlacement, GivesASecondAngleItsValueAndRefusesAParallelOrCrushedFrame) {
    const internal_line u({0, 0}, {1, 0}), v({0, 0}, {0, 1});
    internal_line a({0, 0}, {2, 1}), b({0, 0}, {-1, 1});
    frame_placement frame;
    EXPECT_EQ(frame_placement_solve({frame_form::angle_only, {}, {}, {&u, &u, 1}}, frame),
              frame_outcome::degenerate);
    ASSERT_EQ(frame_placement_solve({frame_form::two_angles, {&a, &b, 1.2}, {}, {&u, &v, half_pi}}, frame),
              frame_outcome::placed);
    apply_frame_map(frame, a);
    apply_frame_map(frame, b);
    EXPECT_NEAR(angle_of(b.line_direction()) - angle_of(a.line_direction()), 1.2, 1e-10);

    // Lines along the frame's directions stay square under every stretch; a rounding off one of them must
    // not pass for a scale near zero that crushes the frame onto the other.
    const internal_line along_v({0, 0}, {0, 1}), along_u({5, 0}, {1, 5.5511151231257815e-17});
    EXPECT_EQ(frame_placement_solve(
                  {frame_form::two_angles, {&along_v, &along_u, 5.4596}, {}, {&u, &v, half_pi}}, frame),
              frame_outcome::no_solution);
}

TEST(Pairs, AreTheKnownOnesAndNoMoreThanAsked) {
    const internal_point centre(vec2{0, 0});
    const internal_ellipse ellipse(nullptr, {0, 0}, {1, 0}, 2, 1);
    const internal_circle circle({0, 0}, 5);
    const internal_line line({0, 3}, {1, 0});
    const auto points_of = [](const position_pairs& pairs) {
        std::vector<std::pair<vec2, vec2>> points;
        for (const position_pair& pair : pairs) points.emplace_back(pair.first.point(), pair.second.point());
        return points;
    };
    const auto holds = [](const std::vector<std::pair<vec2, vec2>>& points, vec2 first, vec2 second) {
        return std::ranges::any_of(
            points, [&](const auto& p) { return lies_at(p.first, first) && lies_at(p.second, second); });
    };

    const auto crossings = points_of(intersection_pairs(circle, line));
    ASSERT_EQ(crossings.size(), 2u);
    EXPECT_TRUE(holds(crossings, {4, 3}, {4, 3}));
    EXPECT_TRUE(holds(crossings, {-4, 3}, {-4, 3}));

    const auto normals = points_of(extreme_distance_pairs(centre, ellipse, pair_search::distance));
    ASSERT_EQ(normals.size(), 4u);
    for (const vec2 foot : {vec2{2, 0}, vec2{-2, 0}, vec2{0, 1}, vec2{0, -1}})
        EXPECT_TRUE(holds(normals, {0, 0}, foot)) << foot.x << " " << foot.y;

    for (int capacity : {0, 1, 3})
        EXPECT_EQ(std::ssize(extreme_distance_pairs(centre, ellipse, pair_search::distance, capacity)),
                  capacity);
    EXPECT_TRUE(intersection_pairs(centre, line).empty());

    const auto along = points_of(extreme_pairs_along_direction(circle, ellipse, {1, 0}));
    ASSERT_EQ(along.size(), 4u);
    for (const double x : {5, -5})
        for (const double y : {2, -2}) EXPECT_TRUE(holds(along, {x, 0}, {y, 0})) << x << " " << y;
}

// A geometry put back where its pass began, its record the inverse of its step back, is not changed, however
// far it lies beyond the numbers that the pass worked in: the two records compose to a turn whose cosine
// would round short of one, and is read as no turn at all. A move of a thousandth there is still told.
TEST(HostNotice, AGeometryPutBackFarFromWhereItsPassWorkedIsNotChanged) {
    const partition_tolerance fine{.length_tolerance = 4e-12};
    const scoped_value in_partition(current_partition_tolerance, &fine);
    const position_mode_scope incremental(position_mode::incremental);
    const vec2 far{123253000356.38179, 125747999650.68924};
    const transform step_back{
        .scale = 2.8340953153769448e-09, .cos = 0.00035284911790713585, .sin = 0.99999993774874796};
    internal_point point(far);
    internal_circle circle(far, 2);
    for (internal_geometry* g : std::initializer_list<internal_geometry*>{&point, &circle}) {
        g->record(record_slot::previous) = step_back;
        g->record(record_slot::solved) = *inverse(step_back);
        EXPECT_EQ(g->mode_transform().cos, 1.0);
        EXPECT_EQ(g->generic_point(), far);
        EXPECT_FALSE(changed_for_host(*g)) << static_cast<int>(g->kind());
        g->translate_mode_transform({1e-3, 0});
        EXPECT_TRUE(changed_for_host(*g)) << static_cast<int>(g->kind());
    }
}

// The order has tolerances, so it never calls two geometries equal; that is why no sort may be given it.
TEST(Order, PutsUnknownsFirstAndNeverCallsTwoGeometriesEqual) {
    const internal_point a(vec2{1, 2}), b(vec2{1, 2 + 1e-12}), c(vec2{0, 5});
    const internal_geometry unknown(geometry_kind::scalar_unknown);
    EXPECT_EQ(g_order_compare(a, b), -1);
    EXPECT_EQ(g_order_compare(b, a), -1);
    EXPECT_EQ(g_order_compare(unknown, a), 1);
    EXPECT_EQ(g_order_compare(a, unknown), -1);
    EXPECT_EQ(g_order_compare(c, a), -1);
    EXPECT_EQ(g_order_compare(a, c), 1);
}

} // namespace
} // namespace rkn::test
