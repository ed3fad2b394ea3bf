#include "curves/pairs/axis.h"
#include "curves/pairs/distance_angle.h"
#include "curves/pairs/mirror.h"
#include "curves/pairs/moved_copy.h"
#include "curves/pairs/two_distances.h"
#include "curves/placement/circles/choose_construction.h"
#include "curves/placement/free_circle.h"
#include "curves/placement/symmetry_replace.h"
#include "geometry/curved/ellipse.h"
#include "geometry/geometry_copy.h"
#include "geometry/relations/symmetry_tests.h"
#include "placement_bench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

namespace rkn::test {
namespace {

using records = std::vector<pair_problem>;

// One geometry, drawn so that its constraints hold. A letter stands for each known geometry:
//
//     p, l, c    a point, line or circle that it touches
//     P, L       a point or line at a distance
//     x, y       a point or line at a distance from a circle's centre
//     n          as x, on the normal from the preceding point to the preceding line
struct drawing {
    drawing(char kind, const std::string& known, std::uint32_t seed) : on(seed), letters(known) {
        const vec2 at = on.anywhere();
        placed = kind == 'p'   ? &on.point(at)
                 : kind == 'l' ? &on.line(at, on.any_direction())
                               : &on.circle(at, on.between(2, 6));
        double bearing = on.between(0, two_pi);
        for (char letter : known) {
            bearing += on.between(0.7, 2.3);
            kind == 'c' ? add_around_circle(letter, bench::heading(bearing))
                        : add_near(letter, bench::heading(bearing));
        }
    }

    void add(internal_geometry& known, double value) {
        given.push_back(&known);
        held.push_back(on.hold(*placed, known, value, on.toss()));
    }

    internal_geometry& line_across(vec2 at, vec2 normal) {
        return on.line(at + on.between(-5, 5) * perp(normal), on.toss() ? perp(normal) : -perp(normal));
    }

    void add_near(char letter, vec2 outward) {
        const vec2 at = placed->generic_point() + on.between(3, 12) * outward;
        internal_geometry& known = letter == 'P' ? on.point(at) : line_across(at, outward);
        add(known, apart(*placed, known));
    }

    void add_around_circle(char letter, vec2 outward) {
        const vec2 centre = placed->circle_center();
        const double r = placed->circle_radius(),
                     gap = letter == 'P' || letter == 'L' ? on.between(0.5, 3) : 0;
        if (letter == 'x' || letter == 'y') return add_near(letter == 'x' ? 'P' : 'L', outward);
        if (letter == 'l' || letter == 'L')
            return add(line_across(centre + (r + gap) * outward, outward), gap);
        if (letter == 'p' || letter == 'P') return add(on.point(centre + (r + gap) * outward), gap);
        if (letter == 'n') {
            internal_geometry& anchor =
                on.point(given[0]->generic_point() + on.between(-9, 9) * perp(given[1]->line_direction()));
            return add(anchor, apart(*placed, anchor));
        }
        // Outside it, inside it, or around it.
        const double kind = on.between(0, 3);
        const double signed_radius = kind < 1   ? on.between(1, 4)
                                     : kind < 2 ? -r * on.between(0.2, 0.6)
                                                : -r * on.between(1.5, 3);
        add(on.circle(centre + (r + signed_radius) * outward, std::abs(signed_radius)), 0);
    }

    double error(std::size_t i) const {
        const double d = apart(*placed, *given[i]);
        if (!placed->is_circle() || std::string("xyn").find(letters[i]) != std::string::npos)
            return d - held[i].value;
        const double r = placed->circle_radius(),
                     other = given[i]->is_circle() ? given[i]->circle_radius() : 0;
        return std::min(std::abs(d - r - other - held[i].value),
                        std::abs(d - std::abs(r - other) - held[i].value));
    }

