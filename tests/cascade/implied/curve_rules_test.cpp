/*
 * Runs the cascade's rules for ellipses, splines, offsets, driven curves and rigid sets on small
 * drawings and compares the changes they make with a written list. Thin wrappers give the rules
 * one signature taking a partition, so that a table of cases can name the pass to run beside its
 * statements and its expected changes. In a case the starred statement is the one that the
 * expectation hinges on, and text after a tilde is its near miss. Tests that need callbacks,
 * driven curves or node ownership build their figure by hand and read it after the pass.
 */
#include "cascade/implied/curves/attachments.h"
#include "cascade/implied/rules.h"
#include "cascade/match/rule_context.h"
#include "cascade/match/spans.h"
#include "graph/constraints/parameters/p_node.h"
#include "host/context.h"
#include "partition/analysis/dependent_edges.h"
#include "resolution/internal/structure_node.h"
#include "support/driven_curve.h"
#include "support/figure.h"
#include "support/host_curves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace rkn::test {
namespace {

// The second argument selects the direction of the rule: with a list it has somewhere to put new
// constraints, and with null it is run for its prunings. The tangent chain wrappers further down
// follow the same convention, while other rules take a rule_mode instead.
void quadrants(partition& p) { rule_ellipse_quadrants(p.unknown_list, &p.internal_constraint_list); }
void quadrant_pruning(partition& p) { rule_ellipse_quadrants(p.unknown_list, nullptr); }
void constructions(partition& p) { circle_ellipse_configuration_pass(p.unknown_list); }
void equal_parameters(partition& p) {
    // The record of coincidences made is local, so each run starts with an empty one and nothing
    // carries over from one case to the next.
    parameter_coincidences made;
    equal_parameter_coincidence_rule(p.internal_constraint_list, made);
}
void end_points(partition& p) { rule_parametric_end_points(p.unknown_list, p.internal_constraint_list); }
void tangent_directions(partition& p) {
    rule_equal_direction_tangent(p.internal_constraint_list, rule_mode::prune);
}
void fixed_curves(partition& p) { fixed_curve_pass(p.unknown_list, p.internal_constraint_list); }
void parameters(partition& p) { curve_parameter_pass(p.unknown_list, p.internal_constraint_list); }
void tangency_points(partition& p) { rule_curve_tangency_points(p.unknown_list); }
void attachments(partition& p) { rule_curve_attachments(p.unknown_list, p.internal_constraint_list); }
void offset_normals(partition& p) {
    rule_offset_family(p.unknown_list, p.internal_constraint_list, rule_mode::add);
}
void offset_normals_pruned(partition& p) {
    rule_offset_family(p.unknown_list, p.internal_constraint_list, rule_mode::prune);
}
void offset_pruning(partition& p) {
    rule_offset_prune(p.unknown_list, p.constraint_list, p.internal_constraint_list);
}
void offset_points(partition& p) { offset_coincidence_pass(p.unknown_list, p.internal_constraint_list); }
void offset_chains(partition& p) { rule_tangent_chains(p.unknown_list, &p.internal_constraint_list); }
void offset_chain_pruning(partition& p) { rule_tangent_chains(p.unknown_list, nullptr); }
void knots(partition& p) { rule_spline_knots(p.unknown_list, p.internal_constraint_list, rule_mode::add); }
void knot_pruning(partition& p) {
    rule_spline_knots(p.unknown_list, p.internal_constraint_list, rule_mode::prune);
}
void same_splines(partition& p) { rule_coincident_splines(p.constraint_list, p.internal_constraint_list); }
// The order matters to the expected changes: the first rule makes the control points of the two
// splines one by one the same, and the second then drops the coincidence of the splines, which the
// shared points already give.
void one_spline(partition& p) {
    same_splines(p);
    rule_same_curve_splines(p.constraint_list, p.unknown_list, p.internal_constraint_list);
}
void glued_sets(partition& p) {
    // The option has to be on before the rule is called, so the expectations of the cases that use
    // this wrapper hold for that setting.
    current_options().solve_all_over_rigid = true;
    rigid_set_rule(p.unknown_list, p.internal_constraint_list);
}
void set_circles(partition& p) { rigid_set_circle_pass(p.unknown_list); }
void set_splines(partition& p) { set_spline_rule(p.unknown_list, p.internal_constraint_list); }
void mirrored_splines(partition& p) { rule_symmetric_set_splines(p.unknown_list); }
void scaled_tangents(partition& p) {
    rule_scalable_spline_tangents(p.unknown_list, p.internal_constraint_list);
}

// Centre at the origin, major axis along x, radii 6 and 3. Parameter 0 is therefore at (6, 0), a
// quarter turn at (0, 3) and a half turn at (-6, 0), which is where the points pinned below are
// drawn. The string ends with a separator so that more statements can be appended directly.
const std::string ellipse = "ellipse e 0 0 1 0 6 3; point o 0 0; concentric o e; ";
// A cubic that leaves a along (1, 2) and ends in d. At parameter 0.5 it passes through ((0 + 3*2 +
// 3*6 + 8) / 8, (0 + 3*4 + 3*4 + 0) / 8) = (4, 3) with a horizontal tangent, hence the many points
// drawn at 4 3 and lines with direction 1 0.
const std::string arch = "point a 0 0; point b 2 4; point c 6 4; point d 8 0; spline s 3 a b c d; ";

// At an end of an axis the tangent is square to that axis, so a point pinned at 0 gives the line x
// = 6 a direction relative to the ellipse, and one pinned at 0.2 does not. The place has to be
// held as well: in the minor axis case the near miss is drawn at the same quarter turn but may
// slide, which is not enough. The last two cases run the pruning direction, where the relation is
// already stated and the contact or incidence that repeats it goes.
TEST(CurveRules, KnowTheEndsOfAnEllipsesAxes) {
    check_rule_cases({
        {"the tangent at a vertex", quadrants,
         ellipse + "point p 6 0; line t 6 0 0 1; on p t; touch e t; *pin p e 0 ~ pin p e 0.2",
         "add perpendicular e t"},
        {"the minor axis", quadrants,
         ellipse +
             "point p 0 3; lines l; on l o p; *pin p e 1.5707963267948966 ~ slide p e 1.5707963267948966",
         "add perpendicular e l"},
        {"a circle on the major axis", quadrants,
         ellipse + "point p 6 0; point q -6 0; circle c 0 0 6; pin p e 0; pin q e 3.141592653589793; on c p "
                   "q; *touch c e",
         "add concentric c e"},
        {"ellipses with one vertex", quadrants,
         ellipse + "ellipse f 0 0 1 0 6 2; point p 6 0; pin p e 0; pin p f 0; *concentric o f",
         "add parallel e f; add equal_major e f"},
        {"then the tangent there says nothing more", quadrant_pruning,
         ellipse + "point p 6 0; line t 6 0 0 1; on p t; touch e t; pin p e 0; *perpendicular t e",
         "prune touch e t"},
        {"an axis through its vertex", quadrant_pruning,
         ellipse + "point p 6 0; lines l; pin p e 0; on l o p; *parallel l e", "prune on l p"},
    });
}

// The four ends of the axes make a rhombus about the centre.
const std::string ends = ellipse +
                         "point p 6 0; point q 0 3; point r -6 0; point s 0 -3; pin p e 0; "
                         "pin q e 1.5707963267948966; pin r e 3.141592653589793; pin s e 4.71238898038469; ";

// The side from (6, 0) to (0, 3) has direction (-2, 1) and length sqrt(45), and so has the side
// opposite, from (-6, 0) to (0, -3). Their middles, (3, 1.5) and (-3, -1.5), lie on a line of
// slope 1/2 through the centre. Equal lengths, parallel sides and the centre's place on that line
// thus follow from the four pins, and stating them again is what gets pruned. The last case uses
// the tangent at (0, 3) instead: the length 4 along it reappears on the axis from (0, 0) to (4,
// 0).
TEST(CurveRules, PruneWhatTheRhombusOfTheAxisEndsRepeats) {
    check_rule_cases({
        {"equal opposite sides", quadrant_pruning, ends + "*equal_distance p q r s",
         "prune span p q; prune span r s"},
        {"parallel opposite sides", quadrant_pruning,
         ends + "line l 6 0 -2 1; line m -6 0 2 -1; on l p q; on m r s; *parallel l m", "prune parallel l m"},
        {"a line through the middles of opposite sides", quadrant_pruning,
         ends + "line l 6 0 -2 1; line m -6 0 2 -1; on l p q; on m r s; line k 3 1.5 1 2; "
                "symmetric p q k; line n -3 -1.5 1 2; symmetric r s n; line d 0 0 1 0.5; "
                "point a 3 1.5; point b -3 -1.5; on a d l k; on b d m n; *on o d",
         "prune on d o"},
        {"a diameter cutting opposite sides in mirror images", quadrant_pruning,
         ends + "line l 6 0 -2 1; line m -6 0 2 -1; on l p q; on m r s; line d 0 0 1 0.5; point a 3 1.5; "
                "point b -3 -1.5; on a d; on b d m; line k 0 0 -1 2; on o d k; symmetric a b k; *on a l",
         "prune on a l"},
        {"a length along the vertex tangent, carried across to the axis", quadrant_pruning,
         ellipse + "point q 0 3; pin q e 1.5707963267948966; line t 0 3 1 0; on q t; parallel t e; "
                   "line x 0 0 1 0; on o x; parallel x t; point w 4 3; on w t; point c 4 0; on c x; "
                   "line n 4 0 0 1; on n w c; perpendicular n t; *equal_distance q w o c",
         "prune span c o; prune span q w"},
    });
}

// Each construction fixes one relation twice. With parallel tangents, for example, the contacts p
// and q are opposite each other, so a line through both already passes through the centre, and
// stating that o lies on it leaves one incidence too many. Where two constraints could go equally
// well the expectation is a pattern such as (p t|q u), so a case does not depend on which of them
// the pass meets first.
TEST(CurveRules, PruneWhatEllipseConstructionsRepeat) {
    check_rule_cases({
        {"a tangent across an axis", constructions,
         ellipse + "point p 6 0; line t 6 0 0 1; line x 0 0 1 0; touch e t; on p e t x; on o x; parallel x "
                   "e; *perpendicular t x",
         "prune on p x"},
        {"parallel tangents", constructions,
         ellipse + "points p q; lines t u d; touch e t u; parallel t u; on p e t d; on q e u d; *on o d",
         "prune on (p t|q u)"},
        {"a concentric circle", constructions,
         ellipse + "circles c; points p q; lines d; on p e c d; on q e c d; on o d; *concentric o c",
         "prune on d [pq]"},
        {"tangents of fixed directions at the ends of both axes", constructions,
         ellipse +
             "line f 0 9 1 0; line g 9 0 0 1; fix f g; line t 0 3 1 0; point q 0 3; line y 0 0 0 1; "
             "parallel t f; touch e t; on q e t y; on o y; perpendicular y e; line u 6 0 0 1; point p 6 0; "
             "line x 0 0 1 0; touch e u; on p e u x; on o x; parallel x e; *parallel u g",
         "prune on (p x|q y)"},
        {"concentric ellipses touching a vertex tangent and its mirror image", constructions,
         ellipse + "ellipse f 0 0 1 0 6 2; concentric o f; touch e f; line t 6 0 0 1; line u -6 0 0 1; "
                   "line y 0 0 0 1; on o y; parallel y t; touch e t; touch f u; perpendicular t e; "
                   "symmetric t u y; point p 6 0; point q -6 0; on p e t; symmetric p q y; *on q f",
         "prune touch e f"},
        {"a line midway between parallel tangents, through the contact of the tangent across", constructions,
         ellipse +
             "line g 6 0 0 1; touch e g; point w 6 0; on w g e; line h 0 0 1 0; on w h; line a 0 3 1 0; "
             "line b 0 -3 1 0; parallel a h; parallel b h; touch e a b; point x 0 -3; point y 0 3; "
             "on x b e; on y a e; line k 0 0 1 0; perpendicular k g; symmetric x y k; line v 0 0 0 1; "
             "on y v; parallel v g; *on x v",
         "prune on g w"},
        {"concentric ellipses", constructions,
         ellipse + "ellipses f; points p q; lines d; on p e f d; on q e f d; on o d; *concentric o f",
         "prune on [ef] [pq]"},
    });
}

// The rhombus of the axis ends puts the centre on the line through the middles of two opposite sides, so the
// host's incidence there goes before the constructions are looked for. That line is the midline of two
// parallel tangents of the ellipse; a circle centred on it that touches both has the ellipse centred there
// all the same, and its second contact says nothing more.
TEST(CurveRules, PruneTheSecondContactOfAnEllipseBetweenParallelsOnceItsCentresIncidenceHasGone) {
    // The lines w and v are y = x/2 + 4.2426 and y = x/2 - 4.2426, tangents of the ellipse because
    // 36/4 + 9 = 18 is the square of 4.2426. The line d, y = x/2, runs midway between them at a
    // distance of 4.2426 / sqrt(1.25) = 3.7947, which is the radius given to the circle below. Its
    // centre (12, 6) lies on d, well away from the ellipse.
    const std::string midline =
        ends + "line l 6 0 -2 1; line m -6 0 2 -1; on l p q; on m r s; line k 3 1.5 1 2; symmetric p q k; "
               "line n -3 -1.5 1 2; symmetric r s n; line d 0 0 1 0.5; point a 3 1.5; point b -3 -1.5; "
               "on a d l k; on b d m n; on o d; line w -4.242640687 2.121320344 2 1; "
               "line v 4.242640687 -2.121320344 2 1; parallel w v; parallel d w; touch e w v";
    // Both passes run inside one measured step, quadrants first, because the construction is
    // expected to be found only with the incidence of o on d already gone.
    const auto pruned = [](partition& p) {
        quadrant_pruning(p);
        constructions(p);
    };
    // Without the circle nothing but the ellipse's own contacts places its centre between w and v,
    // so the contact with v has to stay and the incidence is the one change.
    for (const bool circle : {true, false}) {
        SCOPED_TRACE(circle);
        figure drawn(midline + (circle ? "; circle c 12 6 3.794733192; point g 12 6; concentric g c; on g d; "
                                         "touch c w v"
                                       : ""));
        std::vector<std::string> expected = {"prune on d o"};
        if (circle) expected.push_back("prune touch e v");
        EXPECT_EQ(drawn.changes_by(pruned), expected);
    }
}

// Equal drawn values are not enough to join two things on a curve. In the first case p and q both
// slide at 1, and it is the statement that they share a parameter that makes them one point. The
// later cases run the wider pass, which also weighs what holds each point: a point that slides to
// the contact at 0.45 is joined to the one held at 0.5, while one pinned at 0.45 keeps its own
// place and stays apart. When an incidence is pruned, the parameters that depended on it go in the
// same pass.
TEST(CurveRules, JoinWhatIsAtOnePlaceOfACurve) {
    check_rule_cases({
        {"two points", equal_parameters, ellipse + "points p q; slide p e 1; slide q e 1; *same_parameter",
         "add same p q"},
        {"a point and a tangent", equal_parameters,
         ellipse + "points p; lines t; slide p e 1; slide_tangent t e 1; *same_parameter", "add on p t"},
        {"a point and a touching curve", equal_parameters,
         ellipse + arch + "slide_tangent s e 1 0.5; points p; slide p e 1; *same_parameter", "add on p s"},
        {"a point of a curve at the place where it touches", parameters,
         ellipse + arch + "slide_tangent s e 1 0.5; points p; on p s; slide p e 1; *same_parameter",
         "prune on p s"},
        // The place on the curve is held, so the identity with the point of the contact gives way.
        {"a twin of the point of the contact held on the curve there", parameters,
         ellipse + arch +
             "pin_tangent s e 1 0.5; point p 4 3; slide p e 1; same_parameter; point q 4 3; "
             "pin q s 0.5; *on p q",
         "prune same p q"},
        {"a point of the contact that is a twin of a control point", parameters,
         ellipse + arch + "slide_tangent s e 1 0.5; point p 4 3; slide p e 1; same_parameter; *on p b",
         "prune same b p"},
        // Its place on the curve goes with the coincidence, and so does the chain that only it shared.
        {"a point at the contact at a place of its own on the curve", parameters,
         ellipse + arch +
             "slide_tangent s e 1 0.5; point p 4 3; point r 4 3; slide p e 1; *same_parameter; "
             "slide p s 0.5; slide r s 0.5; same_parameter",
         "prune on p s; prune parameter p s; prune parameter r s"},
        // Where the point meets a third curve, the curve it lies on touches that one: one contact goes.
        {"a point at the contact that meets a third curve where the curve touches it", parameters,
         ellipse + arch +
             "ellipse h 2 2 1 0 3 1; slide_tangent s e 1 0.5; point p 4 3; slide p e 1; "
             "same_parameter; slide_tangent s h 2 0.7; slide p h 2; same_parameter; *on p s",
         "prune on p s; prune parameter h p; prune parameter h s"},
        {"a point drawn at the contact", parameters,
         ellipse + "point p 0 3; line t 0 3 1 0; slide p e 1.57; slide_tangent t e 1.57; *on p t",
         "add parameter e p; add parameter e t; prune on p t"},
        {"a second point of the tangent at its contact", parameters,
         arch + "point p 4 3; point q 4 3; line t 4 3 1 0; pin p s 0.5; pin_tangent t s 0.5; on p t; "
                "slide q s 0.45; *on q t",
         "add same p q; prune on q s"},
        // Its place would go with its incidence, so a point held at a parameter of its own stays apart.
        {"a second point of the tangent that slides to the contact", parameters,
         arch + "point p 4 3; point q 4 3; line t 4 3 1 0; pin p s 0.5; pin_tangent t s 0.5; on p t; on q t; "
                "*slide q s 0.45 ~ pin q s 0.45",
         "add same p q; prune on q s"},
        {"a point whose mirror image lies on a tangent square to the axis", parameters,
         ellipse + "point p 0 3; point q 0 3; line t 0 3 1 0; line x 0 0 0 1; slide p e 1.5707963267948966; "
                   "slide_tangent t e 1.5707963267948966; perpendicular t x; symmetric p q x; *on q t",
         "add parameter e p; add parameter e t; undirect symmetric p q"},
        {"a fixed point on the normal at the start of a fixed curve", fixed_curves,
         arch + "fix s; line t 0 0 1 2; points x; slide_tangent t s 0; slide x s 0; same_parameter; "
                "line y 0 0 2 -1; on x y; perpendicular y t; point w 4 -2; fix w; *on w y",
         "add distance s w; add parameter s w; prune distance s w; prune on w y"},
        {"a line through the contact of a circle touches the curve", parameters,
         ellipse + "point p 0 3; circle k 0 4 1; line x 0 3 1 0; slide p e 1.57; slide_tangent k e 1.57; "
                   "same_parameter; on x p; *touch k x",
         "add touch e x; add parameter e x; prune on p x; prune touch k x"},
        {"a tangent of a circle square to the radius at its contact", attachments,
         ellipse + "point p 0 3; point m 0 4; circle k 0 4 1; line r 0 0 0 1; line n 0 3 1 0; pin p e 1.57; "
                   "pin_tangent k e 1.57; concentric m k; on r p m; touch k n; on p n; *perpendicular n r",
         "prune touch k n"},
        {"one point at the contact of two curves", tangency_points,
         ellipse +
             "ellipse g 0 4 1 0 2 1; points a b; pin_tangent g e 1.57 4.71; pin a e 1.57; pin b g 4.71; "
             "*on a b",
         "prune same a b"},
        // Held at the ends of both curves, the contact puts the points that define those ends at one place.
        {"points that define two curves at their contact", tangency_points,
         arch + "point e 8 0; point f 10 -4; point g 14 -4; point h 16 0; spline r 3 e f g h; "
                "pin_tangent r s 1 0; pin d s 1; pin e r 0; *on d e",
         "prune same d e"},
        // Touching at a place that slides, the curves need not meet where those points are.
        {"points that define two curves where they touch at a place that slides", tangency_points,
         arch + "point e 8 0; point f 10 -4; point g 14 -4; point h 16 0; spline r 3 e f g h; "
                "*pin_tangent r s 1 0 ~ slide_tangent r s 1 0; point z 8 0; slide z s 1; same_parameter; "
                "pin d s 1; pin e r 0; on d e",
         "prune same d e"},
        // Those points meet only through a twin that both curves hold where they touch.
        {"points that define two curves, joined through a twin held on both at their contact",
         tangency_points,
         arch + "point e 8 0; point f 10 -4; point g 14 -4; point h 16 0; spline r 3 e f g h; point p 8 0; "
                "*pin_tangent r s 1 0 ~ slide_tangent r s 1 0; pin p s 1; pin p r 0; on p d; on d e",
         "prune same d e"},
        {"a point of two curves where they touch", attachments,
         arch + "ellipse g 0 -1 1 0 2 1; pin a s 0; fix s g; pin a g 1.57; *pin_tangent g s 0 1.57",
         "add touch g s; add parameter g s; add parameter g s; prune touch g s; prune on a g; prune "
         "parameter a g"},
        {"equal directions where the host has the curves touch", tangent_directions,
         ellipse +
             "ellipse g 0 4 1 0 2 1; point a 0 3; pin_direction g e 1.5707963267948966 4.71238898038469; "
             "pin a e 1.5707963267948966; pin a g 4.71238898038469; "
             "*pin_tangent g e 1.5707963267948966 4.71238898038469",
         "prune direction e g; prune direction e g; prune parameter e g; prune parameter e g",
         [](host& h) {
             // This rule's outcome depends on how the host says the tangency is aligned, so the
             // case answers that question itself: whatever constraint is asked about, the
             // alignment is the one currently drawn.
             h.replace_callbacks([](RKN_frustum_functions& table) {
                 table.tangent_alignment = [](void*) { return RKN_TAN_ALIGNMENT_CURRENT; };
             });
         }},
        {"a fixed point at a fixed contact", attachments,
         ellipse + "*point p 6 0 ~ point p 6 1; line t 6 0 0 1; fix e p; pin_tangent t e 0; on p t",
         "prune on p t"},
    });
}

// A point held on a curve at a place of its own, and also plainly, while it sits at the contact of that curve
// with another whose place it shares there. The plain coincidence goes, and with it every place on the curve
// that leads to the point or to its twin; a place on the curve of a point apart stays.
TEST(CurveRules, PruneThePlacesOnACurveThatLeadToAPointWhoseCoincidenceGoes) {
    {
        // The incidence of p with the curve s is stated twice, once through the sliding place at
        // 0.5 and once plainly at the end. The point r is a twin of p with a place of its own on
        // s, tied to p's by the shared parameter.
        figure drawn(ellipse + arch +
                     "slide_tangent s e 1 0.5; point p 4 3; slide p e 1; same_parameter; point r 4 3; "
                     "slide p s 0.5; slide r s 0.5; same_parameter; on p r; on s p");
        // Type and ends alone cannot tell the plain incidence from the one with a place, since
        // both join s and p, so the flag for a parameter edge is compared too. Both lists are
        // searched because either may hold the constraint. The ends must match in the order given:
        // asking for "s" and "p" does not find a constraint stored from p to s.
        const auto between = [&](d_type type, const char* a, const char* b, bool with_place) -> d_node* {
            for (constraint_ring* list :
                 {&drawn.part().constraint_list, &drawn.part().internal_constraint_list})
                for (d_node& constraint : *list)
                    if (constraint.type() == type && &constraint.first() == &drawn[a] &&
                        &constraint.second() == &drawn[b] && constraint.has_p_node_edge == with_place)
                        return &constraint;
            return nullptr;
        };
        d_node* plain = between(d_type::coincident, "s", "p", false);
        d_node* shared = between(d_type::curve_parameter, "e", "p", false);
        // Both constraints are used directly in the next step, one of them dereferenced, so a
        // failed lookup has to end the test here.
        ASSERT_TRUE(plain && shared);
        const std::vector<std::string> pruned = {"prune on p s", "prune parameter p s",
                                                 "prune parameter r s"};
        // The function is called on the two constraints found above instead of through a pass, so
        // the partition handed to the lambda goes unused. It must still run inside changes_by on
        // this same figure, as that is what records the changes compared here.
        EXPECT_EQ(
            drawn.changes_by([&](partition&) { prune_implied_coincidence(*plain, length_class(shared)); }),
            pruned);
    }
}

// A point that ends two splines, one of which a scalable set carries with its control points. Held where they
// touch, the point leaves the set for the partition's list, and a stand-in takes its place among the set's
// members. The cascade does not count that as a change.
TEST(CurveRules, SplitAPointThatEndsTwoTouchingSplinesFromTheSetOfOne) {
    // The two runs differ in one word. Pinned, the contact stays at the end of s and the start of
    // r, where d is; sliding, it is drawn there but may move off, so d has no reason to leave the
    // set.
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held);
        figure drawn(arch + "point f 10 -4; point g 14 -4; point h 16 0; scalable_spline r d f g h; " +
                     (held ? "pin_tangent r s 1 0" : "slide_tangent r s 1 0"));
        g_node& point = drawn["d"];
        g_node* body = drawn["r"].parent_set();
        // The point starts out as a member of the set that carries r, being the first control
        // point of r as well as the last of s. Without that starting point the checks on
        // membership below would prove nothing, and body is dereferenced for its members.
        ASSERT_TRUE(body && point.parent_set() == body);
        // The result is false in both runs, even in the one where d changes owner, so the return
        // value cannot be used to tell whether a split took place.
        EXPECT_FALSE(rule_curve_tangency_points(drawn.part().unknown_list));
        const node_list& members = *body->member_list();
        EXPECT_EQ(std::count_if(members.begin(), members.end(),
                                [&](const g_node& member) { return member.proxied_node() == &point; }),
                  held ? 1 : 0);
        // Losing its set and joining the partition's list are checked separately: a point with no
        // parent set that was not in the list of unknowns either would satisfy the first check
        // alone.
        EXPECT_EQ(point.parent_set(), held ? nullptr : body);
        EXPECT_EQ(point.owner() == &drawn.part().unknown_list, held);
    }
}

