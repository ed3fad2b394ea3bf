// A search for relations between fixed geometry leaves the list with the geometry that takes no part first,
// in the order that it had, then the rest in the order of the sweep, however few take part.
#include "partition/analysis/implied_relations.h"
#include "support/figure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace rkn::test {
namespace {

// The names of the list's members, in its order.
std::vector<std::string> order_of(figure& fig, const std::vector<std::string>& names) {
    std::vector<std::string> order;
    for (const g_node& node : fig.part().unknown_list)
        for (const std::string& name : names)
            if (&fig[name] == &node) order.push_back(name);
    return order;
}

TEST(ImpliedRelations, PutsWhatTakesNoPartFirstHoweverFewTakePart) {
    const struct {
        const char* statements;
        std::vector<std::string> names;
        std::vector<std::string> taking_part; // in the order of the sweep
        int relations;
    } cases[] = {
        // Lines have no centre.
        {"lines l m; fix l m", {"l", "m"}, {}, 0},
        {"point p 0 0; lines l m; fix p l m", {"p", "l", "m"}, {"p"}, 0},
        // A circle about the point is concentric with it.
        {"circle k 0 0 2; line l 0 0 1 0; point p 0 0; line m 0 0 0 1; fix k l p m",
         {"k", "l", "p", "m"},
         {"p", "k"},
         1},
    };
    for (const auto& c : cases) {
        figure fig(c.statements);
        std::vector<std::string> expected;
        for (const std::string& name : order_of(fig, c.names))
            if (std::find(c.taking_part.begin(), c.taking_part.end(), name) == c.taking_part.end())
                expected.push_back(name);
        expected.insert(expected.end(), c.taking_part.begin(), c.taking_part.end());

        constraint_ring implied(&fig.part());
        implied_centres(fig.part().unknown_list, implied, false);
        EXPECT_EQ(order_of(fig, c.names), expected) << c.statements;
        EXPECT_EQ(implied.size(), c.relations) << c.statements;
        implied.unlink_members();
    }
}

} // namespace
} // namespace rkn::test
