// A host may ask that a tangency keep the sense of the two curves' tangents at their contact: the same
// sense, the opposite one, or the one they have when the tangency is made. For a circle on a line, the
// circle's tangent runs counter-clockwise, so the same sense puts the circle to the left of the line. A
// circle keeps the side of the line that it is drawn on, so a sense asked against that side is not met, and
// the tangency must then not read solved.

#include "support/host.h"
#include "support/near.h"

#include <gtest/gtest.h>

#include <string>

namespace rkn::test {
namespace {

RKN_tan_alignment asked_alignment = RKN_TAN_ALIGNMENT_FREE;

TEST(TangentAlignment, PutsACircleOnTheSideOfALineThatTheHostAsksFor) {
    const struct {
        RKN_tan_alignment asked;
        double drawn_at; // the height of the circle's centre as drawn
        double centre_at;
    } cases[] = {
        {RKN_TAN_ALIGNMENT_EQUAL, 3, 2},   {RKN_TAN_ALIGNMENT_OPPOSITE, -3, -2},
        {RKN_TAN_ALIGNMENT_CURRENT, 3, 2}, {RKN_TAN_ALIGNMENT_CURRENT, -3, -2},
        {RKN_TAN_ALIGNMENT_FREE, -3, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.asked) + " from " + std::to_string(c.drawn_at));
        asked_alignment = c.asked;
        host h;
        h.replace_callbacks([](RKN_frustum_functions& table) {
            table.tangent_alignment = [](void*) { return asked_alignment; };
        });
        const std::string drawn = std::to_string(c.drawn_at);
        h.run("point O 0 0 \n line X 0 0 1 0 \n line Y 0 0 0 1 \n fix O X Y \n circle c 0.5 " + drawn +
              " 2 \n point o 0.5 " + drawn + " \n concentric k c o \n coincident on o Y \n radius r c 2 \n" +
              "tangent t c X \n evaluate");
        EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
        EXPECT_EQ(h.status("c"), "G_WELL_DEFINED");
        EXPECT_TRUE(lies_at(h.at("o"), {0, c.centre_at}));
    }
}

TEST(TangentAlignment, AskedAgainstTheSideOfTheDrawingIsNotReportedSolved) {
    for (const auto& [asked, drawn_at] :
         {std::pair{RKN_TAN_ALIGNMENT_EQUAL, -3.0}, std::pair{RKN_TAN_ALIGNMENT_OPPOSITE, 3.0}}) {
        SCOPED_TRACE(std::to_string(asked));
        asked_alignment = asked;
        host h;
        h.replace_callbacks([](RKN_frustum_functions& table) {
            table.tangent_alignment = [](void*) { return asked_alignment; };
        });
        const std::string drawn = std::to_string(drawn_at);
        h.run("point O 0 0 \n line X 0 0 1 0 \n line Y 0 0 0 1 \n fix O X Y \n circle c 0.5 " + drawn +
              " 2 \n point o 0.5 " + drawn + " \n concentric k c o \n coincident on o Y \n radius r c 2 \n" +
              "tangent t c X \n evaluate");
        EXPECT_NE(h.status("t"), "D_SOLVED");
        EXPECT_TRUE(lies_at(h.at("o"), {0.5, drawn_at}));
    }
}

} // namespace
} // namespace rkn::test
