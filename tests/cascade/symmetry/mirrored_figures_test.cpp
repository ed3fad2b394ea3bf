/*
 * Checks which constraints the symmetry rules and passes add, prune or weaken on small figures
 * written as text statements. Rules that need a context are wrapped as functions of a partition
 * alone, so they and the passes run through the same tables of cases. A starred statement is the
 * one a case turns on: the complete drawing holds it, while the near miss drops it or takes the
 * statement after the tilde instead. Some tests build their figures directly, change them or state
 * a mirror of the cascade's own first, and compare the reported changes. One test solves whole
 * sketches, and another follows a long chain on a small stack.
 */
#include "cascade/symmetry/figures/figures.h"
#include "cascade/symmetry/symmetry_steps.h"
#include "graph/queries/relation_queries.h"
#include "support/figure.h"
#include "support/near.h"
#include "support/small_stack.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rkn::test {
namespace {

using rule_run = void (*)(partition&, rule_context&);

// Gives the context the partition's internal constraint list, which is where the constraints a
// rule states end up. The function pointer is captured by value, so the returned function may
// outlive this call, and a new context is built on every run.
std::function<void(partition&)> adding(rule_run run) {
    return [run](partition& p) {
        rule_context rule(p.internal_constraint_list);
        run(p, rule);
    };
}
// The context is built without a constraint list here, unlike in adding, because these cases
// expect only prunes. A rule that both states and prunes takes a different course depending on
// which wrapper runs it, so a case must pick the one that matches its expected text.
std::function<void(partition&)> pruning(rule_run run) {
    return [run](partition& p) {
        rule_context rule;
        run(p, rule);
    };
}

// Both lists are walked with one context, so the equal distance is found whichever list holds it.
void shared_distances(partition& p, rule_context& rule) {
    shared_distance_axis_rule(p.constraint_list, rule);
    shared_distance_axis_rule(p.internal_constraint_list, rule);
}
// This walk starts from the unknown nodes and not from a constraint list, as do the ones for axis
// feet and circle radii.
void equal_circles(partition& p, rule_context& rule) { equal_circle_tangent_walk(p.unknown_list, rule); }
void two_axes(partition& p, rule_context& rule) { two_axes_walk(p.internal_constraint_list, rule); }
void perpendicular_members(partition& p, rule_context& rule) {
    perpendicular_members_walk(p.internal_constraint_list, rule);
}
void offset_lines(partition& p, rule_context& rule) {
    offset_lines_symmetry_rule(p.internal_constraint_list, rule);
}
// The order matters to whatever the context gathers: the walk over the internal list runs second
// and with the same context as the first.
void coincidences(partition& p, rule_context& rule) {
    coincidence_walk(p.constraint_list, rule);
    coincidence_walk(p.internal_constraint_list, rule);
}
void axis_feet(partition& p, rule_context& rule) { axis_foot_walk(p.unknown_list, rule); }
void circle_radius(partition& p, rule_context& rule) { mirrored_circle_radius_walk(p.unknown_list, rule); }

// A line is written as a point and a direction, so x is the vertical through the origin and a
// mirror about it takes (a, b) to (-a, b). The strings below are built from this one during static
// initialisation, which follows the order of definition within a file, so it has to stay above
// them.
const std::string axis = "line x 0 0 0 1; ";
// The pair stands at (-3, 4) and (3, 4), and k is the horizontal through both. The crossing of k
// and x is therefore (0, 4), at distance 3 from either point, which is where the cases put f.
const std::string points =
    axis + "point p -3 4; point q 3 4; symmetric p q x; line k 0 4 1 0; on p k; on q k; ";
// Circle d is used here but not declared, so a case must put its declaration in front. With c at
// (-3, 1) and d at (3, -1), both of radius 1, t at height 0 touches them from opposite sides at n
// and n2, and the centre line m passes through (0, 0), where t crosses x.
const std::string crossed_circles =
    axis + "point n -3 0; point n2 3 0; symmetric n n2 x; circle c -3 1 1; equal_radius c d; "
           "on n c; on n2 d; line t 0 0 1 0; perpendicular t x; touch c t; touch d t; on n t; point pc -3 1; "
           "point pd 3 -1; concentric pc c; concentric pd d; line m 0 0 3 -1; on pc m; on pd m; point o 0 0; "
           "on o x t; ";
// Three circles of radius 1 stand on the centre line m, at x = -3, 0 and 3, and t runs at height
// 1. No parallel of t and m is stated, because the case adds it as its deciding statement: only
// then is t equally far from all the centres, which makes the radius of d that of c and of its
// image c2.
const std::string mirrored_circles =
    axis +
    "circle c -3 0 1; circle c2 3 0 1; symmetric c c2 x; point o1 -3 0; point o2 3 0; concentric o1 c; "
    "concentric o2 c2; line m 0 0 1 0; on o1 m; on o2 m; perpendicular m x; line t 0 1 1 0; touch c t; "
    "circle d 0 0 1; point o3 0 0; concentric o3 d; on o3 m; touch d t; ";

// Where a constraint may be reported with its ends in either order, the expected text lists both,
// as in (o x|x o). Several expected changes are separated by semicolons.
TEST(MirroredFigures, AddWhatAPairAndItsNeighboursImply) {
    // A near miss should break the conclusion while staying close to the figure. For the offset
    // lines, l1 at -7 lies 2 outside a at -5, and l2 at 7 lies 2 outside b at 5, so they mirror
    // each other. Moving l2 to 3 keeps the distance of 2 but puts it on the inner side. Likewise,
    // putting d at (3, 1) lifts the centre line to height 1, away from the crossing at (0, 0).
    check_rule_cases({
        {"a point equally far from a pair on its line", adding(shared_distances),
         points + "point f 0 4; on f k; *equal_distance p f q f", "add on (x f|f x)"},
        {"the crossing of an inner tangent of equal circles", adding(equal_circles),
         "*circle d 3 -1 1 ~ circle d 3 1 1; " + crossed_circles, "add on (o m|m o)"},
        {"the crossing of lines mirrored about two axes", adding(two_axes),
         "line x 0 0 0 1; line y 0 0 1 0; line l 0 0 1 1; line m 0 0 -1 1; point o 0 0; on o l m; symmetric "
         "l m "
         "x; *symmetric l m y",
         "add on (o x|x o); add on (o y|y o)"},
        {"images of a perpendicular across a bisector", adding(perpendicular_members),
         "line x 0 0 0 1; line l 0 0 1 1; line m 0 0 -1 1; symmetric l m x; line n 5 0 0 1; parallel n x; "
         "line "
         "a3 5 5 1 1; parallel a3 l; line n2 10 0 1 0; symmetric n n2 a3; *perpendicular l m",
         "add perpendicular (n n2|n2 n)"},
        {"lines equally far on mirrored sides", adding(offset_lines),
         "line x 0 0 0 1; line a -5 0 0 1; line b 5 0 0 1; symmetric a b x; line l1 -7 0 0 1; *line l2 7 0 0 "
         "1 ~ "
         "line l2 3 0 0 1; equal_distance a l1 b l2",
         "add symmetric (l1 l2|l2 l1)"},
        {"lines through pairs mirrored about perpendiculars through one point", adding(coincidences),
         "points o q q2 r r2; lines l0 m1 m2 l2 a b; on o l0 m1 m2 l2; perpendicular l0 m1; perpendicular m2 "
         "l2; "
         "on q l0; on r m2; symmetric q q2 m1; on q a; on r a; on q2 b; on r2 b; *symmetric r r2 l2",
         "add parallel (a b|b a)"},
        {"the lines of two mirrored pairs whose feet a circle joins", adding(axis_feet),
         axis +
             "point p -3 0; point p2 3 0; symmetric p p2 x; line m 0 0 1 0; on p m; on p2 m; point g 0 0; on "
             "g m x; line l -3 0 0 1; on p l; perpendicular m l; point r -3 4; on r l; point r2 3 4; "
             "symmetric "
             "r r2 x; line lp 0 4 1 0; on r lp; on r2 lp; point h 0 4; on h lp x; line l2 3 0 0 1; on p2 l2; "
             "on r2 l2; parallel l2 l; circle c 0 2 2; on g c; on h c; touch c m; *touch c lp",
         "add parallel (m lp|lp m)"},
        {"lines from a point to the images of another about two axes", adding(coincidences),
         "points p0 q q2 r r2 r3 t; lines l0 l1 a1 a2 a3 m n u v; on p0 l0 l1 a1; on q l1 a2 m; on q2 l1 a3 "
         "n; "
         "symmetric q q2 a1; on r l0 m n; symmetric r r2 a2; symmetric r r3 a3; on r2 m u; on r3 n v; on t "
         "l0 u "
         "v; perpendicular m n; *perpendicular u v",
         "add perpendicular (m u|u m)"},
        {"the lines of two mirrored pairs whose feet a circle joins, the lines parallel", adding(axis_feet),
         axis +
             "point p -3 0; point p2 3 0; symmetric p p2 x; line m 0 0 1 0; on p m; on p2 m; point g 0 0; on "
             "g m x; line l -3 0 0 1; on p l; point r -3 4; on r l; point r2 3 4; symmetric r r2 x; line lp "
             "0 4 "
             "1 0; on r lp; on r2 lp; point h 0 4; on h lp x; line l2 3 0 0 1; on p2 l2; on r2 l2; parallel "
             "l2 "
             "l; parallel m lp; circle c 0 2 2; on g c; on h c; touch c m; *touch c lp",
         "add perpendicular (m l|l m|l2 lp|lp l2)"},
        {"a circle on the centre line of mirrored circles", adding(circle_radius),
         mirrored_circles + "*parallel t m", "add equal_radius (d c2|c2 d)"},
    });
}

// These figures already state what the adding rules would conclude, so something in them is said
// twice. The starred statement is often the conclusion itself or the last fact it needs, and
// without it nothing is repeated.
TEST(MirroredFigures, PruneWhatTheFigureRepeats) {
    // Which of several equivalent constraints goes is left open where the text lists more than
    // one: for the parallel lines through mirrored pairs, the incidence of r2 or of q2 with b may
    // be the one pruned. The first case is stricter and expects both distance spans to go, since f
    // on the axis is equally far from p and q by the mirror alone.
    check_rule_cases({
        {"one of the distances to the midpoint", pruning(shared_distances),
         points + "point f 0 4; on f k; equal_distance p f q f; *on f x", "prune span f p; prune span f q"},
        {"the incidence that closes parallel lines through mirrored pairs", pruning(coincidences),
         "points o q q2 r r2; lines l0 m1 m2 l2 a b; on o l0 m1 m2 l2; perpendicular l0 m1; perpendicular m2 "
         "l2; "
         "on q l0; on r m2; symmetric q q2 m1; on q a; on r a; on q2 b; on r2 b; parallel a b; *symmetric r "
         "r2 "
         "l2",
         "prune on (r2 b|b r2|q2 b|b q2)"},
        {"a circle through the feet of mirrored pairs whose lines are parallel already", pruning(axis_feet),
         axis +
             "point p -3 0; point p2 3 0; symmetric p p2 x; line m 0 0 1 0; on p m; on p2 m; point g 0 0; on "
             "g m x; line l -3 0 0 1; on p l; perpendicular m l; point r -3 4; on r l; point r2 3 4; "
             "symmetric "
             "r r2 x; line lp 0 4 1 0; on r lp; on r2 lp; point h 0 4; on h lp x; line l2 3 0 0 1; on p2 l2; "
             "on r2 l2; parallel l2 l; parallel m lp; circle c 0 2 2; on g c; on h c; touch c m; *touch c lp",
         "prune on (c h|h c|c g|g c)"},
        {"the line through a point and an image, square to another already", pruning(coincidences),
         "points p0 q q2 r r2 r3 t; lines l0 l1 a1 a2 a3 m n u v; on p0 l0 l1 a1; on q l1 a2 m; on q2 l1 a3 "
         "n; "
         "symmetric q q2 a1; on r l0 m n; symmetric r r2 a2; symmetric r r3 a3; on r2 m u; on r3 n v; on t "
         "l0 "
         "u v; perpendicular m n; perpendicular u v; *perpendicular m u",
         "prune on (q m|m q)"},
        {"the crossing already on the centre line", pruning(equal_circles),
         "circle d 3 -1 1; " + crossed_circles + "*on o m", "prune on (o m|m o)"},
    });
}

// The finishing pass takes a partition directly, so these cases need no wrapper and no context.
TEST(MirroredFigures, FinishByPruningWhatMirroredPointsImply) {
    // Unlike the shared points figure, this pair has no line through it, so a case that needs one
    // must state it. The points lie at distance 3 from the axis, which the ellipses with a
    // half-axis of 3 and the tangents at -3 and 3 rely on.
    const std::string pair = axis + "point p -3 0; point q 3 0; symmetric p q x; ";
    // In the case with a second axis, n, m and j have slope 1, with y - x equal to 2, 0 and -2.
    // The point q (-1, 1) is on n and its image q2 (3, 1) is on j, so their midpoint r (1, 1) has
    // y - x = 0 and is on m without being told. In the spline case the flat points must be at the
    // same place, 0.5 on both; at 0.25 on t, neither bend states the other.
    check_rule_cases({
        {"the image on an ellipse centred on the axis and square to it", symmetry_finishing_pass,
         pair +
             "ellipse e 0 0 1 0 3 2; on p e; on q e; point o 0 0; concentric o e; on o x; *perpendicular e x",
         "prune on (q e|e q)"},
        // Mirrored across the ellipse's minor axis, a place at t goes to pi - t.
        {"the image pinned at the mirror image of the point's place", symmetry_finishing_pass,
         pair + "ellipse e 0 0 1 0 3 2; pin p e 3.141592653589793; point o 0 0; concentric o e; on o x; "
                "perpendicular e x; *pin q e 0 ~ pin q e 3.141592653589793",
         "prune on e q; prune parameter e q"},
        {"the image on a tangent circle mirrored about a parallel of the axis", symmetry_finishing_pass,
         pair + "line l 0 0 1 0; on p l; on q l; perpendicular l x; circle c -3 2 2; circle d 3 2 2; on p c; "
                "on q d; touch l c d; points o1 o2; concentric o1 c; concentric o2 d; line n -3 0 0 1; line "
                "n2 3 "
                "0 0 1; parallel n x; on o1 n; symmetric n n2 x; *on o2 n2",
         "prune on (o2 n2|n2 o2)"},
        {"a point of a line through the crossing on the axis, mirrored about a second axis",
         symmetry_finishing_pass,
         axis + "point p -2 0; point p2 2 0; symmetric p p2 x; line l 0 0 1 0; on p l; on p2 l; point o 0 0; "
                "on o "
                "l x; line m 0 0 1 1; on o m; line n -2 0 1 1; on p n; parallel n m; point q -1 1; on q n; "
                "point r "
                "1 1; on r m; line b 1 0 0 1; on r b; point q2 3 1; symmetric q q2 b; line k 0 1 1 0; on r "
                "k; on "
                "q k; perpendicular k b; line j 2 0 1 1; on p2 j; on q2 j; *parallel j m",
         "prune on (r m|m r)"},
        {"a point on a parallel through two pairs mirrored about lines through the first pair",
         symmetry_finishing_pass,
         "lines x l l1 l2 m1 m2 n n2; points p p2 q q2 r r2; symmetric p p2 x; on p l l1 m1; on p2 l l2 m2; "
         "symmetric q q2 l1; on q m1 n; on q2 m1 n2; symmetric r r2 l2; on r m2; on r2 m2 n; parallel n l; "
         "parallel n2 l; *on r n2",
         "prune on (r n2|n2 r)"},
        {"a mirrored tangent of an ellipse centred above the crossing", symmetry_finishing_pass,
         pair + "line l 0 0 1 0; on p l; on q l; point o 0 0; on o x l; ellipse e 0 5 1 0 3 2; point c 0 5; "
                "concentric c e; line m 0 0 0 1; on c m; on o m; line t -3 0 0 1; line t2 3 0 0 1; on p t; "
                "parallel t m; parallel t2 m; touch e t t2; *on q t2",
         "prune touch (e t2|t2 e)"},
        {"a point on the axis of lines mirrored through a mirrored pair", symmetry_finishing_pass,
         "line l 0 0 1 0; line m -2 0 0 1; perpendicular m l; point x0 -2 0; line b -2 0 1 1; on x0 l m b; "
         "point y 0 0; on y l; point y2 -4 0; symmetric y y2 m; line k 0 0 1 1; on y k; line k2 -4 0 1 1; "
         "symmetric k k2 b; parallel k b; parallel k2 k; *on y2 k2",
         "prune on (x0 b|b x0)"},
        {"the flat point of a spline that its mirror image has at the same place", symmetry_finishing_pass,
         axis + "point p0 -1 0; point p1 -2 1; point p2 -0.5 2; point p3 -1.5 3; point q0 1 0; point q1 2 1; "
                "point q2 0.5 2; point q3 1.5 3; flat_spline s 0.5 p0 p1 p2 p3; *flat_spline t 0.5 q0 q1 q2 "
                "q3 ~ flat_spline t 0.25 q0 q1 q2 q3; symmetric s t x",
         "prune bend s s"},
    });
}

// A point pinned at a place of an ellipse, and its mirror image pinned at a place of the ellipse's mirror
// image: only the mirror image of the first place holds both. A mirror takes the place at t to -t where it
// keeps the direction of the axes, as here.
TEST(MirroredFigures, AnImagePinnedOnAnEllipseHoldsOnlyAtTheMirroredPlace) {
    // The mirror lies along the long axis of a fixed ellipse, so the ellipse is its own image. The
    // points are drawn close to where places 0.5 and -0.5 put them: 6 cos 0.5 is about 5.27 and 3
    // sin 0.5 about 1.44. That starts the solver near the intended answer.
    const std::string about_its_axis = "line x 0 0 1 0 \n fix x \n ellipse e 0 0 1 0 6 3 \n fix e \n"
                                       "point p 5.2 1.4 \n point q 5.3 -1.5 \n symmetric s p q x \n";
    // Here e is fixed at (-6, 0) and f starts at (6, 0) with its direction reversed, as a mirror
    // about the vertical requires. Place 0.5 on e lies near (-0.74, 1.44), so p and q are drawn on
    // either side of the axis near that height.
    const std::string across_a_vertical_axis =
        "line x 0 -10 0 1 \n fix x \n ellipse e -6 0 1 0 6 3 \n fix e \n ellipse f 6 0 -1 0 6 3 \n"
        "symmetric t e f x \n point p -0.8 1.4 \n point q 0.8 1.5 \n symmetric s p q x";
    // The failing places include near misses of two kinds. On the first ellipse, 0.5 gives q the
    // place of p itself, above the axis. Adding pi gives the opposite point, near (-5.27, -1.44),
    // which has the right height but the wrong side.
    const struct {
        std::string sketch;
        const char* image_curve;
        double image_place;
        bool holds;
    } cases[] = {
        {about_its_axis, "e", -0.5, true},
        {about_its_axis, "e", 0.5, false},
        {about_its_axis, "e", 0.5 + pi, false},
        // The same ellipse again, made one with it.
        {about_its_axis + "ellipse f 0 0 1 0 6 3 \n coincident k e f \n symmetric t e f x", "f", -0.5, true},
        {about_its_axis + "ellipse f 0 0 1 0 6 3 \n coincident k e f \n symmetric t e f x", "f", 0.5 + pi,
         false},
        // A second ellipse across a vertical axis.
        {across_a_vertical_axis, "f", -0.5, true},
        {across_a_vertical_axis, "f", 0.5, false},
    };
    // A new host is built for every case, so no fixed parameter or solved position carries over to
    // the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sketch + " on " + c.image_curve + " at " + std::to_string(c.image_place));
        host h(c.sketch);
        // Both tuples must deduce to the same type for the braced list to form a range, so
        // image_curve is a plain character pointer like the literals beside it. The point p is
        // always pinned at 0.5 on e, and only the pin of q varies.
        for (const auto& [point, curve, place] :
             {std::tuple{"p", "e", 0.5}, std::tuple{"q", c.image_curve, c.image_place}}) {
            // The names on_p and on_q are needed again: the status of on_q is what a failing case
            // looks at.
            const std::string name = std::string("on_") + point;
            h.constrain(name, RKN_COINCIDENT, {point, curve}, 0, at_parameter(h, curve, place));
            // The incidence alone lets a point slide along its curve, with its parameter as an
            // unknown. Taking the node of that parameter and fixing it turns the place into a
            // given. Without that, the points could move to matching places and the failing cases
            // would solve.
            p_node* fixed = h.solver().parameter_node(
                &h.add_item({.name = name + "_at"}, sketch::role::variable), h.g(curve), h.d(name));
            // A null node ends the whole test here, before it is passed to fix.
            ASSERT_TRUE(fixed);
            h.solver().fix(fixed);
        }
        // Evaluation comes after both places are fixed, so the solver sees the two pins and the
        // mirror together.
        h.run("evaluate");
        if (!c.holds) {
            // When the places contradict the mirror, only the incidence of q is required to be
            // unsolved. The positions mean nothing then, so the checks below are skipped.
            EXPECT_NE(h.status("on_q"), "D_SOLVED");
            continue;
        }
        EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
        // The expected image is worked out from where p was actually solved, so the check tests
        // the mirror itself and not a rounded position.
        const vec2 place = h.at("p");
        // The test for e must stay first: the sketch with only that ellipse has no f, and the
        // short circuit keeps it from being looked up. An f centred at x = 0 is the copy made one
        // with e, so the mirror is horizontal and y changes sign. Otherwise f lies across the
        // vertical axis and x changes sign. Comparing through std::string compares the text and
        // not the pointers.
        EXPECT_TRUE(lies_at(h.at("q"),
                            c.image_curve == std::string("e") || h.at("f").x == 0 ? vec2{place.x, -place.y}
                                                                                  : vec2{-place.x, place.y},
                            1e-9));
    }
}

