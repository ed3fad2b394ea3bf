/*
 * Compares a memo's answers with those of the free incidences query on one crowded point, first
 * with the figure unchanged, then after a constraint is detached between two questions to the same
 * memo.
 */
#include "cascade/match/incidence.h"
#include "cascade/match/incidence_memo.h"
#include "graph/constraints/d_node.h"
#include "support/figure.h"

#include <gtest/gtest.h>

#include <string>

namespace rkn::test {
namespace {

// Vectors compare link by link, so the order counts too.
std::vector<link> as_vector(const link_list& links) { return {links.begin(), links.end()}; }

// A point where fourteen lines meet, more than enough for its incidences to be kept, and two circles through
// it.
std::string star() {
    std::string statements = "points p; circles a b; on p a b";
    for (int i = 0; i < 14; ++i)
        statements += "; lines l" + std::to_string(i) + "; on p l" + std::to_string(i);
    return statements;
}

TEST(IncidenceMemo, AnswersAsTheIncidencesOfEachKind) {
    figure fig(star());
    incidence_memo asked;
    // The second round repeats each question to the same memo, after the other kinds were asked.
    for (int round = 0; round < 2; ++round)
        for (kinds wanted : {kinds::circle, kinds::line, kinds::circle | kinds::ellipse, kinds::any})
            EXPECT_EQ(as_vector(asked.incidences(fig["p"], wanted)), as_vector(incidences(fig["p"], wanted)));
    EXPECT_EQ(asked.incidences(fig["p"], kinds::circle).size(), 2u);
}

TEST(IncidenceMemo, ForgetsAnIncidenceOnceItIsDetached) {
    figure fig(star());
    incidence_memo asked;
    ASSERT_EQ(asked.incidences(fig["p"], kinds::circle).size(), 2u);
    // The memo is not told of this; of circles a and b, only b remains.
    lies_on(fig["p"], fig["a"]).constraint->detach_halves();
    EXPECT_EQ(asked.incidences(fig["p"], kinds::circle).size(), 1u);
    EXPECT_EQ(as_vector(asked.incidences(fig["p"], kinds::circle)),
              as_vector(incidences(fig["p"], kinds::circle)));
}

} // namespace
} // namespace rkn::test
