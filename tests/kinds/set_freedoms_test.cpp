// What a rigid set's fixed members leave it: one reading, from which the set's motion, its freedom count and
// whether it is held all follow.
#include "geometry/internal_geometry.h"
#include "kinds/sets/set_node.h"

#include "support/host.h"
#include "support/near.h"

#include <gtest/gtest.h>

#include <optional>

namespace rkn::test {
namespace {

enum class left { nothing_holds, held_still, turn, slide };

left kind_of(const std::optional<motion_left>& motion) {
    if (!motion) return left::nothing_holds;
    if (motion->slide_line) return left::slide;
    return motion->turns ? left::turn : left::held_still;
}

// Points and circles about one centre leave a turn about it; lines that all run one way a slide along them;
// two places, two directions or another kind hold the set still; and so does a turn or a slide that moves
// none of the members.
TEST(SetFreedoms, FixedMembersLeaveATurnASlideOrNothing) {
    const struct {
        const char* name;
        const char* sketch;
        left expected;
        vec2 pivot_or_direction;
    } figures[] = {
        {"no fixed member", "point a 1 2 \n point b 4 2 \n set s a b", left::nothing_holds, {}},
        {"a point", "point a 1 2 \n point b 4 2 \n fix a \n set s a b", left::turn, {1, 2}},
        {"a circle", "circle c 1 2 3 \n point b 4 2 \n fix c \n set s c b", left::turn, {1, 2}},
        {"a line", "line l 0 2 1 0 \n point b 4 3 \n fix l \n set s l b", left::slide, {1, 0}},
        {"an ellipse", "ellipse e 1 2 1 0 3 2 \n point b 4 3 \n fix e \n set s e b", left::held_still, {}},
        {"two points at one place",
         "point a 1 2 \n point c 1 2 \n point b 4 2 \n fix a c \n set s a c b",
         left::turn,
         {1, 2}},
        {"a point and a circle about it",
         "point a 1 2 \n circle c 1 2 5 \n point b 4 2 \n fix a c \n set s a c b",
         left::turn,
         {1, 2}},
        {"two points apart",
         "point a 1 2 \n point c 1 5 \n point b 4 2 \n fix a c \n set s a c b",
         left::held_still,
         {}},
        {"two parallel lines apart",
         "line l 0 2 1 0 \n line m 0 -2 -1 0 \n point b 4 3 \n fix l m \n set s l m b",
         left::slide,
         {1, 0}},
        {"two lines along one line",
         "line l 0 2 1 0 \n line m 7 2 1 0 \n point b 4 3 \n fix l m \n set s l m b",
         left::slide,
         {1, 0}},
        {"two crossing lines",
         "line l 0 2 1 0 \n line m 3 0 0 1 \n point b 4 3 \n fix l m \n set s l m b",
         left::held_still,
         {}},
        {"a point and a line through it",
         "point a 1 2 \n line l 1 2 1 1 \n point b 4 3 \n fix a l \n set s a l b",
         left::held_still,
         {}},
        {"a point and a line apart",
         "point a 1 5 \n line l 0 2 1 0 \n point b 4 3 \n fix a l \n set s a l b",
         left::held_still,
         {}},
        {"a point with a free point on it",
         "point a 1 2 \n point b 1 2 \n fix a \n set s a b",
         left::held_still,
         {}},
        {"a point with a free circle about it",
         "point a 1 2 \n circle c 1 2 4 \n fix a \n set s a c",
         left::held_still,
         {}},
        {"a line with a free parallel line",
         "line l 0 2 1 0 \n line m 0 6 1 0 \n fix l \n set s l m",
         left::held_still,
         {}},
        {"a line alone", "line l 0 2 1 0 \n fix l \n set s l", left::held_still, {}},
    };
    for (const auto& figure : figures) {
        SCOPED_TRACE(figure.name);
        host h(figure.sketch);
        const auto& set = *node_cast<set_g_node>(*h.g("s"));
        const std::optional<motion_left> motion = set.held_motion();
        ASSERT_EQ(kind_of(motion), figure.expected);

        const bool still = figure.expected == left::held_still;
        EXPECT_EQ(set.held_by_fixed_members(), still);
        EXPECT_EQ(set.is_fixed_or_frozen(), still);
        const int open = figure.expected == left::nothing_holds ? 3 : still ? 0 : 1;
        EXPECT_EQ(set.freedoms().open, open);
        EXPECT_EQ(set.freedoms().rigid, 3 - open);
        EXPECT_EQ(kind_of(set.motion_left_by_holders()), figure.expected);

        if (figure.expected == left::turn) {
            EXPECT_TRUE(lies_at(*motion->pivot, figure.pivot_or_direction));
        }
        if (figure.expected == left::slide) {
            const vec2 along = motion->slide_line->line_direction();
            EXPECT_NEAR(std::abs(cross(along, figure.pivot_or_direction)), 0, 1e-12);
        }
    }
}

} // namespace
} // namespace rkn::test