    bench on;
    std::string letters;
    internal_geometry* placed = nullptr;
    std::vector<internal_geometry*> given;
    records held;
};

struct construction {
    char placed;
    std::vector<std::string> known;
    std::function<int(const records&)> analyse;
    std::function<readiness(const records&, int code, transform&)> replace;
};

const construction constructions[] = {
    {'p',
     {"PP", "PL", "LP", "LL"},
     [](const records& r) { return pair_problem_compare(r[0], r[1]).code; },
     [](const records& r, int code, transform& t) { return pair_problem_distance(r[0], r[1], code, t); }},
    {'l',
     {"PP"},
     [](const records& r) { return pair_problem_compare(r[0], r[1]).code; },
     [](const records& r, int code, transform& t) { return pair_problem_distance(r[0], r[1], code, t); }},
    {'c',
     {"ppp", "ccc", "Pcp", "ppl", "clc", "LPp", "pll", "lcl", "LlP", "lll", "LlL"},
     [](const records& r) {
         return configuration_of_rims({r[0], r[1], r[2]});
     },
     [](const records& r, int code, transform& t) {
         return replace_circle_by_rims({r[0], r[1], r[2]}, code, t);
     }},
    {'c',
     {"ppx", "pln", "llx", "Llx", "ppy", "ccy", "Ppy", "ply", "Lcy", "lly", "lLy"},
     [](const records& r) { return configuration_of_rims_and_centre(r[0], r[1], r[2]); },
     [](const records& r, int code, transform& t) {
         return replace_circle_by_rims_and_centre(r[0], r[1], r[2], code, t);
     }},
    {'c',
     {"pp", "cc", "Pc"},
     [](const records& r) { return circle_two_point_code(r[0], r[1]); },
     [](const records& r, int code, transform& t) {
         return replace_free_circle_two_points(r[0], r[1], code, false, t);
     }},
    {'c',
     {"pl", "cL"},
     [](const records& r) { return circle_point_line_code(r[0], r[1]); },
     [](const records& r, int code, transform& t) {
         return replace_free_circle_point_line(r[0], r[1], code, false, t);
     }},
};

// Where the geometry is, in numbers that do not change when a line slides along itself.
struct pose_of {
    explicit pose_of(const internal_geometry& g, const transform& motion = {})
        : point(motion.apply_point(g.generic_point())),
          direction(motion.rotate_vector(g.generic_direction())),
          radius(g.is_circle() ? g.circle_radius() : 0) {
        point -= dot(point, direction) * direction;
    }
    double from(const pose_of& other) const {
        return distance(point, other.point) + distance(direction, other.direction) +
               std::abs(radius - other.radius);
    }
    vec2 point, direction;
    double radius;
};

void check_construction(const construction& c, const std::string& known, std::uint32_t seed) {
    SCOPED_TRACE(std::string(1, c.placed) + " from " + known + ", seed " + std::to_string(seed));
    drawing d(c.placed, known, seed);
    const int code = c.analyse(d.held);
    ASSERT_NE(code, configuration_result::none);

    const auto expect_placed_near = [&](const pose_of& expected, double tolerance) {
        transform motion;
        ASSERT_TRUE(is_placed(c.replace(d.held, code, motion)));
        d.placed->compose_mode_transform(motion);
        for (std::size_t i = 0; i < d.held.size(); ++i)
            EXPECT_NEAR(d.error(i), 0, res_linear()) << "constraint " << i;
        EXPECT_LT(pose_of(*d.placed).from(expected), tolerance);
    };
    expect_placed_near(pose_of(*d.placed), 1e-6);

    // The anchor on the normal has to stay on it.
    const vec2 normal = known == "pln" ? perp(d.given[1]->line_direction()) : vec2{};
    for (internal_geometry* g : d.given)
        g->translate_mode_transform(1e-6 *
                                    (known == "pln" ? d.on.between(-1, 1) * normal : d.on.any_direction()));
    expect_placed_near(pose_of(*d.placed), 0.05);

    const transform rigid = d.on.any_motion();
    for (internal_geometry* g : d.given) g->compose_mode_transform(rigid);
    expect_placed_near(pose_of(*d.placed, rigid), 1e-6);
}

TEST(Construction, KeepsItsSolutionWhenTheKnownGeometryMoves) {
    for (const construction& c : constructions)
        for (const std::string& known : c.known)
            for (std::uint32_t seed = 1; seed <= 200 && !HasFailure(); ++seed)
                check_construction(c, known, seed);
}

TEST(Construction, FindsAllEightCirclesTangentToThree) {
    bench on;
    internal_geometry* given[] = {&on.circle({0, 0}, 1), &on.circle({10, 1}, 2), &on.circle({4, 9}, 1.5)};
    std::set<int> radii;
    for (int inside = 0; inside < 8; ++inside) {
        // A rough circle on the wanted side of each, by descent on the three gaps.
        const auto offset = [&](int i) { return (inside >> i & 1 ? -1 : 1) * given[i]->circle_radius(); };
        vec2 centre{5, 3};
        double radius = 5;
        for (int step = 0; step < 20000; ++step) {
            const int i = step % 3;
            const double gap = distance(centre, given[i]->circle_center()) - radius - offset(i);
            centre -= gap / 2 * unit(centre - given[i]->circle_center());
            radius += gap / 2;
        }
        internal_geometry& circle = on.circle(centre, radius);
        const std::array rims{on.hold(circle, *given[0], 0), on.hold(circle, *given[1], 0),
                              on.hold(circle, *given[2], 0)};
        const int code = configuration_of_rims(rims);

        circle.move_circle_to({-30, 7}, 1);
        transform motion;
        ASSERT_TRUE(is_placed(replace_circle_by_rims(rims, code, motion))) << inside;
        circle.compose_mode_transform(motion);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(apart(circle, *given[i]), circle.circle_radius() + offset(i), 1e-9);
        radii.insert(static_cast<int>(1000 * circle.circle_radius()));
    }
    EXPECT_EQ(radii.size(), 8u);
}

TEST(Construction, ThreePointsMayTurnUntilAnyTwoAreLevel) {
    for (int quarter = 0; quarter < 4; ++quarter) {
        bench on;
        internal_geometry& circle = on.circle({4, 3}, 5);
        internal_geometry* points[] = {&on.point({8, 0}), &on.point({0, 6}), &on.point({0, 0})};
        const std::array rims{on.hold(circle, *points[0], 0), on.hold(circle, *points[1], 0),
                              on.hold(circle, *points[2], 0)};
        const int code = configuration_of_rims(rims);
        const transform turn = transform::rotation(quarter * half_pi);
        for (internal_geometry* point : points) point->compose_mode_transform(turn);
        transform motion;
        ASSERT_EQ(replace_circle_by_rims(rims, code, motion), readiness::placed);
        EXPECT_TRUE(lies_at(motion.apply_point({4, 3}), turn.apply_point({4, 3})));
    }
}

// Known geometry as drawn and as moved: a point, or a line through `at` along `along`.
struct known_geometry {
    vec2 at, along{}, moved_at = at, moved_along = along;

