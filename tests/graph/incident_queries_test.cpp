// The queries for a node's constraints: one asked for some types answers what the query for all of them
// answers of those types, in the same order.

#include "graph/constraints/d_node.h"
#include "graph/incident_queries.h"
#include "support/host.h"

#include <algorithm>
#include <string>
#include <vector>

namespace rkn::test {
namespace {

std::vector<half_edge*> of_types(const edge_stack& edges, std::initializer_list<d_type> types) {
    std::vector<half_edge*> kept;
    for (half_edge* edge : edges)
        if (std::find(types.begin(), types.end(), edge->constraint().type()) != types.end())
            kept.push_back(edge);
    return kept;
}

std::vector<half_edge*> listed(const edge_stack& edges) { return {edges.begin(), edges.end()}; }

// Points bundled at the corner of two lines, a circle touching both, a duplicate incidence that the analysis
// finds redundant, and a fixed pair whose distance lies between fixed geometry.
constexpr const char* corner = R"(
    line a 0 0 1 0
    line b 0 0 0 1
    point p 0 0
    point q 0 0
    coincident k1 p a
    coincident k2 p b
    coincident k3 p q
    coincident k4 q a
    circle c 1 1 1
    tangent t1 c a
    tangent t2 c b
    point r 1 1
    concentric k5 r c
    distance d1 p r 1.5
    point f 5 5
    point g 6 5
    fix f g
    distance d2 f g 1
    evaluate
)";

edge_stack all_active(g_node& node) {
    edge_stack edges;
    collect_active_incident_edges(node, edges);
    return edges;
}

TEST(IncidentQueries, SomeTypesAnswerInTheOrderOfAll) {
    host h(corner);
    const std::initializer_list<d_type> types = {d_type::coincident, d_type::tangent, d_type::concentric};
    for (const char* name : {"a", "b", "p", "q", "c", "r", "f"}) {
        g_node& node = *h.g(name);
        EXPECT_EQ(listed(incident_edges(node, types)), of_types(incident_edges(node), types)) << name;
        for (d_type type : types) {
            EXPECT_EQ(listed(incident_edges(node, type)), of_types(incident_edges(node), {type})) << name;
            EXPECT_EQ(listed(active_edges(node, type)), of_types(all_active(node), {type})) << name;
        }
        EXPECT_EQ(listed(active_edges(node, d_type::distance)),
                  of_types(all_active(node), {d_type::distance}))
            << name;
    }
}

// What lies behind a bundle edge is collected at that edge's place in the ring, and the rest of the ring
// after it: the point's own distances on either side of its bundle with the other point keep their places.
TEST(IncidentQueries, CollectBehindABundleEdgeAtItsPlace) {
    host h("point p 0 0 \n point q 0 0 \n point r 1 0 \n point s 0 1 \n point t 2 2 \n distance d1 p r 1 \n"
           "coincident k p q \n distance d2 q t 2.8 \n distance d3 p s 1");
    g_node& p = *h.g("p");
    std::vector<half_edge*> expected;
    int bundles = 0, before = 0, after = 0;
    for (half_edge& own : p.attached_edges()) {
        if (!own.is_bundle()) {
            expected.push_back(&own);
            ++(bundles == 0 ? before : after);
            continue;
        }
        ++bundles;
        for (half_edge& behind : own.far_node().attached_edges())
            if (&behind.holder() != &own.holder()) expected.push_back(&behind);
    }
    ASSERT_EQ(bundles, 1);
    ASSERT_GT(before, 0);
    ASSERT_GT(after, 0);
    ASSERT_EQ(expected.size(), 3u);
    const edge_stack found = incident_edges(p);
    EXPECT_EQ(std::vector<half_edge*>(found.oldest_first().begin(), found.oldest_first().end()), expected);
}

// A concentric of two points is made a coincidence of them when it is evaluated, and the walks cross it from
// then on.
TEST(IncidentQueries, CrossAConcentricOfTwoPointsOnceItIsABundle) {
    host h("point p 0 0 \n point q 0 0 \n point r 2 0 \n concentric k p q \n distance d q r 2");
    EXPECT_EQ(active_edges(*h.g("p"), d_type::distance).size(), 0);
    h.evaluate();
    ASSERT_TRUE(h.d("k")->is(d_type::coincident));
    EXPECT_EQ(active_edges(*h.g("p"), d_type::distance).size(), 1);
    EXPECT_EQ(active_edges(*h.g("p"), d_type::concentric).size(), 0);
}

// A bundle of more points than the walk keeps in its short list of entered nodes, closed into a ring so that
// the walk meets entered points again: each point's distance is answered once, from wherever it is asked.
std::string long_bundle(int points) {
    std::string script;
    for (int i = 0; i < points; ++i) {
        const std::string n = std::to_string(i);
        script += "point p" + n + " 0 0\npoint r" + n + " " + std::to_string(i + 2) + " 1\n";
        script += "distance d" + n + " p" + n + " r" + n + " " + std::to_string(i + 3) + "\n";
    }
    for (int i = 0; i < points; ++i)
        script += "coincident k" + std::to_string(i) + " p" + std::to_string(i) + " p" +
                  std::to_string((i + 1) % points) + "\n";
    return script;
}

TEST(IncidentQueries, ALongBundleAnswersEachConstraintOnce) {
    for (const int points : {4, 16, 17, 40}) {
        host h(long_bundle(points));
        for (const std::string& start : {std::string("p0"), "p" + std::to_string(points - 1)}) {
            std::vector<half_edge*> found = listed(incident_edges(*h.g(start.c_str()), d_type::distance));
            std::sort(found.begin(), found.end());
            EXPECT_EQ(std::adjacent_find(found.begin(), found.end()), found.end()) << points << start;
            EXPECT_EQ(static_cast<int>(found.size()), points) << points << start;
        }
    }
}

// While a scope keeps the walks of bundles, a walk asked again answers as a fresh one does: from what was
// kept while nothing moves, and afresh once the identity clusters or the graph move. The walk that leaves out
// a constraint elsewhere is not kept, and stands for the fresh one.
TEST(IncidentQueries, AKeptWalkAnswersAsAFreshOneUntilTheClustersOrTheGraphMove) {
    host h("line a 0 0 1 0 \n line b 0 0 0 1 \n line c 0 0 1 1 \n point p 0 0 \n point q 0 0 \n"
           "coincident k1 p a \n coincident k2 p b \n coincident k3 p q \n coincident k4 q c \n"
           "point r 5 5 \n point s 6 6 \n distance d r s 1");
    g_node &p = *h.g("p"), &q = *h.g("q"), &a = *h.g("a");
    const d_node* elsewhere = h.d("d");
    const auto walked = [&](const d_node* excluded) {
        edge_stack edges;
        collect_incident_edges_of_type(p, d_type::coincident, edges, excluded);
        return listed(edges);
    };
    const bundle_walks_scope keeping;
    p.set_cluster_id(77);
    q.set_cluster_id(77);
    const std::vector<half_edge*> at_start = walked(elsewhere);
    ASSERT_EQ(at_start.size(), 3u) << "p on a and b, q on c";
    EXPECT_EQ(walked(nullptr), at_start) << "walked and kept";
    EXPECT_EQ(walked(nullptr), at_start) << "answered from what was kept";

    a.set_cluster_id(77);
    ASSERT_EQ(walked(elsewhere).size(), 2u) << "the incidence with a is inside the cluster now";
    EXPECT_EQ(walked(nullptr), walked(elsewhere)) << "a joined the cluster";
    a.set_cluster_id(0);
    EXPECT_EQ(walked(nullptr), at_start) << "a left it";

    h.d("k2")->first_edge().detach();
    ASSERT_EQ(walked(elsewhere).size(), 2u) << "p's incidence with b let go";
    EXPECT_EQ(walked(nullptr), walked(elsewhere)) << "a constraint let go";
}

} // namespace
} // namespace rkn::test
