// A hub point's coincidences with lines, kept while the graph stands, are those that reading its ring finds,
// in the same order, through edits and evaluations.

#include "graph/line_incidences.h"
#include "support/host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rkn::test {
namespace {

// Pointers rather than copies are collected, so a later comparison checks that the same half-edges
// come in the same ring order.
std::vector<const half_edge*> read_through(const g_node& node) {
    std::vector<const half_edge*> found;
    for (const half_edge& edge : node.all_edges())
        if (is_coincidence_with_line(edge)) found.push_back(&edge);
    return found;
}

std::vector<const half_edge*> visited(const g_node& node) {
    std::vector<const half_edge*> found;
    visit_coincidences_with_lines(node, [&](const half_edge& edge) { found.push_back(&edge); });
    return found;
}

// A hub h with 80 twin points and three lines through it.
std::string hub_on_lines() {
    std::string script = "point O 0 0 \n fix O \n point h 3 4 \n";
    // With the loop below this gives h 83 coincidences, of which 3 are with lines, so the twins
    // make up the bulk of its ring.
    for (int i = 0; i < 80; ++i) {
        const std::string twin = "p" + std::to_string(i);
        script += "point " + twin + " 3 4 \n coincident k" + twin + " h " + twin + "\n";
    }
    // Line i starts at h's own position with direction (1, i), so the three differ in slope and h
    // already lies on each.
    for (int i = 0; i < 3; ++i) {
        const std::string line = "l" + std::to_string(i);
        script +=
            "line " + line + " 3 4 1 " + std::to_string(i) + "\n coincident m" + line + " h " + line + "\n";
    }
    return script;
}

TEST(LineIncidences, AHubKeepsWhatReadingItsRingFinds) {
    host h(hub_on_lines());
    const g_node& hub = *h.g("h");
    EXPECT_EQ(kept_coincidences_with_lines(*h.g("p0")), nullptr) << "a point with one constraint is read";
    // The null check comes first because the next line dereferences the result; a failed ASSERT
    // leaves this lambda, not the test. The explicit count keeps two equally wrong lists, such as
    // two empty ones, from passing.
    const auto agree = [&](std::size_t lines) {
        ASSERT_NE(kept_coincidences_with_lines(hub), nullptr);
        EXPECT_EQ(*kept_coincidences_with_lines(hub), read_through(hub));
        EXPECT_EQ(visited(hub), read_through(hub));
        EXPECT_EQ(read_through(hub).size(), lines);
    };
    agree(3);
    struct edit {
        const char* name;
        const char* script;
        std::size_t lines;
    };
    // The edits build on one another in one host, so their order matters: 3 lines, 4 with l3, 3
    // without ml1, then 2 once l0 goes and takes its coincidence along.
    const edit edits[] = {
        {"evaluated", "evaluate", 3},
        {"a fourth line", "line l3 3 4 1 1 \n coincident ml3 h l3", 4},
        {"evaluated again", "evaluate", 4},
        {"a coincidence erased", "erase ml1", 3},
        {"a line erased", "erase l0 \n evaluate", 2},
        {"a twin erased", "erase p7 \n evaluate", 2},
    };
    for (const edit& e : edits) {
        SCOPED_TRACE(e.name);
        h.run(e.script);
        agree(e.lines);
    }
}

} // namespace
} // namespace rkn::test
