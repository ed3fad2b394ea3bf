// A partition that holds no constraint takes only the steps of the cascade that can find anything there, and
// is left as every rule would leave it: the same order of its list, classes and relations between fixed
// geometry, and the same polls of the host.
#include "graph/constraints/d_node.h"
#include "graph/g_node.h"
#include "partition/analysis/analysis.h"
#include "partition/analysis/cascade.h"
#include "support/figure.h"
#include "support/host.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace rkn::test {
namespace {

int polls = 0;

struct cascade_outcome {
    std::string partition;
    int polls;
};

// The list in its order with the classes of each node, then every relation that the cascade left.
std::string describe(figure& fig, const std::vector<std::string>& names) {
    const auto name_of = [&](const g_node& node) {
        for (const std::string& name : names)
            if (&fig[name] == &node) return name;
        return std::string("?");
    };
    std::ostringstream text;
    for (const g_node& node : fig.part().unknown_list)
        text << name_of(node) << " status " << static_cast<int>(node.status()) << " cluster "
             << node.cluster_id() << " direction " << node.direction_id() << " location "
             << node.location_id() << " radius " << node.radius_id() << "\n";
    for (const d_node& relation : fig.part().internal_constraint_list)
        text << static_cast<int>(relation.type()) << " " << name_of(relation.first()) << " "
             << name_of(relation.second()) << " status " << static_cast<int>(relation.status()) << " retired "
             << bool(relation.retired) << "\n";
    text << "classes " << fig.part().class_count << " radii " << fig.part().radius_class_count << " clusters "
         << fig.part().identity_cluster_count;
    return text.str();
}

// With `ask_host`, each poll for an abort asks the host; without, it reads the latch alone.
cascade_outcome run_cascade(const std::string& statements, const std::vector<std::string>& names,
                            bool every_rule, bool ask_host = true) {
    figure fig(statements);
    fig.sketch().replace_callbacks(
        [](RKN_frustum_functions& table) { table.abort = [] { return ++polls, 0; }; });
    if (ask_host) fig.sketch().solver().set_option(RKN_OP_ABORT_ON);
    numbered_clusters prepared = prepare_partition(fig.part());
    EXPECT_TRUE(cascade_meets_no_constraint(fig.part())) << statements;
    polls = 0;
    const bool done = every_rule ? solve_cascade_with_every_rule(fig.part(), false, &prepared)
                                 : solve_cascade(fig.part(), false, &prepared);
    EXPECT_TRUE(done);
    return {describe(fig, names), polls};
}

TEST(BareCascade, LeavesThePartitionAsEveryRuleWouldAndPollsTheHostAsOften) {
    const struct {
        const char* statements;
        std::vector<std::string> names;
    } cases[] = {
        {"point p 1 2", {"p"}},
        {"line X 0 0 1 0; line Y 0 0 0 1; fix X Y", {"X", "Y"}},
        {"point O 0 0; line X 0 0 1 0; line Y 0 0 0 1; fix O X Y", {"O", "X", "Y"}},
        // Twin points, parallel lines, a point on a line, circles of one radius and one centre.
        {"point a 1 1; point b 1 1; line l 0 3 1 0; line m 5 -2 1 0; point c 4 3; circle d 1 1 2; "
         "circle e 7 7 2; fix a b l m c d e",
         {"a", "b", "l", "m", "c", "d", "e"}},
        // Fixed geometry beside a free point and a free line.
        {"point a 0 0; line l 0 0 1 1; point f 3 1; line g 2 2 0 1; fix a l", {"a", "l", "f", "g"}},
    };
    for (const auto& c : cases) {
        const cascade_outcome bare = run_cascade(c.statements, c.names, false);
        const cascade_outcome full = run_cascade(c.statements, c.names, true);
        EXPECT_EQ(bare.partition, full.partition) << c.statements;
        EXPECT_EQ(bare.polls, full.polls) << c.statements;
        EXPECT_GT(full.polls, 0) << c.statements;
        const cascade_outcome unasked = run_cascade(c.statements, c.names, false, false);
        EXPECT_EQ(unasked.partition, full.partition) << c.statements;
        EXPECT_EQ(unasked.polls, 0) << c.statements;
    }
}

TEST(BareCascade, IsTakenOnlyWhereNothingBringsAConstraint) {
    const struct {
        const char* statements;
        bool bare;
    } cases[] = {
        {"point a 0 0; line l 0 0 1 0; fix a l", true},
        {"points p; lines l; on p l", false},
        {"points p q; set s p q", false},
        {"points p q; ellipses e; fix p q", false},
    };
    for (const auto& c : cases) {
        figure fig(c.statements);
        prepare_partition(fig.part());
        EXPECT_EQ(cascade_meets_no_constraint(fig.part()), c.bare) << c.statements;
    }
}

} // namespace
} // namespace rkn::test