// Only the internal constraint list is handed to the driver, so these figures exercise its rules
// on that list alone.
void member_rules(partition& p) { symmetry_structure_sub_driver(p.internal_constraint_list); }

TEST(MirroredFigures, PruneWhatTheMembersOfASymmetryImply) {
    // Several cases place a circle or a tangent by this distance of 3, so moving the points means
    // moving those as well.
    const std::string pair = axis + "point p -3 0; point q 3 0; symmetric p q x; ";
    // The concentric circles show the arithmetic: c at (-5, 0) with radius 2 touches t at -3,
    // where p is, and e with radius 8 about the same centre reaches -5 + 8 = 3, where t2 touches
    // it at q. In the pattern case, the shift runs along a parallel of the axis, so (-3, 0) and
    // (3, 0) move to (-3, 2) and (3, 2) and remain mirrored.
    check_rule_cases({
        {"a line through mirrored fixed points", member_rules,
         "line x 0 0 0 1; fix x; line l -2 0 0 1; line m 2 0 0 1; symmetric l m x; point a -2 0; *point b 2 "
         "0 ~ "
         "point b 3 0; fix a b; on a l; on b m",
         "prune on (a l|l a)"},
        {"a parallel of the axis touching a circle centred on it", member_rules,
         pair + "line t 3 0 0 1; parallel t x; on q t; circle c 0 0 3; point o 0 0; concentric o c; line m 0 "
                "0 1 "
                "0; on p m; on o m; perpendicular m t; on p c; touch t c; *on o x",
         "prune touch (t c|c t)"},
        {"the mirror of a length copied across the axis", member_rules,
         axis +
             "point p -1 0; point q -2 1; point p2 1 0; point q2 2 1; point r -3 0; point r2 -4 1; point s 3 "
             "0; point s2 4 1; symmetric p p2 x; symmetric q q2 x; symmetric r s x; *symmetric r2 s2 x; "
             "equal_distance p q r r2; equal_distance p2 q2 s s2",
         "prune span p2 q2; prune span s s2"},
        {"a tangency of the image of a spline in another set", member_rules,
         axis +
             "point a -1 0; point b -2 2; point c -1 4; spline s 2 a b c; point d 1 0; point e 2 2; point f "
             "1 4; spline t 2 d e f; scalable_set l a b c s; scalable_set r d e f t; on a s; on c s; on d t; "
             "on f t; symmetric a "
             "d x; symmetric c f x; line u -1.5 0 0 1; line u2 1.5 0 0 1; touch s u; touch t u2; *symmetric "
             "u "
             "u2 x",
         "prune touch (t u2|u2 t)"},
        {"a tangency of the image of a spline in another rigid set, at frozen ends", member_rules,
         axis +
             "point a -1 0; point b -2 2; point c -1 4; spline s 2 a b c; point d 1 0; point e 2 2; point f "
             "1 4; spline t 2 d e f; *set l a b c s ~ set l a b c s d e f t; *set r d e f t; freeze a c d f; "
             "on a s; on c s; on d t; on f t; symmetric a d x; symmetric c f x; line u -1.5 0 0 1; line u2 "
             "1.5 0 0 1; touch s u; touch t u2; symmetric u u2 x",
         "prune touch (t u2|u2 t)"},
        {"a tangency of the axis to circles round which mirrored pairs of lines touch", member_rules,
         "line a 0 0 0 1; line l -2 0 0 1; line l2 2 0 0 1; parallel l l2; symmetric l l2 a; circle c 0 0 2; "
         "circle c2 0 0 2; circle c3 0 0 1; concentric c c2; concentric c c3; touch c l; touch c2 l2; touch "
         "c3 a; "
         "line n 0 2 1 0; line n2 0 -2 1 0; line b 0 0 1 0; parallel n n2; symmetric n n2 b; touch c n; "
         "touch n2 "
         "c2; *touch b c3",
         "prune touch (a c3|c3 a)"},
        {"the crossing's image about a second axis", member_rules,
         "lines a l l2 k b; point o 0 0; on o l l2; symmetric l l2 a; symmetric l2 k b; perpendicular a k; "
         "point "
         "y 1 1; symmetric o y b; on y k; *perpendicular b l",
         "prune on (y k|k y)"},
        {"the centre of a circle touching the image of a parallel of the axis", member_rules,
         "line a 0 0 0 1; line l -2 0 0 1; parallel l a; line l2 2 0 0 1; symmetric l l2 a; point x0 -2 0; "
         "point "
         "x1 2 0; symmetric x0 x1 a; on x0 l; on x1 l2; circle c -3 0 1; touch c l; on x0 c; point o -3 0; "
         "concentric o c; line k 0 "
         "0 1 0; on o k; perpendicular k a; circle c2 3 0 1; touch c2 l2; on x1 c2; point o2 3 0; concentric "
         "o2 "
         "c2; *on o2 k",
         "prune on (o2 k|k o2)"},
        {"the pair that a pattern along the axis copies", member_rules,
         pair +
             "line m 0 0 1 0; perpendicular m x; on p m; line g 0 0 0 1; parallel g x; pattern t g; point r "
             "-3 2; point s 3 2; patterned p r t 1; patterned q s t 1; *symmetric r s x",
         "prune symmetric (r s|s r)"},
        {"the image on a concentric circle of a mirrored tangent", member_rules,
         pair +
             "line t -3 0 0 1; line t2 3 0 0 1; symmetric t t2 x; parallel t t2; on p t; circle c -5 0 2; on "
             "p c; touch t c; on q t2; circle e -5 0 8; concentric c e; on q e; *touch t2 e",
         "prune on (q e|e q)"},
    });
}