// The start of a parabola that its point drives follows the point, so the point is held there by a fixed
// parameter. A second point that drives it too is at the start only as drawn.
TEST(CurveRules, HoldAPointThatDrivesACurveAtTheEndWhereItStays) {
    for (const bool follows : {true, false}) {
        SCOPED_TRACE(follows);
        // The point d is drawn at (-8, 16), the start of the parabola, in both runs. When e at (3,
        // 3) drives the curve instead, d is only added as a second driver, so its position at the
        // start is a coincidence of the drawing and no change is expected.
        figure drawn("point d -8 16; point e 3 3", drawn::complete, [&](host& h) {
            add_driven_curve(h, "k", follows ? "d" : "e", parabola_shape(), "drives");
            if (!follows) h.constrain("also drives", RKN_DEPENDENCE, {"k", "d"});
        });
        // The incidence and parameter that the rule adds are pruned again within the same call, so
        // all four changes are listed. What lasts is the parameter node on the curve, which is
        // inspected next.
        const std::vector<std::string> held = {"add on d k", "add parameter d k", "prune on d k",
                                               "prune parameter d k"};
        EXPECT_EQ(drawn.changes_by(end_points), follows ? held : std::vector<std::string>());
        // The curve's first parameter node is taken, or null when it has none, so that one
        // comparison covers both runs: a node exists exactly when the point follows the curve's
        // start.
        const p_node* end = drawn["k"].p_nodes().empty() ? nullptr : &*drawn["k"].p_nodes().begin();
        ASSERT_EQ(end != nullptr, follows);
        if (follows) {
            EXPECT_EQ(end->at_end, curve_end::lower);
            EXPECT_TRUE(end->is_fixed());
            // The parameter is the lower bound of the range, -8, and not a value found by
            // projecting the point.
            EXPECT_EQ(end->parameter(), -8);
        }
    }
}

