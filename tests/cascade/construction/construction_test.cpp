#include "cascade/construction/construction_steps.h"
#include "cascade/construction/known_aspects.h"
#include "cascade/match/geometry_sides.h"
#include "host/context.h"
#include "partition/analysis/ordering.h"
#include "support/figure.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

void with_rigid_sets(partition& p) {
    current_options().solve_all_over_rigid = true;
    construction_pass(p);
}
void orientations(partition& p) {
    current_options().solve_all_over_rigid = true;
    rigid_set_orientation_step(p);
}

// The angles are held at their values as drawn.
void with_rigid_angles(partition& p) {
    for (d_node& constraint : p.constraint_list)
        if (constraint.is(d_type::angle)) constraint.rigid = true, ++p.counts.rigid_dimensions;
    construction_pass(p);
}

const std::string base = "point a 0 0; point b 10 0; fix a b; ";

// On the near miss the last constraint contradicts the others, and so must stay.
TEST(Construction, PrunesWhatFixedGeometryAlreadySatisfies) {
    check_rule_cases({
        {"a third point of a line", construction_pass,
         base + "*point c 4 0 ~ point c 4 1; fix c; line l 0 1 1 0.1; on l a b c", "prune on c l"},
        {"a second point of a circle", construction_pass,
         base + "*point c 6 8 ~ point c 6 7; fix c; circle k 1 1 9; concentric a k; on k b c",
         "prune on [bc] k"},
        {"a fourth point of a circle", construction_pass,
         base + "point c 0 4; *point d 10 4 ~ point d 10 5; fix c d; circle k 5 1 6; on k a b c d",
         "prune on . k"},
        {"a third line through a point", construction_pass,
         "line k 0 0 1 0; line l 0 0 0 1; *line m 0 0 1 1 ~ line m 0 1 1 1; fix k l m; point p 1 1; on p k l "
         "m",
         "prune on . p"},
        {"a point on two lines drawn as one", construction_pass,
         "line k 0 0 1 0; *line k2 0 0 1 0 ~ line k2 0 0.5 1 0; fix k k2; point p 1 0; on p k k2",
         "prune on k2 p"},
        {"a perpendicular through two points", construction_pass,
         base + "*point c 10 5 ~ point c 9 5; fix c; line l 0 1 1 0.1; line m 9 0 0.1 1; on l a b; "
                "perpendicular l m; on m b c",
         "prune on . [lm]"},
        {"a tangent of a constructed circle", construction_pass,
         base +
             "*line t 0 10 1 0 ~ line t 0 11 1 0; fix t; circle k 1 1 9; concentric a k; on k b; touch k t",
         "prune touch k t"},
        {"an ellipse through both vertices", construction_pass,
         base + "line x 0 0 1 0; *point c -10 0 ~ point c -9 0; fix x c; ellipse e 0.1 0 1 0.1 9 3; "
                "concentric a e; parallel e x; on e b c",
         "prune on [bc] e"},
        {"a parallel through two points", construction_pass,
         "line k 0 0 1 0; point c 0 5; *point d 7 5 ~ point d 7 6; fix k c d; line l 0 4 1 0.1; parallel l "
         "k; "
         "on l c d",
         "prune on . l"},
        {"a perpendicular through two points", construction_pass,
         "line k 0 0 1 0; point c 3 5; *point d 3 9 ~ point d 4 9; fix k c d; line l 2 0 0.1 1; "
         "perpendicular l k; on l c d",
         "prune on . l"},
        {"a line at an angle through two points", with_rigid_angles,
         "line k 0 0 1 0; point c 0 5; *point d 8.660254037844386 10 ~ point d 8.660254037844386 11; fix k c "
         "d; line l 0 5 1 0.6; angle k l 30; on l c d",
         "prune on . l"},
        {"an ellipse through both ends of its minor axis", construction_pass,
         base + "line x 0 0 1 0; point c 0 3; *point d 0 -3 ~ point d 0 -2; fix x c d; ellipse e 0.1 0 1 0.1 "
                "9 3; concentric a e; parallel e x; on e c d",
         "prune on [cd] e"},
        {"an ellipse through a point and its opposite", construction_pass,
         base +
             "line x 0 0 1 0; point c 6.363961030678928 2.1213203435596424; *point d -6.363961030678928 "
             "-2.1213203435596424 ~ point d -6.363961030678928 2.1213203435596424; fix x c d; ellipse e 0.1 "
             "0 1 0.1 9 3; concentric a e; parallel e x; on e c d",
         "prune on [cd] e"},
        {"an ellipse through a vertex on its axis line", construction_pass,
         base + "line x 0 0 1 0; *point c -10 0 ~ point c -9 0; fix x c; ellipse e 0.1 0 1 0.1 9 3; "
                "concentric a e; parallel e x; on x a b c; on e b c",
         "prune on [bc] e"},
        {"equal fixed lengths", construction_pass,
         base + "points c; *point d 10 10 ~ point d 10 9; fix d; on c d; points p; equal_distance a b b c; "
                "equal_distance b c p a",
         "prune span . ."},
        {"the image of a fixed point", construction_pass,
         base + "line x 5 0 0 1; *line k 10 0 1 1 ~ line k 11 0 1 1; fix x k; point p 9 1; symmetric a p x; "
                "on p k",
         "prune (on k p|symmetric a p)"},
        // The ellipse is learnt from its fixed mirror image only once the axis is, and nothing places the
        // point pinned on it before its image: the image goes across the axis from the pinned place on the
        // ellipse,
        // (-6 - 3 cos 0.5, 1 - 2 sin 0.5), to (6 + 3 cos 0.5, 1 - 2 sin 0.5).
        {"the image of a place on a curve that is learnt from its own image", construction_pass,
         "point o 0 0; line k 0 0 1 0; fix o k; line x 0.1 -3 0.05 1; on o x; perpendicular k x; ellipse f 6 "
         "1 1 0 3 2; fix f; ellipse e -6 1 -1 0 3 2; symmetric e f x; point p -8.5 0.1; point q 8.6 0.1; "
         "symmetric p q x; pin p e 0.5; *line m 8.632747685671119 0.041148922791594 1 1 ~ line m 8.7 "
         "0.041148922791594 1 1; fix m; on q m",
         "prune on . ."},
        {"the axis of two fixed points", construction_pass,
         base + "*point c 5 3 ~ point c 6 3; fix c; line x 4 0 0.1 1; symmetric a b x; on c x",
         "prune on c x|unplace symmetric a b|prune symmetric a b"},
        {"a translation that two fixed pairs of lines give, and a pair of points too", construction_pass,
         "line x 0 0 3 2; pattern t x; line l1 0 0 1 0; line l1b 0 2 1 0; line l2 0 0 0 1; line l2b 3 0 0 1; "
         "point a 0 0; *point a2 3 2 ~ point a2 3 3; fix l1 l1b l2 l2b a a2; patterned l1 l1b t 1; patterned "
         "l2 "
         "l2b t 1; patterned a a2 t 1",
         "unplace patterned l1 l1b|unplace patterned l2 l2b"},
        {"a fixed row", construction_pass,
         base + "*point c 20 0 ~ point c 21 0; fix c; line x 0 1 1 0.1; pattern t x; patterned a b t 1; "
                "patterned b c t 1",
         "prune patterned . ."},
    });
}

