/*
 * Draws sketches whose geometry is repeated by translations and rotations, runs one pattern rule
 * on each and compares the changes it makes with the expected ones. Small functions that take a
 * partition wrap the rules, and some first set how many instances make a turn, since the angle of
 * a step follows from that number. Most tests hand tables of a name, a wrapper, a sketch and the
 * expected changes to check_rule_cases; others run a wrapper through changes_by and compare the
 * list themselves. Shared strings hold the opening statements that several sketches build on.
 */
#include "cascade/pattern/pattern_steps.h"
#include "cascade/pattern/pattern_view.h"
#include "foundation/resolutions.h"
#include "kinds/patterns/pattern_node.h"
#include "resolution/internal/structure_node.h"
#include "support/figure.h"
#include "support/small_stack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace rkn::test {
namespace {

// These wrappers give the rules one signature, so that a table can hold them next to wrappers that
// prepare the patterns first.
void contact_rules(partition& p) { pattern_contact_rules(p); }
void equal_distances(partition& p) { step_pattern_equal_distances(p); }
void rotations(partition& p) { step_rotation_from_angle(p); }
void rectangles(partition& p) { step_linear_pattern_rectangles(p); }
void turned_rows(partition& p) { step_linear_in_circular_patterns(p); }
// The patterns make three instances in a turn.
void three_fold(partition& p) {
    // The divisor has to be set before the rules run, as they read the angle of a step from it: 3
    // means a third of a turn. Nodes of other kinds, translations among them, are passed over by
    // the cast.
    for (g_node& node : p.unknown_list)
        if (auto* pattern = node_cast<circular_pattern_node>(node)) pattern->set_step_divisor(3);
    // The same rules as in contact_rules; the difference is that the step is now known to be a
    // third of a turn.
    pattern_contact_rules(p);
}
void translated_symmetries(partition& p) { step_linear_pattern_symmetries(p); }
// The patterns make four instances in a turn.
void mirrored_patterns(partition& p) {
    // Four fits the mirrored figure: about (-10, 0), the points (-6, 0), (-10, 4) and (-14, 0) are
    // a quarter of a turn apart, and so are their mirror images about (10, 0), turning the other
    // way.
    for (g_node& node : p.unknown_list)
        if (auto* pattern = node_cast<circular_pattern_node>(node)) pattern->set_step_divisor(4);
    step_symmetric_circular_patterns(p);
}

// Six points a sixth of a turn apart about the origin, each patterned onto the next.
const std::string hexagon =
    "point o 0 0; fix o; pattern r o; point q0 8.660254 5; point q1 0 10; point q2 -8.660254 5; point q3 "
    "-8.660254 -5; point q4 0 -10; point q5 8.660254 -5; patterned q0 q1 r 1; patterned q1 q2 r 1; patterned "
    "q2 "
    "q3 r 1; patterned q3 q4 r 1; patterned q4 q5 r 1; ";
// Gives a direction and no length. The length of a step comes from the members: a at 0 and c at 4
// with "t 2" make one step 2 long. The string ends in a separator so that statements can be
// appended directly.
const std::string row = "line x 0 0 1 0; fix x; pattern t x; ";

// On the near miss the crux no longer follows from the pattern, and must stay.
TEST(PatternRules, PruneWhatTheInstancesRepeat) {
    // A star marks the crux, and what follows a ~ replaces it on the near miss; without a ~ the
    // crux is left out there. Expected changes are matched as patterns, so a dot or (x|y) admits
    // either of several equal choices. In the rectangle, the steps 3 along x, 2 along y, -3 and -2
    // lead from a0 back to a0, so three sides imply the fourth; with -2 in place of -3 the loop no
    // longer closes. In the written-out rotation, two steps of sixty degrees make the 120 degrees
    // between k and l.
    check_rule_cases({
        {"two points of a line carried onto a parallel", contact_rules,
         row + "line l 0 0 1 1; point a 0 0; point b 1 1; on l a b; point c 4 0; point d 5 1; line n 4 0 1 "
               "1; on "
               "n c d; patterned a c t 2; patterned b d t 2; *parallel l n",
         "prune on (c n|a l)"},
        {"a mirrored pair and its images", contact_rules,
         hexagon + "line x 0 0 1 0; on o x; symmetric q0 q5 x; *symmetric q1 q4 x ~ symmetric q1 q3 x",
         "prune symmetric q. q."},
        {"equal distances among four points and their images", equal_distances,
         row +
             "point a1 0 0; point a2 1 0.2; point a3 0.3 1; point a4 1.2 1.5; point b1 5 0; point b2 6 0.2; "
             "point b3 5.3 1; point b4 6.2 1.5; patterned a1 b1 t 1; patterned a2 b2 t 1; patterned a3 b3 t "
             "1; "
             "patterned a4 b4 t 1; equal_distance a1 a2 a3 a4; *equal_distance b1 b2 b3 b4 ~ equal_distance "
             "b1 b3 b2 b4",
         "prune span a1 a2; prune span a3 a4"},
        {"a rotation written out with an angle", rotations,
         "point o 0 0; fix o; pattern r o; point a 10 0; point m 5 8.660254; *point q -5 8.660254 ~ point q "
         "-10 "
         "0.5; patterned a m r 1; patterned m q r 1; line k 0 0 1 0; line l 0 0 -0.5 0.866025; on a k; on q "
         "l; "
         "on o k l; angle k l 120",
         "add patterned a q; add patterned k l; prune on a k; prune patterned a m; prune on k o"},
        {"a rotation written out with an angle, with equal circles about the first two", rotations,
         "point o 0 0; fix o; pattern r o; point a 10 0; point m 5 8.660254; *point q -5 8.660254 ~ point q "
         "-10 0.5; patterned a m r 1; patterned m q r 1; line k 0 0 1 0; line l 0 0 -0.5 0.866025; on a k; "
         "on q "
         "l; on o k l; angle k l 120; circle ca 10 0 1; circle cm 5 8.660254 1; circle cq -5 8.660254 1; "
         "concentric a ca; concentric m cm; concentric q cq; equal_radius ca cm",
         "add patterned a q; add patterned k l; prune on a k; prune patterned a m; prune on k o; prune "
         "equal_radius ca cm; add equal_radius ca cq"},
        {"the far side of a rectangle of translations", rectangles,
         "line x 0 0 1 0; line y 0 0 0 1; perpendicular x y; line w 0 5 1 0; parallel x w; line v 7 0 0 1; "
         "parallel y v; pattern p x; pattern q y; pattern r w; pattern s v; point a0 0 0; point a1 3 0; "
         "point "
         "a2 3 2; point a3 0 2; patterned a0 a1 p 3; patterned a1 a2 q 2; *patterned a2 a3 r -3 ~ patterned "
         "a2 "
         "a3 r -2; patterned a3 a0 s -2",
         "add patterned a2 a3; prune patterned a2 a3; add patterned (a0 a3|a1 a2); prune patterned (a0 a3|a1 "
         "a2)"},
        {"a row turned onto another row", turned_rows,
         "point o 0 0; line x 0 0 1 0; line y 0 0 0 1; fix o x y; pattern c o; pattern t x; pattern v y; "
         "point "
         "x0 10 0; point x1 15 0; point x2 20 0; point y0 0 10; point y1 0 15; point y2 0 20; patterned x0 "
         "y0 c "
         "1; patterned x1 y1 c 1; patterned x2 y2 c 1; patterned x0 x1 t 1; patterned x1 x2 t 1; *patterned "
         "y0 "
         "y1 v 1 ~ patterned y0 y1 v 2; patterned y1 y2 v 1",
         "prune patterned x. y."},
        {"a rectangle whose far side lies along a line of its own", rectangles,
         "line x 0 0 1 0; line y 0 0 0 1; perpendicular x y; line w 0 5 1 0.01; pattern p x; pattern q y; "
         "pattern "
         "r w; point a0 0 0; point a1 3 0; point a2 3 2; point a3 0 2; patterned a0 a1 p 3; patterned a1 a2 "
         "q 2; "
         "*patterned a2 a3 r -3 ~ patterned a2 a3 r -2; patterned a3 a0 q -2",
         "add parallel w x; add patterned a2 a3; prune patterned a2 a3"},
        // Only the contacts count here, so the figure is drawn anyhow.
        {"three lines and five circles about a three-fold centre", three_fold,
         "point o 0 0; fix o; pattern r o; point q 3 1; line m 0 0 3 1; on m o q; lines g1 g2 g3 g4 g5; "
         "circles a1 "
         "a2 a3 a4 a5; concentric q a1; patterned g1 g2 r 1; patterned g3 g4 r 1; patterned g4 g5 r 1; touch "
         "g1 "
         "a1 a2 a3; touch a1 g2 a5; touch a3 a2 m a4; *touch a3 g4; touch a4 a2 m g2 g3; touch a5 g2 g3 g5; "
         "touch a2 g5",
         "prune touch a3 a4"},
        {"a symmetry that a translation repeats", translated_symmetries,
         row + "line u 0 0 0 1; line w 4 0 0 1; *patterned u w t 2 ~ patterned u w t 1; point a -1 1; point "
               "c 1 "
               "1; point b 3 1; point d 5 1; patterned a b t 2; patterned c d t 2; symmetric a c u; "
               "symmetric b d "
               "w",
         "prune symmetric b d"},
        {"a symmetry that a translation repeats about a parallel of its own", translated_symmetries,
         row + "line u 0 0 0 1; line w 4 0 0 1; *parallel u w; point a -1 1; point c 1 1; point b 3 1; point "
               "d 5 1; patterned a b t 2; patterned c d t 2; symmetric a c u; symmetric b d w",
         "undirect symmetric b d"},
        {"a pair that another translation carries across an axis", translated_symmetries,
         row + "line y 0 0 0 1; fix y; pattern u y; line z 2 0 0 1; *perpendicular x z; point a 0 0; point b "
               "4 0; "
               "point c 0 3; point d 4 3; patterned a b t 1; patterned a c u 1; patterned b d u 1; symmetric "
               "c d z",
         "undirect symmetric c d"},
        {"a pair mirrored across the translation", translated_symmetries,
         row + "line y 0 0 0 1; *perpendicular x y; point a -2 1; point b 2 1; patterned a b t 1; symmetric "
               "a b y",
         "undirect symmetric a b"},
        // The first symmetry that the axis lists is the one that stays.
        {"two circular patterns mirrored about an axis", mirrored_patterns,
         "line y 0 0 0 1; point o -10 0; point n 10 0; fix y; *symmetric o n y; pattern r o; pattern s n; "
         "point a0 -6 0; point a1 -10 4; point a2 -14 0; point b0 6 0; point b1 10 4; point b2 14 0; "
         "patterned "
         "a0 a1 r 1; patterned a1 a2 r 1; patterned b0 b1 s 1; patterned b1 b2 s 1; symmetric a0 b0 y; "
         "symmetric a1 b1 y; symmetric a2 b2 y",
         "prune symmetric a. b.; prune symmetric a. b."},
    });
}

// A row of lines along x turned a quarter onto a row along y: the turn of x onto y adds nothing about
// directions that the rows do not say.
TEST(PatternRules, TurnedRowsOfLinesSayHowTheirDirectionsTurn) {
    // One step of c takes the upright lines at x = 10, 15 and 20 to the level lines at y = 10, 15
    // and 20. As both rows step by 5, the turned pairs at the ends already imply the middle one.
    const std::string rows =
        "point o 0 0; line x 0 0 1 0; line y 0 0 0 1; fix o x y; pattern c o; pattern t x; pattern v y; line "
        "l0 "
        "10 0 0 1; line l1 15 0 0 1; line l2 20 0 0 1; line m0 0 10 1 0; line m1 0 15 1 0; line m2 0 20 1 0; "
        "patterned l0 m0 c 1; patterned l1 m1 c 1; patterned l2 m2 c 1; patterned l0 l1 t 1; patterned l1 l2 "
        "t "
        "1; patterned m0 m1 v 1; patterned m1 m2 v 1; ";
    using changes = std::vector<std::string>;
    // With x turned onto y as a statement of its own, the middle pair goes as before and that
    // statement loses its say about directions.
    EXPECT_EQ(figure(rows + "patterned x y c 1").changes_by(turned_rows),
              (changes{"prune patterned l1 m1", "undirect patterned x y"}));
    // Without that statement the same middle pair goes and nothing else changes.
    EXPECT_EQ(figure(rows).changes_by(turned_rows), changes{"prune patterned l1 m1"});
}

// A hexagon inscribed in a circle about the centre of the pattern that turns its sides.
const std::string inscribed_hexagon =
    "point o 0 0; fix o; pattern r o; circle c 0 0 10; concentric c o; point v0 10 0; point v1 5 8.660254"
    "03784; point v2 -5 8.66025403784; point v3 -10 1.22464679915e-15; point v4 -5 -8.66025403784; point "
    "v5 5 -8.66025403784; line e0 10 0 -5 8.66025403784; line e1 5 8.66025403784 -10 1.7763568394e-15; li"
    "ne e2 -5 8.66025403784 -5 -8.66025403784; line e3 -10 1.22464679915e-15 5 -8.66025403784; line e4 -5"
    " -8.66025403784 10 -1.7763568394e-15; line e5 5 -8.66025403784 5 8.66025403784; on v0 c e5 e0; on v1"
    " c e0 e1; on v2 c e1 e2; on v3 c e2 e3; on v4 c e3 e4; on v5 c e4 e5; patterned e0 e1 r 1; patterned"
    " e1 e2 r 1; patterned e2 e3 r 1; patterned e3 e4 r 1; patterned e4 e5 r 1; ";

void fixed_members(partition& p) { step_pattern_fixed_members(p); }
// The patterns make six instances in a turn.
void six_fold_members(partition& p) {
    // Six instances in a turn make three steps a half turn and six steps a whole one, which the
    // case of a point that a part of a turn brings back relies on.
    for (g_node& node : p.unknown_list)
        if (auto* pattern = node_cast<circular_pattern_node>(node)) pattern->set_step_divisor(6);
    step_pattern_fixed_members(p);
}

// What a pattern carries onto itself: a line along the translation, round geometry at the centre of a
// rotation, and a point that whole turns bring back.
TEST(PatternRules, SettleWhatThePatternLeavesInPlace) {
    // A point that a half turn maps onto itself can lie nowhere but at the centre, so "r 3" puts a
    // at o, although it is drawn at (5, 0). "r 6" is a whole turn, which brings every point back
    // and therefore says nothing. The ellipses share a centre that the turn must leave in place,
    // so that centre is o. A line that a translation maps onto itself runs along it, which is
    // where the added parallel comes from.
    check_rule_cases({
        {"a line along the translation", fixed_members,
         row + "line l 0 2 1 0; line m 5 2 1 0; patterned l m t 5; *parallel l x",
         "add same l m; drop patterned l m"},
        {"a circle at the centre of the turn", fixed_members,
         "point o 0 0; fix o; pattern r o; circle c 0 0 3; circle d 0 0 3; patterned c d r 1; *concentric c "
         "o",
         "add same c d; drop patterned c d"},
        {"a point that whole turns bring back", fixed_members,
         "point o 0 0; fix o; pattern r o; point a 5 0; point b 5 0; patterned a b r 6; *on a b",
         "drop patterned a b"},
        {"a point that stays at the centre", fixed_members,
         "point o 0 0; fix o; pattern r o; point a 0 0; point b 0 0; patterned a b r 1; *on a b",
         "add same a o; drop patterned a b"},
        {"a line that is its own image, not yet along the translation", fixed_members,
         row + "line l 0 2 1 0.2; line m 0 2 1 0.2; *on l m; patterned l m t 5",
         "add parallel l x; drop patterned l m"},
        {"a point that a part of a turn brings back", six_fold_members,
         "point o 0 0; fix o; pattern r o; point a 5 0; point b 5 0; on a b; *patterned a b r 3 ~ patterned "
         "a b r 6",
         "add same a o; prune patterned a b"},
        {"an ellipse turned about its own centre", fixed_members,
         "point o 0 0; fix o; pattern r o; ellipse e 0 0 1 0 4 2; ellipse f 0 0 0 1 4 2; patterned e f r 1; "
         "*concentric e f",
         "add concentric e o"},
    });
}

// As the identity rules call it, for the member edges of each patterned geometry.
void reference_identities(partition& p) {
    // The edges are gathered before any rule is called, because a call can take edges out of the
    // list being walked. The reference edge of each structure is left out, since it is what the
    // members are measured against.
    std::vector<d_node*> members;
    for (d_node& edge : p.internal_constraint_list)
        if (edge.is(d_type::pattern_member) && edge.is_attached() &&
            &edge != &edge.structure()->reference_edge())
            members.push_back(&edge);
    // An earlier call may have detached an edge that was gathered, for example by settling the
    // pair it belonged to, so each is tested again just before use.
    for (d_node* edge : members)
        if (edge->is_attached()) pattern_reference_identity(*edge, p.internal_constraint_list);
}

TEST(PatternRules, SettleAPairThatLiesOnTheReference) {
    // A shift along x slides a level line along itself, so l and m must be one line even though
    // they are drawn at y = 2 and y = 5. On the near miss l is not held parallel to x, and the
    // pair stays.
    check_rule_cases({
        {"a line along the translation", reference_identities,
         row + "line l 0 2 1 0; line m 0 5 1 0; patterned l m t 3; *parallel l x",
         "add same l m; drop patterned l m"},
        {"a point at the centre of the turn", reference_identities,
         "point o 0 0; fix o; pattern r o; point a 0 0; point b 0 0; patterned a b r 1; *on a o",
         "add same a b; drop patterned a b"},
    });
    // Already one, the pair only loses its patterned constraint.
    figure same(row + "line l 0 2 1 0; line m 0 2 1 0; on l m; parallel l x; patterned l m t 3");
    EXPECT_EQ(same.changes_by(reference_identities), std::vector<std::string>{"drop patterned l m"});
}

TEST(PatternRules, APatternWithoutAStepMakesEachPairOne) {
    // Because a and b are one point away from the centre, one step of r turns by nothing, and so c
    // must coincide with b as well. The pair a b needs no new identity, having one already, but
    // both patterned constraints go.
    figure f(
        "point o 0 0; fix o; pattern r o; point a 5 0; point b 5 0; point c 5 0; on a b; patterned a b r "
        "1; patterned b c r 1");
    EXPECT_EQ(
        f.changes_by([&](partition& p) { prune_pattern_member_edges(f["r"], p.internal_constraint_list); }),
        (std::vector<std::string>{"add same b c", "prune patterned a b", "prune patterned b c"}));
    // The pattern must not be left looking for a step once its pairs are gone, so the step counts
    // as given afterwards.
    EXPECT_TRUE(node_cast<pattern_node>(f["r"])->step_given);
}

void structure_parts(partition& p) { step_pattern_structure_parts(p); }

TEST(PatternRules, ReleaseWhatAPatternedPairCannotSay) {
    // Both ellipses are centred on o, which a turn leaves in place, so the pair has nothing to say
    // about position. It still says that f is e turned by a quarter, and so it is reduced and not
    // removed.
    check_rule_cases({
        {"an ellipse turned about its own centre keeps only its direction", structure_parts,
         "point o 0 0; fix o; pattern r o; ellipse e 0 0 1 0 4 2; ellipse f 0 0 0 1 4 2; patterned e f r 1; "
         "*concentric e o",
         "unplace patterned e f"},
    });
}

// The patterns make so many instances in a turn.
template <int instances>
void half_turns(partition& p) {
    for (g_node& node : p.unknown_list)
        if (auto* pattern = node_cast<circular_pattern_node>(node)) pattern->set_step_divisor(instances);
    step_circular_half_turns(p);
}

TEST(PatternRules, AlignImagesAQuarterOrAHalfTurnApart) {
    // Lines l and n are upright at x = 5 and x = -5, and m is level at y = 5, so m is l turned by
    // ninety degrees and n is l turned by a hundred and eighty.
    const std::string turned =
        "point o 0 0; fix o; pattern r o; line l 5 0 0 1; line m 0 5 1 0; line n -5 0 0 1; ";
    // With four instances one step is 90 degrees and makes the lines perpendicular; with two it is
    // 180 degrees and makes them parallel. The near misses take four steps of four and two steps
    // of two, both whole turns, where neither rule may add anything.
    check_rule_cases({
        {"a quarter turn", half_turns<4>, turned + "*patterned l m r 1 ~ patterned l m r 4",
         "add perpendicular l m"},
        {"a half turn", half_turns<2>, turned + "*patterned l n r 1 ~ patterned l n r 2", "add parallel l n"},
    });
}

// Two rules that work in opposite directions on lines through the centre: the first adds
// incidences that the turn implies, the second removes those that it makes redundant.
void spokes(partition& p) { step_lines_through_pattern_centres(p); }
void points_on_spokes(partition& p) { step_points_on_pattern_lines(p); }

// Three lines sixty degrees apart, each turned onto the next about the origin.
const std::string three_spokes =
    "point o 0 0; fix o; pattern r o; line l0 0 0 1 0; line l1 0 0 0.5 0.8660254037844386; "
    "line l2 0 0 -0.5 0.8660254037844386; patterned l0 l1 r 1; patterned l1 l2 r 1; ";

TEST(PatternRules, KnowTheLinesThroughTheCentreOfATurn) {
    // A turn leaves its centre in place, so if l0 passes through o then l1 and l2 do too, and of
    // two such incidences one is enough. Copies of a line that misses the centre all keep the same
    // distance from it, and no three of them can meet in one point. A point on three copies is
    // therefore the centre, while a point on two, as on the near miss, need not be.
    check_rule_cases({
        {"the turned copies of a line through the centre", spokes, three_spokes + "*on o l0",
         "add on l1 o; add on l2 o"},
        {"the centre on two turned copies", points_on_spokes,
         three_spokes + "point p 0 0; *on o l0 l1 ~ on p l0 l1", "prune on l. o"},
        {"a point on three turned copies", points_on_spokes,
         three_spokes + "point p 0 0; on p l0 l1; *on p l2",
         "add concentric p r; prune on l0 p; prune on l1 p"},
    });
}

// An analysis has found both incidences of the centre implied already, so a step of the way between the two
// lines is what goes.
TEST(PatternRules, OfTwoHeldCopiesThroughTheCentreDropTheStepBetweenThem) {
    const auto with_held_incidences = [](partition& p) {
        // Sketch points come first in their incidences here, so this test picks out "on o l0" and
        // "on o l1". They have to be marked before the step runs, since the mark is what changes
        // its choice.
        for (d_node& constraint : p.constraint_list)
            if (constraint.is(d_type::coincident) && constraint.first().is_point()) constraint.retired = true;
        step_points_on_pattern_lines(p);
    };
    // The way between the two held lines is the single step from l0 to l1. The step from l1 to l2
    // lies outside it and must stay.
    EXPECT_EQ(figure(three_spokes + "on o l0 l1").changes_by(with_held_incidences),
              std::vector<std::string>{"prune patterned l0 l1"});
}

void propagation(partition& p) { step_pattern_propagation(p); }

TEST(PatternRules, AlignWhatSeveralInstancesTouch) {
    // Two equal circles at the same height, touched from above at y = 3, force the line along the
    // shift; one contact would let it tilt. The circle of radius 6 holds circles of radius 1 whose
    // centres are 5 from o. Touching all three puts its centre equally far from three points,
    // which leaves just o, whereas two contacts would leave a whole line of centres.
    check_rule_cases({
        {"a line that two translated circles touch", propagation,
         row +
             "circle c0 0 2 1; circle c1 5 2 1; patterned c0 c1 t 5; line l 0 3 1 0; touch l c0; *touch l c1",
         "add parallel l x"},
        {"a circle that three turned circles touch", propagation,
         "point o 0 0; fix o; pattern r o; circle c0 5 0 1; circle c1 -2.5 4.330127018922193 1; "
         "circle c2 -2.5 -4.330127018922193 1; patterned c0 c1 r 1; patterned c1 c2 r 1; circle k 0 0 6; "
         "touch k c0 c1; *touch k c2",
         "add concentric k o"},
    });
}

// The counterpart of propagation for centres: propagation hands the pattern on from circles to
// their points, and this rule removes the circles' pair once the points carry it.
void centre_points(partition& p) { step_prune_pattern_circle_centres(p); }

// Two circles half a turn apart, each about a point of its own.
const std::string centred_circles = "point o 0 0; fix o; pattern r o; circle c0 5 0 1; circle c1 -5 0 1; "
                                    "point p0 5 0; point p1 -5 0; concentric c0 p0; ";

TEST(PatternRules, CarryTheCentresOfPatternedCircles) {
    // In the cycle, one step from c0 to c1 and one from c1 to c2 add up to the two from c0 to c2,
    // so any one of the three may go, which is why the expected text admits every pair. Control
    // points are paired in order, p0 with q0 and so on, which needs equally many on both splines;
    // the near miss gives the second spline a fourth point, and no pairs may be added.
    check_rule_cases({
        {"the centres of two turned circles", propagation,
         centred_circles + "*concentric c1 p1; patterned c0 c1 r 1", "add patterned p0 p1"},
        {"circles whose centres the pattern carries already", centre_points,
         centred_circles + "concentric c1 p1; patterned c0 c1 r 1; *patterned p0 p1 r 1",
         "prune patterned c0 c1"},
        {"three circles that the pattern relates around a cycle", centre_points,
         "point o 0 0; fix o; pattern r o; circle c0 5 0 1; circle c1 -2.5 4.330127018922193 1; circle c2 "
         "-2.5 -4.330127018922193 1; patterned c0 c1 r 1; patterned c1 c2 r 1; *patterned c0 c2 r 2",
         "prune patterned c. c."},
        {"the control points of two translated splines", propagation,
         row +
             "point p0 0 1; point p1 1 2; point p2 2 1; point q0 5 1; point q1 6 2; point q2 7 1; point q3 "
             "8 1; flat_spline s 0.5 p0 p1 p2; *flat_spline u 0.5 q0 q1 q2 ~ flat_spline u 0.5 q0 q1 q2 q3; "
             "patterned s u t 5",
         "add patterned p0 q0; add patterned p1 q1; add patterned p2 q2"},
    });
}

void spline_points(partition& p) { prune_patterns_of_spline_points(p); }

TEST(PatternRules, PruneAPatternOfPointsThatPatternedSplinesPassThrough) {
    // Point g lies at parameter 0.5 of s and h at 0.5 of u. A shift of five steps keeps
    // parameters, so it takes g to h without being told. On the near miss the points claim four
    // steps, which the splines do not imply.
    check_rule_cases(
        {{"points at one parameter of two translated splines", spline_points,
          row + "point p0 0 1; point p1 1 2; point p2 2 1; point q0 5 1; point q1 6 2; point q2 7 "
                "1; point g 1 1.5; point h 6 1.5; spline_through s g 0.5 p0 p1 p2; spline_through u "
                "h 0.5 q0 q1 q2; patterned s u t 5; *patterned g h t 5 ~ patterned g h t 4",
          "prune patterned g h"}});
}

void neighbours(partition& p) { step_pattern_neighbours(p); }

// q hangs on p as q2 hangs on p2 by one length, lies on the line z that the translation leaves in place, as
// q2 does, and is as far from r as q2 from its image r2. Only all three place q, so q2 is its image.
TEST(PatternRules, PatternANeighbourThatThreeRelationsPlaceAlike) {
    // In the second case f is 5 from p2 at x = 5 and 15 from p4 at x = 15, just as p0 is 5 from p
    // and 15 from p3. That puts f at x = 0, one step on from p0 at x = -5, in the same place as p.
    // The pair may be written in either order, so both are accepted.
    check_rule_cases(
        {{"a point held by two lengths and a line along the translation", neighbours,
          row + "point p 0 0; point p2 5 0; patterned p p2 t 5; point q 1 1; point q2 6 1; "
                "equal_distance p q p2 q2; line z 0 1 1 0; parallel z x; on q z; on q2 z; point r 1 "
                "3; point r2 6 3; patterned r r2 t 5; *equal_distance q r q2 r2",
          "add patterned q q2"},
         // Were p held, p0's image would be p itself: the pair would only tie f to p.
         {"a neighbour whose image the pattern already holds, beside a fixed point", neighbours,
          row + "point p0 -5 0; point p 0 0; point p2 5 0; point p3 10 0; point p4 15 0; patterned p0 p t 1; "
                "patterned p p2 t 1; patterned p2 p3 t 1; patterned p3 p4 t 1; point f 0 0; fix f; "
                "equal_distance p0 p p2 f; equal_distance p0 p3 f p4; point h 3 3; *fix h ~ fix p",
          "add patterned (p0 f|f p0)"}});
}

void pattern_duplicates(partition& p) { step_pattern_duplicates(p); }

TEST(PatternRules, SettleAPairThatOnePatternRelatesTwice) {
    // The two statements are alike, so it does not matter which one goes; on the near miss there
    // is just one, and it must stay.
    check_rule_cases(
        {{"the same step said twice", pattern_duplicates,
          row + "point a 0 0; point b 5 0; patterned a b t 1; *patterned a b t 1", "prune patterned a b"}});
}

void identities(partition& p) { step_pattern_identities(p); }

TEST(PatternRules, JoinTwoImagesOfOneGeometryBySameSteps) {
    // One step from a leads to one place, so b and c are the same point although c is drawn 0.1
    // higher. After that either patterned constraint says what both did, hence the [bc]. With two
    // steps to c the images differ.
    check_rule_cases(
        {{"two images one step on", identities,
          row + "point a 0 0; point b 5 0; point c 5 0.1; patterned a b t 1; *patterned a c t 1 ~ "
                "patterned a c t 2",
          "add same b c; drop patterned a [bc]"}});
}

// The first rule recognises patterns by pairs that both step alike, the second by geometry that
// links members of one pattern to members of the other.
void matching_patterns(partition& p) { step_merge_matching_patterns(p); }
void linked_patterns(partition& p) { step_merge_linked_patterns(p); }

// The pairs of the pattern merged away go over to the one kept, which takes its direction.
TEST(PatternRules, MergePatternsThatDescribeOneTranslation) {
    // Where a pair moves to the kept pattern, it shows as an added and a pruned constraint with
    // the same names, since the text does not tell the pattern. A pair that both patterns held is
    // pruned twice and added once. In the second case u runs along a line y that nothing holds
    // parallel to x, so the merge has to add that direction. In the last case p and q share an
    // upright line and so do p2 and q2; the near miss no longer keeps those two lines parallel.
    check_rule_cases({
        {"a pair under two patterns along one line", pattern_duplicates,
         row +
             "pattern u x; point a 0 0; point b 5 0; patterned a b t 1; *patterned a b u 1 ~ patterned a b u "
             "2",
         "add patterned a b; prune patterned a b; prune patterned a b"},
        {"two pairs that two patterns step alike", matching_patterns,
         row +
             "line y 0 1 1 0; pattern u y; points a b c; patterned a b t 1; patterned b c t 1; patterned a b "
             "u 1; *patterned b c u 1",
         "add parallel u x; add patterned a b; add patterned b c; prune patterned a b; prune patterned b c"},
        {"two pairs that two turns about one centre step alike", matching_patterns,
         "point o 0 0; fix o; pattern r o; pattern s o; points a b c; patterned a b r 1; patterned b c r 1; "
         "patterned a b s 1; *patterned b c s 1",
         "add patterned a b; add patterned b c; prune patterned a b; prune patterned b c"},
        {"pairs on two parallel lines across the direction", linked_patterns,
         row +
             "line y 0 3 1 0; parallel x y; pattern u y; point p 0 0; point p2 5 0; patterned p p2 t 1; line "
             "l 0 0 0 1; point q 0 2; on p l; on q l; point q2 5 2; patterned q q2 u 1; line l2 5 0 0 1; on "
             "p2 l2; on q2 l2; *parallel l l2",
         "add patterned q q2; prune patterned q q2"},
    });
}

// Twelve circles round a centre, each touching the next, with every other one turned on by one pattern and
// the rest by another: when both turn by a sixth, the chain of contacts shows them to be one turn.
TEST(PatternRules, MergeTurnsOfOneStepThatAZigZagOfTouchingCirclesLinks) {
    std::string ring = "point o 0 0; fix o; pattern r o; pattern s o; ";
    // Neighbouring centres are a twelfth of a turn apart on a circle of radius 10, a chord of 2 *
    // 10 * sin(15 degrees) = 5.18. Half of that as radius makes neighbours just touch.
    const double radius = 10 * std::sin(pi / 12);
    // Even places become a0 to a5 and odd ones b0 to b5: k = 3 gives b1 at ninety degrees. Circles
    // with the same letter are thus a sixth of a turn apart.
    for (int k = 0; k < 12; ++k)
        ring += "circle " + std::string(k % 2 ? "b" : "a") + std::to_string(k / 2) + " " +
                std::to_string(10 * std::cos(pi / 6 * k)) + " " + std::to_string(10 * std::sin(pi / 6 * k)) +
                " " + std::to_string(radius) + "; ";
    std::vector<std::string> moved;
    for (int k = 0; k < 6; ++k) {
        const std::string a = "a" + std::to_string(k), b = "b" + std::to_string(k);
        // Each a touches the b after it and each b the next a. The remainder closes the ring, so
        // b5 touches a0.
        ring += "touch " + a + " " + b + "; touch " + b + " a" + std::to_string((k + 1) % 6) + "; ";
        // The contacts close the ring but the patterned chains do not: there are five pairs for
        // each letter, and none leads from the last circle back to the first.
        if (k == 5) continue;
        const std::string next = std::to_string(k + 1);
        ring += "patterned " + a + " a" + next + " r 1; patterned " + b + " b" + next + " s 1; ";
        // A merge moves the five pairs of s over to r. Each pair accounts for three changes, an
        // equal radius, a new patterned constraint and the removal of the old one, fifteen in all.
        for (const char* change : {"add equal_radius ", "add patterned ", "prune patterned "})
            moved.push_back(change + b + " b" + next);
    }
    // The list was built pair by pair, whereas the reported changes come in sorted order.
    std::sort(moved.begin(), moved.end());
    // The drawing is the same both times. With 12 steps in a turn, s steps by thirty degrees and r
    // by sixty, so they are different turns and nothing may change, however well the drawn circles
    // would fit.
    for (const int steps_in_a_turn_of_s : {6, 12}) {
        SCOPED_TRACE(steps_in_a_turn_of_s);
        figure f(ring);
        const auto merge = [&](partition& p) {
            node_cast<circular_pattern_node>(&f["r"])->set_step_divisor(6);
            node_cast<circular_pattern_node>(&f["s"])->set_step_divisor(steps_in_a_turn_of_s);
            step_merge_linked_patterns(p);
        };
        EXPECT_EQ(f.changes_by(merge), steps_in_a_turn_of_s == 6 ? moved : std::vector<std::string>{});
    }
}

TEST(PatternRules, TurnedSidesMeetOnTheCircleOnlyOnceSaid) {
    // Counts how many vertices lose their incidence with circle c. Changes of other kinds are
    // ignored, as the test makes no claim about them.
    const auto on_circle = [](figure& f) {
        std::size_t pruned = 0;
        for (const std::string& change : f.changes_by([](partition& p) {
                 for (g_node& node : p.unknown_list)
                     if (auto* pattern = node_cast<circular_pattern_node>(node)) pattern->set_step_divisor(6);
                 pattern_contact_rules(p);
             }))
            pruned += change.starts_with("prune on c v");
        return pruned;
    };
    figure hexagon(inscribed_hexagon);
    const std::size_t pruned = on_circle(hexagon);
    // Once one vertex lies on a circle about the centre of the turn, the turn puts the others on
    // it. At least one of the six incidences is therefore redundant, but never all six, since the
    // last one ties the circle to the hexagon. Which ones go is left open.
    EXPECT_GE(pruned, 1u);
    EXPECT_LE(pruned, 5u);
    // Not about the centre of the pattern, the circle says something of its own.
    std::string off_centre = inscribed_hexagon;
    // The number is the length of "concentric c o". The rest of the sketch stays the same, so any
    // difference in the result comes from the centre alone.
    off_centre.replace(off_centre.find("concentric c o"), 14, "point w 1 0; concentric c w");
    figure moved(off_centre);
    EXPECT_EQ(on_circle(moved), 0u);
}

TEST(PatternRules, LongRowsOfImagesNeedNoDeepStack) {
    // Each image line adds two points, two incidences, a parallel and two patterned constraints,
    // all hanging on the image before it, so the last one is 800 steps away from l.
    constexpr int count = 800;
    std::string sketch = row + "line l 0 0 0 1; point a0 0 0; point b0 0 1; on l a0 b0; ";
    for (int i = 1; i <= count; ++i) {
        // A step is 3 long: image 2 stands at x = 6 with its points at heights 0 and 1, like the
        // line l that it repeats.
        const std::string n = std::to_string(i), before = std::to_string(i - 1), x = std::to_string(3 * i);
        sketch += "point a" + n + " " + x + " 0; point b" + n + " " + x + " 1; line n" + n + " " + x +
                  " 0 0 1; on n" + n + " a" + n + " b" + n + "; parallel l n" + n + "; patterned a" + before +
                  " a" + n + " t 1; patterned b" + before + " b" + n + " t 1; ";
    }
    figure f(sketch);
    std::size_t pruned = 0;
    // The figure is built beforehand on the ordinary stack; the rules run on the small one, where
    // recursion along the row would run out of room.
    on_small_stack([&] {
        for (const std::string& change : f.changes_by(contact_rules))
            pruned += change.starts_with("prune on");
    });
    // An image line is parallel to l, so one of its two points is enough to place it and the other
    // incidence is redundant. That makes exactly one for each of the 800 lines; more would leave a
    // line loose.
    EXPECT_EQ(pruned, count);
}

} // namespace
} // namespace rkn::test
