// What a set's fixed members leave it: one reading, from which the set's motion, its freedom count and
// whether it is held all follow, for a rigid set and for one that may also scale.
#include "geometry/internal_geometry.h"
#include "graph/records/iteration_limit.h"
#include "kinds/sets/set_node.h"

#include "support/host.h"
#include "support/near.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace rkn::test {
namespace {

enum class left { nothing_holds, held_still, turn, slide, scale };

left kind_of(const std::optional<motion_left>& motion) {
    if (!motion) return left::nothing_holds;
    if (motion->slide_line) return left::slide;
    if (motion->turns) return left::turn;
    return motion->scales ? left::scale : left::held_still;
}

// What the fixed members leave a set that may scale: its motion, whether that scales it, and the freedoms
// it keeps.
struct scalable_reading {
    left expected;
    bool scales;
    int open;
    vec2 pivot_or_direction;
};

// Whether a motion leaves a member where it lies: a point on itself, a circle on its centre at its size, a
// line along itself.
bool leaves_in_place(const transform& t, const internal_geometry& member) {
    constexpr double tolerance = 1e-9;
    if (member.is_line()) {
        const vec2 at = member.line_point(), along = member.line_direction();
        return std::abs(cross(along, t.apply_point(at) - at)) < tolerance &&
               std::abs(cross(along, t.rotate_vector(along))) < tolerance;
    }
    const bool keeps_size = !member.is_circle() || std::abs(t.scale - 1) < tolerance;
    return distance(t.apply_point(member.generic_point()), member.generic_point()) < tolerance && keeps_size;
}

void expect_motion(const std::optional<motion_left>& motion, left expected, vec2 pivot_or_direction) {
    if (expected == left::turn || expected == left::scale) {
        ASSERT_TRUE(motion->pivot);
        EXPECT_TRUE(lies_at(*motion->pivot, pivot_or_direction));
    }
    if (expected == left::slide) {
        const vec2 along = motion->slide_line->line_direction();
        EXPECT_NEAR(std::abs(cross(along, pivot_or_direction)), 0, 1e-12);
    }
}

// What a set, rigid or scalable, reads of its fixed members, counted afresh as an evaluation counts them: the
// motion they leave, whether they hold it still, and the freedoms it keeps.
std::optional<motion_left> expect_reading(set_g_node& set, left expected, int open, vec2 pivot_or_direction) {
    set.recount_fixed_members();
    const std::optional<motion_left> motion = set.held_motion();
    EXPECT_EQ(kind_of(motion), expected);
    if (kind_of(motion) != expected) return motion;
    const bool still = expected == left::held_still;
    EXPECT_EQ(set.held_by_fixed_members(), still);
    EXPECT_EQ(set.is_fixed_or_frozen(), still);
    EXPECT_EQ(set.freedoms().open, open);
    expect_motion(motion, expected, pivot_or_direction);
    return motion;
}

// Points and circles about one centre leave a turn about it, and a scalable set a scale too, unless a circle
// keeps its size; lines that all run one way a slide along them, and a scale about a point of them unless
// two lie apart; lines through one point, a point among them, a scale about it; two places, two directions
// or another kind hold the set still; and so does a turn, a slide or a scale that moves none of the members.
TEST(SetFreedoms, FixedMembersLeaveATurnASlideOrNothing) {
    const struct {
        const char* name;
        const char* sketch;
        // What a scalable set keeps; a rigid set keeps the same turn or slide about the same pivot or along
        // the same direction, and where the scalable set keeps only a scale, nothing.
        scalable_reading scalable;
    } figures[] = {
        {"no fixed member", "point a 1 2 \n point b 4 2 \n set s a b", {left::nothing_holds, true, 4, {}}},
        {"a point", "point a 1 2 \n point b 4 2 \n fix a \n set s a b", {left::turn, true, 2, {1, 2}}},
        {"a circle", "circle c 1 2 3 \n point b 4 2 \n fix c \n set s c b", {left::turn, false, 1, {1, 2}}},
        {"a line", "line l 0 2 1 0 \n point b 4 3 \n fix l \n set s l b", {left::slide, true, 2, {1, 0}}},
        {"an ellipse",
         "ellipse e 1 2 1 0 3 2 \n point b 4 3 \n fix e \n set s e b",
         {left::held_still, false, 0, {}}},
        {"two points at one place",
         "point a 1 2 \n point c 1 2 \n point b 4 2 \n fix a c \n set s a c b",
         {left::turn, true, 2, {1, 2}}},
        {"a point and a circle about it",
         "point a 1 2 \n circle c 1 2 5 \n point b 4 2 \n fix a c \n set s a c b",
         {left::turn, false, 1, {1, 2}}},
        {"two points apart",
         "point a 1 2 \n point c 1 5 \n point b 4 2 \n fix a c \n set s a c b",
         {left::held_still, false, 0, {}}},
        {"two parallel lines apart",
         "line l 0 2 1 0 \n line m 0 -2 -1 0 \n point b 4 3 \n fix l m \n set s l m b",
         {left::slide, false, 1, {1, 0}}},
        {"two lines along one line",
         "line l 0 2 1 0 \n line m 7 2 1 0 \n point b 4 3 \n fix l m \n set s l m b",
         {left::slide, true, 2, {1, 0}}},
        {"two crossing lines",
         "line l 0 2 1 0 \n line m 3 0 0 1 \n point b 4 3 \n fix l m \n set s l m b",
         {left::scale, true, 1, {3, 2}}},
        {"a point and a line through it",
         "point a 1 2 \n line l 1 2 1 1 \n point b 4 3 \n fix a l \n set s a l b",
         {left::scale, true, 1, {1, 2}}},
        {"a line and a point on it away from where the line is given",
         "line l 3 4 1 1 \n point a 1 2 \n point b 4 3 \n fix a l \n set s l a b",
         {left::scale, true, 1, {1, 2}}},
        {"a point and a line apart",
         "point a 1 5 \n line l 0 2 1 0 \n point b 4 3 \n fix a l \n set s a l b",
         {left::held_still, false, 0, {}}},
        {"a point with a free point on it",
         "point a 1 2 \n point b 1 2 \n fix a \n set s a b",
         {left::held_still, false, 0, {}}},
        {"a point with a free circle about it",
         "point a 1 2 \n circle c 1 2 4 \n fix a \n set s a c",
         {left::scale, true, 1, {1, 2}}},
        {"a circle with a free circle about it",
         "circle c 1 2 3 \n circle d 1 2 4 \n fix c \n set s c d",
         {left::held_still, false, 0, {}}},
        {"a line with a free parallel line",
         "line l 0 2 1 0 \n line m 0 6 1 0 \n fix l \n set s l m",
         {left::scale, true, 1, {0, 2}}},
        {"a line alone", "line l 0 2 1 0 \n fix l \n set s l", {left::held_still, false, 0, {}}},
    };
    for (const auto& figure : figures) {
        SCOPED_TRACE(figure.name);
        const scalable_reading& reading = figure.scalable;
        const left expected = reading.expected == left::scale ? left::held_still : reading.expected;
        host h(figure.sketch);
        auto& set = *node_cast<set_g_node>(*h.g("s"));
        const int open = expected == left::nothing_holds ? 3 : expected == left::held_still ? 0 : 1;
        expect_reading(set, expected, open, reading.pivot_or_direction);
        EXPECT_EQ(set.freedoms().rigid, 3 - open);
        EXPECT_EQ(kind_of(set.motion_left_by_holders()), expected);

        SCOPED_TRACE("scalable");
        std::string scalable_sketch = figure.sketch;
        scalable_sketch.replace(scalable_sketch.rfind("set s"), 5, "scalable_set s");
        host hs(scalable_sketch.c_str());
        auto& scalable = *node_cast<scalable_set_g_node>(*hs.g("s"));
        const std::optional<motion_left> scalable_motion =
            expect_reading(scalable, reading.expected, reading.open, reading.pivot_or_direction);
        EXPECT_EQ(scalable.remaining_freedoms().sum(), reading.open);
        if (scalable_motion) {
            EXPECT_EQ(scalable_motion->scales, reading.scales);
        }

        const bool kept_at_a_point = scalable.fixed_member_count >= 2 &&
                                     (reading.expected == left::turn || reading.expected == left::scale);
        EXPECT_EQ(scalable.pivot_left_by_fixed_members().has_value(), kept_at_a_point);
        if (kept_at_a_point) {
            EXPECT_TRUE(lies_at(*scalable.pivot_left_by_fixed_members(), reading.pivot_or_direction));
        }

        // A turn, a scale and a shift all at once: what the set makes of it moves no fixed member.
        transform asked = transform::rotation(0.3);
        asked.scale_about({}, 1.5);
        asked.translate({2, -1});
        const transform followed = scalable.followed_motion(asked);
        for (const g_node& member : scalable.members) {
            if (member.is_fixed_geometry()) {
                EXPECT_TRUE(leaves_in_place(followed, member.geometry()));
            }
        }
    }
}

// While a numeric solve has freed a set's one fixed member, a fixed copy holding its place, that member still
// says where a jig may take the set: nowhere, where it is a curve that alone holds the set still; along
// itself, where it is a line.
TEST(SetFreedoms, AFreedFixedMemberStillBoundsAJig) {
    const struct {
        const char* name;
        const char* sketch;
        bool moves;
    } figures[] = {
        {"an ellipse", "ellipse e 1 2 1 0 3 2 \n point b 4 3 \n fix e \n set s e b", false},
        {"a line", "line e 0 2 1 0 \n point b 4 3 \n fix e \n set s e b", true},
    };
    for (const auto& figure : figures) {
        SCOPED_TRACE(figure.name);
        host h(figure.sketch);
        auto& set = *node_cast<set_g_node>(*h.g("s"));
        set.recount_fixed_members();
        ASSERT_EQ(set.single_fixed_member, h.g("e"));
        h.g("e")->set_fixity(fixed_state::free);
        ASSERT_FALSE(set.is_fixed_or_frozen());

        const vec2 before = h.g("b")->geometry().generic_point();
        iteration_limit counter;
        EXPECT_EQ(set.jig(counter, 1), figure.moves);
        const vec2 after = h.g("b")->geometry().generic_point();
        if (!figure.moves) {
            EXPECT_EQ(after, before);
        } else {
            EXPECT_GT(distance(after, before), 0);
            EXPECT_NEAR(after.y, before.y, 1e-12);
        }
    }
}

} // namespace
} // namespace rkn::test
