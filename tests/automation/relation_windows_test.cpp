/*
 * Checks that relation windows, which narrow the pairs worth testing for a relation, never drop a
 * pair that matters. One test draws a random crowded sketch, tests every pair directly and
 * requires each pair that holds to be among those its window offers. The other pins down the
 * window of a spline, first bounded by its control points and then extended past its end.
 */
#include "support/host.h"

#include "automation/deduction/deduction_tests.h"
#include "automation/relation_windows.h"
#include "geometry/curved/extension.h"
#include "geometry/relations/identity_tests.h"
#include "graph/g_node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

namespace rkn::test {
namespace {

// The direct test of one pair, against which the windows are judged. Relations without a case of
// their own go through deduction, where a positive result counts as holding.
bool holds(d_type type, const g_node& a, const g_node& b, relation_tolerances tolerances) {
    const internal_geometry &ga = a.geometry(), &gb = b.geometry();
    switch (type) {
    case d_type::concentric: return points_coincide(ga, gb, tolerances.linear);
    case d_type::identical: return geometries_identical(ga, gb, tolerances.linear, tolerances.angular);
    case d_type::equal_radius: return a.is_circle() && b.is_circle() && same_radii(ga, gb, tolerances.linear);
    case d_type::parallel: return directions_parallel(ga, gb, tolerances.angular);
    case d_type::perpendicular: return directions_perpendicular(ga, gb, tolerances.angular);
    default:
        // The kinds are checked first, so deduce_pair runs just for pairs that the relation
        // admits.
        return deduction_pair_allowed(type, a.kind(), b.kind()) &&
               deduce_pair(type, const_cast<g_node&>(a), const_cast<g_node&>(b),
                           {tolerances.linear, tolerances.angular}, false) > 0;
    }
}

// Geometry drawn on a coarse grid, so that many pairs stand in each relation or only just miss it.
std::string crowded_sketch() {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> cell(0, 3), turn(0, 7), kind(0, 2);
    // Two values from the same cell differ by up to 4e-6, so under the test's tolerance of 1e-6
    // some agree and others narrowly fail.
    std::uniform_real_distribution<double> jitter(-2e-6, 2e-6);
    std::ostringstream script;
    // Seventeen digits carry a double through text unchanged; the default six would round most of
    // the jitter away.
    script.precision(17);
    for (int k = 0; k < 120; ++k) {
        const double x = cell(random) + jitter(random), y = cell(random) + jitter(random);
        // Steps of 45 degrees give parallel, opposite and perpendicular directions: turns 1 and 5
        // are opposite, 1 and 3 perpendicular.
        const double angle = turn(random) * 3.141592653589793 / 4 + jitter(random);
        switch (kind(random)) {
        case 0: script << "point g" << k << " " << x << " " << y << "\n"; break;
        case 1:
            script << "line g" << k << " " << x << " " << y << " " << std::cos(angle) << " "
                   << std::sin(angle) << "\n";
            break;
        default:
            script << "circle g" << k << " " << x << " " << y << " " << 1 + cell(random) + jitter(random)
                   << "\n";
        }
    }
    return script.str();
}

// The windows pass over no pair in which the relation holds.
TEST(RelationWindows, MissNoPairThatHolds) {
    host h(crowded_sketch());
    std::vector<g_node*> nodes;
    for (int k = 0; k < 120; ++k) nodes.push_back(h.g("g" + std::to_string(k)));
    const relation_tolerances tolerances{1e-6, 1e-6};
    for (const d_type type : {d_type::concentric, d_type::identical, d_type::equal_radius, d_type::parallel,
                              d_type::perpendicular}) {
        SCOPED_TRACE(static_cast<int>(type));
        const std::optional<pair_window> window = relation_window(type, nodes, tolerances);
        ASSERT_TRUE(window);
        int found = 0, reached = 0;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const std::vector<std::size_t> later = window->later_near(i);
            reached += static_cast<int>(later.size());
            for (std::size_t j = i + 1; j < nodes.size(); ++j) {
                if (!holds(type, *nodes[i], *nodes[j], tolerances)) continue;
                ++found;
                // The binary search relies on later_near returning its indices in ascending order.
                EXPECT_TRUE(std::binary_search(later.begin(), later.end(), j)) << i << " " << j;
            }
        }
        // Without enough holding pairs the check above would pass while proving little.
        EXPECT_GT(found, 10);
        // A window that offered all 7140 pairs would miss none, yet narrow nothing.
        EXPECT_LT(reached, 120 * 119 / 2);
    }
}

// A spline lies within the hull of its control points: geometry beyond it in x is not near, that within it
// is.
TEST(RelationWindows, BoundASplineByItsControlPoints) {
    // The control points span x from 0 to 10, so the last point lies 0.01 outside, ten times the
    // tolerance of 1e-3. The curve's middle is at x = 0.5 * 5 + 0.25 * 10 = 5 and y = 0.5 * 5 =
    // 2.5, exactly the point top.
    host h("point p0 0 0 \n point p1 5 5 \n point p2 10 0 \n spline s 2 p0 p1 p2 \n point top 5 2.5 \n "
           "point beyond 10.01 0 \n evaluate");
    const std::vector<g_node*> nodes = {h.g("s"), h.g("top"), h.g("beyond")};
    for (const d_type type : {d_type::coincident, d_type::tangent, d_type::normal}) {
        const std::optional<pair_window> window = relation_window(type, nodes, {1e-3, 1e-3});
        ASSERT_TRUE(window);
        EXPECT_EQ(window->later_near(0), std::vector<std::size_t>{1});
    }
    EXPECT_TRUE(holds(d_type::coincident, *nodes[0], *nodes[1], {1e-6, 1e-6}));
    // Extended past its end, it may reach anything.
    nodes[0]->geometry().extensions()->upper = std::make_unique<parametric_extension>();
    EXPECT_EQ(relation_window(d_type::coincident, nodes, {1e-3, 1e-3})->later_near(0),
              (std::vector<std::size_t>{1, 2}));
    nodes[0]->geometry().extensions()->upper.reset();
}

} // namespace
} // namespace rkn::test
