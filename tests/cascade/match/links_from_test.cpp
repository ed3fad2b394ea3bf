#include "cascade/match/incidence.h"
#include "graph/constraints/d_node.h"
#include "support/figure.h"

#include <gtest/gtest.h>

#include <string>

namespace rkn::test {
namespace {

// A point where fourteen lines meet, more than a ring that is looked into from the other end, two circles
// through it and a line that misses it.
std::string crowded_point() {
    std::string statements = "points p q; circles a b; lines far; on p a b; on q far";
    for (int i = 0; i < 14; ++i)
        statements += "; lines l" + std::to_string(i) + "; on p l" + std::to_string(i);
    return statements;
}

TEST(LinksFrom, AnswersAsALinkBetweenTheTwo) {
    figure fig(crowded_point());
    const std::vector<std::string> names = {"p", "q", "a", "b", "far", "l0", "l7", "l13"};
    for (const std::string& from : names) {
        links_from asked(fig[from], d_type::coincident);
        for (int round = 0; round < 2; ++round)
            for (const std::string& to : names)
                EXPECT_EQ(asked.to(fig[to]), link_between(fig[from], d_type::coincident, fig[to]))
                    << from << " " << to;
    }
    EXPECT_TRUE(links_from(fig["p"], d_type::coincident).to(fig["l13"]));
    EXPECT_FALSE(links_from(fig["p"], d_type::coincident).to(fig["far"]));
    EXPECT_FALSE(links_from(nullptr, d_type::coincident).to(fig["p"]));
}

} // namespace
} // namespace rkn::test