// An incidence that the cascade has taken out as implied may have been implied by the very tangency in
// question, so only a curve that touches the circle where the point stands on it still places the point.
TEST(MirroredFigures, PruneATangencyOnTheAxisWhereACurveTouchesTheCircleAtThePoint) {
    // The circle has radius 3 about the origin, so t at 3 touches it at q, and p at -3 is the
    // point opposite. The centre is stated to be on the axis here, and the incidence of p with the
    // circle is stated too, so that the loop can take it out.
    const std::string pair = axis +
                             "point p -3 0; point q 3 0; symmetric p q x; line t 3 0 0 1; parallel t x; "
                             "on q t; circle c 0 0 3; point o 0 0; concentric o c; on o x; line m 0 0 1 0; "
                             "on p m; on o m; perpendicular m t; touch t c; on p c; ";
    // The list names the curves whose incidence with p is removed before the rules run. The spline
    // case removes two, which leaves the spline's own control point and the tangency at its start
    // to tie p to the curve and the circle.
    const struct {
        const char* name;
        std::string statements;
        std::vector<std::string> taken_out;
    } cases[] = {
        {"an ellipse",
         pair + "ellipse k -5 0 0 1 4 2; pin p k 0.5; *pin_tangent c k 0.5 ~ pin_tangent c k 0.3",
         {"c"}},
        {"a spline that the point drives, its incidence taken out too",
         pair +
             "point r -3 2; point s -5 4; *spline k 2 p r s ~ spline k 2 o r s; pin p k 0; pin_tangent c k 0",
         {"c", "k"}},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.name);
        // A figure is built for either variant, because the prunes below change it for good.
        for (const drawn variant : {drawn::complete, drawn::near_miss}) {
            figure f(one.statements, variant);
            // Taking the incidences out first puts the figure in the state the cascade would
            // leave. It has to happen before changes_by, which then reports only what the rules
            // themselves do.
            for (const std::string& holder : one.taken_out)
                prune(find_coincident_in_cluster(f["p"], f[holder]));
            // The near misses move the tangency away from p: to place 0.3 on the ellipse while p
            // is at 0.5, or to a spline that starts at o. Nothing then puts p on the circle, so
            // the tangency has to stay.
            EXPECT_EQ(f.changes_by(member_rules), variant == drawn::complete
                                                      ? std::vector<std::string>{"prune touch c t"}
                                                      : std::vector<std::string>{});
        }
    }
}

