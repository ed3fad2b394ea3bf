/*
 * Checks that construction rules remove a contact, a tangency or an angle which the rest of the
 * figure already implies. Figures are written as text, a rule runs over the partition built from
 * them, and the changes it made are compared as strings with the expected ones. Small adapters
 * bring node rules, set rules and the rigid dimension pass to one signature taking a partition, so
 * that the case table and the free-standing tests can share them. The closing tests cover angle
 * values that describe no direction, and chains of thousands of lines walked on a small stack.
 */
#include "cascade/construction/construction_steps.h"
#include "cascade/match/traversal.h"
#include "kinds/patterns/pattern_node.h"
#include "support/figure.h"
#include "support/small_stack.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

// Runs the rule on the first node of every bundle, as the construction pass does.
std::function<void(partition&)> on_each(void (*rule)(g_node&)) {
    // The rule is captured by value because the returned function is stored in a case and called
    // after this one has returned; a reference to the parameter would dangle.
    return [rule](partition& p) { for_each_bundle(p.unknown_list, kinds::any, rule); };
}

// The patterns step 5 along their lines.
void on_patterns(partition& p) {
    // A node must pass both tests: the cast gives access to the pattern's geometry, and the kind
    // check keeps out patterns that are not linear.
    for (g_node* node : nodes_of(p.unknown_list))
        if (auto* pattern = node_cast<pattern_node>(node);
            pattern && node->is(geometry_kind::linear_pattern)) {
            // The step goes in before the rule runs, so that the rule finds it. With a step of 5
            // along x, points at 1.5 0.75 and 6.5 0.75 are exactly one step apart.
            pattern->geometry().set_pattern_value(5);
            linear_pattern_spline_rule(*node);
        }
}

// Visits rigid sets alone instead of the first node of a bundle, since this rule starts from a set
// and reaches the shared point and line through it.
void on_sets(partition& p) {
    for (g_node* set : nodes_of(p.unknown_list, kinds::rigid_set)) set_shared_line_rule(*set);
}

// The angles and distances of the figure are held at their values as drawn.
void with_rigid_angles(partition& p) {
    // The comma keeps both effects under the unbraced condition, so the counter grows only for
    // constraints that are flagged here.
    for (d_node& constraint : p.constraint_list)
        if (constraint.is(d_type::angle) || constraint.is(d_type::distance))
            constraint.rigid = true, ++p.counts.rigid_dimensions;
    // Runs after the loop, when the flags are complete: closing 30 + 60 = 90 across l, m and n
    // needs both angles to be rigid already.
    rigid_dimension_pass(p);
}

// With no relation left to tie the pattern to its direction, the contact of the second point goes instead.
TEST(ImpliedContacts, PruneTheSecondContactOfPatternedSplinesWhenNothingTiesThePatternsDirection) {
    // Detaches the parallels first and then runs the pattern rule, all as one rule, which is why
    // the drop of the parallel between t and x leads the expected changes below.
    const auto without_parallels = [](partition& p) {
        for (d_node& constraint : p.internal_constraint_list)
            if (constraint.is(d_type::parallel)) constraint.set_status_and_detach(node_status::redundant);
        // With the parallel gone the rule can no longer prune that relation, so the contact of q
        // on v is what it has left to remove.
        on_patterns(p);
    };
    // The point p is drawn where u passes at parameter 0.5: weights 1, 3, 3, 1 over 8 give x = (0
    // + 3 + 6 + 3) / 8 = 1.5 and y = (0 + 3 + 3 + 0) / 8 = 0.75. The points e to h have no drawn
    // places, so v gets its place from the pattern. The text ends in a separator so that a pin of
    // q can be appended.
    const std::string splines = "line x 0 0 1 0; fix x; pattern t x; point a 0 0; point b 1 1; point c 2 1; "
                                "point d 3 0; spline u 3 a b "
                                "c d; points e f g h; spline v 3 e f g h; patterned u v t 1; point p 1.5 "
                                "0.75; point q 6.5 0.75; fix p "
                                "q; pin p u 0.5; ";
    using changes = std::vector<std::string>;
    // Both pins are at 0.5 and the points differ by one step, so the contact of q follows from
    // that of p, and its parameter goes with it.
    EXPECT_EQ(figure(splines + "pin q v 0.5").changes_by(without_parallels),
              (changes{"drop parallel t x", "prune on q v", "prune parameter q v"}));
    // At 0.6 against 0.5 the contacts are at different places of the two splines, so the one
    // change is the drop made by the test's own lambda.
    EXPECT_EQ(figure(splines + "pin q v 0.6").changes_by(without_parallels), changes{"drop parallel t x"});
    // Not one step apart, the two points cannot be at one place of the two splines.
    std::string apart = splines + "pin q v 0.5";
    // 16 is the length of the text replaced. Changing the wording of this point in the string
    // above makes find return npos, and replace then throws. The new q is 5 across and 1 up from
    // p, while the step is 5 across and 0 up.
    apart.replace(apart.find("point q 6.5 0.75"), 16, "point q 6.5 1.75");
    // The contradiction shows as stuck nodes, the two points and the pattern, and no contact is
    // pruned.
    EXPECT_EQ(figure(apart).changes_by(without_parallels),
              (changes{"drop parallel t x", "stuck p", "stuck q", "stuck t"}));
}

