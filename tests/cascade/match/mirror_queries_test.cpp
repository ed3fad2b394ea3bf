#include "cascade/match/mirror_queries.h"
#include "cascade/match/rule_context.h"
#include "support/figure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rkn::test {
namespace {

// One walk of what shares a node's location answers for every axis as a fresh walk for each would, the
// same incidence first. Here p and q are one point at the centres of c and d, r lies on the centre of d
// through its own incidence, and the incidence of q with l is pruned, which only walks that take detached
// edges find.
TEST(SelfImages, AreWhatAWalkForEachAxisFinds) {
    figure fig("points p q r s; lines l m n; circles c d; ellipses e; on p q; on q l; on p m; on q m; "
               "concentric p c; concentric c d; concentric r d; on r n; on s n; on s l");
    ASSERT_TRUE(prune(link_between(fig["q"], d_type::coincident, fig["l"])));
    const std::vector<std::string> names = {"p", "q", "r", "s", "l", "m", "n", "c", "d", "e"};
    int held = 0;
    for (const detached_edges detached : {detached_edges::included, detached_edges::ignored})
        for (const std::string& name : names) {
            self_images about(&fig[name], detached);
            // Asked twice round, so that later answers come from the walk that the first one took.
            for (int round = 0; round < 2; ++round)
                for (const std::string& axis : names) {
                    const self_image fresh = self_symmetric_about(&fig[name], &fig[axis], detached);
                    const self_image kept = about.about(&fig[axis]);
                    EXPECT_EQ(kept.holds, fresh.holds) << name << " " << axis;
                    EXPECT_EQ(kept.support, fresh.support) << name << " " << axis;
                    held += fresh.holds;
                }
        }
    // The pruned incidence counts where detached edges are taken, and only there.
    EXPECT_TRUE(self_images(&fig["c"], detached_edges::included).about(&fig["l"]));
    EXPECT_FALSE(self_images(&fig["c"], detached_edges::ignored).about(&fig["l"]));
    EXPECT_TRUE(self_images(&fig["d"], detached_edges::ignored).about(&fig["n"]));
    EXPECT_GT(held, 10);
}

// A memo that answers a question without detached edges from the wider one gives what a fresh walk gives, in
// either order of asking: c reaches l only through the pruned incidence of q, and d reaches n through r.
TEST(SelfImageMemo, AnswersAsFreshWalksWhicheverEdgesAreAskedFirst) {
    figure fig("points p q r s; lines l m n; circles c d; on p q; on q l; on p m; on q m; "
               "concentric p c; concentric c d; concentric r d; on r n; on s n; on s l");
    ASSERT_TRUE(prune(link_between(fig["q"], d_type::coincident, fig["l"])));
    const std::vector<std::string> names = {"p", "q", "r", "s", "l", "m", "n", "c", "d"};
    for (const detached_edges first : {detached_edges::ignored, detached_edges::included}) {
        const detached_edges second =
            first == detached_edges::ignored ? detached_edges::included : detached_edges::ignored;
        for (const std::string& name : names)
            for (const std::string& axis : names) {
                const self_image fresh_first = self_symmetric_about(&fig[name], &fig[axis], first);
                const self_image fresh_second = self_symmetric_about(&fig[name], &fig[axis], second);
                const self_image_memo memo;
                for (int round = 0; round < 2; ++round) {
                    const self_image kept_first = self_symmetric_about(&fig[name], &fig[axis], first);
                    const self_image kept_second = self_symmetric_about(&fig[name], &fig[axis], second);
                    EXPECT_EQ(kept_first.holds, fresh_first.holds) << name << " " << axis;
                    EXPECT_EQ(kept_first.support, fresh_first.support) << name << " " << axis;
                    EXPECT_EQ(kept_second.holds, fresh_second.holds) << name << " " << axis;
                    EXPECT_EQ(kept_second.support, fresh_second.support) << name << " " << axis;
                }
            }
    }
    EXPECT_FALSE(self_symmetric_about(&fig["c"], &fig["l"], detached_edges::ignored));
    EXPECT_TRUE(self_symmetric_about(&fig["c"], &fig["l"], detached_edges::included));
    EXPECT_TRUE(self_symmetric_about(&fig["d"], &fig["n"], detached_edges::ignored));
}

// Answers kept while a memo is open hold only until the graph changes: once p leaves l, the memo says so at
// once where detached edges are ignored, and still finds the pruned incidence where they are taken.
TEST(SelfImageMemo, KeepsAnswersUntilTheGraphChanges) {
    figure fig("points p q; lines l m; on p l; on q m");
    const self_image_memo memo;
    const link on_l = link_between(fig["p"], d_type::coincident, fig["l"]);
    for (int asked = 0; asked < 2; ++asked) {
        const self_image about_l = self_symmetric_about(&fig["p"], &fig["l"], detached_edges::ignored);
        EXPECT_TRUE(about_l.holds);
        EXPECT_EQ(about_l.support, on_l.constraint);
        EXPECT_FALSE(self_symmetric_about(&fig["p"], &fig["m"], detached_edges::ignored));
    }
    ASSERT_TRUE(prune(on_l));
    EXPECT_FALSE(self_symmetric_about(&fig["p"], &fig["l"], detached_edges::ignored));
    EXPECT_TRUE(self_symmetric_about(&fig["p"], &fig["l"], detached_edges::included));
    {
        const self_image_memo inner;
        EXPECT_TRUE(self_symmetric_about(&fig["q"], &fig["m"], detached_edges::ignored));
    }
    EXPECT_FALSE(self_symmetric_about(&fig["p"], &fig["l"], detached_edges::ignored));
}

} // namespace
} // namespace rkn::test