// A symmetry of points says two things: that the join is square to the axis, and that the axis
// lies halfway. Pruning takes out both, undirect takes out the first and unplace the second, so
// the expected verb tells how much the rest of the figure already implies.
TEST(MirroredFigures, TakeOutWhatFixedGeometryAndOtherMirrorsStateOfAPointPair) {
    // The axis is fixed here, unlike in the figures above, because the cases depend on fixed
    // geometry reaching a point through the mirror.
    const std::string fixed_axis = "line x 0 0 0 1; fix x; ";
    // The points a, b and d lie on a circle of radius 2 about z, at 0, 120 and 240 degrees, and
    // the axes through z at 60, 0 and 120 degrees exchange them in pairs. A circle centred on
    // every axis passes through the pair it mirrors; c2 at (1, 0) is 2.646 from b, so m2 is at
    // 3.646. The last incidence, of m3 with c3, is left for the case to add as its deciding
    // statement.
    const std::string triangle =
        "point z 0 0; line x1 0 0 0.5 0.866; line x2 0 0 1 0; line x3 0 0 -0.5 0.866; on z x1 x2 x3; point a "
        "2 0; "
        "point b -1 1.732; point d -1 -1.732; symmetric a b x1; symmetric b d x2; symmetric a d x3; line la "
        "0 0 "
        "1 0; line lb 0 0 -0.5 0.866; line ld 0 0 -0.5 -0.866; on a la; on z la; on b lb; on z lb; on d ld; "
        "on z "
        "ld; symmetric la lb x1; symmetric lb ld x2; symmetric la ld x3; circle c1 0.5 0.866 1.732; point o1 "
        "0.5 "
        "0.866; concentric o1 c1; on o1 x1; on a c1; on b c1; point m1 1.366 2.366; on m1 x1; on m1 c1; "
        "circle c2 "
        "1 0 2.646; point o2 1 0; concentric o2 c2; on o2 x2; on b c2; on d c2; point m2 3.646 0; on m2 x2; "
        "on m2 "
        "c2; circle c3 -0.75 1.299 3.04; point o3 -0.75 1.299; concentric o3 c3; on o3 x3; on a c3; on d c3; "
        "point m3 -2.27 3.932; on m3 x3; ";
    // Incidences inside a rigid set stay for the rules only where the host froze an end.
    const std::string rigid_sets =
        "line x 0 0 0 1; point a -3 0; point b 3 0; line l1 -3 0 1 1; line l2 -3 0 1 -1; line v1 3 0 -1 1; "
        "line v2 3 0 1 1; set sa a l1 l2; on a l1 l2; on b v1 v2; freeze a b; symmetric l1 v1 x; "
        "symmetric a b x; ";
    // For the fixed lines, q at (0, 2) is 3 from r at -3 and from s at 3, so the mirror already
    // puts b on s; with s at 4 that fails. In the chain cases, a at -3 goes to b at 3 about x, and
    // then to c at 2 * 5 - 3 = 7 about k. The second chain breaks when c is drawn at height 5,
    // since a and c are then no longer on one perpendicular of the axes.
    check_rule_cases({
        {"a point on a line whose mirrored direction reaches a fixed image", point_symmetry_pass,
         fixed_axis +
             "point a -3 0; point b 3 0; symmetric a b x; line l 0 0 1 0; perpendicular l x; on b l; "
             "point p 5 0; point q -5 0; symmetric p q x; on p l; *fix a q ~ fix a",
         "prune on (b l|l b|p l|l p)"},
        {"a fixed line as far from the crossing on the axis as its mirror", point_symmetry_pass,
         fixed_axis +
             "point a -3 2; point b 3 2; symmetric a b x; line l1 0 2 1 0; perpendicular l1 x; on a l1; "
             "on b l1; point q 0 2; on q l1 x; line r -3 0 0 1; *line s 3 0 0 1 ~ line s 4 0 0 1; fix q "
             "r s; line g 0 0 0 1; parallel r g; parallel g s; on a r; on b s",
         "prune on (b s|s b)"},
        {"the direction of a pair whose images across a perpendicular are fixed", point_symmetry_pass,
         fixed_axis +
             "point a -3 2; point b 3 2; symmetric a b x; line k1 0 0 1 0; point a2 -3 -2; point b2 3 "
             "-2; fix a2 b2; symmetric a a2 k1; symmetric b b2 k1; *perpendicular k1 x",
         "undirect symmetric (a b|b a)"},
        {"the direction of a pair that a chain of parallel mirrors carries", point_symmetry_pass,
         fixed_axis + "point a -3 2; point b 3 2; point c 7 2; fix a c; line k 5 0 0 1; symmetric a b x; "
                      "symmetric b c k; *parallel k x",
         "undirect symmetric . ."},
        {"the direction of a pair that a chain of parallel mirrors carries from its perpendicular",
         point_symmetry_pass,
         fixed_axis + "point a -3 2; point b 3 2; *point c 7 2 ~ point c 7 5; fix a c; line k 5 0 0 1; "
                      "parallel k x; symmetric a b x; symmetric b c k",
         "undirect symmetric . ."},
        {"a pair at the crossings of lines mirrored from one rigid set into another", point_symmetry_pass,
         rigid_sets + "symmetric l2 v2 x; *set sb b v1 v2 ~ scalable_set sb b v1 v2",
         "prune symmetric (a b|b a)"},
        {"the place of a line mirrored from one rigid set into another through the pair", point_symmetry_pass,
         rigid_sets + "*set sb b v1 v2 ~ scalable_set sb b v1 v2", "unplace symmetric (l1 v1|v1 l1)"},
        {"three points mirrored about three concurrent axes", symmetric_point_triangle_pass,
         triangle + "*on m3 c3",
         "prune on (d ld|ld d|b lb|lb b|a la|la a); prune symmetric . .; prune symmetric . .; prune "
         "symmetric . ."},
    });
}