    internal_geometry& make(bench& on) const { return along == vec2{} ? on.point(at) : on.line(at, along); }
    void move(internal_geometry& g) const {
        along == vec2{} ? g.move_point_to(moved_at) : g.move_line_to(moved_at, unit(moved_along));
    }
};

// Analyses the circle where it is drawn, moves the known geometry and places the circle again.
std::pair<vec2, double> replaced_circle(vec2 centre, double radius, const std::vector<known_geometry>& rims,
                                        const std::optional<known_geometry>& at_centre = {}) {
    bench on;
    internal_geometry& circle = on.circle(centre, radius);
    std::vector<internal_geometry*> known;
    records held;
    for (const known_geometry& rim : rims)
        held.push_back(on.hold(circle, *known.emplace_back(&rim.make(on)), 0));
    if (at_centre) {
        internal_geometry& g = *known.emplace_back(&at_centre->make(on));
        held.push_back(on.hold(circle, g, apart(circle, g)));
    }
    const int code = at_centre ? configuration_of_rims_and_centre(held[0], held[1], held[2])
                               : configuration_of_rims({held[0], held[1], held[2]});
    for (std::size_t i = 0; i < rims.size(); ++i) rims[i].move(*known[i]);
    if (at_centre) at_centre->move(*known.back());

    transform motion;
    const readiness result = at_centre
                                 ? replace_circle_by_rims_and_centre(held[0], held[1], held[2], code, motion)
                                 : replace_circle_by_rims({held[0], held[1], held[2]}, code, motion);
    if (!is_placed(result)) return {{NAN, NAN}, NAN};
    circle.compose_mode_transform(motion);
    return {circle.circle_center(), circle.circle_radius()};
}

TEST(Construction, CirclesFollowTheirRimsOnTheSameSide) {
    const known_geometry x_axis{{0, 0}, {1, 0}}, y_axis{{0, 0}, {0, 1}};
    const struct {
        const char* name;
        vec2 centre;
        double radius;
        std::vector<known_geometry> rims;
        std::optional<known_geometry> at_centre;
        vec2 expected;
        double expected_radius;
    } cases[] = {
        {"through three turned points",
         {4, 3},
         5,
         {{{8, 0}, {}, {0, 8}}, {{0, 6}, {}, {-6, 0}}, {{0, 0}}},
         {},
         {-3, 4},
         5},
        {"small in a corner", {1, 1}, 1, {y_axis, x_axis, {{1, 2}, {}, {2, 4}}}, {}, {2, 2}, 2},
        {"large in a corner", {5, 5}, 5, {y_axis, x_axis, {{1, 2}, {}, {2, 4}}}, {}, {10, 10}, 10},
        {"right of two points",
         {3, 5},
         5,
         {x_axis, {{0, 1}, {}, {0, 2}}, {{0, 9}, {}, {0, 8}}},
         {},
         {4, 5},
         5},
        {"left of two points",
         {-3, 5},
         5,
         {x_axis, {{0, 1}, {}, {0, 2}}, {{0, 9}, {}, {0, 8}}},
         {},
         {-4, 5},
         5},
        // The radius 1.5 fits as well, but nothing moved.
        {"larger of two radii", {4, 8.5}, 8.5, {{{0, 1}}, x_axis}, known_geometry{{0, 6}}, {4, 8.5}, 8.5},
        {"smaller of two radii",
         {std::sqrt(2.0), 1.5},
         1.5,
         {{{0, 1}}, x_axis},
         known_geometry{{0, 6}},
         {std::sqrt(2.0), 1.5},
         1.5},
    };
    for (const auto& c : cases) {
        const auto [centre, radius] = replaced_circle(c.centre, c.radius, c.rims, c.at_centre);
        EXPECT_TRUE(lies_at(centre, c.expected)) << c.name;
        EXPECT_NEAR(radius, c.expected_radius, 1e-9) << c.name;
    }
}

TEST(Construction, IncircleGrowsWithItsTriangleWhateverTheDirectionsAndOrder) {
    for (int senses = 0; senses < 8; ++senses) {
        const auto sense = [&](int i, vec2 along) { return (senses >> i & 1 ? -1.0 : 1.0) * along; };
        const known_geometry sides[] = {
            {{0, 0}, sense(0, {0, 1})}, {{0, 0}, sense(1, {1, 0})}, {{4, 0}, sense(2, {0.8, -0.6}), {8, 0}}};
        std::array order{0, 1, 2};
        do {
            const auto [centre, radius] =
                replaced_circle({1, 1}, 1, {sides[order[0]], sides[order[1]], sides[order[2]]});
            EXPECT_TRUE(lies_at(centre, {2, 2})) << senses << order[0] << order[1];
            EXPECT_NEAR(radius, 2, 1e-9) << senses << order[0] << order[1];
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

// A circle through two points at unequal depths, with its centre on a line parallel to their chord, has two
// candidates at the one height that the line allows, and the first has the larger radius. It wins when the
// second has no positive radius; when both have, the analysis says which the drawing shows.
TEST(Construction, CentreOnALineAlongTheChordTakesTheCandidateThatHasARadius) {
    const struct {
        const char* what;
        double radius;
        vec2 first, second;  // the points, at their depths inside the circle as drawn
        double other_radius; // of the second candidate
    } cases[] = {
        {"the first alone", 6, {-std::sqrt(20.0), 0}, {3, 0}, -5},
        {"both", 10, {-1, 0}, {2, 0}, 10 - std::sqrt(17.0) - std::sqrt(20.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The analysis finds the drawn circle; told that the radius is the other's, the construction takes
        // the other when that one has a radius.
        for (const bool other : {false, true}) {
            bench on;
            internal_geometry& circle = on.circle({0, 4}, c.radius);
            internal_geometry &p = on.point(c.first), &q = on.point(c.second),
                              &line = on.line({0, 6}, {1, 0});
            const records held{on.hold(circle, p, c.radius - length(c.first - vec2{0, 4})),
                               on.hold(circle, q, c.radius - length(c.second - vec2{0, 4})),
                               on.hold(circle, line, 2)};
            const int code = configuration_of_rims_and_centre(held[0], held[1], held[2]);
            ASSERT_NE(code, configuration_result::none);
            ASSERT_NE((code - 1) & 4, 0); // the line alone gives the height

            transform motion;
            const int asked = other ? ((code - 1) ^ 2) + 1 : code;
            ASSERT_TRUE(
                is_placed(replace_circle_by_rims_and_centre(held[0], held[1], held[2], asked, motion)));
            circle.compose_mode_transform(motion);
            EXPECT_NEAR(circle.circle_center().y, 4, 1e-9) << other;
            EXPECT_NEAR(circle.circle_radius(), other && c.other_radius > 0 ? c.other_radius : c.radius, 1e-9)
                << other;
        }
    }
}

TEST(Construction, ImpossibleConfigurationLeavesTheTransformAlone) {
    // Each spoils a sound drawing.
    using spoiler = std::function<void(drawing&)>;
    const spoiler coincide = [](drawing& d) { d.given[1]->move_point_to(d.given[0]->generic_point()); };
    const spoiler too_short = [](drawing& d) {
        d.held.back().value = 0, d.given.back()->translate_mode_transform({300, 170});
    };
    const spoiler line_up = [](drawing& d) {
        d.given[2]->move_point_to(2 * d.given[1]->generic_point() - d.given[0]->generic_point());
    };
    const spoiler parallel = [](drawing& d) {
        for (internal_geometry* g : d.given)
            if (g->is_line()) g->move_line_to(d.on.anywhere(), {0.6, 0.8});
    };
    const spoiler across_line = [](drawing& d) {
        d.given[0]->move_point_to(point_mirror_in_line(d.given[0]->generic_point(), *d.given[2]));
    };
    const struct {
        int construction;
        std::string known;
        spoiler spoil;
    } cases[] = {{0, "PP", coincide},     {0, "PP", too_short}, {0, "LP", too_short},
                 {0, "LL", parallel},     {1, "PP", coincide},  {2, "ppp", coincide},
                 {2, "ppp", line_up},     {2, "ppl", coincide}, {2, "ppl", across_line},
                 {2, "pll", across_line}, {2, "lll", parallel}, {3, "ppx", too_short},
                 {3, "llx", too_short},   {3, "ppy", coincide}, {3, "lly", parallel}};
    for (const auto& [index, known, spoil] : cases) {
        for (std::uint32_t seed = 1; seed <= 20; ++seed) {
            const construction& c = constructions[index];
            drawing d(c.placed, known, seed);
            const int code = c.analyse(d.held);
            spoil(d);
            transform motion;
            EXPECT_EQ(c.replace(d.held, code, motion), readiness::not_placed) << known << " " << seed;
            EXPECT_TRUE(motion.is_negligible()) << known << " " << seed;
        }
    }
}

TEST(Construction, NeverAnswersWithANumberThatIsNotFinite) {
    // On a coarse grid nearly every configuration is degenerate in some way.
    for (const construction& c : constructions) {
        for (const std::string& known : c.known) {
            for (std::uint32_t seed = 1; seed <= 200; ++seed) {
                drawing d(c.placed, known, seed);
                const int code = c.analyse(d.held);
                const auto whole = [&] { return std::floor(d.on.between(0, 3)); };
                for (std::size_t i = 0; i < d.given.size(); ++i) {
                    const vec2 at{whole(), whole()};
                    d.given[i]->set_point(at);
                    d.given[i]->set_line(at, d.on.toss() ? vec2{1, 0} : vec2{0, 1});
                    d.given[i]->set_circle(at, 1);
                    if (d.held[i].value != 0) d.held[i].value = whole();
                }
                transform motion;
                const readiness result = c.replace(d.held, code, motion);
                ASSERT_TRUE(is_placed(result) ? motion.is_finite() : motion.is_negligible())
                    << known << " " << seed;
            }
        }
    }
}

TEST(TwoDistances, TouchingCirclesGiveOneDegenerateSolution) {
    const struct {
        vec2 start;
        double first, second;
        readiness result;
        vec2 expected;
    } cases[] = {{{1, 1}, 5, 5, readiness::placed, {3, 4}},
                 {{1, -1}, 5, 5, readiness::placed, {3, -4}},
                 {{1, 1}, 3, 3, readiness::degenerate, {3, 0}},
                 {{1, 1}, 8, 2, readiness::degenerate, {8, 0}},
                 {{1, 1}, 2, 3, readiness::not_placed, {1, 1}}};
    for (const auto& c : cases) {
        bench on;
        internal_geometry& point = on.point(c.start);
        const pair_problem a = on.hold(point, on.point({0, 0}), c.first),
                           b = on.hold(point, on.point({6, 0}), c.second);
        transform motion;
        EXPECT_EQ(pair_problem_distance(a, b, pair_problem_compare(a, b).code, motion), c.result);
        EXPECT_TRUE(lies_at(motion.apply_point(c.start), c.expected));
    }
}

TEST(TwoDistances, LinesKeepTheirSidesOfParallelsThatRunEitherWay) {
    for (int choice = 0; choice < 4; ++choice) {
        bench on;
        const bool first_end = choice & 1;
        const pair_problem a =
            on.hold(on.line({0, 0}, {1, 0}), on.line({0, -2}, {choice & 2 ? -1.0 : 1.0, 0}), 5, first_end);
        const pair_problem b = on.hold(on.line({0, 0}, {0, 1}), on.line({3, 0}, {0, 1}), 4, first_end);
        transform motion;
        EXPECT_EQ(pair_problem_distance(a, b, 0, motion, true), readiness::placed);
        EXPECT_TRUE(lies_at(motion.translation(), {-1, 3})) << choice;
    }
}

TEST(TwoDistances, RigidPairTurnsWhenNoTranslationFitsAndStaysWhenNothingDoes) {
    bench on;
    internal_geometry &p = on.point({0, 0}), &q = on.point({0, 4}), &left = on.point({0, 0}),
                      &right = on.point({10, 0});
    transform motion;
    EXPECT_EQ(pair_problem_distance(on.hold(p, left, 1), on.hold(q, right, 1), 1, motion),
              readiness::not_placed);
    EXPECT_TRUE(motion.is_negligible());
    ASSERT_EQ(pair_problem_distance(on.hold(p, left, 4), on.hold(q, right, 4), 1, motion), readiness::placed);
    EXPECT_NEAR(length(motion.apply_point({0, 0})), 4, 1e-9);
    EXPECT_NEAR(distance(motion.apply_point({0, 4}), {10, 0}), 4, 1e-9);
}

// Placing points that have followed their known geometry reads where moved copies of them would be, and
// gives what the placement on those copies gives, to the bit; it declines a rigid pair that has to turn.
TEST(TwoDistances, FollowingPointsArePlacedAsTheirMovedCopiesWouldBe) {
    // Drawn where the distances hold, but for the last: a rigid pair that no translation places.
    const struct {
        vec2 second_point; // where the second placed point starts; none: both pairs place the first
        bool first_given_line, second_given_line;
        bool declined;
    } cases[] = {{{}, false, false, false},     {{}, false, true, false},     {{}, true, false, false},
                 {{2, 1}, false, false, false}, {{2, 1}, false, true, false}, {{2, 1}, true, false, false},
                 {{}, true, true, false},       {{2, 1}, true, true, false},  {{0, 4}, false, false, true}};
    const position_mode modes[] = {position_mode::solved, position_mode::incremental,
                                   position_mode::incremental_trial};
    for (const auto& c : cases) {
        for (const position_mode mode : modes) {
            const position_mode_scope scope(mode);
            bench on;
            internal_geometry& p = on.point({0, 0});
            internal_geometry& q = c.second_point == vec2{} ? p : on.point(c.second_point);
            for (internal_geometry* g : {&p, &q}) {
                g->record(record_slot::previous) = transform::rotation(0.4);
                g->record(record_slot::trial) = transform::translation_by({-0.3, 0.55});
            }
            const auto known = [&](bool line, vec2 at, vec2 along) -> internal_geometry& {
                return line ? on.line(at, along) : on.point(at);
            };
            internal_geometry &first =
                                  known(c.first_given_line, c.declined ? vec2{0, 0} : vec2{-4, 1}, {1, 2}),
                              &second =
                                  known(c.second_given_line, c.declined ? vec2{10, 0} : vec2{5, 2}, {2, -1});
            const pair_problem a = on.hold(p, first, c.declined ? 4 : apart(p, first));
            const pair_problem b = on.hold(q, second, c.declined ? 4 : apart(q, second));
            const int code = pair_problem_compare(a, b).code;
            const transform start = on.any_motion();
            transform followed = transform::rotation(0.1);
            followed.translate({0.3, -0.2});

            geometry_copy moved_p(p), moved_q(q);
            moved_p.compose_mode_transform(followed);
            moved_q.compose_mode_transform(followed);
            transform by_copies = start;
            by_copies.then(followed);
            const readiness expected =
                pair_problem_distance(a.on(moved_p), b.on(&q == &p ? moved_p : moved_q), code, by_copies);

            transform read = start;
            const std::optional<readiness> placed = places_point_from_points(a, b)
                                                        ? point_from_points_after(a, b, followed, code, read)
                                                        : body_points_after(a, b, followed, code, read);
            if (c.declined) {
                EXPECT_FALSE(placed);
                EXPECT_EQ(read.tx, start.tx);
                continue;
            }
            ASSERT_TRUE(placed) << "mode " << static_cast<int>(mode);
            EXPECT_EQ(*placed, expected);
            EXPECT_EQ(expected, readiness::placed);
            for (const auto part : {&transform::tx, &transform::ty, &transform::cos, &transform::sin})
                EXPECT_EQ(read.*part, by_copies.*part) << "mode " << static_cast<int>(mode);
        }
    }
}

TEST(DistanceAndAngle, LineTakesBothAndKeepsItsSide) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        bench on(seed);
        internal_geometry &line = on.line(on.anywhere(), on.any_direction()),
                          &point = on.point(on.anywhere());
        const auto side = [&] {
            return cross(point.generic_point() - line.line_point(), line.line_direction()) > 0;
        };
        const bool drawn_side = side(), first_end = on.toss();
        const pair_problem angle{1.0, &line, &on.line({}, {1, 0}), nullptr, first_end};
        transform motion;
        ASSERT_EQ(place_by_distance_and_angle(on.hold(line, point, 3), angle, motion), readiness::placed);
        line.compose_mode_transform(motion);
        EXPECT_NEAR(apart(line, point), 3, 1e-9);
        EXPECT_EQ(side(), drawn_side);
        EXPECT_TRUE(lies_at(line.line_direction(), bench::heading(first_end ? -1 : 1)));
    }
}

TEST(DistanceAndAngle, AngleTurnsTheFirstLineShortOfTheSecond) {
    bench on;
    const pair_problem angle{pi / 3, &on.line({}, {1, 0}), &on.line({}, {0, 1})};
    transform motion;
    ASSERT_EQ(pair_problem_angle(angle, motion), readiness::placed);
    EXPECT_TRUE(lies_at(motion.rotate_vector({1, 0}), {std::sqrt(3.0) / 2, 0.5}));
    EXPECT_TRUE(lies_at(motion.apply_point({}), {}));
}

// A line turned by its angle and moved to its distance from a line reads where moved copies of it would be,
// and gives what the placement on those copies gives, to the bit, whether or not it has first followed its
// known geometry; it declines a line at a distance from a point, which only a copy places.
TEST(DistanceAndAngle, ALineIsPlacedAsItsMovedCopiesWouldPlaceIt) {
    const position_mode modes[] = {position_mode::solved, position_mode::incremental,
                                   position_mode::incremental_trial, position_mode::trial_from_solved};
    for (const position_mode mode : modes) {
        for (const bool from_line : {true, false}) {
            const position_mode_scope scope(mode);
            bench on;
            internal_geometry& line = on.line({1, 1}, {0.6, 0.8});
            line.record(record_slot::solved) = transform::rotation(-0.2);
            line.record(record_slot::previous) = transform::rotation(0.4);
            line.record(record_slot::trial) = transform::translation_by({-0.3, 0.55});
            internal_geometry& known = from_line ? on.line({0, 5}, {1, 0}) : on.point({0, 5});
            const pair_problem distance = on.hold(line, known, 2);
            const pair_problem angle{0.0, &line, &on.line({-2, 0}, {1, 0})};
            const transform start = on.any_motion();
            transform followed = transform::rotation(0.1);
            followed.translate({0.3, -0.2});

            // As the placement went before: on a copy that follows, and on a copy of that which turns.
            geometry_copy moved(line);
            moved.compose_mode_transform(followed);
            transform turn, by_copies = start;
            by_copies.then(followed);
            pair_problem_angle(angle.on(moved), turn);
            const moved_copy turned(moved, turn);
            by_copies.then(turn);
            const readiness expected = place_at_distance(distance.on(turned), true, by_copies);

            transform read = start;
            const std::optional<readiness> placed =
                place_by_distance_and_angle_after(distance, angle, followed, read);
            if (!from_line) {
                EXPECT_FALSE(placed);
                EXPECT_EQ(read.tx, start.tx);
                continue;
            }
            ASSERT_TRUE(placed) << "mode " << static_cast<int>(mode);
            EXPECT_EQ(*placed, expected);
            EXPECT_EQ(expected, readiness::placed);

            // Where nothing has moved, only the turn is read without a copy.
            transform unmoved = start, on_copy = start;
            EXPECT_EQ(place_by_distance_and_angle(distance, angle, unmoved), readiness::placed);
            transform first_turn;
            pair_problem_angle(angle, first_turn);
            const moved_copy turned_line(line, first_turn);
            on_copy.then(first_turn);
            place_at_distance(distance.on(turned_line), true, on_copy);
            for (const auto part : {&transform::tx, &transform::ty, &transform::cos, &transform::sin}) {
                EXPECT_EQ(read.*part, by_copies.*part) << "mode " << static_cast<int>(mode);
                EXPECT_EQ(unmoved.*part, on_copy.*part) << "mode " << static_cast<int>(mode);
            }
        }
    }
}

TEST(Symmetry, AxisAndMemberFollowARigidMotionInTheirOwnSense) {
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        bench on(seed);
        const bool lines = seed % 2 == 0;
        internal_geometry& axis = on.line(on.anywhere(), on.any_direction());
        const vec2 at = on.anywhere(), along = on.any_direction(), image = point_mirror_in_line(at, axis);
        internal_geometry& first = lines ? on.line(at, along) : on.point(at);
        internal_geometry& second =
            lines ? on.line(image, (on.toss() ? 1 : -1) * mirror_vector_in_line(along, axis))
                  : on.point(image);
        dimension_data data(d_type::symmetric, nullptr, nullptr);
        const pair_problem member{0, &second, &first, &data},
            of_axis{0, &axis, &first, &data, true, {}, &second};
        if (lines) capture_mirror_alignment_line(member, axis);
        lines ? capture_axis_direction_code(of_axis) : capture_axis_normal_code(of_axis);

        const auto expect_follows = [&](internal_geometry& moved, internal_geometry& other, auto place) {
            const transform rigid = on.any_motion();
            first.compose_mode_transform(rigid);
            other.compose_mode_transform(rigid);
            transform motion;
            EXPECT_EQ(place(motion), readiness::placed);
            EXPECT_LT(pose_of(moved, motion).from(pose_of(moved, rigid)), 1e-9) << seed;
            moved.compose_mode_transform(motion);
        };
        expect_follows(axis, second, [&](transform& t) {
            return lines ? place_axis_between_lines(of_axis, t) : place_axis_between_points(of_axis, t);
        });
        expect_follows(second, axis, [&](transform& t) {
            return lines ? placement_mirror_line(member, axis, t) : placement_mirror_point(member, axis, t);
        });
    }
}

} // namespace
} // namespace rkn::test

namespace rkn::test {
namespace {

// The axis keeps to its members' direction and moves to its distance; without the move nothing is placed.
TEST(Symmetry, AxisAtADistanceIsPlacedOnlyWhenTheMoveIsToo) {
    bench on;
    internal_geometry &axis = on.line({1, 0}, {0, 1}), &first = on.line({-3, 0}, {1, 2}),
                      &second = on.line({3, 0}, {-1, 2});
    dimension_data data(d_type::symmetric, nullptr, nullptr);
    const pair_problem of_axis{0, &axis, &first, &data, true, {}, &second};
    capture_axis_direction_code(of_axis);
    of_axis.store_side(1); // each member's image runs along the other
    const internal_ellipse ellipse(nullptr, {9, 9}, {1, 0}, 3, 2);
    internal_geometry& point = on.point({2, 9});

    transform motion;
    EXPECT_EQ(replace_axis_at_distance(of_axis, {2, &axis, &ellipse}, motion), readiness::not_placed);
    EXPECT_TRUE(motion.is_negligible());
    ASSERT_TRUE(is_placed(replace_axis_at_distance(of_axis, {2, &axis, &point}, motion)));
    axis.compose_mode_transform(motion);
    EXPECT_NEAR(apart(axis, point), 2, 1e-9);
    EXPECT_NEAR(std::abs(axis.line_direction().y), 1, 1e-12);
}

// A point on the line leaves no room to choose, and the measure says so without dividing by nothing.
TEST(FreeCircle, MeasureOfAPointOnItsLineIsZeroOrFinite) {
    bench on;
    internal_geometry& circle = on.circle({0, 2}, 2);
    for (const vec2 at : {vec2{0, 0}, vec2{3, 0}, vec2{0, 4}}) {
        const pair_problem point = on.hold(circle, on.point(at), 0),
                           line = on.hold(circle, on.line({}, {1, 0}), 0);
        const double measure = free_circle_point_line_measure(point, line);
        EXPECT_TRUE(std::isfinite(measure)) << at.x << ' ' << at.y;
        EXPECT_GE(measure, 0);
        EXPECT_LE(measure, 1);
    }
}

} // namespace
} // namespace rkn::test
