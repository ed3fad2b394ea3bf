// The value a distance has to reach: between two points a flipped side turns it negative, between any other
// ends (here a point and a line) the side leaves it as it is. The ends are looked at only when the side is
// flipped.

#include "graph/constraints/d_node.h"
#include "graph/dimensions/dimension_data.h"
#include "support/figure.h"
#include "support/side_flips.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

TEST(TargetValue, AFlippedSideNegatesOnlyADistanceBetweenTwoPoints) {
    figure f("points p q; lines l; distance p q 3; distance q l 2");
    for (d_node* constraint : constraints_of(f.part())) {
        const bool between_points = constraint->first().is_point() && constraint->second().is_point();
        const double value = constraint->data()->current_value();
        ASSERT_GT(value, 0);
        EXPECT_EQ(constraint->target_value(), value);
        constraint->data()->side_flipped = true;
        EXPECT_EQ(constraint->target_value(), between_points ? -value : value) << value;
        constraint->data()->side_flipped = false;
        EXPECT_EQ(constraint->target_value(), value);
    }
}

} // namespace
} // namespace rkn::test
