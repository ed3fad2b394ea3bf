/*
 * Runs the symmetry rules on small drawn figures and compares the changes they make to the
 * constraint graph with the expected ones. Adapters turn a rule or pass into a function over a
 * partition: some build a rule context and walk the symmetries, edges or circles, others call a
 * pass directly. Shared strings draw a vertical axis x with mirrored points, lines, circles or
 * splines, and cases append what sets a rule off. Changes are written as short texts such as "add
 * on m x", where a pattern like "[mn]" admits either name. The last test checks how steps along a
 * pattern are added up and clusters joined.
 */
#include "cascade/match/cluster_index.h"
#include "cascade/symmetry/image_walks.h"
#include "cascade/symmetry/implying/rules.h"
#include "cascade/symmetry/pruning/passes.h"
#include "cascade/symmetry/symmetry_steps.h"
#include "kinds/patterns/pattern_node.h"
#include "support/figure.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

// The returned function holds a copy of the plain function pointer, so it stays usable after this
// call. Each run makes its own rule context, walks the list that the context offers through
// implied(), and hands the same context to the rule for whatever it states.
std::function<void(partition&)> on_each(void (*each)(const symmetry&, rule_context&)) {
    return [each](partition& p) {
        rule_context rule(p.internal_constraint_list);
        for_each_symmetry(rule.implied(), symmetries::attached,
                          [&](const symmetry& pair) { each(pair, rule); });
    };
}
void driver(partition& p) {
    // The sub-driver runs inside the loop's condition and its answer decides whether to go round
    // again, so a conclusion of one round can feed the next. The bound of ten ends the run even if
    // the rules keep reporting work.
    for (int round = 0; round < 10 && symmetry_sub_driver(p);) ++round;
}
void own_images(partition& p) {
    for (d_node* edge : constraints_of(p.internal_constraint_list, d_type::symmetry_member)) {
        if (edge->is_attached()) self_mirrored_member_rule(*edge, p.internal_constraint_list);
        // The first rule can drop the very symmetry this edge belongs to: p on x makes p and q the
        // same, and their symmetry goes. Attachment is therefore asked again and not carried over
        // from the line above.
        if (edge->is_attached()) perpendicular_lines_through_pair_rule(*edge, p.internal_constraint_list);
    }
}
void composed(partition& p) {
    rule_context rule(p.internal_constraint_list);
    // One collection of axes serves the whole walk. Declared inside the callback, it would start
    // empty at every symmetry, and what one pair left in it would be lost to the next.
    axis_mirrors further_axes;
    for_each_symmetry(rule.implied(), symmetries::attached,
                      [&](const symmetry& pair) { composed_symmetry_rule(pair, further_axes, rule); });
}
void images(partition& p) {
    constraint_ring none;
    mirrored_constraint_pass(p, none);
}

void point_positions(partition& p) {
    duplicated_position_parts_pass(p.internal_constraint_list, member_shapes::points_and_circles);
}
void curve_positions(partition& p) {
    duplicated_position_parts_pass(p.internal_constraint_list, member_shapes::curves);
}

// x runs through the origin along (0, 1), so the image of (a, b) is (-a, b). The strings below
// build on this one and on each other; strings at namespace scope in one source file are
// initialised in the order they are written, so a string must stand below those it uses. Each ends
// in "; " so that another statement can follow.
const std::string axis = "line x 0 0 0 1; ";
// Both points are 5 from the origin, because 3 * 3 + 4 * 4 = 25. A circle of radius 5 through them
// thus has its centre at the origin, on x.
const std::string points = axis + "point p -3 4; point q 3 4; symmetric p q x; ";
// The lines cross at (0, 7) on x with slopes 1 and -1. At height 4 they pass through (-3, 4) and
// (3, 4), the places of p and q, so a case that draws both can put p on l and q on m.
const std::string lines = axis + "line l 0 7 1 1; line m 0 7 -1 1; symmetric l m x; ";
// The centres are 6 apart and the radii add up to 3 + 3 = 6, so the circles touch each other at
// the origin and both touch x there. Cases that add such a contact agree with the drawing.
const std::string circles = axis + "circle c -3 0 3; circle d 3 0 3; symmetric c d x; ";
// The four corners (-3, 4), (3, 4), (-3, -4) and (3, -4) carry three of a rectangle's four
// symmetries. The fourth, r onto s about x, follows from these and is left out so that a case can
// add it as the redundant one.
const std::string corners =
    points +
    "line y 0 0 1 0; perpendicular x y; point r -3 -4; point s 3 -4; symmetric p r y; symmetric q s y; ";

// Splines on a, b and c, mirrored about x onto splines on d, e and f.
const std::string mirrored_splines =
    axis +
    "point a -3 0; point b -1 2; point c -2 4; point d 3 0; point e 1 2; point f 2 4; symmetric a d x; "
    "symmetric b e x; symmetric c f x; flat_spline s 0.5 a b c; flat_spline t 0.5 d e f; symmetric s t x; ";