// Curves that points drive are mirror images, or one curve, exactly when their drivers are: the relation
// between the curves then goes, and otherwise nothing can keep it.
TEST(CurveRules, RelateCurvesThatPointsDriveByTheirDrivers) {
    // The reflection in the x axis, with the derivatives reflected along with the position. At t =
    // 4 the point is (4, -4), the first derivative (1, -2) and the second (0, -0.5). The range
    // runs from -8 to 8.
    const curve_shape mirrored{[](double t, auto) {
                                   return curve_point{{t, -t * t / 4}, {1, -t / 2}, {0, -0.5}};
                               },
                               parameter_range{-8, 8}};
    struct relation {
        const char* drivers;   // between the points
        const char* curves;    // between the curves
        std::string described; // the relation between the curves, as a change names it
    };
    for (const relation& one : {relation{"symmetric t p q x", "symmetric s k j x", "symmetric j k"},
                                relation{"coincident t p q", "coincident s k j", "same j k"}}) {
        // The relation between the curves is stated in both runs; the one between their drivers
        // only when alike is true. That statement alone decides between prune and stuck.
        for (const bool alike : {true, false}) {
            SCOPED_TRACE(std::string(one.curves) + (alike ? "" : ", drivers apart"));
            // The kind of relation is read from its description, so each entry of the table must
            // begin with the word that its change is reported under.
            const bool mirror = one.described.starts_with("symmetric");
            // The drivers are drawn where the relation would put them, at (0, 3) and (0, -3) for a
            // reflection or both at (0, 3) for one curve, even when it is not stated. Positions
            // therefore look right in all four runs, and only a constraint can make the relation
            // hold.
            figure drawn(std::string("line x 0 0 1 0; fix x; point p 0 3; point q 0 ") +
                             (mirror ? "-3" : "3"),
                         drawn::complete, [&](host& h) {
                             add_driven_curve(h, "k", "p", parabola_shape(), "kp");
                             add_driven_curve(h, "j", "q", mirror ? mirrored : parabola_shape(), "jq");
                             if (alike) h.run(one.drivers);
                             h.run(one.curves);
                         });
            // The dependence check works on one list at a time, so it is run over the host's
            // constraints and then over the internal ones.
            const auto checked = [](partition& p) {
                check_dependent_edges(p.constraint_list);
                check_dependent_edges(p.internal_constraint_list);
            };
            EXPECT_EQ(drawn.changes_by(checked),
                      std::vector<std::string>{(alike ? "prune " : "stuck ") + one.described});
        }
    }
}

