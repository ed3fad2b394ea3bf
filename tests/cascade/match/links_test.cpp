#include "cascade/match/links.h"
#include "cascade/match/rule_context.h"
#include "graph/constraints/d_node.h"
#include "graph/incident_queries.h"
#include "support/figure.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace rkn::test {
namespace {

std::vector<half_edge*> edges_of(const link_list& found) {
    std::vector<half_edge*> edges;
    for (link item : found) edges.push_back(item.edge);
    return edges;
}

std::vector<half_edge*> edges_of(const edge_stack& walked) { return {walked.begin(), walked.end()}; }

// The queries read a ring without a bundle edge by themselves and hand the others to the walk over bundles;
// either way they answer what the walk collects, in its order. Here p and q are one point, and so are u and
// v, whose bundle edge comes last in u's ring; r has a pruned and a redundant distance, which active links
// leave out and the others keep.
TEST(Links, AreWhatTheWalkOverBundlesCollects) {
    figure fig("points p q r s u v; lines l m; circles c; on p q; on p l; on q m; on r l m c; touch c l; "
               "distance r s 3; distance p s 4; distance r p 5; parallel l m; distance l m 2; on u l; "
               "distance u s 2; on u v; on v c");
    ASSERT_TRUE(prune(link_between(fig["r"], d_type::distance, fig["s"])));
    ASSERT_TRUE(make_redundant(link_between(fig["r"], d_type::distance, fig["p"])));
    const std::vector<std::string> names = {"p", "q", "r", "s", "u", "v", "l", "m", "c"};
    for (const std::string& name : names) {
        g_node& node = fig[name];
        edge_stack all;
        collect_incident_edges(node, all);
        EXPECT_EQ(edges_of(all_links(&node)), edges_of(all)) << name;
        const std::initializer_list<d_type> contacts = {d_type::coincident, d_type::tangent};
        EXPECT_EQ(edges_of(links(&node, contacts)), edges_of(incident_edges(node, contacts))) << name;
        for (const d_type type : {d_type::coincident, d_type::tangent, d_type::distance, d_type::parallel}) {
            edge_stack of_type, active, of_either;
            collect_incident_edges_of_type(node, type, of_type);
            collect_active_edges_of_type(node, type, active);
            collect_incident_edges_of_two_types(node, type, d_type::tangent, of_either);
            EXPECT_EQ(edges_of(links(&node, type)), edges_of(of_type)) << name;
            EXPECT_EQ(edges_of(active_links(&node, type)), edges_of(active)) << name;
            EXPECT_EQ(edges_of(links(&node, type, d_type::tangent)), edges_of(of_either)) << name;
            for (const std::string& other : names) {
                half_edge* first = first_edge_into_cluster(of_type, fig[other]);
                EXPECT_EQ(link_between(&node, type, &fig[other]).edge, first) << name << " " << other;
            }
        }
    }
    // The figure holds both kinds of ring, and the redundant distance is left out of the active links alone.
    EXPECT_NE(edges_of(links(&fig["r"], d_type::distance)),
              edges_of(active_links(&fig["r"], d_type::distance)));
}

// A question asked of the ring answers what the list would, over rings with and without a bundle edge, with a
// pruned and a redundant link, filtered by far kind and by constraint.
TEST(Links, QueriesAnswerWhatTheListWould) {
    figure fig("points p q r s u v; lines l m; circles c; on p q; on p l; on q m; on r l m c; touch c l; "
               "distance r s 3; distance p s 4; distance r p 5; parallel l m; distance l m 2; on u l; "
               "distance u s 2; on u v; on v c; on s c");
    ASSERT_TRUE(prune(link_between(fig["r"], d_type::distance, fig["s"])));
    ASSERT_TRUE(make_redundant(link_between(fig["r"], d_type::distance, fig["p"])));
    bool (*const attached)(constraint_ref) = [](constraint_ref constraint) {
        return constraint->is_attached();
    };
    struct asked {
        link_query query;
        link_list list;
    };
    for (const char* name : {"p", "q", "r", "s", "u", "v", "l", "m", "c"}) {
        g_node& node = fig[name];
        std::vector<asked> cases;
        for (const d_type type : {d_type::coincident, d_type::tangent, d_type::distance}) {
            for (const kinds far : {kinds::any, kinds::point, kinds::line | kinds::circle})
                cases.push_back({{&node, type, far}, links(&node, type, far)});
            cases.push_back({link_query(&node, type).active(), active_links(&node, type)});
            cases.push_back(
                {link_query(&node, type, kinds::point).active(), active_links(&node, type, kinds::point)});
            cases.push_back({link_query(&node, type).active().where(attached),
                             active_links(&node, type).where(attached)});
            cases.push_back({{&node, type, d_type::distance}, links(&node, type, d_type::distance)});
        }
        for (const asked& one : cases) {
            const link_list& list = one.list;
            EXPECT_EQ(one.query.count(), list.size()) << name;
            for (std::size_t wanted : {0u, 1u, 2u, 3u}) {
                EXPECT_EQ(one.query.count(wanted), std::min(wanted, list.size())) << name;
                EXPECT_EQ(one.query.at_least(wanted), list.size() >= wanted) << name;
            }
            EXPECT_EQ(one.query.any(), !list.empty()) << name;
            EXPECT_EQ(one.query.first().edge, list.first().edge) << name;
            // The last link that the list holds, and each node's cluster in turn, are found where the list
            // has them.
            const link last = list.empty() ? link() : list[list.size() - 1];
            EXPECT_EQ(one.query.first_where([&](const link& item) { return item == last; }).edge, last.edge);
            EXPECT_EQ(one.query.first_where([](const link&) { return false; }).edge, nullptr);
            for (const char* other : {"p", "r", "s", "l", "c"})
                EXPECT_EQ(one.query.first_to(fig[other]).edge, list.first_to(fig[other]).edge)
                    << name << other;
        }
    }
    EXPECT_EQ(link_query(nullptr, d_type::coincident).count(), 0u);
    EXPECT_FALSE(link_query(nullptr, d_type::coincident).first());
}

} // namespace
} // namespace rkn::test
