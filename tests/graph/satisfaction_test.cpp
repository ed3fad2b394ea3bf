// Whether a constraint holds where its ends lie now. A distance between two points, or a point and a line, is
// judged by how far apart they lie, on whichever side, and a distance along a direction by the gap along it
// alone; a normal by whether its curves cross at a right angle.

#include "core/engine_core.h"
#include "foundation/resolutions.h"
#include "geometry/internal_geometry.h"
#include "graph/constraints/d_node.h"
#include "graph/constraints/normal/normal.h"
#include "graph/dimensions/dimension_data.h"
#include "host/context.h"
#include "partition/partition.h"
#include "support/engine_of.h"
#include "support/host.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace rkn::test {
namespace {

// Within the engine of the constraint's partition, reading the geometry where the host put it.
struct inside {
    explicit inside(d_node& constraint)
        : in_context(core_of(constraint).context), in_partition(*constraint.owner_partition()) {}
    const context_scope in_context;
    const partition_scope in_partition;
    const position_mode_scope as_placed{position_mode::original};
};

// Between two points and between a point and a line, moved away from or towards the other end.
TEST(Satisfaction, APointDistanceHoldsWithinTheLinearResolutionOnEitherSide) {
    for (const auto& [script, outwards] :
         {std::pair{"point a 0 0 \n point b 3 4 \n distance d a b 5 \n evaluate", vec2{0.6, 0.8}},
          std::pair{"line a 0 0 1 0 \n point b 3 4 \n distance d b a 4 \n evaluate", vec2{0, 1}},
          std::pair{"line a 0 0 1 0 \n point b 3 -4 \n distance d a b 4 \n evaluate", vec2{0, -1}}}) {
        host h(script);
        d_node& d = *h.d("d");
        const inside scope(d);
        internal_geometry& b = h.g("b")->geometry();
        const vec2 placed = b.point_point();
        for (const auto& [stretch, holds] :
             {std::pair{0.5, true}, std::pair{-0.5, true}, std::pair{2.0, false}, std::pair{-2.0, false}}) {
            b.set_point(placed + stretch * res_linear() * outwards);
            for (const bool flipped : {false, true}) {
                d.data()->side_flipped = flipped;
                EXPECT_EQ(d.check_satisfied(), holds)
                    << script << ": " << stretch << " resolutions out, flipped " << flipped;
            }
        }
    }
}

// Two points that lie further apart than the value meet a distance along a direction that they span.
TEST(Satisfaction, ADistanceAlongADirectionIsNotJudgedByTheGapBetweenItsPoints) {
    host h("point a 0 0 \n fix a \n point b 5 3 \n distance d a b 5 along 1 0 \n evaluate");
    d_node& d = *h.d("d");
    const inside scope(d);
    const vec2 gap = h.g("b")->geometry().point_point() - h.g("a")->geometry().point_point();
    ASSERT_GT(length(gap), 5 + 1e3 * res_linear());
    EXPECT_TRUE(d.check_satisfied());
    h.g("b")->geometry().set_point(h.g("b")->geometry().point_point() + vec2{2 * res_linear(), 0});
    EXPECT_FALSE(d.check_satisfied());
}

// A normal between a line and a circle holds where the line runs through the centre, and one between two
// circles where they cross at a right angle: within the linear resolution of that and no further.
TEST(Satisfaction, ANormalHoldsOnlyWhereItsCurvesCrossAtARightAngle) {
    const auto number = [](double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", value);
        return std::string(text);
    };
    for (const auto& [resolutions, holds] :
         {std::pair{0.0, true}, std::pair{0.5, true}, std::pair{-0.5, true}, std::pair{2.0, false},
          std::pair{-2.0, false}}) {
        const double off = resolutions * res_linear();
        for (const std::string& script : {"line a 0 -5 0 1 \n circle c " + number(off) + " 3 2",
                                          "circle a 0 0 3 \n circle c 5 0 " + number(4 + off / 0.8)}) {
            host h(script);
            partition& part = *h.g("c")->owner_partition();
            const context_scope in_context(core_of(part).context);
            const partition_scope in_partition(part);
            value_source source{.holder = std::make_unique<value_holder>(d_type::coincident)};
            auto* normal =
                new normal_d_node(*h.g("a"), *h.g("c"), part.autodim_constraint_list, std::move(source));
            normal->reset();
            normal->refresh();
            const position_mode_scope as_placed{position_mode::original};
            EXPECT_EQ(normal->check_satisfied(), holds) << script;
            normal->unlink();
        }
    }
}

} // namespace
} // namespace rkn::test
