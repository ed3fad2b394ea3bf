// A pass over the members of a long list goes by the deep walk, for the walk's fetching ahead, but visits
// only the list's own members, in ring order, as a plain loop over the list does, also when its body moves
// or erases the member it visits.

#include "graph/g_node.h"
#include "graph/node_list.h"
#include "partition/node_passes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace rkn::test {
namespace {

class set_of_nodes : public g_node {
public:
    explicit set_of_nodes(node_list& list) : g_node(list, geometry_kind::point) { set_member_list(&members); }
    ~set_of_nodes() override { set_member_list(nullptr); }
    node_list members;
};

// Long enough that deep walks over it are recorded; every tenth member is a set of three.
struct nodes_with_sets {
    nodes_with_sets() {
        for (int i = 0; i < 100; ++i) {
            if (i % 10 != 3) {
                nodes.push_back(std::make_unique<g_node>(list, geometry_kind::point));
                continue;
            }
            auto set = std::make_unique<set_of_nodes>(list);
            node_list& members = set->members;
            nodes.push_back(std::move(set));
            for (int j = 0; j < 3; ++j)
                nodes.push_back(std::make_unique<g_node>(members, geometry_kind::point));
        }
    }
    ~nodes_with_sets() {
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) it->reset();
    }

    node_list list;
    node_list elsewhere;
    std::vector<std::unique_ptr<g_node>> nodes;
};

using body = std::function<void(nodes_with_sets&, g_node&, int step)>;

// The places, in the order of making, of the nodes visited.
template <class Walk>
std::vector<int> visits(const body& visit, Walk walk) {
    nodes_with_sets l;
    std::vector<int> visited;
    for (int round = 0; round < 2; ++round) // the second round walks by the first one's record
        walk(l, [&](g_node& node) {
            const auto made =
                std::find_if(l.nodes.begin(), l.nodes.end(),
                             [&](const std::unique_ptr<g_node>& n) { return n.get() == &node; });
            visited.push_back(static_cast<int>(made - l.nodes.begin()));
            visit(l, node, static_cast<int>(visited.size()));
        });
    return visited;
}

TEST(ForEachMember, VisitsTheListsOwnMembersAsAPlainLoopDoes) {
    const std::vector<std::pair<const char*, body>> bodies = {
        {"reads", [](nodes_with_sets&, g_node&, int) {}},
        {"moves the node to the front",
         [](nodes_with_sets& l, g_node& node, int step) {
             if (step % 7 == 0) l.list.push_front(node);
         }},
        {"moves the node to another list",
         [](nodes_with_sets& l, g_node& node, int step) {
             if (step % 5 == 0) l.elsewhere.push_front(node);
         }},
    };
    for (const auto& [name, visit] : bodies) {
        const auto plain = visits(visit, [](nodes_with_sets& l, const auto& each) {
            for (g_node& node : l.list) each(node);
        });
        const auto passed =
            visits(visit, [](nodes_with_sets& l, const auto& each) { for_each_member(l.list, each); });
        EXPECT_EQ(passed, plain) << name;
        EXPECT_GT(plain.size(), 100u) << name; // both rounds
    }
}

} // namespace
} // namespace rkn::test
