// Clearing the change states reads no constraint while none stands changed, which the count of changed
// constraints tells. A count that fell behind a change would leave that change standing after the clear.

#include "graph/constraints/d_node.h"
#include "support/figure.h"

#include <gtest/gtest.h>

#include <optional>

namespace rkn::test {
namespace {

TEST(ChangeState, ACountedStateCountsThroughCopiesAndDestruction) {
    const int before = changed_constraint_count;
    {
        counted_change_state first, second;
        first = change_longevity::until_evaluate;
        first = change_longevity::until_re_evaluate;
        EXPECT_EQ(changed_constraint_count, before + 1);
        second = first;
        std::optional<counted_change_state> copy(first);
        EXPECT_EQ(changed_constraint_count, before + 3);
        copy.reset();
        second = change_longevity::unchanged;
        EXPECT_EQ(changed_constraint_count, before + 1);
    }
    EXPECT_EQ(changed_constraint_count, before);
}

TEST(ChangeState, AClearTakesBackWhatTheHostChanged) {
    figure fig("points a b; distance a b 1");
    d_node& constraint = fig["a"].attached_edges().front().constraint();

    constraint.set_change_state(change_longevity::until_re_evaluate);
    constraint.clear_change_state(/*re_evaluation=*/true);
    EXPECT_EQ(constraint.change_state, change_longevity::unchanged);

    constraint.set_change_state(change_longevity::until_evaluate);
    constraint.clear_change_state(/*re_evaluation=*/true);
    EXPECT_EQ(constraint.change_state, change_longevity::until_evaluate);
    constraint.clear_change_state(/*re_evaluation=*/false);
    EXPECT_EQ(constraint.change_state, change_longevity::unchanged);
}

} // namespace
} // namespace rkn::test