TEST(SymmetryRules, FindGeometryThatIsItsOwnImage) {
    // Some drawings are deliberately inexact, so that the expected change must come from the
    // constraints: the first circle is centred at (0.2, 0), off the axis it is then put on.
    // Mirrored lines that are also parallel run either along x or across it, and the drawing
    // decides which. Direction (0.5, 0.866) is 30 degrees from x and gives "parallel l x"; (0.866,
    // 0.5) is 60 degrees from x, so the lines are taken as square to it, where a line is its own
    // image and l and m become one.
    check_rule_cases({
        {"a circle through both points", driver, points + "circle c 0.2 0 5; on p c; *on q c",
         "add concentric c new; add on new x"},
        {"a line through both points", driver, points + "line k 0 4 1 0; on p k; *on q k",
         "add perpendicular k x"},
        {"the crossing of the lines", driver, lines + "point o 0 7; on o l; *on o m", "add on o x"},
        {"a circle between the lines", driver, lines + "*circle c 0.1 10 2 ~ circle c 3 7 2; touch c l m",
         "add concentric c new; add on new x"},
        {"an outer tangent of the circles", driver,
         circles + "*line t 0 3 1 0 ~ line t 0 0 0.2 1; touch t c d", "add perpendicular t x"},
        {"parallel images near the axis's direction", driver,
         axis + "line l -2 0 0.5 0.866; line m 2 0 0.5 0.866; symmetric l m x; *parallel l m",
         "add parallel l x"},
        {"parallel images across it", driver,
         axis + "line l 0 0 0.866 0.5; line m 0 0.1 0.866 0.5; symmetric l m x; *parallel l m",
         "add same l m; add perpendicular l x; drop symmetric l m"},
        {"concentric images", degenerate_symmetry_step, circles + "*concentric c d",
         "add same c d; drop symmetric c d; add concentric [cd] new; add on new x"},
        {"a member on the axis", own_images, points + "*on p x", "add same p q; drop symmetric p q"},
        {"a member along the axis", own_images, lines + "*parallel l x", "add parallel m x"},
        {"two perpendiculars through the members", own_images,
         points + "lines k n; on p k; on q n; perpendicular k x; *perpendicular n x", "add same k n"},
    });
}

// The second member edge of a symmetry takes the first's answer that neither member is its own image, while
// the graph stands as it was.
TEST(SymmetryRules, OwnImagesAreWhatEachMemberEdgeFindsAlone) {
    // The answers go into the caller's vector by reference, which therefore has to outlive the
    // returned function. The flag keep is copied.
    const auto own_images_keeping = [](bool keep, std::vector<bool>& answers) {
        return [keep, &answers](partition& p) {
            // Made afresh in each run, so nothing remembered from one figure reaches the next. A
            // null pointer in its place makes each edge work out its answer alone.
            unmirrored_members last;
            for (d_node* edge : constraints_of(p.internal_constraint_list, d_type::symmetry_member))
                if (edge->is_attached())
                    answers.push_back(
                        self_mirrored_member_rule(*edge, p.internal_constraint_list, keep ? &last : nullptr));
        };
    };
    const std::string pairs = points + "point r -5 1; point s 5 1; symmetric r s x; ";
    // The added statement is put on the first member of a pair in some figures and on the second
    // in others. Either edge may therefore be the one whose member is its own image, and a
    // remembered "neither" must not hide that from the other edge.
    for (const std::string& statements : {
             points,
             points + "on p x",
             points + "on q x",
             lines,
             lines + "parallel l x",
             lines + "parallel m x",
             circles,
             circles + "concentric c d",
             corners,
             corners + "on r y",
             pairs + "on p x",
             pairs + "on q x",
             pairs + "on r x",
             pairs + "on s x",
         }) {
        std::vector<bool> alone, kept;
        const std::vector<std::string> each = figure(statements).changes_by(own_images_keeping(false, alone));
        // Each run gets a figure of its own, since the rule changes the graph it works on. This
        // call also fills kept, so it has to come before the comparison of the answers.
        EXPECT_EQ(figure(statements).changes_by(own_images_keeping(true, kept)), each) << statements;
        EXPECT_EQ(kept, alone) << statements;
    }
}

TEST(SymmetryRules, SettleGeometryWithTwoImages) {
    // Fixed points settle where their axis really lies, however it is drawn. With a at (-3, 1) and
    // b at (3, 1) the axis must be the upright line at 0, though x is drawn at 0.5 and leaning
    // along (0.1, 1). A fixed upright line is then parallel to it and a fixed level one
    // perpendicular, while the near miss along (1, 1) is neither. In the last case both fixed
    // pairs have their middle at 0; moving s to 2 shifts the second middle to 0.5, and the axes no
    // longer agree.
    check_rule_cases({
        {"two images in one axis", anchored_pairs_axis_step, points + "points r; *symmetric p r x",
         "add same q r; drop symmetric p [qr]"},
        {"one image in two parallels", driver, points + "line y 0.1 0 0 1; parallel x y; *symmetric p q y",
         "add same x y"},
        {"circles that touch", anchored_pairs_axis_step, circles + "*touch c d", "add touch [cd] x"},
        {"an axis between fixed points along a fixed line", anchored_pairs_axis_step,
         "point a -3 1; point b 3 1; fix a b; line x 0.5 0 0.1 1; symmetric a b x; *line r 7 0 0 1 ~ line r "
         "7 "
         "0 1 1; fix r",
         "add parallel r x"},
        {"an axis between fixed points across a fixed line", anchored_pairs_axis_step,
         "point a -3 1; point b 3 1; fix a b; line x 0.5 0 0.1 1; symmetric a b x; *line r 0 7 1 0 ~ line r "
         "7 "
         "0 1 1; fix r",
         "add perpendicular r x"},
        {"and touch the axis", mirrored_circles_pass, circles + "touch c d; *touch c x", "prune touch c d"},
        {"two axes between fixed pairs", anchored_pairs_axis_step,
         points + "point r -1 0; *point s 1 0 ~ point s 2 0; line y 0.1 0 0 1; symmetric r s y; distance x y "
                  "0; fix p q r s",
         "add same x y"},
    });
}

