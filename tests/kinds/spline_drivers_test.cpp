// What drives a spline's curve: its control points and, where a walk asks for them, the twins that a
// coincidence makes one geometry with them.
#include "foundation/traversal_mark.h"
#include "kinds/splines/spline_node.h"
#include "support/host.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

TEST(SplineDrivers, AreMarkedWithTheTwinsOfTheirControlPointsAndClearedWithThem) {
    host h("point a 0 0\npoint b 2 4\npoint c 6 4\npoint d 8 0\nspline s 3 a b c d\npoint e 8 0\n"
           "point f 10 -4\ncoincident de d e");
    spline_g_node& spline = *node_cast<spline_g_node>(h.g("s"));
    const char* const points[] = {"a", "b", "c", "d", "e", "f"};
    for (const bool with_twins : {false, true}) {
        traversal_mark mark;
        spline.mark_drivers(mark, with_twins);
        for (const char* name : {"a", "b", "c", "d"}) EXPECT_TRUE(mark.is_set(*h.g(name))) << name;
        EXPECT_EQ(mark.is_set(*h.g("e")), with_twins);
        EXPECT_FALSE(mark.is_set(*h.g("f")));
        spline.unmark_drivers(mark, with_twins);
        for (const char* name : points) EXPECT_FALSE(mark.is_set(*h.g(name))) << name << ", " << with_twins;
    }
}

} // namespace
} // namespace rkn::test
