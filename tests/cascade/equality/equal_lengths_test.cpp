/*
 * Feeds small geometric figures, written as text, to the rules that draw conclusions from equal
 * lengths, and compares what the rules add or prune with an expected list. The adapters at the top
 * give the rules one common signature that takes a partition; they choose the nodes or spans a
 * rule starts from and own the context and marker sets it needs during one pass. The table tests
 * hand an adapter, a figure and the expected changes to check_rule_cases. Two tests build figures
 * directly instead, one to measure contact points and one to run long chains on a small stack.
 */
#include "cascade/equality/distance/figure_rules.h"
#include "cascade/equality/distance/span_rules.h"
#include "cascade/equality/steps.h"
#include "support/figure.h"
#include "support/small_stack.h"

#include "geometry/internal_geometry.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

// The rule is a template argument rather than a parameter, so the wrappers below keep the plain
// signature that a case table can hold.
template <void (*node_rule)(g_node&, rule_context&)>
void each_bundle(partition& p, kinds wanted) {
    // One context serves the whole pass and is built from the constraint list. The adapters that
    // start from lines or spans default-construct theirs instead.
    rule_context rule(p.internal_constraint_list);
    for_each_bundle(p.unknown_list, wanted, [&](g_node& node) { node_rule(node, rule); });
}
void right_angle_two(partition& p) { each_bundle<right_angle_rule_for_two_classes>(p, kinds::point); }
void right_angle_one(partition& p) { each_bundle<right_angle_rule_for_one_class>(p, kinds::point); }
void chords(partition& p) { each_bundle<equal_chord_rule>(p, kinds::circle | kinds::ellipse); }
void around_circles(partition& p) { each_bundle<circle_span_rules>(p, kinds::circle); }
void from_lines(partition& p) {
    rule_context rule;
    // The incidences are asked for line by line, right before the rule call, and not collected for
    // all lines beforehand, because an earlier call may have pruned a constraint.
    for (g_node* line : nodes_of(p.unknown_list, kinds::line))
        prune_equal_distances_from_line(*line, incidences(line), rule);
}
void tangent_circle_rectangles(partition& p) {
    rule_context rule;
    for (g_node* line : nodes_of(p.unknown_list, kinds::line))
        prune_parallel_tangent_circle_rectangle(*line, incidences(line), rule);
}
void common_tangents(partition& p) {
    rule_context rule(p.internal_constraint_list);
    equal_circles_common_tangent_rule(p.unknown_list, rule, nullptr);
}

// The rule receives only the first link of a span and has to reach the other end, and the rest of
// the figure, from there.
template <class Rule>
void each_span(partition& p, Rule&& rule) {
    // Attachment is tested when the walk reaches a constraint, so a span that an earlier rule call
    // has detached is passed over.
    for (d_node* constraint : constraints_of(p.internal_constraint_list, d_type::distance))
        if (is_span(constraint) && constraint->is_attached()) rule(first_link(*constraint));
}
void aligned(partition& p) {
    rule_context rule;
    each_span(p, [&](link side) { prune_aligned_equal_distances(side, rule); });
}
void ladders(partition& p) {
    rule_context rule;
    // This set must live as long as the walk, not as long as one call: a span that an earlier
    // chain has marked is then not taken as a new start.
    node_set examined;
    each_span(p, [&](link side) {
        if (!examined.is_set(*side.constraint)) prune_parallel_distance_chain(side, examined, rule);
    });
}
void chained(partition& p) { prune_equal_distance_chains(p.unknown_list); }
void offset_families(partition& p) {
    rule_context rule;
    node_set dropped;
    std::vector<g_node*> classes = length_classes(p.unknown_list);
    // The rule gets the classes in the reverse of the order in which length_classes lists them;
    // the long family test at the end passes them on unreversed.
    std::reverse(classes.begin(), classes.end());
    prune_offset_family_equal_radii(classes, dropped, rule);
}

// A right angle at p, between lines k and m, under the fixed hypotenuse n.
const std::string right_angle = "point p 0 0; point q 4 0; point r 0 3; line k 0 0 1 0; line m 0 0 0 1;"
                                "on k p q; on m p r; perpendicular k m;";