void mirrored_classes(partition& p) {
    rule_context rule(p.internal_constraint_list);
    mirrored_class_walk(p.internal_constraint_list, rule);
}

TEST(SymmetryRules, CarryRelationsToTheImages) {
    // What holds between two things holds between their images: x takes p to q and l to m, so p on
    // l gives q on m. In the fourth corner, y takes p to r and q to s. As y is square to x, x then
    // mirrors r onto s just as it mirrors p onto q.
    check_rule_cases({
        {"a centre of one circle mirrored onto the other's place", mirrored_classes,
         circles + "point o -3 0; point o2 3 0; concentric o c; *symmetric o o2 x", "add concentric d o2"},

        {"an incidence", driver, points + "line l 0 7 1 1; line m 0 7 -1 1; symmetric l m x; *on p l",
         "add on m q"},
        {"a right angle", driver,
         lines + "line k 0 0 -1 1; line n 0 0 1 1; symmetric k n x; *perpendicular k l",
         "add perpendicular m n"},
        {"the centres", driver,
         circles + "points a b; lines k n; concentric a c; on a k; on b n; *concentric b d",
         "add symmetric a b"},
        {"the fourth corner", driver,
         points + "line y 0 0 1 0; perpendicular x y; point r -3 -4; point s 3 -4; symmetric p r y; "
                  "*symmetric q s y",
         "add symmetric r s"},
    });
}

// Mirrored splines have mirrored defining points: a control point that both share lies on the axis.
TEST(SymmetryRules, MirrorTheDefiningPointsOfMirroredSplines) {
    // In the second case m and n are drawn at the same place, (0, 2), so only the graph tells the
    // two variants apart. When both splines use m as their middle control point, m is its own
    // image and belongs on x. When t uses n instead, m has n as its image, which is already
    // stated, and nothing puts m on the axis.
    check_rule_cases(
        {{"the points that two interpolated splines pass through", on_each(spline_symmetry_rule),
          axis + "point a -3 0; point b -1 2; point c -2 4; point d 3 0; point e 1 2; point f 2 4; "
                 "interp_spline s a b c; interp_spline t d e f; *symmetric s t x",
          "add symmetric a d; add symmetric b e; add symmetric c f"},
         {"a shared control point", on_each(spline_symmetry_rule),
          axis + "point p0 -3 0; point m 0 2; point n 0 2; point p1 -1 4; point q0 3 0; point q1 "
                 "1 4; symmetric p0 q0 x; symmetric p1 q1 x; symmetric m n x; flat_spline s 0.5 "
                 "p0 m p1; *flat_spline t 0.5 q0 m q1 ~ flat_spline t 0.5 q0 n q1; symmetric s t x",
          "add on m x"}});
}

// Serves functions that take a symmetry and no rule context. The walk goes over the partition's
// own constraint list, not over what a context offers, so there is no implied() here.
std::function<void(partition&)> on_each_pair(void (*each)(const symmetry&)) {
    return
        [each](partition& p) { for_each_symmetry(p.internal_constraint_list, symmetries::attached, each); };
}

TEST(SymmetryRules, PruneWhatMirroredSplinesRepeat) {
    // The four splines of a rectangle of mirrors: the last pair follows from the other three.
    std::string four = mirrored_splines + "line y 0 0 1 0; *perpendicular x y; ";
    // Every point gets a second image, a2 for a and so on, mirrored about y. These are all drawn
    // at the origin, so the case rests on the stated symmetries and not on where the points lie.
    for (const char* point : {"a", "b", "c", "d", "e", "f"})
        four += std::string("point ") + point + "2 0 0; symmetric " + point + " " + point + "2 y; ";
    // This closes the rectangle: s to t and u to w about x, s to u and t to w about y. The second
    // images are mirrored among themselves as well, a2 onto d2, b2 onto e2 and c2 onto f2.
    four +=
        "flat_spline u 0.5 a2 b2 c2; flat_spline w 0.5 d2 e2 f2; symmetric s u y; symmetric t w y; symmetric "
        "a2 d2 x; symmetric b2 e2 x; symmetric c2 f2 x; symmetric u w x";
    // A pin states two constraints, that the point is on the curve and at which parameter, so a
    // repeated pin shows as two prunes. In the second case the three equal patterns stand for one
    // symmetry in each of three groups of points. Which one goes is left open, as long as it has a
    // second image as a member.
    check_rule_cases({
        {"a point at one parameter of both", on_each_pair(prune_mirrored_spline_contacts),
         mirrored_splines +
             "point p -1 2; point q 1 2; symmetric p q x; pin p s 0.3; *pin q t 0.3 ~ pin q t 0.4",
         "prune on q t; prune parameter q t"},
        {"the points of the splines mirrored twice", on_each_pair(prune_second_mirror_pair), four,
         "prune symmetric [a-f]2? [a-f]2; prune symmetric [a-f]2? [a-f]2; prune symmetric [a-f]2? [a-f]2"},
    });
}

