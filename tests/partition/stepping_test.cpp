// A large change of a dimension is imposed in steps: lengths that grow double their step, lengths that shrink
// halve what is left, so that each step is small beside the length.

#include "graph/constraints/d_node.h"
#include "graph/dimensions/dimension_data.h"
#include "partition/stepping.h"
#include "support/host.h"

namespace rkn::test {
namespace {

TEST(Stepping, GrowingLengthsDoubleTheirStepAndShrinkingOnesHalveWhatIsLeft) {
    const struct {
        stepped_values::pace pace;
        double measured, target;
        int steps;
        std::vector<double> values;
    } cases[] = {
        {stepped_values::pace::doubling, 1, 8, 8, {1.875, 3.625, 7.125, 8}},
        {stepped_values::pace::halving, 8, 1, 8, {4.5, 2.75, 1.875, 1}},
        {stepped_values::pace::even, 0, 3, 3, {1, 2, 3}},
    };
    for (const auto& one : cases) {
        host h("point a 0 0 \n point b 1 0 \n distance d a b 1");
        d_node& dimension = *h.d("d");
        stepped_values steps(one.pace);
        steps.add(dimension, one.measured, one.target, one.steps);
        steps.restart();
        std::vector<double> seen;
        while (steps.advance()) seen.push_back(dimension.data()->current_value());
        EXPECT_EQ(seen, one.values) << one.measured << " to " << one.target;
    }
}

} // namespace
} // namespace rkn::test