// On the near miss the geometry no longer implies the crux, which must then stay.
TEST(ImpliedContacts, PruneWhatFixedGeometryImplies) {
    // The circle is not fixed and is drawn off its place: the fixed lines and points around it
    // describe centre 0 0 and radius 5. The rule therefore has to work from those neighbours and
    // not from the drawn values of k.
    const std::string ring = "circle k 0.2 0.1 4.8; ";
    // A case holds a name, a rule, a figure and the expected changes, where brackets accept one of
    // several names, since either of two equivalent contacts may go. The drawn numbers have to
    // agree: the contact 3 4 is at distance 5 from the centre and square to the direction 4 -3, as
    // 3·4 - 4·3 = 0. For the mirrored spline, parameter 0.5 lands at -2.5 0.75, whose distance
    // from the origin is the root of 6.8125, the radius given to k.
    check_rule_cases({
        {"two contacts with one normal", concentric_tangent_pass,
         ring +
             "line t 0 -5 1 0; point p 0 -5; line u 0 5 1 0; *point q 0 5 ~ point q 1 5; fix t p u q; on k p "
             "q; touch k t u",
         "prune on k [pq]"},
        {"a third normal through the centre", concentric_tangent_pass,
         ring + "line t 0 -5 1 0; point p 0 -5; line u 5 0 0 1; point q 5 0; line v 3 4 4 -3; *point r 3 4 ~ "
                "point r 3 4.5; fix t p u q v r; on k p q r; touch k t u v",
         "prune on k [pqr]; prune touch k [tuv]"},
        {"a fixed point on a mirrored fixed circle", on_each(point_symmetric_circle_rule),
         "line x 0 0 0 1; point q 5 0; circle c2 5 0 2; *point r -3 0 ~ point r -3 1; fix x q c2 r; point p "
         "-5 "
         "0.5; circle c -5 0.3 2.1; concentric p c; symmetric q p x; concentric q c2; equal_radius c c2; on "
         "c r",
         "prune on c r"},
        {"the mirror of a line through a point of the axis", on_each(line_axis_point_rule),
         "line x 0 0 0 1; line l 0 0 1 1; *point y 0 0 ~ point y 0 1; fix x l y; line q 0.1 0 -1 1.1; "
         "symmetric l q "
         "x; on y q x",
         "prune on q y"},
        {"a point mirrored off a placed line", on_each(line_symmetric_points_rule),
         "line x 0 0 0 1; line l 2 0 0.1 1; *line m -2 0 -0.1 1 ~ line m -2 0 0.1 1; fix x l m; points a b; "
         "point "
         "p 2 3; point q -2 3.1; on l a b p; symmetric p q x; on q m",
         "prune on m q"},
        {"a point mirrored off lines that fixed points and parallels place",
         on_each(line_symmetric_points_rule),
         "line x 0 0 0 1; point a 2 0; point b 2.2 2; point c -2 0; *line n 5 5 -0.1 1 ~ line n 5 5 0.1 1; "
         "fix x a "
         "b c n; line l 2 0 0.1 1; line m -2 0 -0.1 1; point p 2.1 1; point q -2.1 1.1; on l a b p; "
         "symmetric p q "
         "x; on m c q; parallel m n",
         "prune on m q"},
        {"a channel between two parallels", on_each(tangent_channel_rule),
         "line l 0 0 1 0; point o 0 2; *point r 6 2 ~ point r 6 3; fix l o r; circle c 0 2 2; circle d 6 2 "
         "2; "
         "concentric o c; concentric r d; line m 0 4 1 0; parallel l m; touch l c d; touch m c d",
         "prune touch [cd] m"},
        {"equal circles on a parallel to their tangent", on_each(equal_circles_tangent_line_rule),
         "point o 0 2; *point r 6 2 ~ point r 6 3; line l 0 0 1 0; fix o r l; circle c 0 2 2; circle d 6 2.1 "
         "2; "
         "concentric o c; concentric r d; equal_radius c d; touch l c d",
         "prune touch [cd] l"},
        {"equal circles about fixed centres touching one circle", on_each(circle_touching_pair_rule),
         "point o 0 0; point g 8 0; *point h 0 8 ~ point h 0 9; fix o g h; circle c 0 0 5; concentric o c; "
         "circle "
         "d 8 0 3; circle e 0 8 3; concentric g d; concentric h e; equal_distance d g e h; touch c d e",
         "prune touch c [de]"},
        {"equal circles touching a fixed circle and its tangent", on_each(circle_tangent_chain_rule),
         "circle f 0 0 5; point p 5 0; point r 5 3; fix f p r; circle c 7 0 2; point x 7 0; concentric x c; "
         "touch "
         "f c; on p c f; line m 5 -1 0 1; on m p r; circle d 7 6 2; point y 7 6; concentric y d; "
         "equal_radius c d; "
         "touch m d; line h 7 0 0 1; on h x y; *parallel h m",
         "prune on h x"},
        {"points of an ellipse mirrored in its axis", on_each(ellipse_symmetric_points_rule),
         "point o 0 0; line a 0 0 1 0; point p 3 2; *point q 3 -2 ~ point q 3 -2.5; fix a p q; ellipse e 0 0 "
         "1 0 "
         "5 3; point s 5 0; concentric o e; on a o s; parallel a e; on e s p q",
         "prune on e [pq]"},
        {"a circle between two curves at facing contacts", on_each(circle_tangent_curves_rule),
         "point a 0 0; point b 1 0; point c 2 0; point d 3 0; spline s 3 a b c d; point e 0 4; point f 1 4; "
         "point "
         "g 2 4; *point h 3 4 ~ point h 3 6; spline r 3 e f g h; fix s r; circle k 1.5 2 2; pin_tangent k s "
         "0.5; "
         "pin_tangent k r 0.5",
         "prune touch k ([rs]); prune parameter k [rs]"},
        {"a point on the mirror of a fixed spline", spline_symmetry_pass,
         "line x 0 0 0 1; point a 1 0; point b 2 1; point c 3 1; point d 4 0; spline s 3 a b c d; fix x s; "
         "points "
         "e f g h; spline t 3 e f g h; symmetric s t x; point o 0 0; on o x; *circle k 0 0 "
         "2.6100766272276377 ~ "
         "circle k 0 0 2.7; fix k; concentric o k; point p -2.5 0.75; pin p t 0.5; on p k",
         "prune on k p"},
        {"fixed points at one place of two patterned splines", on_patterns,
         "line x 0 0 1 0; fix x; pattern t x; point a 0 0; point b 1 1; point c 2 1; point d 3 0; spline u 3 "
         "a b c "
         "d; points e f g h; spline v 3 e f g h; patterned u v t 1; point p 1.5 0.75; point q 6.5 0.75; fix "
         "p q; "
         "pin p u 0.5; *pin q v 0.5 ~ pin q v 0.6",
         "prune (parallel t x|on q v)"},
        {"a fixed point at a known contact", tangency_point_rule,
         "ellipse e 0 0 1 0 5 3; *point q 5 0 ~ point q 5 0.5; fix e q; circle c 7 0 2; pin_tangent c e 0; "
         "on c "
         "q",
         "prune on c q"},
        {"a point and a line that two sets share", on_sets,
         "point p 0 0; line l 0 0 1 0; set s p l; point b 0 0; line m 0 0 1 0; set t b m; on p b; on b m; on "
         "l m p; "
         "*parallel l m",
         "prune same l m"},
        {"a rigid angle that two parallels close", with_rigid_angles,
         "line l 0 0 1 0; line m 0 1 1 0; line n 0 2 1 0; parallel l m; parallel m n; *angle l n 0 ~ angle l "
         "n "
         "10",
         "prune angle l n"},
        {"an angle that another path of angles closes", with_rigid_angles,
         "line l 0 0 1 0; line m 0 0 0.866025 0.5; line n 0 0 0 1; angle l m 30; *angle m n 60 ~ angle m n "
         "50; "
         "perpendicular l n",
         "prune angle l m"},
        {"an angle that closes a path of angles", with_rigid_angles,
         "line l 0 0 1 0; line m 0 0 0.866025 0.5; line n 0 0 0 1; angle l m 30; angle m n 60; *angle l n 90 "
         "~ "
         "angle l n 80",
         "prune angle . ."},
        {"what a line through a rigidly held point places", with_rigid_angles,
         "point f 0 -3; line y 4 0 0 1; *circle k 4 0 4 ~ circle k 4 0 5; fix f y k; point p 0 0; distance f "
         "p 3; "
         "line l 0 0 1 1; on p l; point q 4 4; on q l y k",
         "prune on . q"},
        {"a rigid half turn across two perpendiculars", with_rigid_angles,
         "line l 0 0 1 0; line m 0 0 0 1; line n 0 2 -1 0; perpendicular l m; perpendicular m n; *angle l n "
         "180 ~ "
         "angle l n 170",
         "prune angle l n"},
    });
}