// Lines l1 and l2, mirrored about x, touch the circle c centred on x, and t touches it parallel to l1. So l2
// and t are mirrored about the perpendicular s of x through the centre, once a second circle centred on s
// touches them both.
TEST(SymmetryRules, MirrorTheCommonTangentsOfCirclesCentredOnALine) {
    // The line t is 2x - y = 2.236, the square root of 5. Its distance from the origin is 2.236 /
    // 2.236 = 1, the radius of c; from (3, 0) it is (6 - 2.236) / 2.236 = 1.683, the radius of e.
    // The line l2 passes through (0.894, 0.447) and t through (0.894, -0.447), mirrored places
    // about s, which is the level line through the origin.
    check_rule_cases(
        {{"two tangents of two circles", on_each(tangent_circle_line_symmetry_rule),
          "line x 0 0 0 1; circle c 0 0 1; point o 0 0; concentric o c; on o x; line s 0 0 1 0; on o "
          "s; perpendicular s x; line l1 -0.894427191 0.4472135955 1 2; line l2 0.894427191 "
          "0.4472135955 -1 2; symmetric l1 l2 x; touch c l1 l2; line t 0.894427191 -0.4472135955 1 "
          "2; touch c t; parallel t l1; circle e 3 0 1.683281573; point oe 3 0; concentric oe e; on "
          "oe s; touch e l2; *touch e t",
          "add symmetric l2 t"}});
}

// p1 lies on c, one length inside k, whose tangent t runs across the axis; o on t is the centre of s, through
// p2 at that length. A line through p2 that touches s, that length from t, touches c as well.
TEST(SymmetryRules, TouchTheCircleOfAPointWithTheLineThatItsImageGives) {
    // The length in question is 1: k and c have radii 3 and 2 about (-3, 0), t is the level line
    // at height 3, and p2 lies 1 below the centre of s. The line lx at height 2 touches s at p2.
    // It also passes the top of c at (-3, 2), which is p1, so it touches c there.
    check_rule_cases(
        {{"a tangent of the image's circle", on_each(mirrored_point_circle_tangency),
          "line x 0 0 0 1; point p1 -3 2; point p2 3 2; symmetric p1 p2 x; circle c -3 0 2; on p1 c; circle "
          "k -3 0 "
          "3; concentric c k; point t0 -3 3; on t0 k; line t 0 3 1 0; on t0 t; perpendicular t x; touch t k; "
          "point o 3 3; on o t; circle s 3 3 1; concentric o s; on p2 s; line lx 0 2 1 0; touch lx s; on p2 "
          "lx; "
          "equal_distance c k o s; *equal_distance c k lx t",
          "add touch c lx"}});
}

TEST(SymmetryRules, FindFurtherPairs) {
    // The line k at height 3 cuts the circle of radius 5 at (-4, 3) and (4, 3), as 16 + 9 = 25. A
    // point on both is at one of these two ends, and the drawing says which: p at -4 is the image
    // of q, while p at 3.9 is q itself.
    const std::string chord =
        axis + "fix x; circle c 0 0 5; point o 0 0; concentric o c; on o x; line k 0 3 1 0; point q 4 3; ";
    // Three points on either side of x and a spline over each three, with no symmetry stated. One
    // case mirrors the points and expects the splines to follow, another the splines and expects
    // the points.
    const std::string arches = axis + "point a -1 0; point b -2 4; point c -6 4; point d 1 0; point e 2 4; "
                                      "point f 6 4; spline s 2 a b c; spline t 2 d e f; ";
    // The lines a and b lie at 45 degrees on either side of x. The image of p at (0, 4) is (4, 0)
    // about a and (-4, 0) about b, which are the places of q and r.
    const std::string further = axis +
                                "line a 0 0 1 1; line b 0 0 -1 1; symmetric a b x; point p 0 4; on p x; "
                                "point q 4 0; point r -4 0; ";
    // Equal distances alone do not make a pair; the direction along the lines counts too. From p
    // at (-3, 4), a lies 2 further down l, at (-5, 2), and its mirror place is b at (5, 2). The
    // near miss puts b at (1, 6), just as far from q but up towards the crossing. Circles between
    // mirrored rails need not be images either: c and d sit at different places along their rails,
    // so only their radii are equated, after which one contact of d says nothing new.
    check_rule_cases({
        {"the ends of a chord", driver, chord + "point p -4 3; on p c k; on q c k; *perpendicular k x",
         "add symmetric p q"},
        {"drawn on one side", driver, chord + "point p 3.9 3; on p c k; on q c k; *perpendicular k x",
         "add same p q"},
        {"lines that meet on the axis", on_each(lines_through_pair_meet_on_axis),
         points + "lines l m; points o; on o l m; on p l; on q m; *on o x", "add symmetric l m"},
        {"equal tangents", on_each(tangent_points_at_equal_distances),
         points + "circles c; lines l m; points a b; touch c l m; on a c l; on b c m; on p l; on q m; "
                  "*equal_distance p a q b",
         "add symmetric a b"},
        {"the crossings of two pairs of lines", symmetry_deduction_step,
         lines + "line k 0 0 1 0; perpendicular k x; point a -7 0; point b 7 0; on a l k; on b m; *on b k",
         "add symmetric a b"},
        {"points equally far along the lines", symmetry_deduction_step,
         points + "line l 0 7 1 1; line m 0 7 -1 1; symmetric l m x; on p l; on q m; point a -5 2; *point b "
                  "5 2 ~ point b 1 6; on a l; on b m;"
                  "equal_distance p a q b",
         "add symmetric a b"},
        {"circles between mirrored rails", symmetry_deduction_step,
         lines + "line k 0 0 1 1; line n 0 0 -1 1; symmetric k n x; parallel k l; parallel m n; circle c -6 "
                 "-2.5 2.5; circle d 7 -3.5 2.5;"
                 "touch c l k; touch d m; *touch d n",
         "add equal_radius c d; prune touch d [mn]"},
        // A point on x has its images about a and about b, which x mirrors into each other: they are mirror
        // images about x, whichever member of each symmetry the point is.
        {"images about axes that a further axis mirrors", composed,
         further + "symmetric p q a; *symmetric p r b", "add symmetric q r"},
        {"the same with the point second", composed, further + "symmetric q p a; *symmetric r p b",
         "add symmetric q r"},
        // Around q, e has no radius to match and more than one constraint leading away; d matches c.
        {"circles at mirrored centres", on_each(attached_node_symmetry_rule),
         points + "circles c d e; lines l; concentric p c; concentric q e; concentric q d; touch l e; "
                  "radius e 2; *equal_radius c d",
         "add symmetric c d; add equal_radius c d"},
        {"splines from their points", driver, arches + "symmetric a d x; symmetric b e x; *symmetric c f x",
         "add symmetric s t"},
        {"points from their splines", driver, arches + "*symmetric s t x",
         "add symmetric a d; add symmetric b e; add symmetric c f"},
    });
}