// Two fixed lines touch a fixed curve at its corner, one on the side that arrives and one on the side that
// leaves: the rule prunes an identity between them.
TEST(CurveRules, PartLinesAttachedToACornerFromEitherSide) {
    // Sets up through the host what the statement language of the other cases does not spell out
    // here: a curve with a corner and two contacts on it that share a place but differ in side.
    // Everything is fixed, so the identity between the lines is the one thing left to question.
    const auto at_corner = [](host& h) {
        h.add_curve("k", elbow_shape());
        h.run("fix k l m");
        for (const char* line : {"l", "m"}) {
            const std::string name = std::string("on_") + line;
            // Both tangencies carry the same help parameter on k, 10, so the value of the
            // parameter gives no way to tell the two contacts apart.
            h.constrain(name, RKN_TANGENT, {line, "k"}, 0, {.help_parameters = {{&h["k"], 10.0}}});
            item& named = h.add_item({.name = std::string("at_") + line}, sketch::role::variable);
            // Each contact gets a parameter node for an item of its own, at_l or at_m, and the
            // node is fixed so that the contact cannot slide off the corner. The item is what the
            // callback below receives.
            h.solver().fix(h.solver().parameter_node(&named, h.g("k"), h.d(name)));
        }
        h.replace_callbacks([](RKN_frustum_functions& table) {
            table.p_node_discon_side = [](void* p) {
                // The side is chosen by the item's name: at_l is on the lower side and any other
                // item, here at_m, on the upper. Renaming the items above without changing this
                // comparison would put both contacts on one side.
                return static_cast<item*>(p)->name == "at_l" ? RKN_PN_LOWER : RKN_PN_UPPER;
            };
        });
    };
    // The two lines are drawn identical, through (10, 0) along x, so geometry alone would let the
    // stated identity stand as a useful one.
    check_rule_cases({{"identical lines", attachments, "line l 10 0 1 0; line m 10 0 1 0; *on l m",
                       "prune same l m", at_corner}});
}

