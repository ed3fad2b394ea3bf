/*
 * Draws small sketches from text, puts one matching, placing or pruning function to work on them
 * and checks its answer or the changes it made. Nodes are looked up in a figure by name and links
 * by a pair of nodes and a type; the pruning tests pass the model's constraint in and compare the
 * text that changes_by reports. Pruning alters its figure, so loops over variants draw a new one
 * each round. The placing tests draw geometry slightly off its constraints, so that a result read
 * from the drawing differs from one that follows the links.
 */
#include "cascade/match/anchor_index.h"
#include "cascade/match/contact_places.h"
#include "cascade/match/contact_sides.h"
#include "cascade/match/image_pruning.h"
#include "cascade/match/match.h"
#include "cascade/match/pattern_paths.h"
#include "cascade/match/placed_copy.h"
#include "geometry/relations/identity_tests.h"
#include "graph/walks/relation_regions.h"
#include "support/figure.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

using changes = std::vector<std::string>;

TEST(ImagePruning, FollowsMirrorsAndPatternsButSparesWitnesses) {
    const std::string pairs = "points a b c d; lines x; distance a b 5; distance c d 5; ";
    // Either list carries a to c and b to d, the first by a mirror about x and the second by one
    // step of t, so the distance between c and d repeats the one between a and b.
    for (const char* images :
         {"symmetric a c x; symmetric b d x", "pattern t x; patterned a c t 1; patterned b d t 1"})
        for (bool spared : {false, true}) {
            figure f(pairs + images);
            const link model = link_between(f["a"], d_type::distance, f["b"]),
                       image = link_between(f["c"], d_type::distance, f["d"]);
            EXPECT_EQ(f.changes_by([&](partition&) {
                // The image goes when nothing is spared and stays when it is handed in as a
                // witness; the model itself stays both times.
                prune_images(*model.constraint, spared ? witnesses{image} : witnesses{});
            }),
                      spared ? changes{} : changes{"prune distance c d"})
                << images;
        }
}

// A point pinned on an ellipse and its image pinned on the mirrored ellipse: the image goes with its pin when
// the pins are at mirrored places.
TEST(ImagePruning, ReleasesTheImagePinnedAtTheMirroredPlaceOfAnEllipse) {
    // At parameter 0.5, e gives p = (-5 + 2 cos 0.5, sin 0.5) = (-3.245, 0.479). The major
    // direction of f is reversed, which also turns its minor axis downwards, so q = (5 - 2 cos t,
    // -sin t) meets the mirrored point (3.245, 0.479) at t = -0.5.
    const std::string mirrored =
        "line x 0 0 0 1; ellipse e -5 0 1 0 2 1; ellipse f 5 0 -1 0 2 1; symmetric e f x; point p "
        "-3.2448348762192147 0.479425538604203; point q 3.2448348762192147 0.479425538604203; symmetric p q "
        "x; "
        "pin p e 0.5; ";
    for (const bool at_image : {true, false}) {
        // A pin at 0.5 on f stands for (3.245, -0.479), which is not the mirror of p although the
        // number is the same, so equal parameters must not be taken for mirrored places.
        figure f(mirrored + (at_image ? "pin q f -0.5" : "pin q f 0.5"));
        const link model = link_between(f["p"], d_type::coincident, f["e"]);
        EXPECT_EQ(f.changes_by([&](partition&) { prune_images(*model.constraint); }),
                  at_image ? (changes{"prune on f q", "prune parameter f q"}) : changes{})
            << at_image;
    }
}

