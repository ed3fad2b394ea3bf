/*
 * Draws small figures from statement strings and checks what three searches over equal distances
 * return, node by node, against the names in the drawing. Each test first searches the whole
 * figure, then draws the same string again as a near miss, whose search has to come back empty.
 * Some searches are repeated with extra arguments that turn the complete figure down.
 */
#include "cascade/equality/figures.h"
#include "cascade/match/match.h"
#include "support/figure.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

TEST(EqualDistanceFigures, TangentSegmentsOfOneCircle) {
    // The tangent lengths a q on l1 and t r on l2 are never stated equal directly: both equal x y,
    // and that shared length makes t the far point for a. The near miss ties t r to q r instead,
    // so the link to a q is gone.
    const std::string drawn =
        "circles c; points a q r t x y; lines l1 l2 p; touch c l1 l2; on q c l1; on r c l2;"
        "on a l1; on t l2 p; equal_distance a q x y; *equal_distance t r x y ~ "
        "equal_distance t r q r";
    figure whole(drawn);
    const tangent_segment_pair found = find_tangent_segment_pair(whole["p"], whole["a"]);
    ASSERT_TRUE(found);
    EXPECT_EQ(found.far_point, &whole["t"]);
    EXPECT_EQ(found.first_line, &whole["l1"]);
    EXPECT_EQ(found.second_line, &whole["l2"]);
    EXPECT_TRUE(same_length(found.closing, span(whole["a"], whole["q"])));
    // Lines along neither direction are passed over.
    EXPECT_FALSE(find_tangent_segment_pair(whole["p"], whole["a"], &whole["p"], &whole["p"]));

    figure other_length(drawn, drawn::near_miss);
    EXPECT_FALSE(find_tangent_segment_pair(other_length["p"], other_length["a"]));
}

TEST(EqualDistanceFigures, OffsetCopyOfATangentCorner) {
    // From c the path runs over its contact p1 along l1 to p2, up l2 to p3, then along l3 to p4 on
    // c2. As p1 p2 and p3 p4 are equal, the concentricity closes the loop.
    const std::string drawn = "circles c c2; points p1 p2 p3 p4 x y; lines l1 l2 l3; touch c l1; on p1 c l1;"
                              "on p2 l1 l2; on p3 l2 l3; on p4 l3 c2; perpendicular l1 l2; parallel l1 l3;"
                              "equal_distance p1 p2 p3 p4; *concentric c c2";
    figure whole(drawn);
    const offset_tangent_configuration found = find_offset_tangent_configuration(whole["c"]);
    ASSERT_TRUE(found);
    EXPECT_EQ(found.tangent, &whole["l1"]);
    EXPECT_EQ(found.parallel, &whole["l3"]);
    EXPECT_EQ(found.far_circle, &whole["c2"]);
    EXPECT_FALSE(find_offset_tangent_configuration(whole["c"], &whole["l1"]));
    EXPECT_FALSE(find_offset_tangent_configuration(whole["c"], {}, &whole["c"]));

    figure apart(drawn, drawn::near_miss);
    EXPECT_FALSE(find_offset_tangent_configuration(apart["c"]));
}

TEST(EqualDistanceFigures, TriangleWithTwoEqualSides) {
    const std::string drawn =
        "points a b c; lines k l m; on k a b; on l b c; *on m a c; equal_distance a b b c";
    figure whole(drawn);
    node_set marked;
    // The set holds b, the corner shared by the equal sides a b and b c. Once c is marked too, the
    // same triangle is no longer returned.
    marked.set(whole["b"]);
    const equal_distance_triangle found = find_equal_distance_triangle(whole["a"], marked);
    ASSERT_TRUE(found);
    EXPECT_EQ(found.third, &whole["c"]);
    EXPECT_EQ(found.apex, &whole["b"]);
    EXPECT_EQ(found.first_side, &whole["k"]);
    EXPECT_EQ(found.base, &whole["m"]);
    EXPECT_EQ(found.second_side, &whole["l"]);
    EXPECT_FALSE(find_equal_distance_triangle(whole["a"], marked, &whole["l"]));
    marked.set(whole["c"]);
    EXPECT_FALSE(find_equal_distance_triangle(whole["a"], marked));

    figure open(drawn, drawn::near_miss);
    node_set apex;
    apex.set(open["b"]);
    EXPECT_FALSE(find_equal_distance_triangle(open["a"], apex));
}

} // namespace
} // namespace rkn::test