TEST(CurveRules, ShareNormalsWithOffsets) {
    // The offset lies 1 outside the ellipse, so the vertex p at (6, 0) has its counterpart q at
    // (7, 0). The line n runs through both along the common normal, and t is the tangent at p,
    // square to n.
    const std::string family =
        ellipse +
        "offset f e 1; point p 6 0; point q 7 0; line t 6 0 0 1; line n 0 0 1 0; on n p q; on p t; ";
    // A curve and its offset have the same normal at the same parameter, which is what the cases
    // lean on. With p and q both at parameter 0, the normal through p already finds q, so one
    // incidence goes; with q held at 1 instead, the normal cannot pass through it and both are
    // reported stuck. The circles work through distances: radius 1 about (6, 0) reaches the offset
    // at 6 + 1 = 7, and radius 1 about (5, 0) touches the ellipse at 5 + 1 = 6.
    check_rule_cases({
        {"a normal of one is normal to both", offset_normals,
         family + "line u 7 0 0 1; on p e; on q f u; touch e t; touch f u; *perpendicular n t",
         "add perpendicular n u"},
        {"the normal finds the offset's point", offset_pruning,
         family + "pin p e 0; pin q f 0; pin_tangent t e 0; *perpendicular n t", "prune on n q"},
        {"a point as far out as the offset", offset_points,
         family + "slide p e 0; slide q f 0; *equal_distance e f p q",
         "add parameter e p; add parameter f q; prune span p q; prune span e f"},
        {"the normal meets the offset elsewhere", offset_pruning,
         family + "pin p e 0; pin q f 1; pin_tangent t e 0; *perpendicular n t", "stuck n; stuck q"},
        {"a circle as far from the curve as the offset", offset_pruning,
         ellipse + "offset f e 1; point p 6 0; point q 7 0; circle c 6 0 1; pin p e 0; pin q f 0; on q c; "
                   "touch f c; *equal_distance e f p c",
         "prune on c q; prune touch c f"},
        {"or from a fixed point of the fixed curve", offset_pruning,
         ellipse + "offset f e 1; point p 6 0; point q 7 0; circle c 6 0 1; fix e p; pin p e 0; pin q f 0; "
                   "on q c; touch f c; *equal_distance e f p c",
         "prune on c q; prune touch c f"},
        {"a radius at the contact runs to the offset", offset_pruning,
         ellipse + "offset f e 1; point p 6 0; point q 7 0; point m 5 0; circle c 5 0 1; concentric m c; "
                   "line n 0 0 1 0; pin p e 0; pin q f 0; on n p m q; *pin_tangent c e 0",
         "prune on n q"},
        {"and the tangent at the contact is square to it", offset_pruning,
         ellipse + "offset f e 1; point p 6 0; point q 7 0; point m 5 0; circle c 5 0 1; concentric m c; "
                   "line n 0 0 1 0; line t 6 0 0 1; pin p e 0; pin q f 0; on n p m q; touch c t; on p t; "
                   "perpendicular n t; *pin_tangent c e 0",
         "prune on n q; prune on n p"},
    });
}