// The fixed a and c are mirrored into b about parallel axes. A parallel of the axes through a, mirrored about
// both, passes through c and so places k: the pair b c says nothing more. Without it, only its direction.
TEST(MirroredFigures, PruneAPairWhoseChainOfParallelMirrorsCarriesALineThroughEachEnd) {
    // The lines follow the points: e1 at -3 goes to e2 at 3 and then to e3 at 7. With c on e3 the
    // last mirror is settled by 3 + 7 = 2 * 5, which puts k at 5 without the pair b c.
    const std::string chain =
        "line x 0 0 0 1; fix x; point a -3 2; point b 3 2; point c 7 2; fix a c; line k 5 0 0 1; "
        "parallel k x; symmetric a b x; symmetric b c k; line e1 -3 0 0 1; line e2 3 0 0 1; "
        "line e3 7 0 0 1; parallel e1 x; parallel e2 x; parallel e3 x; on a e1; symmetric e1 e2 x; "
        "symmetric e2 e3 k; *on c e3";
    using changes = std::vector<std::string>;
    // The ends are given in one exact order, because the changes are compared as plain strings
    // here and not as patterns.
    EXPECT_EQ(figure(chain).changes_by(point_symmetry_pass), changes{"prune symmetric b c"});
    // Without the incidence nothing but the pair b c puts k halfway between them, so that part of
    // the symmetry must stay.
    EXPECT_EQ(figure(chain, drawn::near_miss).changes_by(point_symmetry_pass),
              changes{"undirect symmetric b c"});
}