// The leading semicolon closes the statement for line n, which the cases write themselves between
// the two fragments. The trailing one lets a case append its lengths directly.
const std::string hypotenuse_fixed = "; on n q r; fix k n;";

// Legs along k and m under a hypotenuse of direction -4 3 measure 4t and 3t. They are equal only
// for t = 0, so q and r both fall on p. With direction -1 1 the legs are t and t, which says
// nothing about t.
TEST(EqualDistance, ImpliesWhatEqualLengthsSayAtAPoint) {
    // In the third case n and o are parallel and w crosses both at right angles, so equal lengths
    // q s and r t put q and r at one height above w. The line x through p is then square to q r,
    // and with p q equal to p r it is their mirror line. In the last case a line meets a circle in
    // at most two points, so r must be q.
    check_rule_cases({
        {"equal legs under a hypotenuse that is not diagonal", right_angle_one,
         right_angle + "*line n 4 0 -4 3 ~ line n 4 0 -1 1" + hypotenuse_fixed + "equal_distance p q p r",
         "add same p q; add same p r"},
        {"legs of two lengths", right_angle_one,
         right_angle + "line n 4 0 -4 3" + hypotenuse_fixed +
             "points a b c d; equal_distance p q a b; *equal_distance p r p q ~ "
             "equal_distance p r c d",
         "add same p q; add same p r"},
        {"equal legs continued by equal parallels", right_angle_two,
         "points p q r s t; lines k m n o w x; on k p q; on m p r; on n q s; on o r t; on w s t; on x p;"
         "perpendicular k m; parallel n x; parallel o n; *perpendicular w o; equal_distance p q p r;"
         "equal_distance q s r t",
         "add symmetric q r"},
        {"equal chords along one line", chords,
         "circles c; points p q r; lines k; on c p q r; on k p q; equal_distance p q p r; *on k r",
         "add same q r"},
    });
}

// A point r at 0 -5 mirrors q at 0 5 in the diameter through p. The replacement at 3 4 lies on the
// same side as q, where no mirror image can be. The next two cases rest on one fact: a line or
// circle offset by the radius from one through the centre touches the circle.
TEST(EqualDistance, ImpliesWhatEqualLengthsSayAroundACircle) {
    // Equal circles on the same side of a tangent form a rectangle of contacts and centres:
    // contacts at 0 0 and 5 0 put the centres 0 1 and 5 1 the same 5 apart, so the span o o2 joins
    // that length. In the mirrored case the chain runs from q and q3, at -2 and 2 on a line square
    // to the axis, to the circles through them and then to the circles touching there. Its
    // expected list includes equal_radius c c2 although the figure states it already.
    check_rule_cases({
        {"equal chords either side of a diameter", around_circles,
         "circle c 0 0 5; point o 0 0; point p 5 0; point q 0 5; *point r 0 -5 ~ point r 3 4; line k 0 0 1 0;"
         "concentric o c; on c p q r; on k p o; equal_distance p q p r",
         "add symmetric q r"},
        {"a line at the radius from a diameter", around_circles,
         "circle c 0 0 2; point o 0 0; point p 2 0; line k 0 0 0 1; line l 2 0 0 1; concentric o c; on p c;"
         "on k o; *on l p; equal_distance c o k l",
         "add touch c l"},
        {"a circle at the radius from a circle through the centre", around_circles,
         "circle c 0 0 2; point o 0 0; circle e 3 0 3; circle x 8 0 1; concentric o c; *on o e;"
         "equal_distance o c e x",
         "add touch c x"},
        {"equal circles whose contacts with a common tangent are a length apart", common_tangents,
         "circle c 0 1 1; circle d 5 1 1; equal_radius c d; point o 0 1; point o2 5 1; concentric o c; "
         "concentric o2 d; line t 0 0 1 0; touch c t; touch d t; point p 0 0; point q 5 0; on p c t; on q d "
         "t; "
         "points u v; *equal_distance p q u v",
         "add span o o2"},
        {"mirrored circles with mirrored touching circles", around_circles,
         "circle c -3 0 1; circle c2 3 0 1; circle c4 -1 0 1; circle c5 1 0 1; point p -3 1; point p2 3 1;"
         "point q -2 0; point q2 0 0; point q3 2 0; point o4 -1 0; point o5 1 0; line a 0 0 0 1;"
         "line h 0 0 1 0; line w 0 0 1 0; symmetric p p2 a; on c p q; on c2 p2 q3; on h q q2 q3; on q2 a;"
         "equal_radius c c2; perpendicular h a; touch c c4; touch c2 c5; on q c4; on q3 c5; concentric o4 c4;"
         "concentric o5 c5; on w o4 o5; *perpendicular w a; equal_distance q q2 q2 q3",
         "add symmetric c c2; add symmetric q q3; add symmetric c4 c5; add equal_radius c c2;"
         "add equal_radius c4 c5"},
    });
}