// Where a curve meets a second one, and its offset meets an offset of the second at the same parameters, with
// the two gaps equal, the contacts and the gaps imply each other.
TEST(CurveRules, CarryContactsAcrossOffsets) {
    // The lines x = 6 and x = 7 are the tangents at parameter 0 of the ellipse and of its offset,
    // so the gap between them is the offset distance 1.
    const std::string lines = ellipse + "offset f e 1; line t 6 0 0 1; line u 7 0 0 1; ";
    const std::string through_points = lines +
                                       "point m 6 0; point n 7 0; pin m e 0; pin n f 0; on m t; on n u; "
                                       "parallel t u; ";
    // Here only the offset has a stated contact, with u. The line t merely passes through m at (6,
    // 0), and its being tangent to the ellipse has to follow from the rest.
    const std::string beside_a_tangent = lines + "point m 6 0; pin m e 0; on m t; pin_tangent u f 0; ";
    // An ellipse touching e at its vertex, and its offset inwards, which reaches f's vertex.
    const std::string curves = ellipse + "offset f e 1; ellipse g 9 0 1 0 3 2; offset h g -1; "
                                         "pin_tangent g e 0 3.141592653589793; ";
    // The ellipse g reaches x = 9 - 3 = 6 at its half turn, where e has its vertex, and h, 1
    // further in, reaches 9 - 2 = 7, where f has its own. That is where n is held on both offsets,
    // at 0 on f and at a half turn on h.
    const std::string where_offsets_meet = curves + "point n 7 0; pin n f 0; pin n h 3.141592653589793; ";
    // Contacts and gaps are tested in both directions. The adding pass states the contacts when
    // the gaps are equal, or the gaps when the contacts are given; the pruning pass is then given
    // both and has to drop the side that the other implies. Equal gaps appear in the changes as a
    // pair of spans, since each length is stated by a span of its own.
    check_rule_cases({
        {"lines through both points touch", offset_chains, through_points + "*equal_distance e f t u",
         "add touch e t; add touch f u; add parameter e t; add parameter f u"},
        {"and then neither touch is needed", offset_chain_pruning,
         through_points + "touch e t; touch f u; *equal_distance e f t u",
         "prune touch e t; prune touch f u"},
        {"a line through the point beside one that touches is as far out as the offset", offset_chains,
         beside_a_tangent + "*parallel t u", "add span e f; add span t u"},
        {"and then the gaps need not be stated equal", offset_chain_pruning,
         beside_a_tangent + "parallel t u; *equal_distance e f t u", "prune span e f; prune span t u"},
        {"an offset touches the other offset where the curves touch", offset_chain_pruning,
         curves + "pin_tangent h f 0 3.141592653589793; *equal_distance e f g h",
         "prune touch f h; prune parameter f h; prune parameter f h"},
        {"a point of both offsets there need be on only one", offset_chain_pruning,
         where_offsets_meet + "*equal_distance e f g h", "prune on f n; prune parameter f n"},
        // A spline's offsets are beside it with no constraint between them.
        {"an offset of a spline touches the other offset where the spline touches", offset_chain_pruning,
         ellipse + "offset f e 1; " + arch +
             "offset g s 1; pin_tangent s e 0 0.5; pin_tangent g f 0 0.5; "
             "*equal_distance e f s g",
         "prune touch f g; prune parameter f g; prune parameter f g"},
        // An offset is beside its curve only through a constraint between the two.
        {"and then the gaps are equal", offset_chains, where_offsets_meet + "*distance g h 1",
         "add span e f; add span g h"},
    });

    // Once another rule prunes the gaps that it stated equal, it does not state them equal again.
    figure f(beside_a_tangent + "parallel t u");
    // The figure is kept in a variable because the second step has to start from the spans that
    // this one adds.
    EXPECT_EQ(f.changes_by(offset_chains), (std::vector<std::string>{"add span e f", "add span t u"}));
    EXPECT_EQ(f.changes_by([&](partition& p) {
        // Only the span between t and u is pruned by hand, yet the span e f is expected to go too,
        // and no addition may appear. If the pass stated the gaps equal once more, the two rules
        // could undo each other's work without end.
        prune(span(f["t"], f["u"]));
        offset_chains(p);
    }),
              (std::vector<std::string>{"prune span e f", "prune span t u"}));
}