TEST(SymmetryRules, PruneWhatTheImagesRepeat) {
    // Where two constraints give each other, either may go, so such a case accepts both names, as
    // in "(l p|m q)". A curve's parameter can change sign in the mirror: with radii 2 and 1, the
    // value 0.5 on e is at -5 + 2 cos 0.5 = -3.245 and height sin 0.5 = 0.479. On f, whose long
    // axis points along (-1, 0), the same height is reached at -0.5, while 0.5 gives the height
    // -0.479. The pins therefore repeat each other at opposite values and not at equal ones.
    check_rule_cases({
        {"one of two mirrored incidences", images,
         points + "line l 0 7 1 1; line m 0 7 -1 1; symmetric l m x; on p l; *on q m", "prune on (l p|m q)"},
        {"one of four mirrored corners", images, corners + "*symmetric r s x", "prune symmetric . ."},
        {"the circles' or their centres'", images,
         circles + "points a b; concentric a c; concentric b d; *symmetric a b x", "prune symmetric c d"},
        {"a mirrored pattern step", images,
         points +
             "point r -3 6; point s 3 6; pattern t x; patterned p r t 1; patterned q s t 1; *symmetric r s x",
         "prune patterned . ."},
        {"one of two incidences pinned at mirrored places of ellipses", images,
         axis +
             "ellipse e -5 0 1 0 2 1; ellipse f 5 0 -1 0 2 1; symmetric e f x; point p -3.2448348762192147 "
             "0.479425538604203; point q 3.2448348762192147 0.479425538604203; symmetric p q x; pin p e 0.5; "
             "*pin q f -0.5 ~ pin q f 0.5",
         "prune on (e p|f q); prune parameter (e p|f q)"},
        {"a pair declared twice", point_positions, points + "*symmetric p q x", "prune symmetric p q"},
        {"circles declared twice", point_positions, circles + "*symmetric d c x", "prune symmetric c d"},
        {"the direction of parallel images", axis_edge_pass,
         axis + "line l -2 0 0 1; line m 2 0 0 1; symmetric l m x; parallel l x; *parallel m x",
         "undirect symmetric l m"},
        {"the direction of a second pair", axis_edge_pass,
         lines + "line k 0 0 1 1; line n 0 0 -1 1; symmetric k n x; parallel k l; *parallel m n",
         "undirect symmetric . ."},
        {"the other bisector", axis_edge_pass,
         lines + "line y 0 7 1 0; point o 0 7; on o l x; symmetric l m y; *on o y", "unplace symmetric l m"},
        {"a point opposite through the crossing", axis_edge_pass,
         points + "line y 0 0 1 0; perpendicular x y; points o s; lines k; on o x y k; symmetric q s y; on p "
                  "k; *on s k",
         "prune on k [ps]"},
        {"three points round one centre", axis_edge_pass,
         points + "lines y z; points o r; symmetric p r y; symmetric q r z; on o x y; *on o z",
         "prune on o ."},
    });
    // So with mirrored splines, where the ends of each lie on it at fixed parameters as well.
    const auto pinned_images = [](const char* image_pin) {
        std::vector<std::string> pruned;
        // Changes that name neither p nor q are left out, so the comparison is about the two
        // pinned points. The spaces round the name in the search keep "p" from matching inside
        // words such as "prune" or "spline".
        for (const std::string& change :
             figure(mirrored_splines + "point p -1 2; point q 1 2; symmetric p q x; pin p s 0.3; " +
                    image_pin)
                 .changes_by(images))
            if (change.find(" p ") != std::string::npos || change.find(" q ") != std::string::npos)
                pruned.push_back(change);
        return pruned;
    };
    EXPECT_EQ(pinned_images("pin q t 0.3"),
              (std::vector<std::string>{"prune on q t", "prune parameter q t"}));
    // At a different parameter the second pin is no mirror image of the first, so neither of its
    // two constraints may go.
    EXPECT_EQ(pinned_images("pin q t 0.4"), std::vector<std::string>{});
}

