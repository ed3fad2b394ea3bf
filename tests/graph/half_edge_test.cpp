/*
 * Exercises half-edges, the two ends by which a constraint hangs in the rings of its nodes,
 * through moves, detachment, merging, resets and destruction. Small figures are changed step by
 * step, and after each step what the engine keeps at hand is compared with what the rings
 * themselves show. The state under test is the node that each half-edge answers, the recorded ends
 * of a constraint, the note on a node that it may have bundle edges, and the classification that a
 * constraint gets when it is made. Steps within a test build on one another, so their order
 * matters.
 */
#include "foundation/traversal_mark.h"
#include "graph/class_ids.h"
#include "graph/constraints/d_node.h"
#include "graph/edge_walk.h"
#include "graph/implied_constraints.h"
#include "graph/incident_queries.h"
#include "graph/node_links.h"
#include "graph/queries/collections.h"
#include "graph/walks/marking_walks.h"
#include "partition/analysis/analysis.h"
#include "partition/analysis/cascade.h"
#include "partition/node_passes.h"
#include "support/figure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rkn::test {
namespace {

// The ends that the half-edges answer are those of the rings that hold them, and each crosses to the other,
// whether the crossing is read from the partner or from the constraint.
void expect_ends(const d_node& constraint, const g_node& first, const g_node& second,
                 const std::string& after) {
    // The nodes passed in are those where the half-edges lie now, which may differ from the ends
    // that the constraint has recorded.
    const half_edge &a = constraint.first_edge(), &b = constraint.second_edge();
    EXPECT_EQ(&a.node(), &a.end_ring().node()) << after;
    EXPECT_EQ(&b.node(), &b.end_ring().node()) << after;
    EXPECT_EQ(&constraint.first(), &first) << after;
    EXPECT_EQ(&constraint.second(), &second) << after;
    EXPECT_EQ(&a.partner(), &b) << after;
    EXPECT_EQ(&b.partner(), &a) << after;
    EXPECT_EQ(&a.far_node(), &second) << after;
    EXPECT_EQ(&b.far_node(), &first) << after;
    EXPECT_EQ(&constraint.far_end(a), &second) << after;
    EXPECT_EQ(&constraint.far_end(b), &first) << after;
}

TEST(HalfEdge, AnswersTheNodeOfItsRingAfterEveryMove) {
    figure fig("points a b c d; distance a b 1");
    g_node &a = fig["a"], &b = fig["b"], &c = fig["c"], &d = fig["d"];
    d_node& constraint = a.attached_edges().front().constraint();
    expect_ends(constraint, a, b, "made");
    // Only the record changes from a to d. The half-edge stays in a's ring until move_to takes it
    // to d, so the expected ends are still a and b.
    constraint.replace_end(a, d);
    expect_ends(constraint, a, b, "a recorded end replaced");
    constraint.first_edge().move_to(d.incident);
    expect_ends(constraint, d, b, "moved to the recorded end");
    constraint.replace_end(d, a);
    constraint.first_edge().move_to(a.incident);
    expect_ends(constraint, a, b, "back where it was");

    // While the halves are detached, move_end must still change the node that the first one
    // answers, although no ring lists it. Attaching then puts it in c's ring.
    constraint.detach_halves();
    constraint.move_end(a, c);
    expect_ends(constraint, c, b, "a detached end moved");
    constraint.attach_halves();
    constraint.second_edge().move_to(d.incident);
    expect_ends(constraint, c, d, "an attached end moved");
    // The first half-edge is the only one in c's ring, so moving the whole ring takes that end to
    // a and leaves the other at d.
    c.incident.move_edges_to(a.incident);
    expect_ends(constraint, a, d, "a ring's edges moved");
    // The moves since the record was put back to a and b have not altered it, so both halves
    // return there from a and d.
    constraint.restore_ends();
    expect_ends(constraint, a, b, "ends restored");
    merge_node_into(b, c);
    expect_ends(constraint, a, c, "nodes merged");
    // An unlinked half-edge is in no ring, yet it goes on naming the last node that held it.
    constraint.second_edge().unlink();
    EXPECT_EQ(&constraint.second_edge().node(), &c) << "unlinked";
}

// The constraint knows without a look at its recorded ends when its half-edges leave them, and looks when
// they come back or the recorded ends change.
TEST(HalfEdge, AConstraintAnswersTheEndsItWasMadeBetweenWhereverItsHalfEdgesLie) {
    figure fig("points a b c; distance a b 1");
    g_node &a = fig["a"], &b = fig["b"], &c = fig["c"];
    d_node& constraint = a.attached_edges().front().constraint();
    // The flag is true only when both half-edges lie at the recorded ends; end_1 and end_2 answer
    // the record wherever the halves are.
    const auto expect_recorded = [&](const g_node& first, const g_node& second, bool at, const char* after) {
        EXPECT_EQ(constraint.end_1(), &first) << after;
        EXPECT_EQ(constraint.end_2(), &second) << after;
        EXPECT_EQ(constraint.at_recorded_ends(), at) << after;
    };
    expect_recorded(a, b, true, "made");
    constraint.second_edge().move_to(c.incident);
    expect_recorded(a, b, false, "one end left");
    constraint.first_edge().move_to(c.incident);
    expect_recorded(a, b, false, "both ends left");
    // The first half is at a again but the second is still at c, so one return must not be taken
    // for both.
    constraint.first_edge().move_to(a.incident);
    expect_recorded(a, b, false, "one end back");
    constraint.second_edge().move_to(b.incident);
    expect_recorded(a, b, true, "both ends back");
    // A move onto the ring where the half already lies must not count as leaving it.
    constraint.second_edge().move_to(b.incident);
    expect_recorded(a, b, true, "moved where it was");
    // Nothing moves here: the second half stays at b while the record turns to c, and that alone
    // puts the constraint away from its recorded ends.
    constraint.replace_end(b, c);
    expect_recorded(a, c, false, "a recorded end replaced");
    constraint.second_edge().move_to(c.incident);
    expect_recorded(a, c, true, "moved to the replaced end");
    constraint.replace_end(c, b);
    constraint.second_edge().move_to(b.incident);
    expect_recorded(a, b, true, "back where it was");
}

// A node that says it can have no bundle edge has none attached, through every way in which a half-edge
// joins, leaves, moves or becomes a bundle edge; and a walk through bundles that trusts it marks what a walk
// of the rings marks.
TEST(HalfEdge, ANodeWithoutBundleEdgesSaysSoThroughEveryChange) {
    figure fig("points a b c d e f; lines l m; circles k n; fix f m; on a b; on c l; on b l; on l m; on k n; "
               "on e f");
    g_node &a = fig["a"], &b = fig["b"], &c = fig["c"], &d = fig["d"], &l = fig["l"];
    // Counts the times a node says that it has no bundle edge. If every node always answered that
    // it may have one, the checks would pass without testing anything, so this is asserted to be
    // above zero later.
    int said_none = 0;
    const auto expect_flags = [&](const std::string& after) {
        for_each_node(fig.part(), [&](g_node& node) {
            bool attached = false;
            for (half_edge& edge : node.attached_edges()) attached |= edge.is_bundle();
            // The rule runs one way: a node may say yes with no bundle edge attached, but must not
            // say no with one attached.
            EXPECT_TRUE(!attached || node.may_have_bundle_edges()) << after;
            said_none += !node.may_have_bundle_edges();
            // The engine's walk fills one set and a plain walk over the rings fills the other.
            // Equal sizes, with each walked node also marked, prove the two sets the same.
            node_set marked, walked;
            mark_component(node, marked);
            walked.set(node);
            // The walk descends into a far node only when set reports it as new, so bundles that
            // close into a loop still end.
            for (edge_walk walk(node.attached_edges()); half_edge* edge = walk.next();)
                if (edge->is_bundle() && walked.set(edge->far_node()))
                    walk.descend(edge->far_node().attached_edges());
            EXPECT_EQ(marked.visited().size(), walked.visited().size()) << after;
            bool reaches_fixed = false;
            for (ring_member* member : walked.visited()) {
                EXPECT_TRUE(marked.is_set(*member)) << after;
                reaches_fixed |= static_cast<g_node*>(member)->is_fixed_geometry();
            }
            const node_stack bundle = bundle_nodes(node);
            EXPECT_EQ(bundle.size(), walked.visited().size()) << after;
            for (g_node* member : bundle) EXPECT_TRUE(walked.is_set(*member)) << after;
            // Without bundle edges, the collected edges must be the node's own ring less those
            // that stay inside its cluster. Both stacks are read oldest first, so the order is
            // compared as well as the content.
            if (!node.may_have_bundle_edges()) {
                edge_stack collected, outward;
                collect_incident_edges(node, collected);
                for (half_edge& edge : node.attached_edges())
                    if (!same_cluster(node, edge.far_node())) outward.push(&edge);
                const auto in_order = [](const edge_stack& edges) {
                    return std::vector<half_edge*>(edges.oldest_first().begin(), edges.oldest_first().end());
                };
                EXPECT_EQ(in_order(collected), in_order(outward)) << after;
            }
            // Where a bundle holds several fixed nodes, whichever is found will do, provided that
            // the plain walk reached it and it is fixed.
            const g_node* fixed = find_fixed_through_bundles(node);
            EXPECT_EQ(fixed != nullptr, reaches_fixed) << after;
            EXPECT_TRUE(!fixed || (walked.is_set(*fixed) && fixed->is_fixed_geometry())) << after;
        });
    };
    expect_flags("made");
    ASSERT_GT(said_none, 0);
    // e is bundled with f alone and f is fixed, so here the answer can be named exactly.
    ASSERT_EQ(find_fixed_through_bundles(fig["e"]), &fig["f"]);
    d_node& same = a.attached_edges().front().constraint();
    ASSERT_TRUE(same.bundle);

    // d has no constraint in the figure. It gains its first bundle edge from a half that was moved
    // while detached and attached afterwards, so it must have learned of the edge by the end of
    // that sequence.
    same.detach_halves();
    same.first_edge().move_to(d.incident);
    same.attach_halves();
    expect_flags("a detached half moved");
    same.first_edge().move_to(a.incident);
    c.incident.move_edges_to(d.incident);
    expect_flags("a ring's edges moved");
    merge_node_into(d, c);
    expect_flags("nodes merged");

    // A constraint's half-edges are linked before it knows that it is a bundle edge. The point that it joins
    // had none before.
    d_node& joining = make_internal_d_node(fig["e"], a, d_type::coincident,
                                           fig.part().internal_constraint_list, nullptr, false);
    ASSERT_TRUE(joining.first_edge().is_bundle());
    expect_flags("a point joined");
    joining.reset();
    expect_flags("reset");
    // Destruction must take both half-edges out of their rings, since the check that follows walks
    // every node of the part. The reference is not used again.
    delete &joining;
    expect_flags("a constraint destroyed");

    make_internal_d_node(b, d, d_type::coincident, fig.part().internal_constraint_list, nullptr, true);
    for (half_edge& edge : l.attached_edges()) edge.constraint().reset();
    expect_flags("constraints made and reset");
    // The clusters that the preparation numbers are handed to the cascade, so the preparation has
    // to come first and its result must outlive the call.
    numbered_clusters clusters = prepare_partition(fig.part());
    ASSERT_TRUE(solve_cascade(fig.part(), false, &clusters));
    expect_flags("the cascade");
}

// What a constraint that the engine has just made knows of its ends is what a reset that classifies them
// afresh finds: its type, flags, class bits and sides, the kind that its half-edges hold, and the flags and
// sides of its data, which its first reset leaves as its constructor set them. A concentricity
// of two points becomes a coincidence in its first reset and is classified for it.
TEST(HalfEdge, AConstraintJustMadeKnowsItsEndsAsAFreshClassificationWould) {
    // type is what is asked for and becomes is what the constraint answers once made; they differ
    // only for the concentricity of two points.
    struct made_between {
        const char *first, *second;
        d_type type;
        d_type becomes;
    };
    for (const made_between& c : {made_between{"p", "q", d_type::coincident, d_type::coincident},
                                  made_between{"p", "q", d_type::concentric, d_type::coincident},
                                  made_between{"p", "l", d_type::coincident, d_type::coincident},
                                  made_between{"c", "d", d_type::concentric, d_type::concentric},
                                  made_between{"c", "d", d_type::equal_radius, d_type::equal_radius},
                                  made_between{"l", "m", d_type::parallel, d_type::parallel},
                                  made_between{"l", "m", d_type::coincident, d_type::coincident},
                                  made_between{"p", "c", d_type::coincident, d_type::coincident},
                                  made_between{"p", "q", d_type::distance, d_type::distance},
                                  made_between{"l", "c", d_type::tangent, d_type::tangent}}) {
        // Each case gets a figure of its own, so no constraint from an earlier case is attached to
        // the nodes.
        figure fig("points p q; lines l m; circles c d");
        d_node& made = make_internal_d_node(fig[c.first], fig[c.second], c.type,
                                            fig.part().internal_constraint_list, nullptr, false);
        // Flattens the classification into one list, so a single comparison covers it and the
        // position of a difference tells the field: 0 is the type, 4 the class bits, 5 and 6 the
        // holder types of the two halves, 15 the configuration code. A field added in the middle
        // shifts those after it.
        const auto known = [](const d_node& edge) {
            const half_edge &a = edge.first_edge(), &b = edge.second_edge();
            return std::vector<int>{static_cast<int>(edge.type()),
                                    edge.bundle,
                                    edge.related_ends,
                                    edge.merging,
                                    static_cast<int>(edge.class_bits()),
                                    static_cast<int>(a.holder_type()),
                                    static_cast<int>(b.holder_type()),
                                    a.is_bundle(),
                                    b.is_bundle(),
                                    static_cast<int>(sign_code(edge.sign).value),
                                    static_cast<int>(sign_code(edge.stored_sign).value),
                                    edge.data()->has_value,
                                    edge.data()->absolute_value,
                                    static_cast<int>(edge.data()->initial_sign().value),
                                    static_cast<int>(edge.data()->current_sign().value),
                                    edge.data()->configuration_code};
        };
        const std::string name = std::string(c.first) + " " + c.second + " " + std::to_string(int(c.type));
        // Read before the reset below, so making the constraint must already have turned the
        // concentricity of p and q into a coincidence.
        EXPECT_EQ(made.type(), c.becomes) << name;
        // The list is a copy of values, so the reset cannot alter what it is compared with.
        const std::vector<int> as_made = known(made);
        made.reset();
        EXPECT_EQ(known(made), as_made) << name;
        // Runs through the classes below none, which therefore has to stay the last enumerator,
        // with no gaps before it. The half-edge must give the same answer as its constraint for
        // each class.
        for (int k = 0; k < static_cast<int>(relation_class::none); ++k) {
            const auto which = static_cast<relation_class>(k);
            EXPECT_EQ(made.first_edge().merges(which), made.merges(which)) << name;
        }
    }
}

} // namespace
} // namespace rkn::test
