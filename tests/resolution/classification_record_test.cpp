// A node's resolution takes the answer of its classification only while that answer is still the graph's.

#include "graph/graph_revision.h"
#include "resolution/order/classification_record.h"
#include "support/host.h"

namespace rkn::test {
namespace {

TEST(ClassificationRecord, HoldsForTheLastNodeClassifiedUntilAnythingChanges) {
    host h("point p 1 1\n point q 2 2\n line a 0 0 1 0\n coincident pa p a\n coincident qa q a\n");
    g_node &p = *h.g("p"), &q = *h.g("q");
    edge_stack placing;
    placing.push(&p.attached_edges().front());
    // The reason is cleared once the record is kept, so finding concentric on p after a take
    // proves that the take put it back. Each case below starts from a fresh record, as the one
    // before has used it up or made it stale.
    const auto keep_p = [&] {
        p.reason = cluster_relation::concentric;
        keep_classification(p, solve_code::rigid_cluster, placing);
        p.reason = cluster_relation::none;
    };
    edge_stack edges;

    keep_p();
    ASSERT_EQ(take_classification(p, edges), solve_code::rigid_cluster);
    EXPECT_EQ(p.reason, cluster_relation::concentric);
    // Exactly one edge must come back before top() is read, since the stack started empty.
    ASSERT_EQ(edges.size(), 1);
    EXPECT_EQ(edges.top(), placing.top());
    EXPECT_FALSE(take_classification(p, edges)) << "taken once";

    keep_p();
    // The order matters: q's failed take also uses up the record, which is why p then finds
    // nothing.
    EXPECT_FALSE(take_classification(q, edges)) << "another node";
    EXPECT_FALSE(take_classification(p, edges)) << "another node's resolution came first";

    keep_p();
    keep_classification(q, solve_code::closed_form, edge_stack());
    EXPECT_FALSE(take_classification(p, edges)) << "another node classified since";

    keep_p();
    // The edge let go is q's, not p's, so a change away from the classified node is enough to make
    // its answer stale.
    q.attached_edges().front().detach();
    EXPECT_FALSE(take_classification(p, edges)) << "a constraint let go elsewhere";

    keep_p();
    note_graph_change();
    EXPECT_FALSE(take_classification(p, edges)) << "the graph changed";

    keep_p();
    forget_classification();
    EXPECT_FALSE(take_classification(p, edges)) << "forgotten";

    edge_stack many;
    // The same edge is pushed seven times, as only the count matters here.
    for (int i = 0; i < 7; ++i) many.push(placing.top());
    keep_classification(p, solve_code::closed_form, many);
    EXPECT_FALSE(take_classification(p, edges)) << "too many edges to keep";
}

} // namespace
} // namespace rkn::test