// Offsets equally far out lie on one another, and so do their points at one parameter.
TEST(CurveRules, JoinWhatTwoOffsetsEquallyFarOutRepeat) {
    // Both offsets are 1 from the same ellipse, so once their distances are equal they are one
    // curve and a point on either is on both. The case with two circles uses offsets of 1 and -1
    // instead: about (6, 0) the circle of radius 1 meets them at 7 and 5, and about (0, 3) at 4
    // and 2, which is the same spacing found at two places.
    const std::string twins = ellipse + "offset f e 1; offset h e 1; ";
    check_rule_cases({
        {"a point on both", offset_normals_pruned, twins + "points m; on m f h; *equal_distance e f e h",
         "drop on [fh] m"},
        {"a second circle across both", offset_normals_pruned,
         ellipse + "offset f e 1; offset h e -1; point a 6 0; point b 0 3; circle k 6 0 1; circle j 0 3 1; "
                   "concentric a k; concentric b j; pin a e 0; pin b e 1.5707963267948966; point p 7 0; "
                   "point q 5 0; point r 0 4; point s 0 2; pin p f 0; pin q h 0; pin r f 1.5707963267948966; "
                   "pin s h 1.5707963267948966; on k p q; on j r; *on j s",
         "prune on k p"},
        {"a circle through both at one parameter", offset_pruning,
         twins + "point a 6 0; point p 7 0; point q 7 0; circle c 6 0 1; concentric a c; pin a e 0; "
                 "pin p f 0; pin q h 0; on c p q; *equal_distance e f e h",
         "prune on c [pq]"},
    });
}

// The curve starts in its first control point and leaves towards the second, so a point pinned at
// 0 is a and the tangent there passes through b; at 0.5 or 0.1 neither holds. Two splines that are
// one share their control points pair by pair, which needs equally many: four against three leaves
// the splines stuck. Where the shape is already settled fewer pairs do: one for fixed splines, and
// one plus a common direction for rigid ones.
TEST(CurveRules, FollowASplinesControlPolygon) {
    check_rule_cases({
        {"a point at the start", knots, arch + "points p; *pin p s 0 ~ pin p s 0.5",
         "add same a p; prune on a s; prune parameter a s"},
        {"the tangent at the start", knots, arch + "line t 0 0 1 2; *pin_tangent t s 0 ~ pin_tangent t s 0.1",
         "add on b t"},
        // Its control points follow the points it passes through, so the tangent is kept.
        {"the tangent at the start of a spline through points", knot_pruning,
         "point p 0 0; point q 2 2; point r 4 0; point a 0 0; point b 2 4; point c 4 0; "
         "interp_spline s p q r a b c; line t 0 0 1 2; pin_tangent t s 0; *on b t",
         "prune on b t"},
        {"two splines that are one", same_splines, arch + "points e f g h; spline r 3 e f g h; *on r s",
         "add same a e; add same b f; add same c g; add same d h"},
        {"then their coincidence says nothing more", one_spline,
         arch + "points e f g h; spline r 3 e f g h; *on r s",
         "add same a e; add same b f; add same c g; add same d h; prune same r s"},
        {"fixed splines that are one", same_splines,
         arch + "points e f g h; spline r 3 e f g h; fix s r; *on r s", "add same a e"},
        {"splines that cannot be one", same_splines, arch + "points e f g; spline r 2 e f g; *on r s",
         "stuck r; stuck s; stuck same r s"},
        {"rigid splines that are one keep their direction", one_spline,
         "points a b c d e f g h; rigid_spline s a b c d; rigid_spline r e f g h; *on r s",
         "add same a e; prune same r s; add parallel r s"},
        {"flat at the start, once for the curve", one_spline,
         "points a b c d e f g h; flat_spline s 0 a b c d; flat_spline r 0 e f g h; *on r s",
         "add same a e; add same b f; add same c g; add same d h; prune same r s; prune bend . ."},
    });
}

