// While the loop classifies, a node's answer is asked for again and again; each must be the one the graph
// gives now.

#include "core/engine_core.h"
#include "graph/class_numbering.h"
#include "partition/partition.h"
#include "resolution/solvability/solvability_memo.h"
#include "support/engine_of.h"
#include "support/host.h"

namespace rkn::test {
namespace {

TEST(SolvabilityMemo, AnswersAfreshOnceAConstraintLetsGo) {
    host h("point p 1 1\n line a 0 0 1 0\n line b 0 0 0 1\n line c 0 0 1 1\n"
           "coincident pa p a\n coincident pb p b\n coincident pc p c\n");
    g_node& point = *h.g("p");
    const call_scope scope(core_of(point));
    within_owner_of(point, [&](partition&) {
        number_list_classes(*point.list(), false);
        const solvability_memo_scope answers;
        EXPECT_EQ(point.solvability(), solve_code::none) << "three lines through one point";
        EXPECT_EQ(point.solvability(), solve_code::none) << "asked again";
        point.attached_edges().front().detach();
        EXPECT_EQ(point.solvability(), solve_code::closed_form) << "two lines are left";
    });
}

TEST(SolvabilityMemo, KeepsAnswersOnlyWhileAScopeIsOpenAndNoPauseRuns) {
    host h("point p 0 0\n");
    const g_node& node = *h.g("p");
    const remembered_solvability answer{solve_code::rigid_cluster, cluster_relation::concentric};
    const auto kept = [&] { return recall_solvability(node, true).has_value(); };

    remember_solvability(node, true, answer);
    EXPECT_FALSE(kept()) << "no scope";
    {
        const solvability_memo_scope answers;
        remember_solvability(node, true, answer);
        ASSERT_TRUE(kept());
        EXPECT_EQ(recall_solvability(node, true)->code, answer.code);
        EXPECT_EQ(recall_solvability(node, true)->reason, answer.reason);
        EXPECT_FALSE(recall_solvability(node, false).has_value()) << "asked without splitting a centre";
        {
            const solvability_memo_pause weighing;
            EXPECT_FALSE(kept()) << "during a pause";
            remember_solvability(node, true, answer);
        }
        EXPECT_FALSE(kept()) << "after a pause";
        remember_solvability(node, true, answer);
    }
    EXPECT_FALSE(kept()) << "after the scope";
    const solvability_memo_scope next;
    EXPECT_FALSE(kept()) << "in the next scope";
}

} // namespace
} // namespace rkn::test