void mirrored_images(partition& p) {
    rule_context rule(p.internal_constraint_list);
    node_set walked;
    sole_axis axes;
    for_each_symmetry(rule.implied(), symmetries::attached, [&](const symmetry& pair) {
        // Setting the symmetry in walked also tells whether it was new there, so one that was
        // already marked is passed over. The walk receives the same set and shares this record.
        // The common axis is asked for anew at each pair, because the rule may have stated a
        // symmetry about another axis in the meantime.
        if (walked.set(pair.parts)) mirrored_triple_walk(pair, walked, rule, axes.of(rule.implied(), rule));
    });
}

// Points a and b are mirrored about x, and both again about f, onto c and d.
const std::string mirrored_twice =
    "point a -1 2; point b 1 2; symmetric a b x; symmetric a c f; symmetric b d f; ";

TEST(SymmetryRules, RelateTheAxesOfImagesMirroredAgain) {
    // In the last case f is the upright line at 5. It takes a from -1 to 11 and b from 1 to 9, so
    // c and d have their middle at 10, where g stands. That is the image of x under f, since 2 * 5
    // - 0 = 10, and this makes g and x mirrored about f and parallel.
    check_rule_cases({
        {"the images mirrored about the same axis", mirrored_images,
         "line x 0 0 0 1; line f 0 0 1 0; point c -1 -2; point d 1 -2; " + mirrored_twice +
             "*symmetric c d x",
         "add perpendicular f x"},
        // a is square to f and so its own image; b runs along f.
        {"a line square to the further axis and one along it", mirrored_images,
         "line f 0 0 1 0; line a 2 0 0 1; line b 0 3 1 0; line bb 0 -3 1 0; line x 2 3 1 1; line g 2 -3 1 "
         "-1; "
         "perpendicular a f; parallel b f; parallel bb f; symmetric a b x; symmetric b bb f; *symmetric a bb "
         "g",
         "add perpendicular g x; add symmetric g x"},
        {"the images mirrored about a third axis", mirrored_images,
         "line x 0 0 0 1; line f 5 0 0 1; line g 10 0 0 1; parallel x f; point c 11 2; point d 9 2; " +
             mirrored_twice + "*symmetric c d g",
         "add symmetric g x; add parallel g x"},
    });
}

TEST(SymmetryRules, KnowTheAxisThatEverySymmetryShares) {
    {
        // Both symmetries here are about x. The line y and the loose points t and u take no part
        // in any yet; they are there for the symmetry that the rule states further down.
        figure one(points + "point r -1 1; point s 1 1; symmetric r s x; line y 0 0 1 0; points t u");
        rule_context rule(one.part().internal_constraint_list);
        sole_axis axes;
        EXPECT_EQ(axes.of(rule.implied(), rule), &one["x"]);
        // A symmetry about another axis, stated by the rule, is read at the next question.
        rule.state(d_type::symmetric, one["t"], one["u"], one["y"]);
        // The same axes object is asked again after the statement, so an answer kept from the
        // first question must not survive a symmetry about y.
        EXPECT_EQ(axes.of(rule.implied(), rule), nullptr);
    }
    figure two(corners);
    rule_context rule(two.part().internal_constraint_list);
    // Two axes are in use from the start here, so a newly made object has to answer null at its
    // first question.
    EXPECT_EQ(sole_axis().of(rule.implied(), rule), nullptr);
}

// The circular patterns make four instances in a turn.
void patterned_symmetries(partition& p) {
    // The cast gives null for nodes of other kinds, which are skipped. The divisor has to be set
    // before the pass runs: with four steps to a turn, one step is the quarter turn that takes x
    // at (5, 0) to y at (0, 5).
    for (g_node& node : p.unknown_list)
        if (auto* pattern = node_cast<circular_pattern_node>(node)) pattern->set_step_divisor(4);
    pattern_symmetry_pass(p);
}

TEST(SymmetryRules, GiveUpWhatAPatternRepeats) {
    check_rule_cases({
        // A line and its image about the x axis, and the same turned a quarter about the origin.
        {"the place of a turned copy of a symmetry", patterned_symmetries,
         "point o 0 0; fix o; pattern r o; line a 0 0 1 0; line b 0 0 0 1; point x 5 0; point y 0 5; line l "
         "5 "
         "0 1 1; line k 5 0 1 -1; line m 0 5 -1 1; line n 0 5 1 1; on x l a; on y m b; symmetric l k a; "
         "symmetric m n b; patterned l m r 1; patterned k n r 1; perpendicular l m; *patterned x y r 1",
         "unplace symmetric (k l|m n)"},
        // Up one step, across, down one step and back across lead from p's image to p.
        {"a symmetry that closes a rectangle of translations", patterned_symmetries,
         "line a 0 0 0 1; line v 7 0 0 1; line w 0 7 1 0; parallel a v; perpendicular v w; pattern g v; "
         "pattern h w; point p -1 0; point q 1 0; point u 1 2; point e -1 2; point r -3 2; point s -3 0; "
         "symmetric p q a; patterned q u g 1; symmetric u e a; patterned e r h 1; patterned r s g -1; "
         "*patterned s p h -1 ~ patterned s p h -2",
         "prune symmetric (e u|p q)"},
    });
}

