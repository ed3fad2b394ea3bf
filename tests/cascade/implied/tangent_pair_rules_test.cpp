/*
 * Runs single rules over small figures written as text and compares the changes that they make, or
 * the hard configurations that they flag, with those expected. Thin wrappers give rules the one
 * shape, a function of a partition, that the case tables and changes_by take. A star in a figure's
 * text marks the statement on which the rule turns: the near miss puts the text after a tilde in
 * its place, or does without it where there is no tilde. Figures are joined from shared fragments,
 * so the semicolons between statements must come out right where two fragments meet.
 */
#include "cascade/implied/circles/circle_constructions.h"
#include "cascade/implied/circles/tangent_symmetry.h"
#include "cascade/implied/lines/line_nets.h"
#include "cascade/implied/rules.h"
#include "cascade/match/match.h"
#include "support/figure.h"
#include "support/small_stack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

namespace rkn::test {
namespace {

// Some rules take the constraint list, one a pointer to it and some none at all, so each wrapper
// passes what its rule wants and leaves a single signature.
void common_tangents(partition& p) { rule_common_tangents(p.unknown_list, p.internal_constraint_list); }
void radial_tangency(partition& p) { rule_radial_tangency(p.unknown_list, &p.internal_constraint_list); }
// Null gives the rule no list to add a tangency to. The cases expect the form with a list to add
// touch a e, and this one to prune the incidence of p that such a tangency makes redundant.
void radial_tangency_pruned(partition& p) { rule_radial_tangency(p.unknown_list, nullptr); }
void zero_radius(partition& p) { rule_zero_radius_circle(p.unknown_list, p.internal_constraint_list); }
void tangent_pairs(partition& p) { rule_tangent_line_pairs(p.unknown_list, p.internal_constraint_list); }
void common_contacts(partition& p) { rule_common_contact_tangencies(p.unknown_list); }
void shared_tangents(partition& p) { rule_shared_tangent_lines(p.unknown_list); }
void axis_aligned(partition& p) { rule_axis_aligned_lines(p.unknown_list, p.internal_constraint_list); }
void fixed_points(partition& p) {
    rule_fixed_points_on_placed_line(p.unknown_list, p.internal_constraint_list);
}
void mirrored_incidences(partition& p) { rule_lines_through_fixed_points(p.unknown_list); }
void circle_symmetry(partition& p) {
    rule_tangent_circle_symmetry(p.unknown_list, p.internal_constraint_list);
}
void chain_symmetry(partition& p) {
    rule_context rule(p.internal_constraint_list);
    for (g_node* circle : nodes_of(p.unknown_list, kinds::circle)) tangent_chain_symmetry(*circle, rule);
}

// Two equal circles on the x axis, their centres joined by m, with the common tangent l above them.
const std::string two_equal_circles =
    "circle c 0 0 2; circle d 10 0 2; point o 0 0; point q 10 0; concentric o c;"
    "concentric q d; line m 0 0 1 0; on m o q; line l 0 2 1 0; parallel l m;"
    "touch l c d;";

// A diamond of touching circles, with the centres t and b given on the upright n, and l and r on the level m.
// Radii and distances from the lines come with it.
std::string circle_diamond(const std::string& t_and_b, const std::string& l_and_r) {
    // The arguments end without a semicolon, so one is supplied after each. The result does end
    // with one, and callers append further statements straight to it.
    return "line m 0 0 1 0; line n 0 0 0 1; perpendicular n m; " + t_and_b + "; " + l_and_r +
           "; concentric pt t; concentric pb b; concentric pl l; concentric pr r; on n pt pb; on m pl pr;"
           "touch t l r; touch b l r;";
}
// Each circle of one pair touches both of the other: 2.2912878 squared is 5.25, so the centres are
// the root of 5.25 + 1, or 2.5, apart, which is 1 + 1.5. Change a radius and the places must
// change with it. The near miss that moves r to 2.8284271 gives it radius 2, since the root of 8 +
// 1 is 3.
const std::string upright_pair = "point pt 0 1; circle t 0 1 1; point pb 0 -1; circle b 0 -1 1";
const std::string level_pair =
    "point pl -2.2912878 0; circle l -2.2912878 0 1.5; point pr 2.2912878 0; circle r 2.2912878 0 1.5";

// A circle a centred where t touches b, the normal n there, and a point p of a on n.
const std::string radial_figure = "circle b 0 0 5; circle e 0 0 7; circle a 0 5 2; point o 0 5; point p 0 7;"
                                  "line t 0 5 1 0; line n 0 5 0 1; touch t b; on o b t n; perpendicular n t;"
                                  "concentric o a; concentric e b; on p a n;";

// The direction has length 1 and climbs 0.4, so the line passes 5 times 0.4 = 2 from the origin,
// which is the radius of c. The other tangent from p has -0.4 there.
const std::string tangent_through_point = "circle c 0 0 2; point p 5 0; line l 5 0 -0.9165151 0.4;";
// Starts with a semicolon because the text before it ends in an open statement. That text must
// have drawn m, which is named here.
const std::string both_through_point = "; touch c l m; on p l m";

// The tangency that a rule makes is counted once in the partition, as every constraint that it holds.
TEST(TangentRules, CountTheTangencyThatTheyMakeOnce) {
    // With p on e the tangency follows: a is centred 5 from the common centre of b and e and has
    // radius 2, and 5 + 2 = 7 is the radius of e, so the two touch at p on the normal n.
    figure fig(radial_figure + "on p e");
    const int before = fig.part().counts.tangents;
    EXPECT_EQ(fig.changes_by(radial_tangency), std::vector<std::string>{"add touch a e"});
    EXPECT_EQ(fig.part().counts.tangents, before + 1);
}

// A case gives its name, the rule, the figure and the changes expected, which semicolons separate.
// Where the rule may take either of several equals, the expectation is a pattern: in prune touch .
// [lm] the line may be l or m.
TEST(TangentRules, FindWhatCirclesAndTheirTangentsImply) {
    // A near miss is drawn to keep the remaining constraints true, so that nothing but the crux
    // differs. In the first case l lies at y = 2 and k at y = -2. The near miss runs k through (5,
    // 0) climbing 0.4, which is 5 times 0.4 = 2 from both centres: it still touches c and d, but
    // passes between them and is not parallel to l. In the belt, l1 leaves (12, 0) climbing a
    // sixth, so it passes 12 / 6 = 2 from a and 6 / 6 = 1 from b.
    check_rule_cases({
        {"the second outer common tangent", common_tangents,
         two_equal_circles + "*line k 0 -2 1 0 ~ line k 5 0 0.9165151 0.4; touch k c d", "add parallel k l"},
        {"a circle centred on a contact touches the concentric circle", radial_tangency,
         radial_figure + "*on p e", "add touch a e"},
        {"then the point on it follows", radial_tangency_pruned, radial_figure + "on p e; *touch a e",
         "prune on a p"},
        {"points on a circle shrunk to its centre", zero_radius,
         "circles c; points o p; concentric o c; on p c; *on o c", "add same o p"},
        {"a fixed circle of some radius has no such points", zero_radius,
         "*circle c 0 0 0 ~ circle c 0 0 0.1; fix c; point o 0 0; point p 0 0; concentric o c; on o c; on p "
         "c",
         "add same o p"},
        {"two tangents on one side through a point", tangent_pairs,
         tangent_through_point + "line m 5 0 -0.9165151 0.4; *distance p c 3" + both_through_point,
         "add parallel l m; add same l m"},
        {"not two tangents on either side", tangent_pairs,
         tangent_through_point + "distance p c 3; *line m 5 0 -0.9165151 0.4 ~ line m 5 0 -0.9165151 -0.4" +
             both_through_point,
         "add parallel l m; add same l m"},
        {"touching circles through two points apart", tangent_pairs,
         "circles c d; points p q; touch c d; on p c d; on q c d; *distance p q 2", "add same c d"},
        {"three circles touching at one point", common_contacts,
         "circle c 0 0 1; circle a 2 0 1; circle b 0.5 0 0.5; point p 1 0; touch c a; touch a b; touch b c;"
         "*on p c a b ~ on p c a",
         "prune touch . ."},
        {"two tangents at one point of an ellipse", shared_tangents,
         "ellipse e 0 0 1 0 3 2; circle c 4 0 1; point p 3 0; line l 3 0 0 1; line m 3 0 0 1; touch e l m;"
         "touch c l m; *on p e l m c ~ on p e c",
         "prune touch . [lm]"},
        {"a line through fixed points one above the other", axis_aligned,
         "*line v 0 0 0 1 ~ line v 0 0 0.6 0.8; point a 3 1; point b 3 5; fix v a b; line l 3 0 0 1; on l a "
         "b",
         "add parallel l v"},
        {"a line through fixed points side by side", axis_aligned,
         "line v 0 0 0 1; point a 1 3; point c 1 3; *point b 5 3 ~ point b 5 4; fix v a b c; line l 0 3 1 0;"
         "on l a c b",
         "add perpendicular l v"},
        {"a belt of tangents around circles centred on one line", circle_symmetry,
         "circle a 0 0 2; circle b 6 0 1; circle d -6 0 1; circle e 0 0 2; points o pb pd; concentric o a; "
         "concentric o e;"
         "concentric pb b; concentric pd d; line m 0 0 1 0; on m o pb pd; line l1 12 0 -0.9860133 0.1666667;"
         "line l3 12 0 -0.9860133 -0.1666667; line l2 -12 0 0.9860133 0.1666667;"
         "line l4 -12 0 0.9860133 -0.1666667; touch l1 a b; touch l2 a d; touch l3 b e; parallel l3 l2;"
         "parallel l4 l1; touch l4 d; *touch l4 e",
         "add same a e; add symmetric l1 l3; add symmetric l2 l4"},
        {"four equal circles around a circle in a square of tangents", circle_symmetry,
         "circle o 0 0 1; circle a -1.4142136 1.4142136 1; circle b 1.4142136 1.4142136 1;"
         "circle c 1.4142136 -1.4142136 1; circle d -1.4142136 -1.4142136 1; touch o a b c d;"
         "equal_radius a b; equal_radius a c; equal_radius a d; line l1 0 2.4142136 1 0;"
         "line l2 -2.4142136 0 0 1; line l3 2.4142136 0 0 1; line l4 0 -2.4142136 1 0; touch l1 a b;"
         "touch l2 a d; touch l3 b c; touch l4 c d; parallel l2 l3; *parallel l1 l4",
         "add symmetric (l1 l4|l4 l1); add symmetric (l2 l3|l3 l2)"},
        {"equal circles touching a circle on either side of a line through its centre", circle_symmetry,
         "circle a 0 0 2; circle b -1.8 2.4 1; circle d 1.8 2.4 1; points o pb pd; concentric o a; "
         "concentric pb b;"
         "concentric pd d; line m 0 2.4 1 0; on m pb pd; line n 0 0 0 1; on o n; equal_radius b d; touch a b "
         "d;"
         "*perpendicular n m",
         "add equal_radius b d; add symmetric b d"},
        // The near miss has r larger, with b touching it still: equal l and r make the mirror images.
        {"equal circles each side of a chain's upright line of centres", chain_symmetry,
         circle_diamond(upright_pair, "point pl -2.2912878 0; circle l -2.2912878 0 1.5;"
                                      "*point pr 2.2912878 0 ~ point pr 2.8284271 0;"
                                      "*circle r 2.2912878 0 1.5 ~ circle r 2.8284271 0 2") +
             "distance pt m 1; distance pb m 1; *equal_radius l r",
         "add equal_radius l r; add symmetric l r"},
        // The near miss draws b on t, which the figure allows as well.
        {"equal circles above and below a chain's level line of centres", chain_symmetry,
         circle_diamond("point pt 0 1; circle t 0 1 1; *point pb 0 -1 ~ point pb 0 1;"
                        "*circle b 0 -1 1 ~ circle b 0 1 1",
                        level_pair) +
             "distance pl n 2.2912878; distance pr n 2.2912878; equal_radius t b",
         "add equal_radius b t; add symmetric b t"},
    });
}

// A free line drawn near y = 2, parallel to the fixed x axis and tangent to a fixed circle from above.
const std::string placed_line = "line x 0 0 1 0; circle c 0 0 2; line l -1 2.4 1 0.05;";

// Two fixed points on each of two free lines, drawn as mirror images across the fixed y axis.
std::string mirrored_lines(const std::string& second_point, const std::string& fourth_point) {
    // Two fixed points apart place each free line: l runs through (-4, 0) and (-2, 4), m through
    // their mirror images (4, 0) and (2, 4). Once p is on l, its image q is on m without being
    // told, so one incidence is spare. With f1 and f2 both at (-4, 0), l could still turn about
    // that point and nothing would follow.
    return "points p q; point f1 -4 0; " + second_point + "; point f3 4 0; " + fourth_point +
           "; line l -4 0 1 2; line m 4 0 -1 2; on l f1 f2 p; on m f3 f4 q; line x 0 -5 0 1; symmetric p q x;"
           "fix x f1 f2 f3 f4";
}

// Two free lines along y = 1, each through fixed points of its own, and an axis held upright.
std::string overlapping_lines(const std::string& fourth_point) {
    // The axis x is held parallel to the fixed v but may slide sideways. A mirror image in any
    // upright line keeps its height, so p at y = 1 puts q at y = 1, which is on m. With f4 raised
    // to 1.5, m is tilted and the incidence of q is no longer implied.
    return "points p q; point f1 -4 1; point f2 4 1; point f3 -2 1; " + fourth_point +
           "; line x 0 0 0 1; line v 7 0 0 1; parallel x v; line l 0 1 1 0; line m 0 1 1 0; on l f1 f2 p;"
           "on m f3 f4 q; symmetric p q x; fix v f1 f2 f3 f4";
}

TEST(PlacedLines, JoinOrPruneWhatTheirPlaceImplies) {
    // In placed_line, l is drawn off its place, through (-1, 2.4) and tilted, so measuring the
    // drawing would not find p at (5, 2) on it. The place has to be worked out: parallel to y = 0
    // and touching a circle of radius 2 about the origin, l lies at y = 2 or y = -2, and the
    // drawing picks the upper one. In the case with a twin, the near miss puts r on the line x = 6
    // while p is fixed at x = 5, so the two disagree.
    check_rule_cases({
        {"a fixed point on a line placed by a parallel and a tangent", fixed_points,
         placed_line + "touch l c; point p 5 2; fix x c p; *parallel l x ~ angle l x 0", "add on l p"},
        {"each fixed point there", fixed_points,
         placed_line +
             "parallel l x; circle d 0 0 2; point p 5 2; point q -3 2; fix x c p q; *touch l c ~ touch l d",
         "add on l p; add on l q"},
        {"links to geometry identical to fixed geometry", fixed_points,
         "line x 0 0 1 0; line k 0 0.1 1 0; on k x; circle c 0 0 2; circle d 0 0 2.1; circle e 9 9 1; on d c;"
         "line l -1 2.4 1 0.05; parallel l k; point p 5 2; fix x c p; *touch l d ~ touch l e",
         "add on l p"},
        {"a line through a point held at a fixed centre", fixed_points,
         "line x 10 0 0 1; circle c 0 0 2; circle e 9 9 1; line l 0.2 0 0.05 1; parallel l x; point r 0 0.3;"
         "on l r; point p 0 5; fix x c p; *concentric r c ~ concentric r e",
         "add on l p"},
        {"not a point that a fixed line through its twin puts elsewhere", fixed_points,
         placed_line +
             "parallel l x; touch l c; point p 5 2; point r 5 2; on r p; line j 5 0 0 1; line k 6 0 0 1;"
             "fix x c p j k; *on r j ~ on r k",
         "add on l p"},
        {"a mirror image on the mirror line", mirrored_incidences,
         mirrored_lines("point f2 -2 4", "*point f4 2 4 ~ point f4 2 5"), "prune on [lm] [pq]"},
        {"only on a line through points apart", mirrored_incidences,
         mirrored_lines("*point f2 -2 4 ~ point f2 -4 0", "point f4 2 4"), "prune on [lm] [pq]"},
        {"a mirror image on a line at the same place", mirrored_incidences,
         overlapping_lines("*point f4 2 1 ~ point f4 2 1.5"), "prune on [lm] [pq]"},
    });
}

// An arch of a cubic spline.
const std::string spline_arch = "point a 0 0; point b 2 4; point c 6 4; point d 8 0; spline s 3 a b c d;";

TEST(HardConfigurations, FlagTheFiguresOfAnglesAndIncidences) {
    struct flag_case {
        const char* name;
        std::string statements;
        std::vector<const char*> flagged;
    };
    // None of these starred statements has a replacement, so each near miss is the same drawing
    // with one constraint fewer. The first two cases give no coordinates at all: the pattern of
    // constraints has to tell the figures apart.
    const std::vector<flag_case> cases{
        {"a line at two angles, tied to both by parallels",
         "lines l k j m1 m2 m3 m4 m5 m6; points a b c d e f; angle l k 30; angle l j 60; on k a b; on j c d;"
         "on l e f; on m1 a c; on m2 b d; on m3 d e; on m4 a e; on m5 b f; on m6 c f; parallel m1 l;"
         "parallel m2 l; parallel m5 m4; *parallel m6 m3",
         {"l", "k", "j", "m1", "m2", "m3", "m4", "m5", "m6"}},
        {"two triangles of angles at given distances",
         "lines l a b c d e; points p1 p2 p3 p4 p5 p6; angle l a 30; angle l b 60; on p1 l a; on p2 b l;"
         "distance p1 p2 5; distance l c 4; angle c d 30; angle c e 60; on p3 d c; on p4 a d; on p5 c e;"
         "on p6 e b; distance p3 p5 5; *distance p4 p6 5",
         {"l", "a", "b", "c", "d", "e"}},
        {"a circle through a fixed point touching a spline at a parameter that it shares",
         spline_arch + "circle k 4 6 2; point f 4 8; fix f; on f k; slide_tangent k s 0.5; point p 4 4;"
                       "slide p s 0.5; *same_parameter",
         {"k"}},
        {"twin ellipses, one touching a fixed spline through a tangent, the other a circle",
         spline_arch + "fix s; ellipses e m; on e m; points f q; lines t; circles k; on f e t s; touch e t;"
                       "touch t s; touch m k; on q m; *on q k",
         {"e", "m"}},
    };
    for (const flag_case& one : cases) {
        SCOPED_TRACE(one.name);
        for (const drawn variant : {drawn::complete, drawn::near_miss}) {
            figure sketch(one.statements, variant);
            // The result is compared with the variant and the flags with the result, so a rule
            // that reports a match but leaves one of the listed names unflagged fails too.
            const bool found = rule_angle_coincident(sketch.part().unknown_list);
            EXPECT_EQ(found, variant == drawn::complete);
            for (const char* name : one.flagged)
                EXPECT_EQ(sketch[name].flags.hard_configuration, found) << name;
            // A caller that repeated the rule until it returned false would never stop if geometry
            // already flagged counted as a new find.
            EXPECT_FALSE(rule_angle_coincident(sketch.part().unknown_list));
        }
    }
}

TEST(HardConfigurations, FlagACircleOnALadderOfDistances) {
    // Taken with signs, the rungs 2, -3 and 6 add up to 5, the radius of c, so f can stand where
    // it just touches the circle at q, although it is drawn at 2 + 3 + 6 = 11. With 6.01 as the
    // last rung the sums come to 1.01, 5.01, 7.01 or 11.01 in size, none of them 5.
    const auto flagged_after_rule = [](const std::string& third) {
        figure sketch("circle c 0 0 5; radius c 5; point o 0 0; concentric o c; line a 0 0 0 1; on o a;"
                      "line b 2 0 0 1; line d 5 0 0 1; line f 11 0 0 1; distance a b 2; distance b d 3;"
                      "point q 5 0; on q c f;" +
                      third);
        // The flag has to start clear, or the comparison with the result below would not show that
        // the rule had set it.
        EXPECT_FALSE(sketch["c"].flags.hard_configuration);
        const bool found = rule_angle_coincident(sketch.part().unknown_list);
        EXPECT_EQ(found, sketch["c"].flags.hard_configuration);
        for (const char* name : {"o", "q", "a", "b", "d", "f"})
            EXPECT_EQ(sketch[name].flags.hard_configuration, found) << name;
        // Once flagged, the figure is not found again.
        EXPECT_FALSE(rule_angle_coincident(sketch.part().unknown_list));
        return found;
    };
    EXPECT_TRUE(flagged_after_rule("distance d f 6"));
    EXPECT_FALSE(flagged_after_rule("distance d f 6.01"));
}

} // namespace
} // namespace rkn::test

