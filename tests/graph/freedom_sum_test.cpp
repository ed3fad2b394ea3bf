/*
 * Checks that the freedom count read through constrained_freedoms stays equal to a sum taken
 * directly from a node's ring while the constraints there change. line_through writes a figure in
 * which many points lie on one line, and summed_afresh supplies the reference value. The test runs
 * with a ring a little shorter than edge_ring::many_constraints and again with one a little
 * longer, altering one thing at a time and comparing after each step.
 */
#include "graph/constraints/d_node.h"
#include "graph/node_predicates.h"
#include "support/figure.h"

#include <gtest/gtest.h>

#include <string>

namespace rkn::test {
namespace {

int summed_afresh(const g_node& node) {
    int removed = node.removed_freedoms();
    for (half_edge& edge : node.attached_edges())
        if (!edge.constraint().retired) removed += edge.constraint().freedoms_removed;
    return removed;
}

// A line with `count` points on it.
std::string line_through(int count) {
    // For a count of 2 this gives "lines l; points p0 p1; on l p0 p1", so l has one attached
    // constraint for each point.
    std::string points = "points", on = "on l";
    for (int i = 0; i < count; ++i) points += " p" + std::to_string(i), on += " p" + std::to_string(i);
    return "lines l; " + points + "; " + on;
}

// The sum that a hub keeps follows each change that it depends on; a small ring, summed each time, too.
TEST(ConstrainedFreedoms, FollowsEveryChangeOfTheConstraintsAtANode) {
    for (const int count : {edge_ring::many_constraints - 4, edge_ring::many_constraints + 4}) {
        figure fig(line_through(count));
        g_node& line = fig["l"];
        ASSERT_EQ(line.incident.attached_count(), count);
        int before = constrained_freedoms(line);
        ASSERT_EQ(before, summed_afresh(line));
        // Besides matching the fresh sum, the value must differ from that of the step before, so a
        // step that leaves the sum alone fails too. Each new step therefore has to shift the
        // total.
        const auto changed_as_afresh = [&](const char* what) {
            const int now = constrained_freedoms(line);
            EXPECT_NE(now, before) << what << ", " << count;
            EXPECT_EQ(now, summed_afresh(line)) << what << ", " << count;
            before = now;
        };
        d_node& first = line.attached_edges().front().constraint();
        d_node& last = (*std::next(line.attached_edges().begin(), count - 1)).constraint();

        first.retired = true;
        changed_as_afresh("retired");
        // The first constraint is still retired, so its -1 stays out of the sum and only the 3 on
        // the last one shows.
        first.freedoms_removed = -1;
        last.freedoms_removed = 3;
        changed_as_afresh("freedoms changed");
        last.freedoms_removed -= 1;
        changed_as_afresh("freedoms lowered");
        // With its retirement cleared, the first constraint counts again, now with the -1 it was
        // given above.
        static_cast<constraint_flags&>(first) = {};
        changed_as_afresh("flags cleared");
        // The last constraint carries 3 - 1 = 2 by now, which leaves the sum here and returns when
        // the halves are attached again.
        last.first_edge().detach();
        last.second_edge().detach();
        changed_as_afresh("detached");
        last.first_edge().attach();
        last.second_edge().attach();
        changed_as_afresh("attached again");
        fig.sketch().constrain("k", RKN_COINCIDENT, {"p0", "l"});
        changed_as_afresh("constraint added");
    }
}

} // namespace
} // namespace rkn::test