// The second phase takes out the ends' incidences whatever else is drawn, so what the tangent makes it do is
// what it does beyond its near miss.
TEST(CurveRules, ReplaceATangentAtTheStartByThePolygon) {
    // The expected changes are written in sorted order, because they are compared with the output
    // of a set difference, which keeps the order of its input.
    const struct {
        const char* name;
        std::string statements;
        std::vector<std::string> expected;
    } cases[] = {
        {"the tangent along the polygon",
         arch + "line t 0 0 1 2; on b t; *pin_tangent t s 0",
         {"add on a t", "prune parameter s t", "prune touch s t"}},
        {"a free point of it at the start",
         arch + "line t 0 0 1 2; point p 0 0; on b t; on p t; slide p s 0; *pin_tangent t s 0",
         {"add on a t", "add same a p", "prune on p s", "prune on p t", "prune parameter s t",
          "prune touch s t"}},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.name);
        // Each drawing is a fresh figure used for a single run, so what the pass prunes in the
        // complete one cannot show up in the near miss.
        const std::vector<std::string> drawn = figure(one.statements).changes_by(knot_pruning);
        const std::vector<std::string> missed =
            figure(one.statements, drawn::near_miss).changes_by(knot_pruning);
        std::vector<std::string> beyond;
        // Changes that both drawings share are removed here. The algorithm needs its two ranges
        // sorted, so this relies on changes_by returning the changes in order.
        std::set_difference(drawn.begin(), drawn.end(), missed.begin(), missed.end(),
                            std::back_inserter(beyond));
        EXPECT_EQ(beyond, one.expected);
    }
}

// The spline in the string below leaves (0, 0) towards (2, 2) and arrives at (8, 2) from (6, 0),
// both times along (1, 1). The lines l and m with that direction are therefore its tangents at
// parameters 0 and 1, where p and q are pinned.
TEST(SetRules, GlueBodiesNoMoreFirmlyThanNeeded) {
    // Its tangents at the ends are parallel, with points there.
    const std::string wave =
        "point a 0 0; point b 2 2; point c 6 0; point d 8 2; spline s 3 a b c d; "
        "line l 0 0 1 1; line m 8 2 1 1; parallel l m; points p q; pin p s 0; pin q s 1; ";
    // Two cases expect this same outcome: the contact of m with the spline and its parameter give
    // way to the plain incidence of q, since m is already parallel to the tangent at the other
    // end.
    const char* touching_m = "prune touch m s; prune parameter m s; add on m q";
    // The numbers decide whether bodies fit. Two sets that share a point and another 5 away from
    // it move as one, but not when one set measures 6. An arm from the centre to (3, 4) has length
    // 5, the radius, so its end lies on the circle without being told; an arm to (3, 5) does not.
    // A place at 0.5 on a spline carried by a rigid set is a fixed point of that set, so a new
    // member takes over from the incidence, provided the place is pinned.
    check_rule_cases({
        {"two common points", glued_sets,
         "point a 0 0; point b 5 0; point c 0 0; *point d 5 0 ~ point d 6 0; set s a b; set t c d; on a c; "
         "on b d",
         "prune same . .; add parallel new new; add on . new; add on . new; add on . new; add on . new;"
         "prune on . new; prune on . new; prune on . new; prune on . new"},
        {"a common circle", glued_sets,
         "circle c 0 0 2; *circle d 0 0 2 ~ circle d 0 0 3; points p q; set s c p; set t d q; on c d",
         "prune same c d; add concentric c d"},
        {"an arm as long as the radius", set_circles,
         "circle c 0 0 5; point o 0 0; *point p 3 4 ~ point p 3 5; points q; set s c q; set t o p; "
         "concentric o c; on p c",
         "prune on c p"},
        {"a fixed place of a rigid spline", set_splines,
         arch + "points p; set g a b c d s; *pin p s 0.5 ~ slide p s 0.5",
         "add same new p; prune on p s; prune parameter p s"},
        {"a fixed spline of a set and its mirror image along the axis", mirrored_splines,
         "point a 0 1; point b 2 3; point c 6 3; point d 8 1; spline s 3 a b c d; point e 0 -1; "
         "point f 2 -3; point g 6 -3; point h 8 -1; rigid_spline t e f g h; line x 0 0 1 0; set k a b c d s; "
         "fix s; symmetric a e x; symmetric b f x; symmetric c g x; symmetric d h x; symmetric s t x; "
         "parallel x s; *parallel x t",
         "prune parallel t x"},
        {"parallel tangents of a spline that scales", scaled_tangents,
         wave + "*scalable_set g a b c d s ~ set g a b c d s; pin_tangent l s 0; pin_tangent m s 1",
         touching_m},
        {"a tangent without a point at its contact", scaled_tangents,
         wave + "scalable_set g a b c d s; pin_tangent l s 0; *pin_tangent m s 1 ~ pin_tangent m s 0.6",
         touching_m},
    });
}

// A scalable spline follows its mirror image once two of its points do, so the symmetries of its other
// members go. Splines that sets hold rigid keep theirs.
TEST(SetRules, AMirroredPairOfScalableSplinesKeepsTwoMirroredPoints) {
    // Each point is drawn with its reflection in the x axis, (2, 3) with (2, -3) for instance, and
    // the splines are stated symmetric as well. All five symmetries thus agree with the drawing
    // before any is dropped.
    const std::string pair =
        "point a 0 1; point b 2 3; point c 6 3; point d 8 1; spline s 3 a b c d; point e 0 -1; "
        "point f 2 -3; point g 6 -3; point h 8 -1; spline t 3 e f g h; line x 0 0 1 0; symmetric a e x; "
        "symmetric b f x; symmetric c g x; symmetric d h x; symmetric s t x; ";
    // Both lists are checked, as a symmetry may be held in either of them.
    const auto checked = [](partition& p) {
        check_dependent_edges(p.constraint_list);
        check_dependent_edges(p.internal_constraint_list);
    };
    for (const bool scalable : {true, false}) {
        SCOPED_TRACE(scalable);
        figure drawn(pair + (scalable ? "scalable_set l a b c d s; scalable_set r e f g h t"
                                      : "set l a b c d s; set r e f g h t"));
        // The pairs a e and b f stay. Two mirrored points settle the position, direction and size
        // of a set that scales, so c g, d h and the splines themselves follow. The rigid sets in
        // the other run are expected to produce no change at all.
        const std::vector<std::string> expected = {"prune symmetric c g", "prune symmetric d h",
                                                   "prune symmetric s t"};
        EXPECT_EQ(drawn.changes_by(checked), scalable ? expected : std::vector<std::string>());
    }
}

} // namespace
} // namespace rkn::test