// Points that slide on a row of patterned ellipses. An equation between the places of two of them needs the
// incidences that give those places, so the walk leaves them; it prunes the images that no equation ties to a
// neighbour's place.
TEST(ImagePruning, SparesAnImageWhoseParameterAnEquationTiesToItsNeighbours) {
    // The ellipses are 10 apart and each point is drawn at parameter 0 of its own ellipse: 0 + 6,
    // 10 + 6 and 20 + 6. The incidences are left out here because the callback below adds them
    // together with their parameters.
    const std::string row =
        "line x 0 0 1 0; pattern t x; ellipse e0 0 0 1 0 6 3; ellipse e1 10 0 1 0 6 3; "
        "ellipse e2 20 0 1 0 6 3; point p0 6 0; point p1 16 0; point p2 26 0; "
        "patterned e0 e1 t 1; patterned e1 e2 t 1; patterned p0 p1 t 1; patterned p1 p2 t 1";
    // The numbers in related name the places that one equation joins, and pruned lists what may
    // still go. An empty list means that no equation is added.
    const struct {
        std::vector<int> related;
        changes pruned;
    } cases[] = {
        {{}, {"prune on e1 p1", "prune on e2 p2"}},
        {{1, 2}, {}},
        // The second image's place is tied to the first's, not the other way round.
        {{0, 1}, {"prune on e2 p2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.related));
        figure f(row, drawn::complete, [&](host& h) {
            std::vector<p_node*> places;
            for (const std::string i : {"0", "1", "2"}) {
                // Each incidence gets a parameter node of its own, kept in places by index, so
                // that an equation can later refer to the place where point i lies on ellipse i.
                h.constrain("on" + i, RKN_COINCIDENT, {"p" + i, "e" + i}, 0, at_parameter(h, "e" + i, 0));
                places.push_back(h.solver().parameter_node(
                    &h.add_item({.name = "s" + i}, sketch::role::variable), h.g("e" + i), h.d("on" + i)));
            }
            if (c.related.empty()) return;
            item& relation = h.add_relation("relation", {}, {});
            // The first place named gets a term of value 1 and the other a term of value -1: for
            // {1, 2}, term1 is 1 and term2 is -1, and both belong to the same relation.
            for (const int i : c.related)
                h.solver().add_p_to_e(
                    &h.add_item({.name = "term" + std::to_string(i), .value = i == c.related[0] ? 1.0 : -1.0},
                                sketch::role::variable),
                    relation.as<e_node>(), places[static_cast<std::size_t>(i)]);
        });
        const link model = link_between(f["p0"], d_type::coincident, f["e0"]);
        EXPECT_EQ(f.changes_by([&](partition&) { prune_images(*model.constraint); }), c.pruned);
    }
}

// A line and a circle that touch, and a copy of both moved by one equal distance: the copies touch too.
TEST(ImagePruning, FindsACopyAtAnEqualOffset) {
    // Circle c reaches from y = 0 to y = 4 and touches l at y = 0; circle d reaches from y = 5 to
    // y = 9 and touches m at y = 5. Both offsets are 5.
    const std::string copies = "line l 0 0 1 0; circle c 0 2 2; touch l c; line m 0 5 1 0; circle d 0 7 2; "
                               "touch m d; distance l m 5; distance c d 5; ";
    for (bool equal : {false, true}) {
        // Two distances that merely have the same value are not enough: without the equal_distance
        // statement the second contact must stay.
        figure f(copies + (equal ? "equal_distance l m c d" : ""));
        const link model = link_between(f["l"], d_type::tangent, f["c"]),
                   copy = link_between(f["m"], d_type::tangent, f["d"]);
        EXPECT_EQ(f.changes_by([&](partition&) { prune_offset_copies(*model.constraint); }),
                  equal ? changes{"prune touch d m"} : changes{})
            << equal;
        EXPECT_TRUE(copy) << equal;
    }
    // A witness is spared.
    figure spared(copies + "equal_distance l m c d");
    const link kept = link_between(spared["m"], d_type::tangent, spared["d"]);
    EXPECT_EQ(spared.changes_by([&](partition&) {
        prune_offset_copies(*link_between(spared["l"], d_type::tangent, spared["c"]).constraint, {kept});
    }),
              changes{});
}

// Two unit circles ten apart and two lines that touch both. The sides are compared per circle:
// whether l and m touch it on the same side or on opposite ones, and whether the other circle
// agrees.
TEST(ContactSides, TellOuterTangentsFromCrossingOnes) {
    const auto sides = [](const std::string& lines) {
        figure f("circle p 0 0 1; circle q 10 0 1; " + lines + "; touch p l m; touch q l m");
        // The contacts go round the figure, p with l, p with m, q with m, q with l, so neighbours
        // in the list share a circle or a line.
        return tangent_side_classification(touches(f["p"], f["l"]), touches(f["p"], f["m"]),
                                           touches(f["q"], f["m"]), touches(f["q"], f["l"]));
    };
    EXPECT_EQ(sides("line l 0 1 1 0; line m 0 -1 1 0"), tangent_sides::opposite_sides);
    EXPECT_EQ(sides("line l 0 1 1 0; line m 0 1 1 0"), tangent_sides::same_side);
    // These lines cross at (5, 0) between the circles. At x = 0, l is at y = -1.02, below p, and
    // at x = 10 it is at y = 1.02, above q, while m does the reverse, so no one side can be given
    // for the pair.
    EXPECT_EQ(sides("line l 5 0 1 0.204; line m 5 0 1 -0.204"), tangent_sides::undecided);
}

TEST(ContactPlaces, WindowsMayLieWholePeriodsApart) {
    figure f("ellipses e; points a b c; spline s 2 a b c; on a e");
    const internal_geometry &closed = f["e"].geometry(), &open = f["s"].geometry();
    // Shifted back by two turns, the second window is {0.3, 0.9}, which shares 0.3 to 0.5 with the
    // first.
    EXPECT_TRUE(parameter_windows_overlap(closed, {0.1, 0.5}, {0.3 + 4 * pi, 0.9 + 4 * pi}));
    // Here the overlap runs across the seam: {0.1, 0.4} one turn on is about {6.38, 6.68}, which
    // meets {6.0, 6.5}.
    EXPECT_TRUE(parameter_windows_overlap(closed, {6.0, 6.5}, {0.1, 0.4}));
    EXPECT_FALSE(parameter_windows_overlap(closed, {0.1, 0.5}, {0.6 + 2 * pi, 0.9 + 2 * pi}));
    // An open spline has no period, so windows that are a whole unit apart stay apart.
    EXPECT_FALSE(parameter_windows_overlap(open, {0.1, 0.5}, {1.1, 1.5}));
}

TEST(PatternPaths, CountStepsAlongAPatternOfAnyLength) {
    // Long enough that a walk which took a stack frame or a quadratic search for every link would
    // show; the points are linked end to end, each to the one before it.
    constexpr int copies = 20000;
    std::string statements = "lines x; pattern t x; point p0 0 0";
    for (int i = 1; i <= copies; ++i) {
        const std::string name = "p" + std::to_string(i);
        statements += "; point " + name + " " + std::to_string(i * 0.01) + " 0; patterned p" +
                      std::to_string(i - 1) + " " + name + " t 1";
    }
    figure f(statements);
    g_node &first = f["p0"], &last = f["p" + std::to_string(copies)];
    // The count is signed by the direction of travel: 20000 steps from the first point to the
    // last, and -20000 back.
    EXPECT_EQ(find_link_through(first, last, f["t"]).value().steps, copies);
    EXPECT_EQ(find_link_through(last, first, f["t"]).value().steps, -copies);
    EXPECT_EQ(pattern_image(first, f["t"], copies), &last);
    // Line x gives the pattern its direction but is no member that t carries, so no path of steps
    // leads to it.
    EXPECT_FALSE(find_link_through(first, f["x"], f["t"]));
}

TEST(AnchorIndex, FindsTheFixedGeometryOfEachComponent) {
    // The fixed line x holds the direction of k directly and that of l through k. Line m shares a
    // point with l, which says nothing about its direction, so it has no anchor.
    figure f("points p; lines x k l m; fix x; parallel x k; parallel k l; on p l m");
    anchor_index directions(relation_class::direction, 0);
    EXPECT_EQ(directions.anchor(f["l"]), &f["x"]);
    EXPECT_EQ(directions.anchor(f["k"]), &f["x"]);
    EXPECT_EQ(directions.anchor(f["m"]), nullptr);
}

// A free line drawn near y = 2, held parallel to the x axis and tangent to a circle about the origin, each
// through geometry that is identical to fixed geometry.
const std::string held_line =
    "line x 0 0 1 0; line k 0 0.1 1 0; on k x; circle c 0 0 2; circle d 0.1 0 2.1; on d c;"
    "fix x c; line l -1 2.4 1 0.05; parallel l k; touch l d";

TEST(PlacedCopy, StandsWhereTheLinksPutTheNodeAndMovesNothing) {
    figure f(held_line);
    g_node &line = f["l"], &k = f["k"], &d = f["d"];
    const std::array<half_edge*, 2> edges{touches(line, d).edge,
                                          link_between(line, d_type::parallel, k).edge};
    // Copies are taken before the call, because the far ends k and d must come out of it just as
    // they were drawn, although the placing has to see them at x and c.
    const geometry_copy line_before(line.geometry()), k_before(k.geometry()), d_before(d.geometry());
    geometry_copy placed;
    ASSERT_TRUE(place_from_constraints(line, edges, copy_sense::as_is, copy_sense::as_is, placed));
    EXPECT_NEAR(cross(placed.line_direction(), {1, 0}), 0, 1e-12);
    // The height is the radius 2 of the fixed circle c, not the 2.1 at which d is drawn. Of the
    // two tangents at y = 2 and y = -2, the one nearer the drawn line is wanted.
    EXPECT_NEAR(placed.line_point().y, 2, 1e-12);
    EXPECT_TRUE(geometries_identical(line.geometry(), line_before));
    EXPECT_TRUE(geometries_identical(k.geometry(), k_before));
    EXPECT_TRUE(geometries_identical(d.geometry(), d_before));

    // With no link, or more than three, the copy stays where the line is.
    for (std::size_t count : {0, 4}) {
        // Four times the same edge is enough to go over the limit; the call still succeeds.
        const std::vector<half_edge*> many(count, edges[0]);
        ASSERT_TRUE(place_from_constraints(line, many, copy_sense::as_is, copy_sense::as_is, placed));
        EXPECT_TRUE(geometries_identical(placed, line.geometry()));
    }
}

TEST(PlacedCopy, SeesAFarEndAtTheFixedGeometryThatHoldsIt) {
    // Point q hangs on the fixed o = (3, 4) by way of circle c, and r on the fixed p = (5, 5).
    // Both q and r are drawn a little off, so that moving them onto what holds them can be seen.
    figure f("point o 3 4; fix o; circle c 3.2 4 1; concentric o c; point q 3.1 4.2; concentric q c; "
             "line l 0 4 1 0; on q l; point p 5 5; point r 5.2 5; on r p; fix p; on r l");
    g_node &q = f["q"], &r = f["r"], &circle = f["c"], &line = f["l"];
    // Bundled with a fixed point.
    EXPECT_TRUE(anchor_far_end(r, line, *lies_on(line, r).constraint));
    EXPECT_NEAR(distance(r.geometry().point_point(), {5, 5}), 0, 1e-12);
    // Held at a fixed point through the circle, but not when the circle is the node being placed.
    EXPECT_FALSE(anchor_far_end(q, circle, *link_between(q, d_type::concentric, circle).constraint));
    // A refused call must leave q where it was drawn. The check comes before the next call, which
    // does move it.
    EXPECT_NEAR(distance(q.geometry().point_point(), {3.1, 4.2}), 0, 1e-12);
    EXPECT_TRUE(anchor_far_end(q, line, *lies_on(line, q).constraint));
    EXPECT_NEAR(distance(q.geometry().point_point(), {3, 4}), 0, 1e-12);
}

TEST(PlacedCopy, SeesAFarEndAtTheMirrorImageOfWhatHoldsItsPartner) {
    // The axis is held upright, at a right angle to the line being placed.
    figure f("line a 0 3 1 0; line x 1 0 0.1 1; line v 0 0 0 1; parallel x v; perpendicular x a; point p 4 1;"
             "point b -2 1.1; symmetric b p x; on b a; fix v p");
    g_node &point = f["b"], &line = f["a"];
    EXPECT_TRUE(anchor_far_end(point, line, *lies_on(line, point).constraint));
    // Upright through (1, 0), the axis is x = 1, which takes the fixed p at (4, 1) to 2 * 1 - 4 =
    // -2, so b moves from its drawn height of 1.1 to 1.
    EXPECT_NEAR(distance(point.geometry().point_point(), {-2, 1}), 0, 1e-12);
}

TEST(PlacedCopy, TurnsAFarEndThatOnlyItsDirectionHolds) {
    figure f("line v 0 0 0 1; fix v; line k 3 0 0.2 1; perpendicular k v; line l 0 3 1 0.1; parallel l k");
    g_node &far = f["k"], &line = f["l"];
    EXPECT_TRUE(anchor_far_end(far, line, *link_between(line, d_type::parallel, far).constraint));
    // Line k is perpendicular to the upright fixed line, so it must turn from its drawn direction
    // (0.2, 1) to lie along x. The product with (0, 1) is zero for either sense.
    EXPECT_NEAR(dot(far.geometry().line_direction(), {0, 1}), 0, 1e-12);
}

} // namespace
} // namespace rkn::test
