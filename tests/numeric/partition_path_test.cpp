// The path that decides whether a partition's unplaced piece is solved numerically.
#include "numeric/drawn_subproblem.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

// Without special entries and with unsolved pieces not to be analysed, the path sets up no member records,
// and so releases none: records that an enclosing set-up gave the nodes stay theirs. Once it analyses, it
// releases the records it made.
TEST(PartitionPath, ReleasesMemberRecordsOnlyWhereItMadeThem) {
    host h("point a 0 0\npoint b 4 0\ndistance k a b 4");
    h.evaluate();
    drawn_subproblem enclosing(h, {"a", "b"}, {});
    enclosing.setup_members();
    const member_record* held = h.g("a")->member;
    ASSERT_EQ(held, &enclosing.members.front());

    {
        drawn_subproblem skipped(h, {"a", "b"}, {"k"});
        EXPECT_EQ(subproblem_solve_partition(skipped, nullptr, {.analyse_unsolved = false}),
                  path_result::not_solved);
        EXPECT_EQ(h.g("a")->member, held);
        EXPECT_EQ(h.g("b")->member, &enclosing.members.back());
    }

    {
        drawn_subproblem analysed(h, {"a", "b"}, {"k"});
        EXPECT_EQ(subproblem_solve_partition(analysed, nullptr, {.analyse_unsolved = true}),
                  path_result::solved);
        EXPECT_EQ(h.g("a")->member, nullptr);
        EXPECT_EQ(h.g("b")->member, nullptr);
        EXPECT_EQ(h.d("k")->entry, nullptr);
    }
}

} // namespace
} // namespace rkn::test
