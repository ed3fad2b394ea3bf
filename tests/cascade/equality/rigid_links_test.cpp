/*
 * Checks how rigid distances of equal value are linked, pruned and released again. A rigid_figure
 * draws the statements and marks their distances rigid; linked() then fills links with head and
 * linked pairs, prune() drops what those links or a zero length make redundant, and
 * undo_rigid_links empties the list again. The tests read node status between these steps, so the
 * order of the calls matters.
 */
#include "cascade/equality/rigid_links.h"
#include "cascade/match/match.h"
#include "support/figure.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

// The figure's distances, all held rigid by the host.
struct rigid_figure {
    explicit rigid_figure(const std::string& statements) : drawn(statements) {
        for (d_node& constraint : drawn.part().constraint_list)
            if (constraint.is(d_type::distance)) {
                // The partition's counter is raised together with the flag, so the two agree
                // before any linking starts.
                constraint.rigid = true;
                ++drawn.part().counts.rigid_dimensions;
            }
    }
    // The one from the point or line named first.
    d_node& distance(const std::string& from) {
        // Only the first end is compared, so a distance is found by the name written first:
        // "distance a b 10" answers to a and not to b.
        for (d_node& constraint : drawn.part().constraint_list)
            if (constraint.is(d_type::distance) && constraint.end_1() == drawn.sketch().g(from))
                return constraint;
        // The function returns a reference, so after recording the failure it hands back the first
        // constraint, which requires a list that is not empty.
        ADD_FAILURE() << "no distance from " << from;
        return *drawn.part().constraint_list.begin();
    }
    bool linked() {
        return link_rigid_dimensions(drawn.part().unknown_list, drawn.part().constraint_list,
                                     drawn.part().internal_constraint_list, links);
    }
    void prune() { prune_rigid_dimensions(drawn.part().unknown_list, drawn.part().constraint_list); }

    figure drawn;
    rigid_links links;
};

TEST(RigidDistances, AreTiedToTheFirstOfTheirValue) {
    // Runs are measured from their first value, so the third starts a run of its own.
    rigid_figure three("points a b c d e f; distance a b 10; distance c d 10.000000006;"
                       "distance e f 10.000000012");
    // The second value lies 6e-9 above the first and is tied to it. The third lies 6e-9 above the
    // second but 12e-9 above the first, so it stays out and one link results.
    EXPECT_TRUE(three.linked());
    ASSERT_EQ(three.links.size(), 1u);
    EXPECT_EQ(three.links[0].head, &three.distance("a"));
    EXPECT_EQ(three.links[0].linked, &three.distance("c"));
    EXPECT_TRUE(same_length(three.links[0].head_span, three.links[0].linked_span));

    three.prune();
    EXPECT_TRUE(three.distance("c").is(node_status::pruned));
    EXPECT_TRUE(three.distance("a").is_attached() && three.distance("e").is_attached());

    undo_rigid_links(three.links);
    EXPECT_TRUE(three.links.empty());
    EXPECT_TRUE(three.distance("c").is_attached());
    EXPECT_TRUE(three.distance("c").is(node_status::unresolved));
}

TEST(RigidDistances, AreNotTiedWhereTheirValuesSayNothing) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"between the same two points", "points a b; distance a b 10; distance b a 10"},
        {"between circles that are not concentric",
         "circle c 0 0 1; circle d 5 0 2; circle e 0 9 1; circle f 5 9 2; distance c d 3; distance e f 3"},
        {"of zero length on coincident geometry",
         "points a b c d; on a b; on c d; distance a b 0; distance c d 0"},
    };
    for (const auto& [name, statements] : cases) {
        SCOPED_TRACE(name);
        rigid_figure drawn(statements);
        EXPECT_FALSE(drawn.linked());
        EXPECT_TRUE(drawn.links.empty());
    }
}

TEST(RigidDistances, OfZeroLengthAreDroppedOnlyAfterTheLoop) {
    rigid_figure drawn("points p; lines l; on p l; distance p l 0");
    EXPECT_FALSE(drawn.linked());
    EXPECT_TRUE(drawn.distance("p").is_attached());
    drawn.prune();
    EXPECT_TRUE(drawn.distance("p").is(node_status::pruned));
}

TEST(RigidDistances, StayTiedWhenTheHeadWasPruned) {
    rigid_figure drawn("points a b c d; distance a b 10; distance c d 10");
    ASSERT_TRUE(drawn.linked());
    // The link is copied because undoing empties the list it came from, and its nodes are still
    // examined afterwards.
    const rigid_link link = drawn.links.at(0);
    rkn::prune(link.head);
    undo_rigid_links(drawn.links);
    EXPECT_TRUE(link.linked->is_attached());
    EXPECT_FALSE(link.linked_span->is(node_status::pruned));
}

} // namespace
} // namespace rkn::test
