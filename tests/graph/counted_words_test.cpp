// Clearing the change states reads no constraint while none stands changed, and the reset before an
// evaluation forgets no place in a sub-problem while none holds one: the counts of such constraints tell. A
// count that fell behind would leave a change standing after the clear, or a place after the reset.

#include "graph/constraints/d_node.h"
#include "support/figure.h"

#include <gtest/gtest.h>

#include <cstddef>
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

TEST(SubproblemPlace, ACountedPlaceCountsThroughCopiesAndDestruction) {
    const int before = placed_in_subproblem_count;
    constraint_entry* const place = reinterpret_cast<constraint_entry*>(alignof(std::max_align_t));
    {
        counted_entry first, second;
        first = place;
        first = place;
        second = first;
        EXPECT_EQ(placed_in_subproblem_count, before + 2);
        second = nullptr;
        EXPECT_EQ(placed_in_subproblem_count, before + 1);
        EXPECT_EQ(static_cast<constraint_entry*>(first), place);
    }
    EXPECT_EQ(placed_in_subproblem_count, before);
}

} // namespace
} // namespace rkn::test