// The pair of points that gives a translation its direction also states its step, and must stay when lines
// give the step: with the points' places released it would go as a whole, and the direction with it.
TEST(Construction, KeepsThePairThatGaveATranslationItsDirection) {
    for (const char* direction : {"3 2", "1 0.1"}) {
        SCOPED_TRACE(direction);
        host sketch(
            std::string("line x 0 0 ") + direction +
            "\n pattern t x \n line l1 0 0 1 0 \n line l1b 0 2 1 0 \n line l2 0 0 0 1 \n line l2b 3 0 0 "
            "1 \n point a 0 0 \n point a2 3 2 \n fix l1 l1b l2 l2b a a2 \n patterned p1 l1 l1b t 1 \n "
            "patterned p2 l2 l2b t 1 \n patterned p3 a a2 t 1 \n evaluate");
        EXPECT_EQ(sketch.status("t"), "G_WELL_DEFINED");
        for (const char* pair : {"p1", "p2", "p3"}) EXPECT_EQ(sketch.status(pair), "D_SOLVED") << pair;
    }
}

TEST(Construction, PrunesWhatASetAlreadySatisfies) {
    const std::string bar = "point p 0 1; point q 10 1; ";
    check_rule_cases({
        {"a line through three of its points", construction_pass,
         bar + "*point r 4 1 ~ point r 4 2; set s p q r; lines l; on l p q r", "prune on l r"},
        {"three of its points on fixed ones", with_rigid_sets,
         base + bar +
             "point c 0 5; fix c; *point r 0 6 ~ point r 0 7; line x 0 0 1 0; line l 0 1 1 0; fix x; set s p "
             "q r l; parallel l x; on p a; on q b; on r c",
         "prune same . .; prune same . ."},
        {"two parallels between two sets", orientations,
         "line k 0 0 1 0; line l 0 0 0 1; line m 0 0 1 1; *line n 0 0 -1 1 ~ line n 0 0 -1 2; set s k l; set "
         "t m n; parallel k m; parallel l n",
         "prune parallel . ."},
        {"points of a set on two parallels, the set along a fixed line", construction_pass,
         "line x 0 0 1 0; line a 0 0 0 1; line b 3 0 0 1; fix x a b; line k 0 1 1 0; point p 0 1; *point q 3 "
         "1 ~ "
         "point q 3.5 1; set s k p q; on k x; on p a; on q b",
         "prune on b q"},
        {"an axis square to a set that a parallel has turned, between two of its points", orientations,
         "line x 0 0 0 1; line f 0 -5 1 0; fix f; point p -3 1; *point q 3 1 ~ point q 3 2; line k 0 1 1 0; "
         "set s p q k; parallel f k; perpendicular k x; symmetric p q x",
         "undirect symmetric p q"},
        // Without the square the mirror is all that gives the axis its direction.
        {"an axis between two points of a set that a parallel has turned", orientations,
         "line x 0 0 0 1; line f 0 -5 1 0; fix f; point p -3 1; *point q 3 1 ~ point q 3 2; line k 0 1 1 0; "
         "set s p q k; parallel f k; symmetric p q x",
         ""},
        // One fixed line leaves its set a slide along it and no turn, so a parallel that the set meets as
        // drawn is redundant, and one that it does not meet is left for the solve to report.
        {"a parallel to a set held by one fixed line", orientations,
         "line f 0 0 1 0; line g 5 0 1 1; fix f g; *line k 0 3 1 1 ~ line k 0 3 1 1.2; set s f k; parallel g "
         "k",
         "prune parallel g k"},
    });
}