TEST(MirroredFigures, PlaceMirrorsOfParallelsOnAScale) {
    // On parallel lines a mirror is an equation of positions, with twice the axis equal to the sum
    // of the pair. From l + m = 2x, x + y = 2m and m + z = 2y follows l + z = 2m, so the fourth
    // mirror repeats the others; the drawn places -1, 0, 1, 2 and 3 agree. Directions work the
    // same way up to half a turn: mirroring x at 90 degrees about m at 135 gives 180, which is y
    // at 0.
    check_rule_cases({
        {"an image where the mirrors put it", mirror_position_sequences_pass,
         "line l -1 0 0 1; line x 0 0 0 1; line m 1 0 0 1; line y 2 0 0 1; line z 3 0 0 1; symmetric l m x; "
         "symmetric x y m; symmetric m z y; *symmetric l z m",
         "prune symmetric . ."},
        // Lines that mirror each other both ways can only lie on one another.
        {"an image on the wrong side", mirror_position_sequences_pass,
         "line l 0 0 0 1; line x 0 0 0 1; line m 0 0 0 1; symmetric l m x; *symmetric l x m",
         "unplace symmetric l x"},
        {"two right angles a period apart", mirror_direction_sequences_pass,
         "line x 0 0 0 1; line l 0 0 1 1; line m 0 0 -1 1; symmetric l m x; perpendicular l m; line y 0 0 1 "
         "0; "
         "symmetric x y m; *perpendicular x y",
         "undirect symmetric . ."},
    });
    // A second image a period away repeats the first.
    EXPECT_EQ(figure("line l 0 0 0 1; line x 0 0 0 1; line m 0 0 0 1; symmetric l m x; symmetric l x m; "
                     "symmetric m x l")
                  .changes_by(mirror_position_sequences_pass),
              (std::vector<std::string>{"prune symmetric m x", "unplace symmetric l x"}));
}