// The implied tangency starts from a contact on the side of the circle towards the circle through its centre,
// unless that one is the smaller: then on the side away from it.
TEST(EqualDistance, TouchesAtTheRadiusWhereTheDrawingSays) {
    // One circle through the centre of c, as figure text, and the x coordinate where the implied
    // contact on c has to lie.
    struct drawing {
        const char* through_centre;
        double contact_x;
    };
    // Circle c has radius 2. The circle of radius 3 is the larger and lies towards positive x, so
    // the contact is at 2; the one of radius 0.25 is smaller, so the contact moves to -2.
    for (const drawing& one : {drawing{"circle e 3 0 3", 2}, drawing{"circle e 0.25 0 0.25", -2}}) {
        SCOPED_TRACE(one.through_centre);
        figure drawn(std::string("circle c 0 0 2; point o 0 0; ") + one.through_centre +
                     "; circle x 8 0 1; concentric o c; on o e; equal_distance o c e x");
        around_circles(drawn.part());
        // The figure text has no touch statement, so a tangency found in the list was added by the
        // rule. Should there be several, the last one is measured.
        const d_node* tangency = nullptr;
        for (d_node& constraint : drawn.part().internal_constraint_list)
            if (constraint.is(d_type::tangent)) tangency = &constraint;
        // A failed assertion returns from the whole test, so the null pointer is not dereferenced
        // below, and a second drawing is not tried after the first has failed here.
        ASSERT_NE(tangency, nullptr);
        const std::optional<vec2> on_c = tangency->data()->help_point_if_defined(drawn["c"].geometry());
        const std::optional<vec2> on_x = tangency->data()->help_point_if_defined(drawn["x"].geometry());
        ASSERT_TRUE(on_c && on_x);
        EXPECT_NEAR(on_c->x, one.contact_x, 1e-9);
        EXPECT_NEAR(on_c->y, 0, 1e-9);
        // Circle x is centred at 8 with radius 1, and its contact is expected on the near side, at
        // 7, for both drawings.
        EXPECT_NEAR(on_x->x, 8 - 1, 1e-9);
        EXPECT_NEAR(on_x->y, 0, 1e-9);
    }
}

// Two circles between parallels l and m touch both, at p and q and at r and s: p, r, s, q is a rectangle, and
// q-s as long as p-r is implied. With it the class of the two lengths goes.
TEST(EqualDistance, PrunesTheSideOfARectangleOfTangentCirclesThatItsOppositeSideGives) {
    // The radius 1 is half the strip width of 2, so each circle has its contacts straight opposite
    // each other: 0 0 and 0 2, then 5 0 and 5 2. Both p r and q s therefore measure 5.
    check_rule_cases(
        {{"the far sides of two circles in a strip", tangent_circle_rectangles,
          "line l 0 0 1 0; line m 0 2 1 0; parallel l m; circle c 0 1 1; circle d 5 1 1; touch c l "
          "m; touch d l m; point p 0 0; point q 0 2; point r 5 0; point s 5 2; on p l c; on q m c; "
          "on r l d; on s m d; *equal_distance p r q s",
          "prune span p r; prune span q s"}});
}

