// A rigid cluster is judged by all of its members, wherever in the cluster the question is asked.

#include "core/engine_core.h"
#include "graph/class_numbering.h"
#include "partition/partition.h"
#include "resolution/cluster_recogniser.h"
#include "support/engine_of.h"
#include "support/figure.h"
#include "support/host.h"
#include "support/idle_extension.h"

namespace rkn::test {
namespace {

constexpr int row_length = 40;

std::string line_name(int i) { return "l" + std::to_string(i); }

// Parallel lines one apart, each held at its distance from the one before, with `points_at_ends` points on
// each end line.
std::string row_of_lines(int points_at_ends) {
    std::string script;
    for (int i = 0; i < row_length; ++i) {
        script += "line " + line_name(i) + " 0 " + std::to_string(i) + " 1 0\n";
        if (i > 0)
            script += "distance j" + std::to_string(i) + " " + line_name(i - 1) + " " + line_name(i) + " 1\n";
    }
    for (int end : {0, row_length - 1})
        for (int k = 0; k < points_at_ends; ++k) {
            const std::string point = "p" + std::to_string(end) + "_" + std::to_string(k);
            script += "point " + point + " " + std::to_string(k) + " " + std::to_string(end) + "\n";
            script += "coincident c" + point + " " + point + " " + line_name(end) + "\n";
        }
    return script;
}

// The representative that each line of the row finds, or null.
std::vector<const g_node*> representatives(host& h) {
    g_node& first = *h.g(line_name(0));
    const call_scope scope(core_of(first));
    return within_owner_of(first, [&](partition&) {
        number_list_classes(*first.list(), false);
        std::vector<const g_node*> found;
        for (int i = 0; i < row_length; ++i) {
            g_node* representative = nullptr;
            edge_stack leaving;
            found.push_back(cluster_candidate(*h.g(line_name(i)), &representative, leaving) ? representative
                                                                                            : nullptr);
        }
        return found;
    });
}

TEST(RigidCluster, TheWholeRowDecidesWhereverTheQuestionStarts) {
    {
        SCOPED_TRACE("one point on each end line: two equations leave the row");
        host h(row_of_lines(1));
        for (const g_node* found : representatives(h))
            EXPECT_TRUE(found == h.g(line_name(0)) || found == h.g(line_name(row_length - 1)));
    }
    {
        SCOPED_TRACE("three points on each end line: six equations are too many");
        host h(row_of_lines(3));
        EXPECT_EQ(representatives(h), std::vector<const g_node*>(row_length, nullptr));
    }
    {
        SCOPED_TRACE("a second point on the first line: three equations are one more than lines take");
        host h(row_of_lines(1) + "point x 1 0\n coincident cx x " + line_name(0) + "\n");
        EXPECT_EQ(representatives(h), std::vector<const g_node*>(row_length, nullptr));
    }
    {
        SCOPED_TRACE("a held line beyond the last: the row cannot move as one");
        host h(row_of_lines(1) + "line held 0 " + std::to_string(row_length) + " 1 0\n fix held\n" +
               "distance jh " + line_name(row_length - 1) + " held 1\n");
        EXPECT_EQ(representatives(h), std::vector<const g_node*>(row_length, nullptr));
    }
}

TEST(RigidCluster, TheRepresentativeIsTheFirstMemberThatAConstraintLeaves) {
    host h(row_of_lines(0) + "point q 0 0\n fix q\n coincident a q l0 \n point r 5 0\n coincident b r l0\n");
    EXPECT_EQ(representatives(h), std::vector<const g_node*>(row_length, h.g(line_name(0))));
}

// Which member resolves a cluster follows from the order of collection: depth first, each node's neighbours
// in the order of its constraints.
TEST(RigidCluster, IsCollectedInTheOrderOfEachNodesConstraints) {
    host h("point a 0 0\n point b 0 0\n point c 0 0\n point d 0 0\n point e 0 0\n"
           "coincident ab a b\n coincident ac a c\n coincident ad a d\n coincident ce c e\n");
    g_node& hub = *h.g("a");
    const call_scope scope(core_of(hub));
    within_owner_of(hub, [&](partition&) {
        number_list_classes(*hub.list(), false);
        std::vector<const g_node*> expected{&hub};
        for (const half_edge& edge : hub.attached_edges()) {
            expected.push_back(&edge.far_node());
            if (&edge.far_node() == h.g("c")) expected.push_back(h.g("e"));
        }
        node_set mark;
        node_stack nodes;
        ASSERT_TRUE(collect_rigid_cluster(hub, cluster_relation::identical, mark, nodes));
        const std::vector<const g_node*> collected(nodes.oldest_first().begin(), nodes.oldest_first().end());
        EXPECT_EQ(collected, expected);
    });
}

// The extension judges whether a geometry of the host's stands on a curve of its own at a parameter.
class curve_judge : public idle_extension {
public:
    struct question {
        void* other;
        void* curve;
        double parameter;
    };
    bool accepts = false;
    std::vector<question> asked;
    bool accepts_parameter(void* other, void* curve, double parameter) override {
        asked.push_back({other, curve, parameter});
        return accepts;
    }
};

TEST(DependentPair, OfTheExtensionsCurveAndTheHostsGeometryIsTheExtensionsToJudge) {
    figure f("ellipses e; points p b; slide p e 0.5; distance p b 4");
    half_edge *to_curve = nullptr, *to_point = nullptr;
    for (half_edge& edge : f["p"].attached_edges())
        (&edge.far_node() == &f["e"] ? to_curve : to_point) = &edge;
    ASSERT_TRUE(to_curve && to_point);
    EXPECT_FALSE(constraints_are_dependent(*to_curve, *to_point));

    curve_judge judge;
    judge.accepts = true;
    current_context->extension = &judge;
    EXPECT_FALSE(constraints_are_dependent(*to_curve, *to_point)); // both are the host's
    EXPECT_TRUE(judge.asked.empty());

    int curve_item = 0;
    internal_geometry& curve = f["e"].geometry();
    curve.set_extension_item(&curve_item);
    curve.set_extension_owned(true);
    EXPECT_TRUE(constraints_are_dependent(*to_point, *to_curve));
    ASSERT_EQ(judge.asked.size(), 1u);
    EXPECT_EQ(judge.asked[0].other, f["b"].geometry().application_pointer());
    EXPECT_EQ(judge.asked[0].curve, &curve_item);
    EXPECT_DOUBLE_EQ(judge.asked[0].parameter, 0.5);
    judge.accepts = false;
    EXPECT_FALSE(constraints_are_dependent(*to_curve, *to_point));

    // Two geometries of the extension's are not such a pair.
    f["b"].geometry().set_extension_owned(true);
    judge.accepts = true;
    judge.asked.clear();
    EXPECT_FALSE(constraints_are_dependent(*to_curve, *to_point));
    EXPECT_TRUE(judge.asked.empty());

    f["b"].geometry().set_extension_owned(false);
    curve.set_extension_owned(false);
    current_context->extension = nullptr;
}

} // namespace
} // namespace rkn::test
