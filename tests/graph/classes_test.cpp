// The classes that chains of constraints make, and walks that must not need a stack as deep as the graph.

#include "graph/class_ids.h"
#include "graph/class_numbering.h"
#include "graph/component_walk.h"
#include "graph/walks/marking_walks.h"
#include "graph/walks/relation_regions.h"
#include "support/host.h"
#include "support/row_of_points.h"
#include "support/small_stack.h"

namespace rkn::test {
namespace {

const std::vector<std::string> none;

// The relation chain goes bottom, right, top, left, and each perpendicular flips the sign of the
// direction id, giving d, -d, d, -d. The fourth one, k4, closes the loop and asks only for what
// the first three already imply, so it must not turn up among the unsolved.
TEST(Classes, DirectionsAlternateRoundARectangleAndTheLastCornerIsPruned) {
    host h(R"(
        line bottom 0 0 1 0
        line right 4 0 0.02 1
        line top 0 3 1 0.01
        line left 0 0 -0.01 1
        perpendicular k1 bottom right
        perpendicular k2 right top
        perpendicular k3 top left
        perpendicular k4 left bottom
        evaluate
    )");
    const int d = h.g("bottom")->direction_id();
    // Zero would equal its own negative, so without this check the sign comparisons below could
    // pass on lines that share no class at all.
    ASSERT_NE(d, 0);
    EXPECT_EQ(h.g("right")->direction_id(), -d);
    EXPECT_EQ(h.g("top")->direction_id(), d);
    EXPECT_EQ(h.g("left")->direction_id(), -d);
    EXPECT_EQ(h.unsolved(), none);
    EXPECT_NEAR(cross(h.direction("top"), h.direction("bottom")), 0, 1e-12);
    EXPECT_NEAR(dot(h.direction("left"), h.direction("bottom")), 0, 1e-12);
}

TEST(Classes, LinesCannotBeBothParallelAndPerpendicular) {
    // Line b is drawn neither parallel nor square to a. The test leaves open which of the two
    // relations gives way and demands only that they are not both reported solved.
    host h("line a 0 0 1 0 \n line b 0 1 1 0.2 \n parallel p a b \n perpendicular q a b \n evaluate");
    EXPECT_FALSE(h.status("p") == "D_SOLVED" && h.status("q") == "D_SOLVED");
}

TEST(Classes, CoincidentAndConcentricGeometryShareALocation) {
    // The location passes from p to q by k1, to c by k2 and to e by k3, across points and circles
    // alike. The distance to far and the equal radius of big relate geometry without placing it
    // together.
    host h(R"(
        point p 0 0
        point q 0.1 0
        circle c 0.2 0.1 1
        circle e 0 0 2
        point far 5 5
        distance apart p far 7
        coincident k1 p q
        concentric k2 q c
        concentric k3 c e
        circle big 7 7 1
        equal_radius k4 c big
        evaluate
    )");
    const int location = h.g("p")->location_id();
    ASSERT_NE(location, 0);
    for (const char* name : {"q", "c", "e"}) EXPECT_EQ(h.g(name)->location_id(), location) << name;
    EXPECT_FALSE(same_location_id(*h.g("p"), *h.g("far")));
    EXPECT_TRUE(same_equal_radius_id(*h.g("c"), *h.g("big")));
    // A shared centre says nothing about size: c and e are concentric, yet no relation joins their
    // radii.
    EXPECT_FALSE(same_equal_radius_id(*h.g("c"), *h.g("e")));
    EXPECT_EQ(h.unsolved(), none);
}

// Counts what a walk enters.
class counting_visitor final : public component_visitor {
public:
    bool visit_node(g_node&) override { return ++entered, true; }
    int entered = 0;
};

TEST(Walks, AHundredThousandNodesInARowNeedNoDeepStack) {
    constexpr int points = 100000;
    host h;
    h.run(chain_of_distances(points));
    g_node& start = *h.g("p0");
    g_node& end = *h.g("p" + std::to_string(points - 1));
    on_small_stack([&] {
        counting_visitor counter;
        visit_component(start, counter);
        EXPECT_EQ(counter.entered, points);
        counter.clear_marks();
        // The end is the node farthest from the start, so a clearing that stopped partway along
        // the row would show here.
        EXPECT_FALSE(counter.mark().is_set(end));

        node_set mark;
        node_stack reached;
        mark_component(start, mark, &reached);
        unmark_component(start, mark);
        EXPECT_FALSE(mark.is_set(end));
        EXPECT_FALSE(mark.is_set(start));

        EXPECT_EQ(find_fixed_through_bundles(start), nullptr);
        EXPECT_FALSE(reaches_fixed_through_bundles(start));
        // No result is checked here; the call has only to finish on the small stack.
        propagate_level(start, 1);
    });
}

// A square mesh of `kind` joined by `relation` between neighbours: it holds more paths than any search could
// follow one by one.
std::string mesh(const std::string& kind, const std::string& relation, int side) {
    std::string script;
    const auto name = [&](int i, int j) { return kind + std::to_string(i) + "_" + std::to_string(j); };
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            script += kind + " " + name(i, j) + " " + std::to_string(i) + " " + std::to_string(j) +
                      (kind == "line" ? " 1 0\n" : "\n");
            // Each node is joined only to neighbours declared before it. For lines, i = 1 and j =
            // 0 give the relation line1_0a between line0_0 and line1_0.
            if (i > 0)
                script += relation + " " + name(i, j) + "a " + name(i - 1, j) + " " + name(i, j) + "\n";
            if (j > 0)
                script += relation + " " + name(i, j) + "b " + name(i, j - 1) + " " + name(i, j) + "\n";
        }
    return script;
}

TEST(Walks, SearchesThatFindNothingInAMeshEnterEachNodeOnce) {
    // A side of 16 makes 256 nodes and 480 relations, with over 155 million shortest paths between
    // opposite corners.
    constexpr int side = 16;
    host lines(mesh("line", "parallel", side));
    EXPECT_EQ(find_fixed_through_mask(*lines.g("line0_0"), relation_class::direction), nullptr);

    host points(mesh("point", "coincident", side) + "point elsewhere 40 40\n");
    constraint_stack path;
    EXPECT_FALSE(
        find_relation_bit_path(*points.g("point0_0"), *points.g("elsewhere"), relation_class::bundle, path));
    // A failed search must hand back no constraints from the branches it tried.
    EXPECT_TRUE(path.empty());
}

} // namespace
} // namespace rkn::test