namespace rkn::test {
namespace {

// The rule is a template argument so that each instance is itself a plain function of a partition
// and fits the tables as the wrappers above do.
template <void (*Rule)(g_node&)>
void around_circles(partition& p) {
    for (g_node* circle : nodes_of(p.unknown_list, kinds::circle)) Rule(*circle);
}

// A polygon of n equal sides inscribed in the unit circle, each side on a line of its own. Opposite sides are
// parallel, and with `right_angles` sides a quarter turn apart perpendicular. The equal distance that closes
// the chain of sides is the crux.
std::string inscribed_polygon(int n, bool right_angles) {
    // The remainder makes corner(n) the same number as corner(0), so the last side ends exactly on
    // p0. For n = 8, corner(2) is a quarter turn, (0, 1) but for rounding.
    const auto corner = [&](int i) {
        const double turn = 2 * std::numbers::pi * (i % n) / n;
        return vec2{std::cos(turn), std::sin(turn)};
    };
    std::ostringstream figure;
    figure.precision(12);
    figure << "circle c 0 0 1; point o 0 0; concentric o c;";
    for (int i = 0; i < n; ++i)
        figure << "point p" << i << ' ' << corner(i).x << ' ' << corner(i).y << "; on c p" << i << ';';
    for (int i = 0; i < n; ++i) {
        const vec2 along = corner(i + 1) - corner(i);
        figure << "line l" << i << ' ' << corner(i).x << ' ' << corner(i).y << ' ' << along.x << ' '
               << along.y << "; on l" << i << " p" << i << " p" << (i + 1) % n << ';';
    }
    // For n = 6 this pairs l0 with l3, l1 with l4 and l2 with l5, so n has to be even.
    for (int i = 0; i < n / 2; ++i) figure << "parallel l" << i << " l" << i + n / 2 << ';';
    // For n = 8 this pairs l0 with l2 and l1 with l3, and the parallels above carry the right
    // angles to l4 to l7. A quarter turn is a whole number of sides only when 4 divides n.
    for (int i = 0; right_angles && i < n / 4; ++i)
        figure << "perpendicular l" << i << " l" << i + n / 4 << ';';
    // Stops two short of n: in a hexagon four equalities chain the sides from p0 round to p5, and
    // the side from p5 back to p0 is left to the starred statement at the end.
    for (int i = 0; i + 2 < n; ++i)
        figure << "equal_distance p" << i << " p" << i + 1 << " p" << i + 1 << " p" << i + 2 << ';';
    // Drawn as people do, with one side said twice.
    figure << "equal_distance p0 p1 p2 p3;";
    figure << "*equal_distance p" << n - 2 << " p" << n - 1 << " p" << n - 1 << " p0";
    return figure.str();
}

TEST(CircleConstructions, PruneTheLastStepOfEachConstruction) {
    // The expected change here is the removal of a constraint that the rest imply, and where a
    // figure can be read in two ways the pattern accepts either. In the homothety case the circles
    // touch at (1, 0), and q and r lie at (-1, -1) and (2, 2) from there, a factor of -2 that
    // matches the radii 1 and 2. In the case before it, d fills the gap between the concentric
    // radii 2 and 6, so its radius is (6 - 2) / 2 = 2 and its centre is at height 2 + 2 = 4.
    check_rule_cases({
        {"opposite sides of an inscribed hexagon", around_circles<regular_polygon_rule>,
         inscribed_polygon(6, false), "prune on l0 p0; prune on l1 p1; prune on l5 p5"},
        {"and sides a quarter turn apart in an octagon", around_circles<regular_polygon_rule>,
         inscribed_polygon(8, true),
         "prune on l0 p0; prune on l1 p1; prune on l4 p4; prune on l5 p5; prune on l6 p6; prune on l7 p7"},
        // Read from k, the figure is the same construction again, which ends in r on e.
        {"the ten steps of the pentagon's construction", around_circles<pentagon_construction_rule>,
         "circle c 0 0 1; point m 0 0; concentric m c; line l 0 0 1 0; points p q r; on l m p q r; on p c;"
         "circles d e f g; concentric d m; concentric e p; concentric f m; on q d e; on r e f; point s 0 1;"
         "on s f; line k 0 0 0 1; on k m s; on s g; point h 0.5 0.8; concentric h g; on h c k; point t 0 2;"
         "on t g k; *on t d",
         "prune on (t g|e r)"},
        {"the hexagon drawn with the compass", around_circles<hexagon_construction_rule>,
         "circle c 0 0 1; point m 0 0; concentric m c; point n 1 0; point g -1 0; on c n g; circle d 1 0 1;"
         "circle e -1 0 1; concentric n d; concentric g e; on m d e; point a 0.5 0.8660254; point b 0.5 "
         "-0.8660254;"
         "point h -0.5 0.8660254; point k -0.5 -0.8660254; on c a b h k; on d a b; on e h k; line t 0 "
         "0.8660254 1 0;"
         "line u 0 -0.8660254 1 0; on t a h; on u b k; *parallel t u",
         "prune on h t"},
        {"and its sides through the arcs' centres", around_circles<hexagon_construction_rule>,
         "circle c 0 0 1; point m 0 0; concentric m c; point n 1 0; point g -1 0; on c n g; circle d 1 0 1;"
         "circle e -1 0 1; concentric n d; concentric g e; on m d e; point a 0.5 0.8660254; point b 0.5 "
         "-0.8660254; point h -0.5 0.8660254; point k -0.5 -0.8660254; on c a b h k; on d a b; on e h k;"
         "line i 1 0 -0.5 0.8660254; line j -1 0 0.5 -0.8660254; line l 1 0 -0.5 -0.8660254; "
         "line o -1 0 0.5 0.8660254; on i a n; on j k g; on l b n; on o h g; parallel i j; *parallel l o",
         "prune on b l"},
        {"a circle through the centre, centred at a contact", around_circles<tangent_point_circle_rule>,
         "circle c 0 0 2; point m 0 0; concentric m c; line l 0 2 1 0; point p 0 2; touch c l; on p c l;"
         "circle d 0 2 2; concentric p d; on m d; line n 0 0 1 0; on m n; touch d n; *parallel n l",
         "prune touch (d n|c l)"},
        {"a circle between a circle and a concentric one", around_circles<tangent_to_concentric_rule>,
         "circle c 0 0 2; point m 0 0; concentric m c; circle e 0 0 6; concentric e c; circle d 0 4 2; touch "
         "c d;"
         "touch d e; line l 0 2 1 0; touch c l; point p 0 2; on p d l c; point q 0 6; on q d e; line v 0 0 0 "
         "1;"
         "on v m q; *perpendicular v l",
         "prune touch c l"},
        {"circles in homothety about their contact", around_circles<homothetic_tangent_rule>,
         "circle c 0 0 1; circle d 3 0 2; touch c d; point p 1 0; on p c d; line l 1 0 1 1; on l p; point q "
         "0 -1;"
         "on q l c; line n 0 -1 1 0; on q n; touch n c; point r 3 2; on r l d; line k 3 2 1 0; on r k; touch "
         "k d;"
         "*parallel n k",
         "prune touch c d"},
        {"four equal circles in a rhombus", around_circles<rhombus_of_tangent_circles>,
         "circle c 0 0 1; circle d 1 1.7320508 1; circle e 2 0 1; circle f 1 -1.7320508 1; points w x y z;"
         "concentric w c; concentric x d; concentric y e; concentric z f; equal_radius c e; equal_radius d f;"
         "touch c d; touch d e; touch e f; touch f c; lines h v; on h w y; on v x z; *perpendicular h v",
         "prune touch . ."},
        {"a radius that is a shared length, and a tangent at that length",
         around_circles<distance_tangent_rule>,
         "circle c 0 0 2; point m 0 0; concentric m c; circle d 3 0 3; point n 3 0; concentric n d; on m d;"
         "line l 0 0 0 1; on m l; touch l d; line k 3 0 1 0; on n k; perpendicular k l; line j 0 2 1 0;"
         "touch j c; *equal_distance c m k j",
         "prune touch d l"},
        {"a circle on a mirror axis touching a line and its image", around_circles<mirrored_tangent_rule>,
         "circle c 0 0 2; point m 0 0; concentric m c; line a 0 0 0 1; line l 2 0 0 1; line q -2 0 0 1;"
         "parallel l a; symmetric l q a; touch c l q; *on m a",
         "prune touch c q"},
    });
}

TEST(CircleConstructions, AChainOfEqualSidesThatClosesAwayFromItsStartIsNoPolygon) {
    // From p5 the chain runs to p0, round p1, ..., p4 and back to p0, where the side to p1 comes before the
    // side back to p5: a walk that did not see p0 again would go round for ever.
    std::string statements = "circle c 0 0 1; point o 0 0; concentric o c;";
    // The corners stand one radian apart, so the sides from p0 round to p4 are drawn equal, but p4
    // p0 spans four radians and is not. The closed chain exists in the constraints alone.
    for (int i = 0; i < 6; ++i)
        statements += "point p" + std::to_string(i) + " " + std::to_string(std::cos(i)) + " " +
                      std::to_string(std::sin(i)) + "; on c p" + std::to_string(i) + ";";
    // Six points on c and six equalities are as many as the hexagon of inscribed_polygon has, so
    // counting cannot tell them apart. The sides p0 p1 to p4 p0 close a loop of five, and p5 hangs
    // from p0.
    statements += "equal_distance p0 p1 p1 p2; equal_distance p1 p2 p2 p3; equal_distance p2 p3 p3 p4;"
                  "equal_distance p3 p4 p4 p0; equal_distance p4 p0 p5 p0; equal_distance p0 p1 p2 p3";
    figure sketch(statements);
    EXPECT_TRUE(sketch.changes_by(around_circles<regular_polygon_rule>).empty());
}

// Serves rules that return an int, which is dropped here because the tests read the changes from
// the figure instead.
template <int (*Rule)(g_node&)>
void around_points(partition& p) {
    for (g_node* point : nodes_of(p.unknown_list, kinds::point)) Rule(*point);
}

// A regular hexagon P Q R S T U around the origin, its sides and its long diagonals in three directions.
const std::string hexagon_net =
    "point p 1 0; point q 0.5 0.8660254; point r -0.5 0.8660254; point s -1 0;"
    "point t -0.5 -0.8660254; point u 0.5 -0.8660254; line l1 1 0 -0.5 0.8660254;"
    "line l2 0.5 0.8660254 -1 0; line l3 -0.5 0.8660254 -0.5 -0.8660254;"
    "line l4 -1 0 0.5 -0.8660254; line l5 -0.5 -0.8660254 1 0;"
    "line l6 0.5 -0.8660254 0.5 0.8660254; line qt 0.5 0.8660254 -0.5 -0.8660254;"
    "line ru -0.5 0.8660254 0.5 -0.8660254; line sp -1 0 1 0; on l1 p q; on l2 q r;"
    "on l3 r s; on l4 s t; on l5 t u; on l6 u p; on qt q t; on ru r u; on sp s p;"
    "parallel l1 l4; parallel l2 l5; parallel l3 l6; parallel qt l3; parallel ru l1;";

TEST(LineNets, CloseTheHexagonOfAThreeDirectionNet) {
    // Each corner lies on three lines, two sides and a long diagonal, which makes 6 times 3 = 18
    // incidences. With three parallel lines in each direction, the place of u on l6 follows from
    // the others. Without the starred parallel nothing ties sp to the direction of l2 and l5, and
    // the hexagon need not close.
    check_rule_cases({
        {"the last side of the hexagon", around_points<hexagon_closure>, hexagon_net + "*parallel sp l2",
         "prune on l6 u"},
        // Six corners on three lines each are all the incidences that the figure has.
        {"the same from the pass, at the fewest incidences a hexagon has",
         [](partition& p) { rule_redundant_incidences(p.unknown_list); }, hexagon_net + "*parallel sp l2",
         "prune on l6 u"},
    });
}

// A triangular lattice of points, each on a line of each of three directions, the lines of a direction
// parallel when `parallels` says so of it.
std::string triangular_lattice(int columns, int rows, const bool (&parallels)[3]) {
    std::ostringstream figure;
    figure.precision(12);
    // The underscore keeps names apart: without it p1_12 and p11_2 would both be p112.
    const auto name = [](int i, int j) { return "p" + std::to_string(i) + "_" + std::to_string(j); };
    std::vector<std::string> families[3];
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
            figure << "point " << name(i, j) << ' ' << i + 0.5 * j << ' ' << 0.8660254037844386 * j << ';';
    const auto add_line = [&](int family, const std::string& line, vec2 at, vec2 along,
                              const std::vector<std::string>& points) {
        // A falling line at either end of the lattice meets a single point and is left out. In a 4
        // by 4 lattice the sums 0 to 6 give seven candidates, of which the first and last are
        // dropped and five remain.
        if (points.size() < 2) return;
        figure << "line " << line << ' ' << at.x << ' ' << at.y << ' ' << along.x << ' ' << along.y << "; on "
               << line;
        for (const std::string& point : points) figure << ' ' << point;
        figure << ';';
        families[family].push_back(line);
    };
    for (int j = 0; j < rows; ++j) {
        std::vector<std::string> row;
        for (int i = 0; i < columns; ++i) row.push_back(name(i, j));
        add_line(0, "h" + std::to_string(j), {0.5 * j, 0.8660254037844386 * j}, {1, 0}, row);
    }
    for (int i = 0; i < columns; ++i) {
        std::vector<std::string> rising;
        for (int j = 0; j < rows; ++j) rising.push_back(name(i, j));
        add_line(1, "s" + std::to_string(i), {double(i), 0}, {0.5, 0.8660254037844386}, rising);
    }
    // The points of a falling line share i + j. Each row up loses a column and gains the half
    // column of the row's shift, so x is sum - 0.5 j, in step with the direction given below.
    for (int sum = 0; sum < columns + rows - 1; ++sum) {
        std::vector<std::string> falling;
        for (int j = 0; j < rows; ++j)
            if (sum - j >= 0 && sum - j < columns) falling.push_back(name(sum - j, j));
        add_line(2, "t" + std::to_string(sum), {double(sum), 0}, {-0.5, 0.8660254037844386}, falling);
    }
    // Only neighbours are related, so five lines get four parallels, and a rule that compares the
    // first with the last has to follow the chain.
    for (int family = 0; family < 3; ++family)
        for (std::size_t k = 1; parallels[family] && k < families[family].size(); ++k)
            figure << "parallel " << families[family][k - 1] << ' ' << families[family][k] << ';';
    return figure.str();
}

int pruned_by_lattice_closure(const std::string& statements) {
    figure sketch(statements);
    return static_cast<int>(sketch.changes_by(around_points<lattice_closure>).size());
}

TEST(LineNets, CloseAChainOfParallelogramsOnlyWhereTheLinesAreParallel) {
    EXPECT_GT(pruned_by_lattice_closure(triangular_lattice(4, 4, {true, true, true})), 0);
    // The points and lines are drawn as before and the falling lines still look parallel, but no
    // constraint says so, and the drawing alone must not justify a removal.
    EXPECT_EQ(pruned_by_lattice_closure(triangular_lattice(4, 4, {true, true, false})), 0);
}

TEST(LineNets, WalkALongLatticeOnASmallStack) {
    // The lattice has 180 points on 123 lines, with sixty points in a row. No changes are
    // compared: what is tested is that both walks return within the small stack, which a walk that
    // recursed from point to point might not. The second runs on the lattice as the first left it.
    on_small_stack([] {
        figure sketch(triangular_lattice(60, 3, {true, true, true}));
        sketch.changes_by(around_points<lattice_closure>);
        sketch.changes_by(around_points<hexagon_closure>);
    });
}

} // namespace
} // namespace rkn::test
