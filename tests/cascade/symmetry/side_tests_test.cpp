/*
 * Checks that the mirror tests accept a figure reflected about x and refuse the same figure with
 * one image in the wrong place. A case lists contacts between named shapes; twins looks up the
 * geometry of both ends and of their supposed images, and bundles it with the contact's type. Two
 * bundles go to the two-pair test and three to the three-pair test, and the answer must be true
 * exactly for the complete drawing.
 */
#include "cascade/symmetry/implying/side_tests.h"
#include "geometry/internal_geometry.h"
#include "support/figure.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

// A contact from `own` to `other`, and the supposed images "own2" and "other2".
struct contact {
    const char* own;
    const char* other;
    d_type type = d_type::tangent;
};

twin_contacts twins(figure& f, const contact& c) {
    const std::string own = c.own, other = c.other;
    return {f[own].geometry(), f[other].geometry(), f[own + "2"].geometry(), f[other + "2"].geometry(),
            c.type};
}

struct mirror_case {
    const char* name;
    std::string drawn; // the figure, with '*' before what the wrong image changes
    std::vector<contact> contacts;
};

// Each figure is mirrored about x; its near miss draws one image where a turn or a shift would put it.
TEST(SideTests, TellAMirroredFigureFromOneTurnedOrShifted) {
    const std::string axis = "line x 0 0 0 1; ";
    // In the first case c2 lies at (4, 0) with radius 1, and f2 of radius 1 touches it at x = 6 as
    // well as at x = 2, since either centre is 2 away. The contact alone cannot tell the two
    // drawings apart; the side of c2 on which f2 lies does.
    const std::vector<mirror_case> cases = {
        {"a circle between two circles",
         axis + "circle c -4 0 1; circle c2 4 0 1; circle e -4 2 1; circle e2 4 "
                "2 1; circle f -6 0 1; *circle f2 6 0 1 ~ circle f2 2 0 1",
         {{"c", "e"}, {"c", "f"}}},
        {"a circle and its centre",
         axis + "circle c -4 0 1; circle c2 4 0 1; point o -4 0; point o2 4 0; point "
                "p -4 3; point p2 4 3; circle f -6 0 1; *circle f2 6 0 1 ~ circle f2 2 "
                "0 1",
         {{"o", "p", d_type::distance}, {"c", "f"}}},
        {"a point between two points",
         axis + "point c -4 0; point c2 4 0; point e -4 2; point e2 4 2; point f "
                "-6 0; *point f2 6 0 ~ point f2 2 0",
         {{"c", "e", d_type::distance}, {"c", "f", d_type::distance}}},
        {"a circle on its centre under a line",
         axis + "circle c -4 0 1; *circle c2 4 0 1 ~ circle c2 4 2 1; point o "
                "-4 0; point o2 4 0; line t -4 1 1 0; line t2 4 1 -1 0",
         {{"c", "o", d_type::concentric}, {"c", "t"}}},
        {"a line touching a circle and square to a line",
         axis +
             "line l -4 1 1 0; line l2 4 1 -1 0; circle e -4 0 1; *circle e2 4 0 1 ~ circle e2 4 2 1; line m "
             "-4 0 0 1; line m2 4 0 0 1",
         {{"l", "e"}, {"l", "m", d_type::perpendicular}}},
        {"a point of a circle and a line",
         axis + "point p -4 2; point p2 4 2; circle e -5 0 2.2360679774997896; *circle e2 5 0 "
                "2.2360679774997896 "
                "~ circle e2 3 0 2.2360679774997896; line t -4 2 1 0; line t2 4 2 -1 0",
         {{"p", "e", d_type::coincident}, {"p", "t", d_type::coincident}}},
        {"a circle among two circles and a line",
         axis + "circle c -4 0 1; *circle c2 4 0 1 ~ circle c2 4 2 1; circle e -4 -2 1; circle e2 4 -2 1; "
                "circle f -6 0 1; circle f2 6 0 1; line t -4 1 1 0; line t2 4 1 -1 0",
         {{"c", "e"}, {"c", "f"}, {"c", "t"}}},
    };
    for (const mirror_case& one : cases)
        for (const drawn variant : {drawn::complete, drawn::near_miss}) {
            SCOPED_TRACE(std::string(one.name) + (variant == drawn::complete ? "" : ", near miss"));
            figure f(one.drawn, variant);
            const internal_geometry& mirror = f["x"].geometry();
            std::vector<twin_contacts> pairs;
            for (const contact& c : one.contacts) pairs.push_back(twins(f, c));
            // The number of contacts picks the test, so a case has to list two or three of them:
            // whenever the count is not two, a third pair is read.
            const bool mirrored =
                pairs.size() == 2 ? two_pair_mirror_test(pairs[0], pairs[1], mirror, {})
                                  : three_pair_mirror_test(pairs[0], pairs[1], pairs[2], mirror, {}, {}, {});
            EXPECT_EQ(mirrored, variant == drawn::complete);
        }
}

} // namespace
} // namespace rkn::test