// The cascade's own symmetries are the ones a cycle gives up; the host's stay. This one closes the cycle of
// the two points that have a single mirror each, about the axis of the symmetry between lines, if there is
// one.
void cycles_with_an_implied_mirror(partition& p) {
    // Points with a single mirror are the open ends of a chain. In a chain p2, p1, p3 the middle
    // point has two mirrors and drops out, which leaves p2 and p3.
    std::vector<g_node*> ends;
    for (g_node* point : nodes_of(p.unknown_list, kinds::point))
        if (mirror_links(point).size() == 1) ends.push_back(point);
    g_node* axis = nullptr;
    const typed_constraints axis_edges = constraints_of(p.internal_constraint_list, d_type::symmetry_axis);
    // If several symmetries pair lines, the last one found supplies the axis.
    for (d_node* edge : axis_edges)
        if (symmetry(edge).first.is_line()) axis = &symmetry(edge).axis;
    // Nothing is stated unless the chain has exactly two open ends and an axis to join them about.
    // The limit of three symmetries fits the figures used here, two mirrors of points and one of
    // lines; a partition with more is left as it is.
    if (ends.size() != 2 || !axis || axis_edges.size() > 3) return;
    // The context takes the internal list so that the stated mirror counts as the cascade's own,
    // which is the kind the pass may give up.
    rule_context rule(p.internal_constraint_list);
    rule.state(d_type::symmetric, ends[0], ends[1], axis);
    // The pass must run after the mirror is stated, since before that the chain is open and there
    // is no cycle to find.
    symmetry_cycles_pass(p);
}

TEST(MirroredFigures, PruneASymmetryOfEachCycle) {
    // Any of the three mirrors may be the one given up, so the expected text names no ends. In the
    // second case, a parallel to b and b parallel to c make all three lines parallel; without the
    // second statement c may turn, and the cycle implies nothing.
    check_rule_cases({
        {"three parallels mirrored round", symmetry_cycles_pass,
         "line a 0 0 0 1; line b 2 0 0 1; line c 4 0 0 1; parallel a b; parallel b c; lines x1 x2 x3; "
         "symmetric "
         "a b x1; symmetric b c x2; *symmetric c a x3",
         "prune symmetric . ."},
        {"three lines mirrored round, but parallel only while the third pair is", symmetry_cycles_pass,
         "line a 0 0 0 1; line b 2 0 0 1; line c 4 0 0 1; parallel a b; lines x1 x2 x3; symmetric a b x1; "
         "symmetric b c x2; symmetric c a x3; *parallel b c",
         "prune symmetric . ."},
    });
}