// 1e300 is finite, but neighbouring doubles at that size are far more than a full turn apart, so
// it fixes a direction no better than infinity does.
TEST(ImpliedContacts, RigidAnglesThatAreNotFiniteCloseNoCycle) {
    // The figure matches the table's case of two parallels closing a rigid angle, where the value
    // 0 is pruned. Any different outcome here comes from the value set below.
    figure f("line l 0 0 1 0; line m 0 1 1 0; line n 0 2 1 0; parallel l m; parallel m n; angle l n 0");
    d_node* angle = nullptr;
    for (d_node& constraint : f.part().constraint_list)
        if (constraint.is(d_type::angle)) angle = &constraint;
    angle->data()->set_working_value(std::numeric_limits<double>::infinity());
    EXPECT_EQ(f.changes_by(with_rigid_angles), std::vector<std::string>{});
    // The second run reuses the figure, which works because the first one is expected to have left
    // the angle in place.
    angle->data()->set_working_value(1e300);
    EXPECT_EQ(f.changes_by(with_rigid_angles), std::vector<std::string>{});
}

// A chain of lines from l0, each parallel to the one before; `with_points` puts each through a fixed point.
std::string chain_of_lines(int count, bool with_points) {
    std::string lines = "line l0 0 0 1 0; fix l0; ";
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        // For i = 1 this appends "line l1 0 1 1 0; parallel l0 l1; ", so line i is drawn at height
        // i and is tied only to its predecessor.
        lines += "line l" + n + " 0 " + n + " 1 0; parallel l" + std::to_string(i - 1) + " l" + n + "; ";
        if (with_points) lines += "point f" + n + " 5 " + n + "; fix f" + n + "; on l" + n + " f" + n + "; ";
    }
    return lines;
}

