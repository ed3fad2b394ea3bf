// The order in which a partition keeps its geometry and constraints. A sort reads each node once into a key;
// the key must answer every comparison as the node itself does, or the sorted lists, and with them the
// rules that fire, would change.

#include "foundation/ring_sort.h"
#include "graph/constraints/d_node.h"
#include "graph/node_order.h"
#include "partition/partition.h"
#include "support/host.h"

#include <gtest/gtest.h>

#include <vector>

namespace rkn::test {
namespace {

// Shapes a resolution apart tie, so the order is not transitive. Nodes of a kind have as many edges as each
// other, so that their shapes decide.
constexpr std::string_view crowd = R"(
    point o 0 0
    point a 0.000000001 3
    point b 0.000000002 3.000000001
    point c 0 3.000000002
    point d 5 -1
    line l 0 0 1 0
    line k 0 2 1 0.000000001
    line m 1 1 0 1
    line n 1 1.000000001 0 1
    circle c1 5 5 2
    circle c2 5 5 2.000000001
    circle c3 5.000000001 5 3
    ellipse e 10 0 1 0 3 1
    ellipse f 10 0 1 0 3 1.000000001
    ellipse g 10 0 0 1 3 1
    variable v 3
    variable w 3.000000001
    variable u 2
    fix o
    distance ab a b 4
    distance bc b c 4
    distance cd c d 4
    distance da d a 4
    distance oa o a 1
    distance ob o b 1
    distance oc o c 1
    distance od o d 1
    coincident on_l a l
    coincident on_k b k
    coincident on_m c m
    coincident on_n d n
    radius rc c3 3
    major_radius maj f 3
)";

template <class Ring>
auto members_of(Ring& ring) {
    std::vector<std::remove_pointer_t<decltype(ring.first())>*> members;
    for (auto& member : ring) members.push_back(&member);
    return members;
}

template <class Ring, class Member>
void put_back(Ring& ring, const std::vector<Member*>& order) {
    for (auto it = order.rbegin(); it != order.rend(); ++it) ring.push_front(**it);
}

TEST(NodeOrder, KeysAnswerAsTheNodesAndSortAlike) {
    host h{crowd};
    partition& p = *h.g("a")->owner_partition();
    const auto nodes = members_of(p.unknown_list);
    const auto constraints = members_of(p.constraint_list);
    ASSERT_GT(nodes.size(), 10u);
    ASSERT_GE(constraints.size(), 10u);

    for (const g_node* a : nodes)
        for (const g_node* b : nodes)
            EXPECT_EQ(compare_keys(g_order_key(*a), g_order_key(*b)), a->compare(*b));
    for (const d_node* a : constraints)
        for (const d_node* b : constraints)
            EXPECT_EQ(compare_keys(d_order_key(*a), d_order_key(*b)), a->compare(*b));

    // From the same start, both sorts leave each list in the same order.
    ring_sort(p.unknown_list);
    ring_sort(p.constraint_list);
    const auto nodes_sorted = members_of(p.unknown_list);
    const auto constraints_sorted = members_of(p.constraint_list);
    put_back(p.unknown_list, nodes);
    put_back(p.constraint_list, constraints);
    ring_sort_by_key<g_order_key>(p.unknown_list);
    ring_sort_by_key<d_order_key>(p.constraint_list);
    EXPECT_EQ(members_of(p.unknown_list), nodes_sorted);
    EXPECT_EQ(members_of(p.constraint_list), constraints_sorted);
    EXPECT_NE(nodes_sorted, nodes); // the fixture is not already in order
}

} // namespace
} // namespace rkn::test
