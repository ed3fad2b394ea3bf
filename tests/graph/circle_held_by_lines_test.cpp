// A circle whose count of constraints leaves it free may still be held: by two well-defined tangent lines
// and a well-defined line through its centre, or by two well-defined points on it and such a line. The
// line holds it only where it crosses the one line along which the circle could still slide.

#include "graph/queries/configuration_tests.h"
#include "support/host.h"

#include <gtest/gtest.h>

#include <string>

namespace rkn::test {
namespace {

// The statuses that the definedness count finds when it asks: the lines and rim points placed, the circle
// and its centre not.
void as_the_count_finds_it(host& h, std::initializer_list<const char*> placed) {
    for (const char* name : placed) h.g(name)->set_status(node_status::well_defined);
    h.g("o")->set_status(node_status::under_defined);
    h.g("c")->set_status(node_status::under_defined);
}

struct centre_line_case {
    const char* centre_line;
    bool held;
};

// Each centre line drawn beside the same figure, with what the count has placed, holds the circle or not.
void expect_held_by(const std::string& figure, std::initializer_list<const char*> placed,
                    std::initializer_list<centre_line_case> cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.centre_line);
        host h(std::string(c.centre_line) + "\n" + figure);
        as_the_count_finds_it(h, placed);
        EXPECT_EQ(circle_fixed_by_lines(*h.g("c")), c.held);
    }
}

TEST(CircleHeldByLines, TwoTangentsAndALineThroughTheCentreOffTheirBisector) {
    // t1 and t2 meet at (0, 0) at a right angle; the circle in that corner slides along y = x.
    const std::string corner = "line t1 0 0 1 0 \n line t2 0 0 0 1 \n circle c 2 2 2 \n point o 2 2 \n"
                               "concentric k o c \n tangent a c t1 \n tangent b c t2 \n coincident on o m \n";
    expect_held_by(corner, {"t1", "t2", "m"},
                   {
                       {"line m 0 4 1 -1", true},   // crosses the bisector at (2, 2)
                       {"line m 2 0 0 1", true},    // the vertical through the centre
                       {"line m -1 -1 1 1", false}, // the bisector itself
                   });
}

TEST(CircleHeldByLines, TwoPointsOnItAndALineThroughTheCentreAcrossTheirBisector) {
    // Through (0, 0) and (4, 0): the centre slides along x = 2.
    const std::string chord =
        "point p 0 0 \n point q 4 0 \n circle c 2 1 2.2360679774997898 \n point o 2 1 \n"
        "concentric k o c \n coincident a p c \n coincident b q c \n coincident on o m \n";
    expect_held_by(chord, {"p", "q", "m"},
                   {
                       {"line m 0 1 1 0", true},
                       {"line m 0 -1 1 1", true},
                       {"line m 2 0 0 1", false}, // the bisector of the chord
                       {"line m 3 0 0 1", false}, // along the bisector's direction, wherever it lies
                   });
}

// Only a centre that the count has not yet placed is asked about, and only lines and points already placed
// hold it.
TEST(CircleHeldByLines, OnlyWhatIsPlacedHoldsACentreNotYetPlaced) {
    const std::string corner = "line t1 0 0 1 0 \n line t2 0 0 0 1 \n line m 0 4 1 -1 \n circle c 2 2 2 \n"
                               "point o 2 2 \n concentric k o c \n tangent a c t1 \n tangent b c t2 \n"
                               "coincident on o m \n";
    {
        host h(corner);
        as_the_count_finds_it(h, {"t1", "t2"});
        EXPECT_FALSE(circle_fixed_by_lines(*h.g("c")));
    }
    {
        host h(corner);
        as_the_count_finds_it(h, {"t1", "t2", "m"});
        h.g("o")->set_status(node_status::well_defined);
        EXPECT_FALSE(circle_fixed_by_lines(*h.g("c")));
    }
}

} // namespace
} // namespace rkn::test