// The two fixed lines are found parallel as the cascade finds aligned fixed geometry. Placed on the first
// line by a shift along its normal, the set has its second point on the second line, or in the near miss
// cannot have it, and then the incidence stays for the solve to report.
TEST(Construction, PlacesASetTurnedByAParallelOnTheFirstOfTwoParallelsThatItsPointsLieOn) {
    for (const drawn variant : {drawn::complete, drawn::near_miss}) {
        SCOPED_TRACE(variant == drawn::complete ? "complete" : "near miss");
        figure f(
            "line f 0 -3 1 0.2; line x 0 0 1 0; line y 0 5 1 0; fix f x y; line m 1 1.5 1 0.2; point p 2 "
            "0.5; *point q 3 5.5 ~ point q 3 6.5; set g m p q; parallel m f; on p x; on q y",
            variant);
        order_aligned_nodes(f.part().unknown_list, f.part().internal_constraint_list, {.within_sets = true});
        f.renumber();
        const std::vector<std::string> pruned{"prune on q y"};
        EXPECT_EQ(f.changes_by(with_rigid_sets),
                  variant == drawn::complete ? pruned : std::vector<std::string>{});
    }
}

TEST(Construction, LeavesTheGeometryWhereItWas) {
    figure f(base + "point c 6 8; fix c; circle k 1 1 9; concentric a k; on k b c");
    construction_pass(f.part());
    EXPECT_EQ(position_of(f["k"]), (vec2{1, 1}));
    EXPECT_EQ(radius_of(f["k"]), 9);
}

// A node is offered what a neighbour gains only through a constraint that hands that over, and a measure
// only once the neighbour is fully known; a dimension that the solve adjusts offers nothing. Symmetries reach
// further, and then every node is offered; so is every node once the graph has changed.
TEST(Construction, OffersWhatIsKnownToTheNeighboursThatCanTakeIt) {
    figure f("lines l m n; points p q; parallel l m; on p l; on p n; distance l q 2");
    knowledge so_far;
    so_far.add(f["l"], known::direction);
    EXPECT_TRUE(so_far.offered(f["m"]));
    EXPECT_FALSE(so_far.offered(f["p"]));
    so_far.add(f["l"], known::offset);
    EXPECT_TRUE(so_far.offered(f["p"]));
    EXPECT_FALSE(so_far.offered(f["n"]));
    EXPECT_FALSE(so_far.offered(f["q"]));
    // A constraint attached now would offer nothing, so from now on every node is offered.
    note_graph_change();
    EXPECT_TRUE(so_far.offered(f["n"]));

    figure mirrored("line x 0 0 0 1; point p -3 4; point q 3 4; symmetric p q x; points r");
    EXPECT_TRUE(knowledge().offered(mirrored["r"]));
}

// Once a node is fully known, what it gains besides offers nothing more: in whatever order its aspects come,
// the same neighbours are offered.
TEST(Construction, OffersTheSameWhateverOrderANodeIsLearntIn) {
    figure f("lines l m n; points p q; parallel l m; on p l; on p n; distance l q 2");
    const std::vector<std::vector<known>> orders = {
        {known::all, known::direction, known::offset},
        {known::direction, known::offset, known::all},
        {known::offset, known::all, known::direction},
        {known::direction | known::offset},
    };
    for (const std::vector<known>& order : orders) {
        knowledge so_far;
        for (known aspect : order) so_far.add(f["l"], aspect);
        EXPECT_TRUE(so_far.offered(f["m"]));
        EXPECT_TRUE(so_far.offered(f["p"]));
        EXPECT_FALSE(so_far.offered(f["n"]));
        EXPECT_FALSE(so_far.offered(f["q"]));
    }
}

} // namespace
} // namespace rkn::test