// Lines a and b, a third of a turn apart, cross the axis x at o; of two symmetries between them about x, one
// is left with their places only. Then b mirrors a onto the perpendicular y of x at o, and that symmetry says
// nothing more.
TEST(SymmetryRules, DropTheMirrorOntoThePerpendicularOfAPairMirroredInPlaceOnly) {
    const std::string crossing =
        "line x 0 0 0 1; line y 0 0 1 0; perpendicular x y; line a 0 0 -0.5 "
        "0.8660254037844386; line b 0 0 0.5 0.8660254037844386; point o 0 0; on o a x y; "
        "symmetric a b x; symmetric a b x; ";
    const auto in_place_only = [](partition& p) {
        // Only one of the two equal symmetries may lose its direction; the other has to go on
        // giving it. The flag takes the result of the release, so if one refuses, the next is
        // tried.
        bool released = false;
        for_each_symmetry(p.internal_constraint_list, symmetries::attached, [&](const symmetry& pair) {
            // The axis with no horizontal part is x, drawn along (0, 1). This leaves out the
            // symmetry about b, whose direction has 0.5 there.
            if (!released && pair.axis.geometry().line_direction().x == 0)
                released = pair.parts.release_direction();
        });
        // Runs after the release, so the rule meets one symmetry that holds places only beside one
        // that still holds directions.
        for_each_symmetry(p.internal_constraint_list, symmetries::active, position_only_line_rule);
    };
    using changes = std::vector<std::string>;
    // Measured from the level line, a is at 120 degrees and b at 60, so b takes a to 2 * 60 - 120
    // = 0, the direction of y. The release is listed second although it was made first, so the
    // list does not follow the order of the changes.
    EXPECT_EQ(figure(crossing + "symmetric a y b").changes_by(in_place_only),
              (changes{"prune symmetric a y", "undirect symmetric a b"}));
    // Without the mirror onto y, the release made by the test itself is the one change left. This
    // shows that the rule did not cause it.
    EXPECT_EQ(figure(crossing).changes_by(in_place_only), changes{"undirect symmetric a b"});
}

void concurrent_axes(partition& p) { concurrent_axes_passes(p.internal_constraint_list); }

// Lines a and b, and c and d, are mirrored about both x and s, so all six meet in one point; a also mirrors c
// onto x. Through that point, the places of that symmetry and of the second bisector follow.
TEST(SymmetryRules, ReleaseThePlacesThatConcurrentBisectorsGive) {
    // To the left of x, a leans by 20 degrees and c by 40, so a is halfway between c and x and
    // mirrors one onto the other. The lines b and d lean by the same angles to the right, and s is
    // square to x, so both pairs have x and s as their two bisectors.
    check_rule_cases(
        {{"two pairs with two common bisectors", concurrent_axes,
          "line x 0 0 0 1; line s 0 0 1 0; line a 0 0 -0.3420201433256687 0.9396926207859084; line b "
          "0 0 0.3420201433256687 0.9396926207859084; line c 0 0 -0.6427876096865394 "
          "0.766044443118978; line d 0 0 0.6427876096865394 0.766044443118978; symmetric a b x; "
          "symmetric a b s; symmetric c d x; symmetric c d s; *symmetric c x a",
          "unplace symmetric c d; unplace symmetric c x"}});
}

void perpendicular_members(partition& p) { perpendicular_members_pass(p.internal_constraint_list); }

// Lines a and b are perpendicular and mirrored about k, so k is at half a right angle to a. A second pair of
// perpendicular lines, one along k, mirrored about a line along a, says the same about directions: one of the
// two may go.
const std::string perpendicular_pairs =
    "line k 0 0 1 1; line a 0 -5 1 0; line b -5 0 0 1; perpendicular a b; "
    "symmetric a b k; line c 3 3 1 1; line d 3 1 -1 1; line y 0 2 1 0; "
    "parallel c k; parallel y a; symmetric c d y; ";

TEST(SymmetryRules, ReleaseTheDirectionThatPerpendicularMembersGive) {
    // Both pairs put the axis at 45 degrees to a member: k between a and b, and y between c along
    // (1, 1) and d along (-1, 1). As c runs along k and y along a, each pair gives the other's
    // direction, and the case accepts the release of either.
    check_rule_cases({{"a second perpendicular pair", perpendicular_members,
                       perpendicular_pairs + "*perpendicular c d", "undirect symmetric (a b|c d)"}});
    // A pair that only fixed geometry holds may go itself, and then says nothing.
    figure held(perpendicular_pairs + "perpendicular c d; fix a b k");
    EXPECT_EQ(held.changes_by(perpendicular_members), std::vector<std::string>());
}

void mutual_symmetries(partition& p) { mutual_symmetries_passes(p.internal_constraint_list); }

// Lines a and b are mirrored about x, and a is mirrored onto x about b: the three are sixty degrees apart, so
// a pair along b and x mirrored about a line along a adds nothing about directions.
TEST(SymmetryRules, ReleaseTheDirectionThatTwoMutualSymmetriesGive) {
    // The lines x, a and b are at 0, 60 and -60 degrees. Mirroring a about b gives 2 * (-60) - 60
    // = -180, which is the direction of x again. The third pair follows the same way: x2 about a2
    // gives 2 * 60 - 0 = 120, the direction of b2, as lines repeat after 180 degrees.
    check_rule_cases(
        {{"a third pair along the same directions", mutual_symmetries,
          "line x 0 0 1 0; line a 0 0 0.5 0.8660254037844386; line b 0 0 0.5 -0.8660254037844386; "
          "symmetric a b x; line x2 0 5 1 0; line a2 0 5 0.5 0.8660254037844386; "
          "line b2 0 5 0.5 -0.8660254037844386; parallel x x2; parallel a a2; parallel b b2; "
          "symmetric b2 x2 a2; *symmetric a x b",
          "undirect symmetric b2 x2"}});
}

