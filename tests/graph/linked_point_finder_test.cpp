#include "graph/walks/marking_walks.h"
#include "support/figure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rkn::test {
namespace {

// A row of concentric circles c0 ... c11, large enough to be kept, and what else is said of them.
std::vector<std::string> row_names() {
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) names.push_back("c" + std::to_string(i));
    return names;
}

std::string concentric_row(const std::string& more) {
    std::string statements = "circles";
    for (const std::string& name : row_names()) statements += " " + name;
    for (int i = 1; i < 12; ++i)
        statements += "; concentric c" + std::to_string(i - 1) + " c" + std::to_string(i);
    return statements + more;
}

// The finder answers as a walk from each member would, whichever member it is asked about first.
TEST(LinkedPointFinder, AnswersAsTheWalkFromEachMember) {
    for (const char* more :
         {"", "; points p; concentric p c5", "; points p q; concentric p c0; concentric q c11"})
        for (const char* first : {"c0", "c5", "c11"}) {
            figure fig(concentric_row(more));
            linked_point_finder centres;
            centres(fig[first]);
            for (const std::string& circle : row_names())
                EXPECT_EQ(centres(fig[circle]), walk_linked_nodes(fig[circle])) << more << ", " << circle;
        }
}

TEST(LinkedPointFinder, FindsAPointConstrainedAfterItWasAsked) {
    figure fig(concentric_row("; points p"));
    linked_point_finder centres;
    ASSERT_EQ(centres(fig["c0"]), nullptr);
    fig.sketch().constrain("k", RKN_CONCENTRIC, {"p", "c11"});
    ASSERT_EQ(walk_linked_nodes(fig["c0"]), &fig["p"]);
    EXPECT_EQ(centres(fig["c0"]), &fig["p"]);
    EXPECT_EQ(centres(fig["c3"]), &fig["p"]);
}

} // namespace
} // namespace rkn::test