// Points a and b lie on lines mirrored in the line through o and o2, and each of those is as far from a as
// from b: of two such pairs of lengths one is enough, and the other class goes with the span pruned from it.
TEST(EqualDistance, PrunesEqualLengthsFromALineToMirroredPoints) {
    // As drawn, the squared lengths are 1 + 4 = 5 from o and 4 + 4 = 8 from o2, so the two pairs
    // form two classes and not one.
    check_rule_cases(
        {{"two points of the line as far from both", from_lines,
          "line m 0 0 1 0; point o 0 0; point o2 3 0; on m o o2; point a 1 2; point b 1 -2; line la 1 "
          "2 1 1; line lb 1 -2 1 -1; on la a; on lb b; symmetric la lb m; equal_distance o a o b; "
          "*equal_distance o2 a o2 b",
          "prune span a o2?; prune span b o2?"}});
}

// Lengths laid end to end add up: 2 and 3 on both lines make 5 on both, so any two of the three
// equalities give the third. The expected lists name both members of a class where nothing would
// be left for the remaining one to equal.
TEST(EqualDistance, PrunesLengthsThatChainsImply) {
    // A circle centred on c that touches c1 and c3 makes the gaps to both its own radius, and b2
    // does so for d1 and d3. One equality then ties all four gaps together, and the pattern
    // (c3|d3) leaves open which is named first. In the last case radii 2 and 3 on both sides grow
    // by 1 alike, so equal outer radii give equal inner ones. With b2 at radius 1 one side grows
    // and the other shrinks, and that conclusion fails.
    check_rule_cases({
        {"a second diameter between parallels", chained,
         "circles c e; points p q r s; lines t t2 t3 t4 k; parallel t t2; parallel t t3; parallel t t4;"
         "perpendicular k t; touch c t t2; touch e t3 t4; on k p q r s; on p t; on q t2; on r t3; on s t4;"
         "*equal_radius c e; equal_distance p q r s",
         "prune span r s; prune span p q"},
        {"exchanged gaps between concentric circles", chained,
         "circles c c1 c3 d1 d3 b b2; points o o2; concentric c c1; concentric c c3; concentric c d1;"
         "concentric c d3; touch b c1 c3; touch b2 d1 d3; concentric o b; concentric o2 b2; on o c; *on o2 c;"
         "equal_distance c c1 c d3; equal_distance c c3 c d1",
         "prune span c (c3|d3); prune span c (c1|d1)"},
        {"two mirrored pairs on perpendiculars", chained,
         "points p p2 a b b2 z z2 w v v2; lines x x2 k k2 l l2; symmetric p p2 x; symmetric b b2 x;"
         "symmetric z z2 x2; symmetric v v2 x2; on k p p2 z z2; on k2 b b2 v; perpendicular k x;"
         "perpendicular k2 x; parallel x2 x; on l p2 a; parallel l x; on l2 z2 w; parallel l2 l;"
         "equal_distance p p2 z z2; equal_distance b b2 v v2; equal_distance p2 a z2 w;"
         "*equal_distance a b w v",
         "prune span v w; prune span a b"},
        {"lengths laid end to end", aligned,
         "point a 0 0; point b 2 0; point z 5 0; point a2 0 3; point b2 2 3; point w 5 3; line k 0 0 1 0;"
         "line k2 0 3 1 0; on k a b z; on k2 a2 b2 w; parallel k k2; equal_distance a b a2 b2;"
         "equal_distance b z b2 w; *equal_distance a z a2 w",
         "prune span b2 w; prune span b z"},
        {"lengths laid end to end between the same two points", aligned,
         "point a 0 0; point b 2 0; point b2 2 0; point z 5 0; line k 0 0 1 0; on k a b b2 z;"
         "equal_distance b a b2 a; *equal_distance b z b2 z",
         "prune span b2 z; prune span b z"},
        {"a parallelogram of two lengths", ladders,
         "points x y x2 y2; lines m m2 n n2; on m x y; on m2 x2 y2; on n x x2; on n2 y y2; parallel m m2;"
         "*parallel n n2; equal_distance x y x2 y2; equal_distance x x2 y y2",
         "prune span x y; prune span x2 y2; prune span x x2; prune span y y2"},
        {"a parallelogram of one length", ladders,
         "points x y x2 y2; lines m m2 n n2; on m x y; on m2 x2 y2; on n x x2; on n2 y y2; parallel m m2;"
         "*parallel n n2; equal_distance x y x2 y2",
         "prune span x y; prune span x2 y2"},
        {"equal radii of offset circles", offset_families,
         "circle a1 0 0 2; circle a2 4 0 2; circle b1 0 0 3; *circle b2 4 0 3 ~ circle b2 4 0 1;"
         "concentric a1 b1; concentric a2 b2; touch a1 a2; touch b1 b2; equal_radius a1 a2;"
         "equal_radius b1 b2; equal_distance a1 b1 a2 b2",
         "prune equal_radius a1 a2"},
    });
}

