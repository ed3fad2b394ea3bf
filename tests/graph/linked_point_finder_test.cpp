#include "graph/walks/marking_walks.h"
#include "support/figure.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

// The finder answers as a walk from each member would, whichever member it is asked about first.
TEST(LinkedPointFinder, AnswersAsTheWalkFromEachMember) {
    const std::vector<const char*> circles = {"a", "b", "c", "d"};
    for (const char* statements : {
             "circles a b c d; concentric a b; concentric b c; concentric c d",
             "circles a b c d; points p; concentric a b; concentric b c; concentric c d; concentric p c",
             "circles a b c d; points p q; concentric a b; concentric b c; concentric c d; concentric p a; "
             "concentric q d",
         })
        for (const char* first : circles) {
            figure fig(statements);
            linked_point_finder centres;
            centres(fig[first]);
            for (const char* circle : circles)
                EXPECT_EQ(centres(fig[circle]), walk_linked_nodes(fig[circle]))
                    << statements << ", " << circle;
        }
}

TEST(LinkedPointFinder, FindsAPointConstrainedAfterItWasAsked) {
    figure fig("circles a b c; points p; concentric a b; concentric b c");
    linked_point_finder centres;
    ASSERT_EQ(centres(fig["a"]), nullptr);
    fig.sketch().constrain("k", RKN_CONCENTRIC, {"p", "c"});
    ASSERT_EQ(walk_linked_nodes(fig["a"]), &fig["p"]);
    EXPECT_EQ(centres(fig["a"]), &fig["p"]);
    EXPECT_EQ(centres(fig["b"]), &fig["p"]);
}

} // namespace
} // namespace rkn::test