void double_axes(partition& p) {
    rule_context rule(p.internal_constraint_list);
    double_axis_rule(p.unknown_list, rule);
}
void touching_images(partition& p) {
    rule_context rule(p.internal_constraint_list);
    for (g_node* circle : nodes_of(p.unknown_list, kinds::circle)) mirrored_circles_touching(*circle, rule);
}
void touching_images_pruned(partition& p) { mirrored_circles_pass(p); }
void mirrored_parallels_pruned(partition& p) {
    // Unlike in the neighbouring helpers, this context is made without the partition's constraint
    // list; the pass receives the list as an argument of its own.
    rule_context pruning;
    symmetric_parallel_pass(p.internal_constraint_list, pruning);
}
void tangents_across(partition& p) {
    rule_context rule(p.internal_constraint_list);
    for (g_node* circle : nodes_of(p.unknown_list, kinds::circle)) tangent_line_crossing_rule(*circle, rule);
}

TEST(SymmetryRules, SettleGeometryThatTwoAxesOrItsOwnImageHold) {
    // The lines l and m are level and upright, and x and y are their two bisectors at 45 and 135
    // degrees. Either of them mirrors l onto m, so two different axes for the one pair have to be
    // square to each other.
    const std::string crossing =
        "line l 0 0 1 0; line m 0 0 0 1; line x 0 0 1 1; line y 0 0 -1 1; symmetric l m x; ";
    // Mirrored circles have equal radii, so how they touch decides the outcome. Centred at -3 and
    // 3 with radius 3, they touch from outside, at a point on x, and both touch x. Centred at -0.5
    // and 0.5 with radius 5, they could touch only from inside, which needs centres no distance
    // apart, so they are one circle. In the tangent case t is square to x and thus its own image;
    // it holds a and so also b, and u through f and b is the same line.
    check_rule_cases({
        {"a line mirrored onto one image about two axes", double_axes, crossing + "*symmetric l m y",
         "add perpendicular x y"},
        {"a line mirrored onto one image about two parallel axes", double_axes,
         "line l 0 1 1 0; line m 0 -1 1 0; line x 0 0 1 0; line y 0 0.1 1 0; parallel x y; symmetric l m x; "
         "*symmetric l m y",
         "add same x y"},
        {"a point at the crossing of two axes", double_axes,
         "point p 0 0; point q 0 0; line x 0 0 1 1; line y 0 0 -1 1; symmetric p q x; *symmetric p q y",
         "add same p q"},
        {"images that touch away from the axis", touching_images, circles + "*touch c d", "add touch [cd] x"},
        {"images that touch from inside", touching_images,
         axis + "circle c -0.5 0 5; circle d 0.5 0 5; symmetric c d x; *touch c d", "add same c d"},
        {"a parallel that a second, parallel axis already gives", mirrored_parallels_pruned,
         axis +
             "line y 5 0 0 1; parallel x y; line l -1 0 1 1; line m 1 0 -1 1; line n 11 0 -1 1; symmetric l "
             "m x; symmetric l n y; *parallel m n",
         "undirect symmetric l [mn]"},
        {"a tangent across the axis through a point and its image", tangents_across,
         circles +
             "line t 0 3 1 0; touch t c; perpendicular t x; point f 0 3; on f t x; point a -3 3; point b "
             "3 3; on a t; symmetric a b x; line u 0 3 1 0; on f u; *on b u",
         "add parallel t u; add same t u"},
        {"images that touch on the axis", touching_images_pruned, circles + "touch c x; *touch c d",
         "prune touch c d"},
    });
}

TEST(SymmetryRules, LeaveDuplicatesOfOtherShapesToTheirOwnPass) {
    // Both figures state one symmetry twice, which the pass for points and circles does prune
    // elsewhere in these tests. Run for curves, the same pass has to leave them alone.
    for (const std::string& twice : {points + "symmetric p q x", circles + "symmetric c d x"}) {
        figure f(twice);
        EXPECT_EQ(f.changes_by(curve_positions), std::vector<std::string>()) << twice;
    }
}

TEST(ClusterIndex, AddsUpStepsAndJoinsClusters) {
    figure f("points a b c d e twin; lines x; pattern t x; patterned a b t 2; patterned c b t -3; patterned "
             "d e t 1; on twin c");
    cluster_index index(f["t"]);
    // The path from a to twin goes 2 forward to b and then against c's -3: c + (-3) = b puts c at
    // 2 + 3 = 5. As twin lies on c, it counts as the same place in the pattern.
    EXPECT_EQ(index.steps_between(f["a"], f["twin"]), 5);
    // Nothing links d and e to the others yet, so there is no number of steps to give, which is
    // different from zero steps.
    EXPECT_EQ(index.steps_between(f["a"], f["e"]), std::nullopt);
    // Says that d is 10 steps on from b. One such link is enough to place every member of the one
    // cluster against the other.
    index.join(f["b"], f["d"], 10);
    // Counted from a, b is at 2, d at 2 + 10 = 12 and e at 13. The question is put from e to a, so
    // the answer is negative.
    EXPECT_EQ(index.steps_between(f["e"], f["a"]), -13);
}

} // namespace
} // namespace rkn::test
