#include "cascade/match/centre_lines.h"
#include "cascade/match/incidence.h"
#include "graph/constraints/d_node.h"
#include "support/figure.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

// The centres of a and b are on x, by a point and by the circle itself; that of c is off it.
const std::string row = "lines x y; circles a b c; points p; on p x; concentric p a; on x b; on y c";

TEST(CentreLines, AnswersAsTheIncidencesOfTheLine) {
    figure fig(row);
    centre_lines centres;
    for (const char* line : {"x", "y"})
        for (const char* circle : {"a", "b", "c", "p"})
            EXPECT_EQ(centres.through_centre(fig[line], fig[circle]),
                      static_cast<bool>(through_centre(fig[line], fig[circle])))
                << line << " " << circle;
    EXPECT_TRUE(centres.through_centre(fig["x"], fig["a"]));
}

TEST(CentreLines, ForgetsAnIncidenceOnceItIsDetached) {
    figure fig(row);
    centre_lines centres;
    ASSERT_TRUE(centres.through_centre(fig["x"], fig["a"]));
    lies_on(fig["p"], fig["x"]).constraint->detach_halves();
    EXPECT_FALSE(centres.through_centre(fig["x"], fig["a"]));
    EXPECT_FALSE(through_centre(fig["x"], fig["a"]));
}

} // namespace
} // namespace rkn::test