// A ladder of parallelograms from the two ends of one length to the two of an equal one, or a family of
// concentric circles and a chain of tangent ones, as long as the sketch.
std::string long_ladder(int rungs) {
    // The closing length runs from a0 to the last a and equals the one from b0 to the last b, so
    // the chain of parallelograms leads back to a class it can be checked against.
    std::string text = "lines m m2; parallel m m2; on m a0 a" + std::to_string(rungs) + "; on m2 b0 b" +
                       std::to_string(rungs) + "; equal_distance a0 a" + std::to_string(rungs) + " b0 b" +
                       std::to_string(rungs);
    // The points go in front of the text built so far, because the statements already in it use
    // them. There is one more pair than there are rungs, hence the inclusive bound.
    for (int i = 0; i <= rungs; ++i)
        text = "points a" + std::to_string(i) + " b" + std::to_string(i) + "; " + text;
    for (int i = 0; i < rungs; ++i) {
        const std::string at = std::to_string(i), next = std::to_string(i + 1);
        // Each rung joins a pair to the next by two parallel lines of equal length, which makes a
        // parallelogram with the pair before it.
        text += "; lines u" + at + " v" + at + "; on u" + at + " a" + at + " a" + next + "; on v" + at +
                " b" + at + " b" + next + "; parallel u" + at + " v" + at + "; equal_distance a" + at + " a" +
                next + " b" + at + " b" + next;
    }
    return text;
}

std::string long_families(int circles) {
    std::string text;
    for (int i = 0; i < circles; ++i)
        text += "circles c" + std::to_string(i) + " d" + std::to_string(i) + " e" + std::to_string(i) + "; ";
    text += "circles f g; touch c0 f; equal_radius c0 f; concentric f g; equal_distance f g d0 e0; "
            "equal_radius d0 d1";
    // The loop stops one short because it names the next circle. At i = 0 both equal_distance
    // statements name the same pair twice.
    for (int i = 0; i + 1 < circles; ++i) {
        const std::string at = std::to_string(i), next = std::to_string(i + 1);
        text += "; concentric c" + at + " c" + next + "; equal_distance c" + at + " c" + next +
                " c0 c1; touch d" + at + " d" + next + "; concentric d" + at + " e" + at +
                "; equal_distance d" + at + " e" + at + " d0 e0";
    }
    return text;
}

// The figures are built outside on_small_stack, so only the rules and the gathering of classes run
// within it. A walk that recursed once per link would go about 1500 calls deep.
TEST(EqualDistance, LongLaddersAndFamiliesNeedNoDeepStack) {
    figure ladder(long_ladder(1500));
    on_small_stack([&] {
        rule_context rule;
        node_set examined;
        int pruned = 0;
        each_span(ladder.part(), [&](link side) {
            if (!examined.is_set(*side.constraint))
                pruned += prune_parallel_distance_chain(side, examined, rule);
        });
        // A positive count shows that the walk did reach a conclusion and did not merely give up
        // early.
        EXPECT_GT(pruned, 0);
    });
    figure families(long_families(1500));
    on_small_stack([&] {
        rule_context rule;
        node_set dropped;
        EXPECT_EQ(
            prune_offset_family_equal_radii(length_classes(families.part().unknown_list), dropped, rule), 0);
    });
}

} // namespace
} // namespace rkn::test
