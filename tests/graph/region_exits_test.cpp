// The nodes from which a region is left are those of its boundary, in the order in which the boundary lists
// them from the newest.

#include "graph/half_edge.h"
#include "graph/walks/relation_regions.h"
#include "support/host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace rkn::test {
namespace {

std::vector<const g_node*> exits_by_boundary(g_node& start) {
    edge_stack boundary;
    collect_region_boundary(start, relation_class::location, boundary);
    std::vector<const g_node*> nodes;
    for (const half_edge* edge : boundary)
        if (std::find(nodes.begin(), nodes.end(), &edge->node()) == nodes.end())
            nodes.push_back(&edge->node());
    return nodes;
}

std::vector<const g_node*> exits(g_node& start) {
    node_stack found;
    collect_region_exits(start, relation_class::location, found);
    return {found.begin(), found.end()};
}

// Four nodes share a centre. One of them is left by nothing; a distance between two of them leads out of the
// first of the two that is reached.
TEST(RegionExits, AreTheBoundaryNodesNewestFirst) {
    host h(R"(
        point o 0 0
        circle c 0 0 2
        circle d 0 0 3
        circle e 0 0 4
        point x 5 0
        line l 0 6 1 0
        concentric k1 c o
        concentric k2 d c
        concentric k3 e o
        distance k4 o x 5
        distance k5 c x 3
        distance k6 d l 3
        distance k7 o d 3
    )");
    for (const char* start : {"o", "c", "d", "e"}) {
        SCOPED_TRACE(start);
        const std::vector<const g_node*> found = exits(*h.g(start));
        EXPECT_EQ(found, exits_by_boundary(*h.g(start)));
        EXPECT_EQ(found.size(), 3U);
        EXPECT_EQ(std::count(found.begin(), found.end(), h.g("e")), 0);
    }
}

} // namespace
} // namespace rkn::test