// Relating the two ends means following thousands of parallels, so a walk that took a stack frame
// per line would run out of room here.
TEST(ImpliedContacts, LongChainsOfLinesNeedNoDeepStack) {
    figure closing(chain_of_lines(5000, false) + "angle l0 l5000 0");
    // A line through a fixed point, placed by the far end of the chain, and a point mirrored off it.
    figure mirrored(chain_of_lines(2500, true) +
                    "line y 0 0 0 1; point a 0 -5; line m -10 -5 1 0; fix y a m; line h 1 -5 1 0; parallel h "
                    "l2500; point b 1 -5; point p 3 -5; point q -3 -5; on h a b p; symmetric p q y; on q m");
    // Declared outside the lambda, as the figures are, so that only the rules run on the small
    // stack while building and comparing happen on the ordinary one.
    std::vector<std::string> closed, pruned;
    on_small_stack([&] {
        closed = closing.changes_by(with_rigid_angles);
        pruned = mirrored.changes_by(on_each(line_symmetric_points_rule));
    });
    EXPECT_EQ(closed, std::vector<std::string>{"prune angle l0 l5000"});
    // Both h and m run along y = -5, so the mirror image of p at 3 -5 falls at -3 -5, on m, and
    // the contact of q says nothing new.
    EXPECT_EQ(pruned, std::vector<std::string>{"prune on m q"});
}

} // namespace
} // namespace rkn::test