TEST(MirroredFigures, GiveUpTheCascadesOwnSymmetryOfACycleWhoseAxesAreTied) {
    // The starred statement mirrors the axes x1 and x3 about x2, the axis that the added mirror
    // uses. The near miss pairs x1 with the unrelated y instead, so x3 is no longer tied to the
    // others, though x2 is still found as the axis.
    const std::string cycle = "lines x1 x2 x3 y; points p1 p2 p3; symmetric p1 p2 x1; symmetric p3 p1 x3; "
                              "*symmetric x1 x3 x2 ~ symmetric x1 y x2";
    const std::vector<std::string> implied = {"add symmetric p2 p3"};
    // The mirror is added in both variants, so the expected changes of the complete figure are
    // those of the near miss with the prune after them.
    std::vector<std::string> pruned = implied;
    pruned.push_back("prune symmetric p2 p3");
    EXPECT_EQ(figure(cycle).changes_by(cycles_with_an_implied_mirror), pruned);
    EXPECT_EQ(figure(cycle, drawn::near_miss).changes_by(cycles_with_an_implied_mirror), implied);
}

// A cycle may pass from a point to its twin, the two being one place.
TEST(MirroredFigures, GiveUpTheCascadesOwnMirrorOfACycleThroughTwinPoints) {
    // The chain is broken at p1: one mirror ends on p1 and the other on t1. Only the incidence of
    // the two joins them into one place.
    figure f("lines x1 x2 x3; points p1 t1 p2 p3; on p1 t1; symmetric p1 p2 x1; symmetric p3 t1 x3; "
             "symmetric x1 x3 x2");
    // The ends and the axis are named directly, because p1 and t1 have one mirror each as well,
    // and the search for open ends would find four points.
    const auto mirrored_again = [&](partition& p) {
        rule_context rule(p.internal_constraint_list);
        rule.state(d_type::symmetric, &f["p2"], &f["p3"], &f["x2"]);
        symmetry_cycles_pass(p);
    };
    // The extra parentheses keep the comma in the braced list from being read as another macro
    // argument.
    EXPECT_EQ(f.changes_by(mirrored_again),
              (std::vector<std::string>{"add symmetric p2 p3", "prune symmetric p2 p3"}));
}

// The cascade's own mirror closes no cycle that gives it up: about axes tied to the other but on a cycle of
// two nodes only, or on a longer cycle whose axes nothing but angles joins.
TEST(MirroredFigures, KeepTheCascadesOwnMirrorWhereNoCycleImpliesIt) {
    // In the first case the second axis y is tied to x by an incidence, but the mirrors run only
    // between p and q. In the second the cycle has three points, while only angles of 30 and 20
    // degrees join its axes.
    const struct {
        const char* statements;
        const char *a, *b, *axis;
    } cases[] = {
        {"points p q; lines x y; symmetric p q x; on x y", "p", "q", "y"},
        {"lines x1 x2 x3; points p1 p2 p3; symmetric p1 p2 x1; symmetric p3 p1 x3; angle x1 x2 30; "
         "angle x2 x3 20",
         "p2", "p3", "x2"},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.statements);
        // The figure is rebuilt for every case because stating the mirror changes it.
        figure f(one.statements);
        const auto mirrored_again = [&](partition& p) {
            rule_context rule(p.internal_constraint_list);
            rule.state(d_type::symmetric, &f[one.a], &f[one.b], &f[one.axis]);
            symmetry_cycles_pass(p);
        };
        // The added mirror must be the only change: a prune after it would mean that the pass had
        // found a cycle where there is none.
        EXPECT_EQ(f.changes_by(mirrored_again),
                  std::vector<std::string>{std::string("add symmetric ") + one.a + " " + one.b});
    }
}

TEST(MirroredFigures, FollowALongChainOfMirrorsOnASmallStack) {
    // The number has to be large enough that a walk using a stack frame or more per mirror would
    // run out of the small stack. Lowering it could let a recursive walk pass unnoticed.
    constexpr int mirrors = 5000;
    std::string chain = "point p0 0 0; line a0 0.5 0 0 1; ";
    // Point i is at x = i and axis i at i + 0.5, so axis i - 1 lies halfway between points i - 1
    // and i; for i = 3 that is 2.5, between 2 and 3. The first point and axis are written before
    // the loop because the first turn refers to them.
    for (int i = 1; i <= mirrors; ++i) {
        const std::string at = std::to_string(i), before = std::to_string(i - 1);
        // Every axis is stated parallel to a0 and not to the one before it, so the mirrors form
        // the long chain and the parallels do not.
        chain += "point p" + at + " " + at + " 0; line a" + at + " " + at + ".5 0 0 1; parallel a" + at +
                 " a0; symmetric p" + before + " p" + at + " a" + before + "; ";
    }
    // Only the last point is put on h, so h can be reached from p0 only by following all the
    // mirrors.
    chain += "line h 0 0 1 0; perpendicular h a0; on p" + std::to_string(mirrors) + " h";
    // The figure is built on the ordinary stack, so that only the walks and passes are held to the
    // small one.
    figure f(chain);
    on_small_stack([&] {
        const link_list orbit = axis_parallel_orbit(f["p0"]);
        // The size is asserted first, since the next check reads the first element. A failure here
        // returns from the lambda only and skips the passes below.
        ASSERT_EQ(orbit.size(), 1u);
        EXPECT_EQ(orbit[0].to, &f["h"]);
        // No result is checked for these passes. The test is that they come to an end on the small
        // stack with a chain of this length.
        symmetry_cycles_pass(f.part());
        symmetry_finishing_pass(f.part());
        point_symmetry_pass(f.part());
    });
}

} // namespace
} // namespace rkn::test
