// A rigid cluster is judged by all of its members, wherever in the cluster the question is asked.

#include "core/engine_core.h"
#include "graph/class_numbering.h"
#include "graph/implied_constraints.h"
#include "partition/partition.h"
#include "resolution/cluster_recogniser.h"
#include "resolution/known_clusters.h"
#include "resolution/solvability/solvability_memo.h"
#include "support/engine_of.h"
#include "support/figure.h"
#include "support/host.h"
#include "support/idle_extension.h"

namespace rkn::test {
namespace {

// The lines are l0 to l39; line i is drawn at height i, so the distances of 1 already hold in the
// figure as drawn.
constexpr int row_length = 40;

std::string line_name(int i) { return "l" + std::to_string(i); }

// Parallel lines one apart, each held at its distance from the one before, with `points_at_ends` points on
// each end line.
std::string row_of_lines(int points_at_ends) {
    std::string script;
    for (int i = 0; i < row_length; ++i) {
        // Joint j5, for instance, ties l4 to l5, so a row of 40 lines has 39 joints, j1 to j39,
        // and no line is tied to one further off.
        script += "line " + line_name(i) + " 0 " + std::to_string(i) + " 1 0\n";
        if (i > 0)
            script += "distance j" + std::to_string(i) + " " + line_name(i - 1) + " " + line_name(i) + " 1\n";
    }
    // With one point at each end this adds p0_0 at (0, 0) on l0 and p39_0 at (0, 39) on l39. Their
    // coincidences are the constraints that lead out of the row, and the lines between have none.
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
            // Both outputs are fresh for each line, so nothing that one ask leaves behind can show
            // up in the answer of the next.
            g_node* representative = nullptr;
            edge_stack leaving;
            // A refusal is stored as null whatever the pointer holds by then, so a row refused
            // from every line compares equal to a vector of 40 nulls.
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
        // Only l0 and l39 have a constraint leading out, so either may stand for the row. Which
        // one it is may differ with the line asked, so both are accepted.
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
        // The leaving coincidences are those of p0_0 and x on l0 and of p39_0 on l39. The first
        // case has two and is accepted, so the two cases together fix the limit from both sides.
        host h(row_of_lines(1) + "point x 1 0\n coincident cx x " + line_name(0) + "\n");
        EXPECT_EQ(representatives(h), std::vector<const g_node*>(row_length, nullptr));
    }
    {
        SCOPED_TRACE("a held line beyond the last: the row cannot move as one");
        // The row is the one accepted in the first case with a point at each end, so the refusal
        // comes from what is added here: a fixed line at height 40, joined to l39 by a distance.
        host h(row_of_lines(1) + "line held 0 " + std::to_string(row_length) + " 1 0\n fix held\n" +
               "distance jh " + line_name(row_length - 1) + " held 1\n");
        EXPECT_EQ(representatives(h), std::vector<const g_node*>(row_length, nullptr));
    }
}

TEST(RigidCluster, TheRepresentativeIsTheFirstMemberThatAConstraintLeaves) {
    // The ends get no points of their own, so q and r, both on l0, supply the only constraints
    // that leave the row. Even an ask that starts at l39 must therefore come back with l0. That q
    // is fixed does not bar the cluster, since it is only a point on the line.
    host h(row_of_lines(0) + "point q 0 0\n fix q\n coincident a q l0 \n point r 5 0\n coincident b r l0\n");
    EXPECT_EQ(representatives(h), std::vector<const g_node*>(row_length, h.g(line_name(0))));
}

// Which member resolves a cluster follows from the order of collection: depth first, each node's neighbours
// in the order of its constraints.
TEST(RigidCluster, IsCollectedInTheOrderOfEachNodesConstraints) {
    // Three points hang on a, and e hangs on c alone, so e can be reached only through c.
    host h("point a 0 0\n point b 0 0\n point c 0 0\n point d 0 0\n point e 0 0\n"
           "coincident ab a b\n coincident ac a c\n coincident ad a d\n coincident ce c e\n");
    g_node& hub = *h.g("a");
    const call_scope scope(core_of(hub));
    within_owner_of(hub, [&](partition&) {
        number_list_classes(*hub.list(), false);
        std::vector<const g_node*> expected{&hub};
        // The expected order is read from the hub's own edges instead of being written out, so the
        // test does not depend on how a new constraint is placed among them. Depth first puts e
        // straight after c; breadth first would leave it to the end.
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

constexpr int twins = 80;

std::string twin_name(int i) { return "p" + std::to_string(i); }

// Twin points coincident with one hub point h, with what each figure adds.
std::string hub_of_twins(std::string (*twin_extra)(int i)) {
    // h lies at distance 5 from O, as 3, 4 and 5 make a right triangle, so the distances of 5 that
    // the cases add hold as drawn. Twins are joined to h and never to each other, so a walk from
    // one twin reaches the others only through h.
    std::string script = "point O 0 0 \n fix O \n point h 3 4 \n";
    for (int i = 0; i < twins; ++i) {
        const std::string twin = twin_name(i);
        script += "point " + twin + " 3 4 \n coincident k" + twin + " h " + twin + "\n" + twin_extra(i);
    }
    return script;
}

// Equality is member by member, and the leaving edges are compared in order, so two answers that
// list the same edges differently count as different.
struct cluster_answer {
    bool found = false;
    const g_node* representative = nullptr;
    std::vector<const half_edge*> leaving;

    bool operator==(const cluster_answer&) const = default;
};

// Printed by the test library when two answers differ. Only the number of leaving edges is shown,
// so answers that differ just in which edges leave, or in their order, print alike.
std::ostream& operator<<(std::ostream& out, const cluster_answer& answer) {
    return out << (answer.found ? "found" : "none") << " by " << answer.representative << ", "
               << answer.leaving.size() << " leaving";
}

cluster_answer answer_of(g_node& node) {
    cluster_answer answer;
    g_node* representative = nullptr;
    edge_stack leaving;
    answer.found = cluster_candidate(node, &representative, leaving);
    // Cleared on a refusal, so that two refusals do not differ by a leftover pointer. The leaving
    // edges are kept even then, and must agree too.
    answer.representative = answer.found ? representative : nullptr;
    answer.leaving.assign(leaving.oldest_first().begin(), leaving.oldest_first().end());
    return answer;
}

// In a round of classification, or while neighbours are queued again, each member of a large cluster finds
// what a walk of its own finds, though what the first walk learnt of the cluster is kept for the others.
TEST(RigidCluster, EachTwinOfAHubFindsWhatItsOwnWalkFinds) {
    struct figure_case {
        const char* name;
        // A plain function pointer, which the lambdas below convert to because they capture
        // nothing. The text in rest goes after all the twins, so it may name any of them, as the
        // set with p40 does.
        std::string (*twin_extra)(int i);
        std::string rest;
    };
    const figure_case cases[] = {
        {"each twin at a distance from O: too many equations leave the cluster",
         [](int i) { return "distance d" + twin_name(i) + " O " + twin_name(i) + " 5 \n"; }, ""},
        {"only the hub at a distance: the cluster is one body", [](int) { return std::string(); },
         "distance dh O h 5 \n"},
        {"one twin in a set with another point: no cluster holds a set's member",
         [](int) { return std::string(); }, "point q 1 1 \n set s p40 q \n distance dh O h 5 \n"},
    };
    for (const figure_case& c : cases) {
        SCOPED_TRACE(c.name);
        host h(hub_of_twins(c.twin_extra) + c.rest);
        // The hub is node 0 and twin p0 is node 1, so a failure reported for node 41 concerns p40.
        std::vector<g_node*> nodes{h.g("h")};
        for (int i = 0; i < twins; ++i) nodes.push_back(h.g(twin_name(i)));
        const call_scope scope(core_of(*h.g("h")));
        within_owner_of(*h.g("h"), [&](partition&) {
            number_list_classes(*h.g("h")->list(), false);
            // The reference answers are taken before either scope below is opened.
            std::vector<cluster_answer> alone;
            for (g_node* node : nodes) alone.push_back(answer_of(*node));

            // From the last twin, so that the others find what its walk kept.
            const auto ask_in_turn = [&] {
                // The test comes before the decrement, so i runs from 80 down to 0 and the
                // unsigned index does not wrap inside the body. The hub is asked last.
                for (std::size_t i = nodes.size(); i-- > 0;) {
                    EXPECT_EQ(answer_of(*nodes[i]), alone[i]) << "node " << i;
                    // Checked after each ask, the first included: by then the hub must be on
                    // record as refused or as collected. Without this the comparison would also
                    // pass if nothing were kept, and the test would show nothing about shared
                    // answers.
                    const bool hub_known =
                        clusters_known().refuses(*h.g("h"), cluster_relation::concentric) ||
                        clusters_known().collected(*h.g("h"), cluster_relation::concentric);
                    EXPECT_TRUE(hub_known);
                }
            };
            {
                SCOPED_TRACE("in a round of classification");
                const solvability_memo_scope round;
                ask_in_turn();
            }
            {
                SCOPED_TRACE("as neighbours queued again");
                const cluster_asking_scope asking;
                ask_in_turn();
            }
        });
    }
}

// A dependence bars any cluster that holds its end, under every relation; a node that it does not reach under
// one relation may still be a cluster under that one.
TEST(RigidCluster, ADependenceBarsEveryClusterOfItsEndAndNoOther) {
    host h("circle c 0 0 2 \n point p 0 0 \n point q 3 0 \n point r 5 5 \n fix r \n concentric k c p \n"
           "distance cr c r 4 \n");
    g_node &circle = *h.g("c"), &p = *h.g("p");
    const call_scope scope(core_of(circle));
    within_owner_of(circle, [&](partition& part) {
        // The dependence ends at p, and only the concentricity joins p to the circle. A concentric
        // cluster of the circle would take in p and be barred, while under the identical relation
        // the circle stands alone, which the reason read after the ask confirms.
        make_internal_d_node(p, *h.g("q"), d_type::simple_dependence, part.internal_constraint_list);
        number_list_classes(*circle.list(), false);
        EXPECT_FALSE(answer_of(p).found);
        const cluster_answer found = answer_of(circle);
        EXPECT_TRUE(found.found);
        EXPECT_EQ(found.representative, &circle);
        EXPECT_EQ(circle.reason, cluster_relation::identical);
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
        // The question is recorded before the answer is given, so an empty list proves that the
        // extension was not consulted, whatever it would have said.
        asked.push_back({other, curve, parameter});
        return accepts;
    }
};

TEST(DependentPair, OfTheExtensionsCurveAndTheHostsGeometryIsTheExtensionsToJudge) {
    figure f("ellipses e; points p b; slide p e 0.5; distance p b 4");
    half_edge *to_curve = nullptr, *to_point = nullptr;
    // p has two constraints; the conditional yields the pointer to assign, so the edge that leads
    // to e goes to to_curve and the other to to_point.
    for (half_edge& edge : f["p"].attached_edges())
        (&edge.far_node() == &f["e"] ? to_curve : to_point) = &edge;
    ASSERT_TRUE(to_curve && to_point);
    EXPECT_FALSE(constraints_are_dependent(*to_curve, *to_point));

    curve_judge judge;
    judge.accepts = true;
    current_context->extension = &judge;
    EXPECT_FALSE(constraints_are_dependent(*to_curve, *to_point)); // both are the host's
    EXPECT_TRUE(judge.asked.empty());

    // Only the address of this integer matters: it is the token by which the judge's record
    // identifies the curve.
    int curve_item = 0;
    internal_geometry& curve = f["e"].geometry();
    curve.set_extension_item(&curve_item);
    curve.set_extension_owned(true);
    // The edges are passed in the opposite order to the calls above, yet the curve and the other
    // geometry must still reach the judge in their own places.
    EXPECT_TRUE(constraints_are_dependent(*to_point, *to_curve));
    ASSERT_EQ(judge.asked.size(), 1u);
    EXPECT_EQ(judge.asked[0].other, f["b"].geometry().application_pointer());
    EXPECT_EQ(judge.asked[0].curve, &curve_item);
    EXPECT_DOUBLE_EQ(judge.asked[0].parameter, 0.5);
    // The graph is unchanged and only the judge's answer differs, so the result must follow the
    // judge each time.
    judge.accepts = false;
    EXPECT_FALSE(constraints_are_dependent(*to_curve, *to_point));

    // Two geometries of the extension's are not such a pair.
    f["b"].geometry().set_extension_owned(true);
    // The judge would accept again, so a false result here cannot be its doing, and the cleared
    // list shows that it was not asked.
    judge.accepts = true;
    judge.asked.clear();
    EXPECT_FALSE(constraints_are_dependent(*to_curve, *to_point));
    EXPECT_TRUE(judge.asked.empty());

    f["b"].geometry().set_extension_owned(false);
    curve.set_extension_owned(false);
    // The judge is declared after the figure and so destroyed before it; a pointer left in the
    // context would dangle.
    current_context->extension = nullptr;
}

} // namespace
} // namespace rkn::test
