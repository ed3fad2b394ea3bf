/*
 * Runs single passes of the implied-constraint cascade over small figures written as text and
 * compares the changes they report with an expected list. Thin wrappers give the passes one
 * signature, so that a case can pair a rule with its statements and its expected changes. Most
 * tests hand such tables to check_rule_cases. The others drive a figure themselves, because they
 * must add tangents between two runs, install a host callback or attach an extension. The
 * partition counts and the current context are reached through globals, so an extension attached
 * for one figure has to be detached before the next is built.
 */
#include "cascade/implied/rules.h"
#include "cascade/match/match.h"
#include "graph/implied_constraints.h"
#include "partition/counts.h"
#include "support/figure.h"
#include "support/idle_extension.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

// The passes differ in the lists they take and in whether they take a pointer or a reference, so
// these wrappers reduce them to a function of the partition alone. They capture no state, which
// lets them be stored as plain function pointers in a case. Which list is passed matters: some
// passes walk the unknowns, others the constraints, and those that can add relations are also
// given the internal constraint list.
void duplicates(partition& p) { duplicate_constraint_pass(p.unknown_list); }
void same_cluster(partition& p) { same_cluster_pass(p.constraint_list, p.internal_constraint_list); }
void locations(partition& p) { location_point_rule(p.unknown_list, p.internal_constraint_list); }
void circle_identities(partition& p) { circle_identity_rule(p.unknown_list, p.internal_constraint_list); }
void ellipse_identities(partition& p) { ellipse_identity_rule(p.unknown_list, p.internal_constraint_list); }
// Given a list, the rule can record that a circle and its turned copy are concentric. The next
// wrapper passes null for the same rule, and on the same figure the expected change is then the
// removal of the incidence between the circle's centre and the hub. The two modes need separate
// wrappers because one call shows only one of them.
void rotated_circles(partition& p) {
    pattern_circle_concentric_rule(p.unknown_list, &p.internal_constraint_list);
}
void rotated_circle_hubs(partition& p) { pattern_circle_concentric_rule(p.unknown_list, nullptr); }
void identical_lines(partition& p) {
    // The third argument is an empty ring that lives only for this call, so nothing gathered in it
    // reaches the partition or a later case.
    constraint_ring none;
    deduce_identical_lines(p.constraint_list, p.internal_constraint_list, none);
}
void perpendiculars(partition& p) {
    rule_tangency_perpendiculars(p.unknown_list, p.constraint_list, p.internal_constraint_list);
}
// With a list to write to, the rule places centres: it may create a point, put it on a line or add
// a tangency. The null form below has nowhere to put a new relation, and its one case expects a
// redundant tangency to go instead. Both are run on the same two-strip figure, where this form
// answers with a parallel.
void centres(partition& p) { rule_tangency_centres(p.unknown_list, &p.internal_constraint_list); }
void centre_pruning(partition& p) { rule_tangency_centres(p.unknown_list, nullptr); }
void configurations(partition& p) { circle_ellipse_configuration_pass(p.unknown_list); }
void incidence_theorems(partition& p) { rule_redundant_incidences(p.unknown_list); }
void diamonds(partition& p) { zero_diamond_step(p.unknown_list, p.internal_constraint_list); }
void hard_figures(partition& p) { rule_lines_circles(p.unknown_list); }
void contradictions(partition& p) { rule_fixed_contradictions(p.unknown_list); }
// Works from the internal constraints alone, unlike the wrappers around it, which start from the
// unknowns. That suits its cases, in which a directed distance is the constraint being judged.
void constraint_steps(partition& p) { rule_constraint_pass(p.internal_constraint_list); }
void motion_cycles(partition& p) { rule_pattern_symmetry(p.unknown_list); }

// Builds by hand the grouping that the cycle pass takes as input: the circles sorted by location,
// so that concentric circles with one location id stand next to each other. The pass reads only
// these buckets and receives no list from the partition.
void tangency_cycles(partition& p) {
    // One slot for each id from 0 to twice the class count, both ends included, hence the extra
    // one. With 2 classes there are 5 slots, for ids 0 to 4. The subscript below is unchecked, so
    // an id outside that range would write beyond the vector.
    std::vector<std::vector<g_node*>> by_location(2 * static_cast<std::size_t>(p.class_count) + 1);
    for (g_node* circle : nodes_of(p.unknown_list, kinds::circle))
        by_location[static_cast<std::size_t>(circle->location_id())].push_back(circle);
    class_buckets buckets;
    // Flattens the groups into one array with start offsets. The offset is taken before the
    // members are appended, so group i occupies nodes from first[i] up to but not including
    // first[i + 1]. Groups of 2, 0 and 3 circles give the offsets 0, 2, 2 and, after the loop, 5;
    // an empty group shows as two equal offsets and keeps its index.
    for (const std::vector<g_node*>& members : by_location) {
        buckets.first.push_back(buckets.nodes.size());
        buckets.nodes.insert(buckets.nodes.end(), members.begin(), members.end());
    }
    // The closing offset gives the last group an end, so a reader can use first[i + 1] for every
    // group without a special case. There is therefore one more offset than there are groups.
    buckets.first.push_back(buckets.nodes.size());
    tangency_cycle_pass(buckets);
}

// When two things have become one, a relation stated for both is stated twice, and one copy can
// go; [lm] leaves open which. Where only one copy agrees with the coordinates, that one stays: p
// at (1, 0) lies on the horizontal l through the origin and q at (2, 1) is one unit off it, so the
// incidence of q goes. A mirror relation between a thing and itself still says something, namely
// that it lies on the axis, so it is replaced and not merely dropped. A circle has no point to put
// there, which is why a new concentric one appears.
TEST(ImpliedRules, RetireWhatIsSaidTwice) {
    check_rule_cases({
        {"incidences with identical lines", duplicates, "points p; lines l m; on p l m; *on l m",
         "drop on [lm] p"},
        {"the incidence that holds is kept", duplicates,
         "point p 1 0; point q 2 1; line l 0 0 1 0; fix l; on q l; on p l; *on p q", "drop on l q"},
        {"tangencies", duplicates, "circles c; lines l m; touch c l m; *on l m", "drop touch c [lm]"},
        {"symmetries", duplicates,
         "points p q; lines x y; symmetric p q x; *symmetric p q x ~ symmetric p q y", "drop symmetric p q"},
        {"a circle touching itself", same_cluster, "circles c d; touch c d; *on c d", "drop touch c d"},
        {"a point that is its own image", same_cluster, "points p q; lines x; symmetric p q x; *on p q",
         "drop symmetric p q; add on [pq] x"},
        {"a circle that is its own image", same_cluster, "circles c d; lines x; symmetric c d x; *on c d",
         "drop symmetric c d; add concentric [cd] new; add on new x"},
        {"mirrored copies of a pattern", motion_cycles,
         "points a b c d; lines x l; pattern t l; patterned a b t 1; patterned c d t 1; symmetric a c x; "
         "symmetric b d x;"
         "*parallel x l",
         "prune symmetric . ."},
    });
}

// The cases rest on short arguments of uniqueness: concentric circles with a common point have one
// radius, tangent circles share a single point unless they are the same, and parallels through one
// point are one line. Once two things are the same, the relation that followed from the others is
// pruned as well. Coordinates choose between solutions: the circle of radius 5 has horizontal
// tangents at heights 5 and -5, so a line drawn at 5.1 is taken for the one at 5, while a line at
// -5 is the opposite tangent and a different line.
TEST(ImpliedRules, FindGeometryThatMustCoincide) {
    check_rule_cases({
        {"centres of concentric circles", locations,
         "points p q; circles c d; concentric p c; concentric q d; *concentric c d", "add same p q"},
        {"equal concentric circles", circle_identities, "circles c d; concentric c d; *equal_radius c d",
         "add same c d"},
        {"concentric circles that touch", circle_identities, "circles c d; touch c d; *concentric c d",
         "add same c d; prune touch c d"},
        {"concentric circles through a point", circle_identities,
         "circles c d; points p; on p c d; *concentric c d", "add same c d; prune on [cd] p"},
        {"tangent circles with two points apart", circle_identities,
         "circles c d; points p q; touch c d; on p c d; on q c d; *distance p q 2", "add same c d"},
        {"a centre on two normals", circle_identities,
         "circles c d e; points p q n h; lines l k; on p c d l; touch l c d; concentric n d; concentric h e; "
         "on q c e k;"
         "touch c e; on h k; *on n k",
         "add same c d"},
        {"a circle turned onto itself about the centre", circle_identities,
         "point o 0 0; fix o; pattern r o; circle c 0 0 3; circle d 0 0 3; patterned c d r 1; *concentric c "
         "o",
         "add same c d; prune patterned c d"},
        {"a circle that whole turns bring back", circle_identities,
         "point o 0 0; fix o; pattern r o; circle c 5 0 1; circle d 5 0 1; patterned c d r 6; *concentric c "
         "d",
         "add same c d; prune patterned c d"},
        {"a circle turned about its centre", rotated_circles,
         "circles c d; points o; pattern r o; patterned c d r 1; *concentric c o", "add concentric c d"},
        {"then its centre on the turn's says nothing more", rotated_circle_hubs,
         "circles c d; points o; pattern r o; patterned c d r 1; *concentric c o", "prune concentric c o"},
        {"concentric circles that a turn about their centre takes one to the other", circle_identities,
         "point o 0 0; pattern r o; circle c 0 0 3; circle d 0 0 3; patterned c d r 1; *concentric c d",
         "add same c d; add concentric [cd] r; prune patterned c d"},
        {"ellipses through the ends of both axes", ellipse_identities,
         "ellipses e f; points o p q; lines x y; concentric o e; concentric o f; parallel e f; parallel x e;"
         "perpendicular y e; on o x y; on p x e f; on q y e; *on q f",
         "add same e f"},
        {"parallels through a point", identical_lines, "points p; lines l m; on p l m; *parallel l m",
         "add same l m; prune on [lm] p"},
        {"parallels in one set are left apart", identical_lines,
         "points p; lines l m; on p l m; parallel l m; *fix p ~ set s l m", "add same l m; prune on [lm] p"},
        {"parallel tangents on one side", identical_lines,
         "circle c 0 0 5; line l 0 5 1 0; *line m 0 5.1 1 0 ~ line m 0 -5 1 0; parallel l m; touch c l m",
         "add same l m; prune touch c [lm]"},
    });
}

// A right angle found here usually makes an incidence follow from the rest, so many results pair
// an added perpendicular with a prune. The side on which circles lie decides some cases. Circle c
// has centre (0, 2) and radius 2, and d has centre (0, -3) and radius 3: the centres are 5 apart,
// on opposite sides of the line at height 0, so their line is square to it. With d at (4.9, 3) the
// centres are still about 5 apart, but both lie on one side and the line through them slopes.
TEST(ImpliedRules, FindRightAnglesAtTangents) {
    // In the strip cases the lines at heights 2 and -2 are 4 apart, and the equal circle of radius
    // 2 has a diameter of 4. A diameter that ends on both walls can only do so by crossing the
    // strip squarely, which gives the right angle for n without d having to touch either wall.
    check_rule_cases({
        {"the radius to the contact", perpendiculars,
         "circles c; points o p; lines t r; concentric o c; touch c t; on p c t r; *on o r",
         "add perpendicular r t; prune on p r"},
        {"the line through two concentric contacts", perpendiculars,
         "circles c d; points p q; lines t u r; concentric c d; touch c t; touch d u; on p c t r; on q d u "
         "r; *parallel t u",
         "add perpendicular r [tu]; prune on [pq] r"},
        {"an inscribed parallelogram", perpendiculars,
         "circles c; points p q r s; lines k l m n; on c p q r s; on k p q; on l q r; on m r s; on n s p; "
         "parallel k m;"
         "*parallel l n",
         "add perpendicular . ."},
        {"circles that touch on a tangent", perpendiculars,
         "circle c 0 2 2; *circle d 0 -3 3 ~ circle d 4.9 3 3; line t 0 0 1 0; points a b; lines k; "
         "concentric a c;"
         "concentric b d; on k a b; touch c d t; touch d t",
         "add perpendicular k t"},
        {"an equal circle on the contact", perpendiculars,
         "circles c d; points p; lines l m; touch c l m; on p c l; concentric p d; touch d m; *equal_radius "
         "c d",
         "add perpendicular l m; prune touch c l"},
        {"an equal circle across a strip", perpendiculars,
         "circle c 0 0 2; circle d 9 0 2; line l 0 2 1 0; line m 0 -2 1 0; lines k n; points a b p q; "
         "parallel l m;"
         "touch c l m; concentric a c; concentric b d; on k a b; on p l d n; on q m d n; on b n; "
         "*equal_radius c d",
         "add perpendicular [lm] n; add perpendicular k n; prune on d p; prune on d q"},
        {"an equal circle across a strip, its diameter through the centre", perpendiculars,
         "circle c 0 0 2; circle d 9 0 2; line l 0 2 1 0; line m 0 -2 1 0; lines k n; points a b p q; "
         "parallel l m; touch c l m; concentric a c; concentric b d; on k a b; on p l d n; on q m d n; "
         "equal_radius c d; *on b n",
         "add perpendicular [lm] n; add perpendicular k n; prune on d p; prune on d q"},
        {"the tangent at an ellipse's vertex", perpendiculars,
         "ellipses e; points o p; lines x t; concentric o e; on x o p; on p e t; touch e t; *parallel x e",
         "add perpendicular t x"},
        {"the tangent at a fixed ellipse's vertex held square to the axis", perpendiculars,
         "ellipse e 0 0 1 0 6 3; point o 0 0; points p; line x 0 0 1 0; line t 6 0 0 1; *line f 9 0 0 1 ~ "
         "line f 9 0 1 1; fix e f; parallel t f; concentric o e; on x o p; on p e t; touch e t; parallel x e",
         "add perpendicular t x"},
    });
}

// A centre is pinned by what the circle touches or passes through: it lies midway between parallel
// tangents, on the normal at a contact, and at the middle of the hypotenuse of an inscribed
// right-angled triangle. If the circle has no centre point yet, one is created first and then put
// on the line, so the order within a result such as concentric c new, on n new reflects a real
// dependency. Once the centre is on the normal, the contact of the parallel tangent on the far
// side must lie on it too.
TEST(ImpliedRules, PutCentresWhereTheyMustLie) {
    // In the two-strip case the centres of a and b are at height 1 and those of c and d at height
    // -2, on either side of n at height 0. Circles a and b touch both walls of the upper strip, so
    // j keeps the direction of n, and k takes it as well because it is parallel to j.
    check_rule_cases({
        {"on the midline of a strip", centres,
         "circles c d; points a b; lines l m k; parallel l m; parallel l k; concentric a c; concentric b d; "
         "on a k;"
         "touch c l m; touch d l; *touch d m",
         "add on b k"},
        {"on the normal at a contact", centres,
         "circles c; points p; lines t n; touch c t; on p c t n; *perpendicular t n",
         "add concentric c new; add on n new"},
        {"on the hypotenuse of an inscribed right angle", centres,
         "circles c; points o p q r; lines k l m; concentric o c; on c p q r; on k p q; on l p r; on m q r; "
         "*perpendicular k l",
         "add on m o"},
        {"the far contact on the same normal", centres,
         "circles c; points o p q; lines t u n; concentric o c; touch c t u; on p c t n; on q c u; on o n; "
         "perpendicular t n;"
         "*parallel t u",
         "add on n q"},
        // The search for the centre changes the graph before the far contact is looked for.
        {"the far contact on a normal that the centre is put on first", centres,
         "circles c; points p q; lines t u n; touch c t u; on p c t n; on q c u; parallel t u;"
         "*perpendicular t n",
         "add concentric c new; add on n new; add on n q"},
        {"tangents at the ends of a diameter", centres,
         "circle c 0 0 2; point o 0 0; point p 0 2; point q 0 -2; line x 0 0 1 0; line y 0 0 0 1; line t 0 2 "
         "1 0;"
         "line u 0 -2 1 0; concentric o c; on o x y; perpendicular x y; on p c y t; on q y u; equal_distance "
         "x t x u; *on q c",
         "add touch c t; add touch c u"},
        {"lines of centres along two strips", centres,
         "line n 0 0 1 0; line l 0 2 1 0; line m 0 -4 1 0; circle a 0 1 1; circle b 5 1 1; circle c 0 -2 2; "
         "circle d 7 -2 2;"
         "points p q r s; lines j k; parallel n l; parallel n m; concentric p a; concentric q b; concentric "
         "r c;"
         "concentric s d; touch n a b c d; touch l a b; touch m c d; on j p q; on k r s; *parallel j k",
         "add parallel [jk] n"},
    });
}

// Two circles in each of two strips along a line, with parallel lines of centres: those run along the strips,
// so the second circle of one strip touches its far wall already.
TEST(ImpliedRules, PruneTheFarWallOfAStripThatAnotherStripRepeats) {
    // Circle a touches the walls at heights 0 and 2, so its centre is at height 1. The line j
    // carries that height to the centre of b, and b touches the wall at 0, so its radius is 1 and
    // it reaches height 2 without being told to. The alternatives in the expected text accept the
    // pair of names in either order.
    check_rule_cases({
        {"lines of centres along two strips", centre_pruning,
         "line n 0 0 1 0; line l 0 2 1 0; line m 0 -4 1 0; circle a 0 1 1; circle b 5 1 1; circle c 0 -2 2; "
         "circle d 7 -2 2; points p q r s; lines j k; parallel n l; parallel n m; concentric p a; concentric "
         "q "
         "b; concentric r c; concentric s d; touch n a b c d; touch l a b; touch m c d; on j p q; on k r s; "
         "*parallel j k",
         "prune touch (b l|l b)"},
    });
}

// The circle rules leave out their tangency searches while the partition counts no tangent. A tangent that
// a rule implies later in the cascade is counted, and the searches find it.
TEST(ImpliedRules, TangencySearchesWakeForAnImpliedTangent) {
    // The statements hold the whole configuration except its tangents, which are listed apart so
    // they can be added between two runs on one figure. The expected changes are compared
    // literally and in order here, so they name exact nodes and cannot use brackets or dots to
    // leave a choice open.
    const struct {
        const char* name;
        void (*rule)(partition&);
        const char* statements;
        std::vector<std::pair<const char*, const char*>> implied_tangents;
        std::vector<std::string> expected;
    } cases[] = {
        {"tangent circles with two points apart",
         circle_identities,
         "circles c d; points p q; on p c d; on q c d; distance p q 2",
         {{"c", "d"}},
         {"add same c d"}},
        {"the centre on the normal at a contact",
         centres,
         "circles c; points p; lines t n; on p c t n; perpendicular t n",
         {{"c", "t"}},
         {"add concentric c new", "add on n new"}},
        {"the contact on a normal through the centre",
         configurations,
         "circles c; points o p; lines t n; concentric o c; on p c t n; on o n; perpendicular t n",
         {{"c", "t"}},
         {"prune on n p"}},
        {"the normal at a contact",
         perpendiculars,
         "circles c; points o p; lines t n; concentric o c; on p c t n; on o n",
         {{"c", "t"}},
         {"add perpendicular n t", "prune on n p"}},
        {"circles that touch a line at one point",
         configurations,
         "circles c d; points p; lines l; on p c l; on p d",
         {{"c", "d"}, {"c", "l"}, {"d", "l"}},
         {"prune touch c d"}},
        {"circles touching at one end of a diameter",
         incidence_theorems,
         "circles c d e; points o a b p; lines l; concentric o c; concentric a d; concentric b e; on p c d "
         "e; "
         "on l o a b",
         {{"c", "d"}, {"c", "e"}},
         {"prune on e p"}},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.name);
        figure f(one.statements);
        // A precondition of the case, not a result: if a tangent were already counted, an empty
        // first run would prove nothing about the search being skipped. The assertion returns from
        // the whole test on failure, so the remaining cases are then not run.
        ASSERT_EQ(current_counts().tangents, 0);
        // The figure is run once without tangents to show that the rule finds nothing. The same
        // figure is used again below, so a count remembered from this run would make the second
        // one fail.
        EXPECT_EQ(f.changes_by(one.rule), std::vector<std::string>());
        // The tangents go into the internal constraint list, where the rules tested here put their
        // own findings, and not into the statements of the figure.
        for (const auto& [curve, other] : one.implied_tangents)
            make_internal_d_node(f[curve], f[other], d_type::tangent, f.part().internal_constraint_list);
        // One is expected per pair, so the case of two circles and a line, with its pairs c d, c l
        // and d l, must bring the count from 0 to 3. Checking this before the second run separates
        // a tangent that was not counted from a search that missed it.
        EXPECT_EQ(current_counts().tangents, static_cast<int>(one.implied_tangents.size()));
        EXPECT_EQ(f.changes_by(one.rule), one.expected);
    }
}

// Nothing is added here; a relation goes because the others already imply it. For outer contact
// the centres at 0 and 5 are 2 + 3 apart and the circles meet at (2, 0). For inner contact the
// centres at 0 and 2 are 5 - 3 apart and they meet at (5, 0). Round the hub, a circle of radius 2
// touching one of radius 5 has its centre 7 away, exactly on the concentric circle k of radius 7,
// so if one of two equal circles has its centre there, so has the other.
TEST(ImpliedRules, PruneWhatCircleConstructionsRepeat) {
    check_rule_cases({
        {"the normal through the centre", configurations,
         "circles c; points o p; lines t n; concentric o c; touch c t; on p c t n; on o n; *perpendicular t "
         "n",
         "prune on n p"},
        {"the centre of a second circle touching the line there", configurations,
         "circle c 0 0 3; circle d 0 5 2; point p 0 3; line l 0 3 1 0; point o 0 0; point m 0 5; "
         "line n 0 0 0 1; concentric o c; concentric m d; on p c d l; touch c l; touch d l; on o n; "
         "perpendicular n l; *on m n",
         "prune on m n"},
        {"the mirrored centre on the circle", configurations,
         "circles c; points o p; lines x t; concentric o c; symmetric o p x; on p c t; touch c t; *parallel "
         "t x",
         "prune touch c t"},
        {"outer contact on the line of centres", configurations,
         "circle c 0 0 2; circle d 5 0 3; point p 2 0; line l 0 0 1 0; points a b; concentric a c; "
         "concentric b d;"
         "on p c d l; on l a b; *touch c d",
         "prune on l p"},
        {"inner contact on the line of centres", configurations,
         "circle c 0 0 5; circle d 2 0 3; point p 5 0; line l 0 0 1 0; points a b; concentric a c; "
         "concentric b d;"
         "on p c d l; on l a b; *touch c d",
         "prune on [cd] p"},
        {"circles that touch a line at one point", configurations,
         "circles c d; points p; lines l; touch c d l; touch d l; on p c l; *on p d", "prune touch c d"},
        {"centres on the normal of a common tangent", configurations,
         "circles c d; points a b; lines l k; concentric a c; concentric b d; on k a b; touch c d l; touch d "
         "l; *perpendicular k l",
         "prune touch c d"},
        {"the angle in a semicircle", configurations,
         "circles c; points o p y z; lines k l n; concentric o c; on c p y z; on k p y; on l p z; on n z y; "
         "perpendicular l n;"
         "*on k o",
         "prune on (n y|l p)"},
        {"equal circles round a hub", configurations,
         "circle h 0 0 5; circle k 0 0 7; circle c 7 0 2; circle d 0 7 2; point a 7 0; point b 0 7; "
         "concentric h k;"
         "concentric a c; concentric b d; on k a b; touch h c d; *equal_radius c d",
         "prune on [ab] k"},
        {"equal circles in a row", configurations,
         "circles c d e; points p q r; lines l k; concentric p c; concentric q d; concentric r e; on k p q "
         "r; touch l c d e;"
         "equal_radius c d; equal_radius c e; *parallel k l",
         "prune touch . l; prune touch . l"},
    });
}

// Each figure carries one relation more than it needs, and often any of several could be the spare
// one, so the expected text gives only the kind of relation. In the hexagon, Pascal's theorem
// makes the third pair of opposite sides parallel once six corners lie on a circle and two pairs
// are parallel. In the slots, circles of radius 2 and 3 share centres and the outer walls run 1
// unit outside the inner ones, so the last outer tangency follows from the other seven.
TEST(ImpliedRules, PruneIncidencesThatTheoremsGive) {
    check_rule_cases({
        {"two contacts on one line of centres", incidence_theorems,
         "circles c d e f; points o p q; lines l; concentric o c; concentric c e; touch c d; touch e f; on p "
         "c d l; on q e f l;"
         "on o l; *concentric d f",
         "prune on l [pq]"},
        {"the diagonal of a circumscribed parallelogram", incidence_theorems,
         "circles c; points o p q; lines j k l m d; concentric o c; touch c j k l m; parallel j k; parallel "
         "l m; on p j l d;"
         "on q k m d; *on o d",
         "prune on d [pq]"},
        {"the feet of parallel chords", incidence_theorems,
         "circles c; points a b d e; lines k l m n; on c a b d e; on k a b; on l d e; parallel k l; on m a "
         "d; on n b e;"
         "perpendicular m k; *perpendicular n k",
         "prune on . ."},
        {"chords a half turn apart", incidence_theorems,
         "circles c; points o a b d e; lines k l x y; concentric o c; on c a b d e; on k a b; on l d e; "
         "parallel k l;"
         "on x a o d; on y b e; *on y o",
         "prune on . ."},
        {"a hexagon with parallel opposite sides", incidence_theorems,
         "circle c 0 0 2; point a 2 0; point b 1 1.7; point d -1 1.7; point e -2 0; point f -1 -1.7; point g "
         "1 -1.7;"
         "lines i j k l m n; on c a b d e f g; on i a b; on j b d; on k d e; on l e f; on m f g; on n g a; "
         "parallel i l;"
         "parallel j m; *parallel k n",
         "prune on . ."},
        {"circles touching at one end of a diameter", incidence_theorems,
         "circles c d e; points o a b p; lines l; concentric o c; concentric a d; concentric b e; touch c d "
         "e; on p c d e;"
         "on l o a; *on l b",
         "prune on [de] p"},
        {"a slot inside a slot", tangency_cycles,
         "circle a 0 0 2; circle b 10 0 2; circle c 0 0 3; circle d 10 0 3; line k 0 2 1 0; line l 0 -2 1 0; "
         "line m 0 3 1 0;"
         "line n 0 -3 1 0; concentric a c; concentric b d; parallel k m; touch a k l; touch b k l; touch c m "
         "n; touch d m n;"
         "*parallel l n",
         "prune touch . ."},
    });
}

// Two different lines meet in at most one point. If p and q both lie on l and on m, then either
// the lines are one or the points are, and the rule must pick. Anything that proves the points
// apart forces the lines together, and anything that proves the lines different forces the points
// together; only without such proof does the drawing decide.
TEST(ZeroDiamond, JoinsTheLinesOrThePoints) {
    // The first part ends in a separator and the longer ones do not, so whatever is appended to
    // those starts with its own. Direction (1.732, 1) rises at about 30 degrees and (1, 1.732) at
    // about 60, which put the plain figures on opposite sides of the choice.
    const std::string crossing = "points p q; line l 0 0 1 0; on p l; on q l; ";
    const std::string shallow = crossing + "line m 0 0 1.732 1; on p m; *on q m",
                      steep = crossing + "line m 0 0 1 1.732; on p m; *on q m";
    // Each constraint is attached to the drawing that would be decided the other way without it.
    // The steep drawing alone joins the points, so a distance of 10 between them has to overrule
    // it and join the lines; the shallow one alone joins the lines, so the 30 degree angle has to
    // overrule that.
    const std::string apart = steep + "; distance p q 10", at_angle = shallow + "; angle l m 30";
    // A point on a circle is a radius away from the centre, so p and q are apart although no
    // distance between them is stated.
    const std::string on_rim = steep + "; circles c; concentric p c; on q c";
    // Holds both proofs at once: the distance keeps the points apart and the right angle keeps the
    // lines apart. Neither merge is possible, so the expected result marks the four nodes and
    // their constraints as stuck and adds nothing.
    const std::string contradictory = apart + "; perpendicular l m";
    // Reflection keeps distances. Since r and s are the images of p and q in the same axis and lie
    // 10 apart, p and q are 10 apart too.
    const std::string mirrored =
        steep + "; points r s; lines x; symmetric p r x; symmetric q s x; distance r s 10";
    const char* lines = "add same l m; add parallel l m; prune on . p; prune on . q";
    const char* points = "add same p q; prune on l .; prune on m .";
    check_rule_cases({
        {"at 30 degrees the lines", diamonds, shallow, lines},
        {"at 60 degrees the points", diamonds, steep, points},
        {"points at a distance", diamonds, apart, lines},
        {"a centre and a point of the rim", diamonds, on_rim, lines},
        {"points whose images are at a distance", diamonds, mirrored, lines},
        {"lines at an angle", diamonds, at_angle, points},
        {"tangents of concentric circles meet in the point", diamonds,
         shallow + "; circle c 5 5 2; circle d 5 5 3; concentric c d; radius c 2; radius d 3; touch c l; "
                   "touch d m",
         points},
        {"fixed lines meet in the point", diamonds,
         crossing + "*line m 0 0 1.732 1 ~ line m 0 1 1 0; on p m; on q m; fix l m", points},
        {"both distinct", diamonds, contradictory,
         "stuck l; stuck m; stuck p; stuck q; stuck on l p; stuck on l q; stuck on m p; stuck on m q; stuck "
         "distance p q;"
         "stuck perpendicular l m"},
        {"outer tangents of equal circles", diamonds,
         "circle c 0 0 1; circle d 10 0 1; line l 0 1 1 0; line m 0 -1 1 0; touch c l m; touch d l m; "
         "*equal_radius c d",
         "add parallel l m"},
        {"tangents on one side", diamonds,
         "circle c 0 0 1; circle d 10 0 1; line l 0 1 1 0; *line m 0 1.1 1 0 ~ line m 5 0 1 0.204; touch c l "
         "m; touch d l m",
         "add same l m; add parallel l m; prune touch c .; prune touch d ."},
        {"lines through fixed points of their own meet in the point", diamonds,
         "point a 0 0; point b 10 0; point c 0 5; point d 10 -5; fix a b c d; points p q; line l 0 0 1 0; "
         "line m 0 5 1 -1; on l a b; on m c d; on p l m; on q l; *on q m",
         points},
        {"fixed points on both make the lines one", diamonds,
         "point p 0 0; point q 10 0; fix p q; line l 0 0 1 0; line m 0 0 1 0.1; on p l m; on q l; *on q m",
         lines},
        {"a mirror image along the axis gives the lines one direction", diamonds,
         shallow + "; lines x a b; symmetric a b x; parallel b x; parallel l x; parallel m a", lines},
        {"lines at an angle that equations give", diamonds, shallow, points,
         [](host& h) { h.run("angle a l m 30 \n variable v of a \n equation e 0 1 v \n equation f 0 1 v"); }},
        {"an angle to the axis that mirrors one line onto a parallel of the other", diamonds,
         shallow + "; lines k n; symmetric l n k; parallel n m; angle l k 40", points},
        {"distances across the mirror image of a line make it slope", diamonds,
         shallow +
             "; lines k n j h i; parallel k m; symmetric l n k; points z w f; on z j n; distance m j 5; "
             "on f l h; parallel h k; on w i n; distance h i 3",
         points},
        {"lines made one that hold a point each", diamonds,
         "points p q; line k 0 0 1 0; line l 0 0 1 0; line m 0 0 1.732 1; on k l; on p k m; on q l; *on q m",
         "add same k m; add parallel k m; prune on k p; prune on l q"},
        {"one intersection of two circles", diamonds,
         "circle c 0 0 5; circle d 8 0 5; point p 4 3; *point q 4 2.9 ~ point q 4 -3; on p c d; on q c d",
         "add same p q; prune on c .; prune on d ."},
        {"circles through three points", diamonds,
         "circle c 0 0 5; circle d 0.1 0 5; point p 0 5; point q 0 -5; point r 5 0; on p c d; on q c d; on r "
         "c; *on r d",
         "add same c d; prune on . p; prune on . q; prune on . r"},
    });
}

// The 30 degree drawing is used because the engine would join the lines there. The callback sees
// that proposal as its hint and answers with the points, so a first change that joins p and q can
// only come from the answer being followed.
TEST(ZeroDiamond, TheHostMayDecide) {
    figure shallow("points p q; line l 0 0 1 0; line m 0 0 1.732 1; on p l m; on q l m");
    shallow.sketch().replace_callbacks([](RKN_frustum_functions& callbacks) {
        // The inner lambda captures nothing, so it can convert to a plain function pointer. It
        // checks the hint from inside the call, and the check on the first change below notices if
        // the call is not made.
        callbacks.resolve_zero_diamond = [](void*, void*, void*, void*, RKN_diamond_type hint) {
            EXPECT_EQ(hint, RKN_ZD_LINES);
            return RKN_ZD_POINTS;
        };
    });
    EXPECT_EQ(shallow.changes_by(diamonds).front(), "add same p q");
}

// Answers for the geometry that it owns, and notes what it was asked.
class deciding_extension : public idle_extension {
public:
    // Notes the question before answering, and gives the same answer however often it is asked.
    // The two logs grow together, so the entries at one index belong to the same question.
    int resolve_zero_diamond(void* x, void* p, void* y, void* q, RKN_diamond_type hint) override {
        asked.push_back({x, p, y, q});
        hints.push_back(hint);
        return answer;
    }

    int answer = 0;
    std::vector<std::vector<void*>> asked;
    std::vector<RKN_diamond_type> hints;
};

// The extension is asked first, with no proposal, for the lines and points in the order line, point, line,
// point. An answer other than 0 (the lines are one) or 1 (the points are) leaves the engine to judge.
TEST(ZeroDiamond, AnExtensionMayDecideForGeometryItOwns) {
    // The drawing is the steep one, for which the engine would join the points by itself. Only the
    // answer 0 therefore changes the outcome; 1 agrees with the engine, and 2 ends with the
    // engine's own choice.
    const struct {
        int answer;
        const char* first_change;
    } cases[] = {{0, "add parallel l m"}, {1, "add same p q"}, {2, "add same p q"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        deciding_extension decider;
        decider.answer = c.answer;
        figure steep("points p q; line l 0 0 1 0; line m 0 0 1 1.732; on p l m; on q l m");
        int items[4];
        const char* names[] = {"l", "p", "m", "q"};
        // The extension knows geometry by the addresses attached here. The integers are never
        // read, so they need no values; they only have to be distinct and outlive the run. The
        // array order is the order in which the question is expected to list them.
        for (int i = 0; i < 4; ++i) steep[names[i]].geometry().set_extension_item(&items[i]);
        // Attached only after the figure is built and its geometry tagged, so building it puts no
        // question to the extension.
        current_context->extension = &decider;
        EXPECT_EQ(steep.changes_by(diamonds).front(), c.first_change);
        // The context holds a pointer to an object local to this iteration, so it must be cleared
        // before the object goes out of scope. It is done before the assertion below, which can
        // return from the test early.
        current_context->extension = nullptr;
        // Stops the test if no question was asked, since reading the first entry of an empty log
        // would be undefined. Only the first question is compared, which leaves the engine free to
        // ask more.
        ASSERT_FALSE(decider.asked.empty());
        EXPECT_EQ(decider.asked.front(), (std::vector<void*>{&items[0], &items[1], &items[2], &items[3]}));
        EXPECT_EQ(decider.hints.front(), RKN_ZD_DEFAULT);
    }
}

// Two kinds of trouble end in the same mark. Some figures are impossible, such as a point on two
// fixed parallels 5 apart. Others merely say nothing new: between parallels at heights 0 and 5, a
// distance of 5 along (0, 1) holds wherever p and q slide, so it fixes neither. A repeated
// distance is marked even when both values are 10, just as for 10 and 12.
TEST(ImpliedRules, MarkWhatCannotBeConstructed) {
    // Tangent to the circle of radius 5 at (5, 0) is the vertical line, so being parallel to a
    // horizontal line, or square to a vertical one, contradicts it. Angles of 30 and 40 degrees
    // add up to 70 or differ by 10, whichever way they turn, and so cannot join a line to one
    // standing at 45 degrees to it. The directed distance with a variable attached expects no
    // marks at all, although its lines are the fixed parallels of the earlier case.
    check_rule_cases({
        {"two distances between the same lines", hard_figures,
         "line l 0 0 1 0; line m 0 10 1 0; distance l m 10; *distance l m 12",
         "stuck l; stuck m; stuck distance l m; stuck distance l m"},
        {"the same distance twice between the same lines", hard_figures,
         "line l 0 0 1 0; line m 0 10 1 0; distance l m 10; *distance l m 10",
         "stuck l; stuck m; stuck distance l m; stuck distance l m"},
        {"both ends of a chord from its bisector", hard_figures,
         "circles c; points o a b; lines x l m k; concentric o c; on o x; on a c l k; on b c m k; distance x "
         "l 2; distance x m 2;"
         "*perpendicular k x",
         "stuck l; stuck m; stuck x"},
        {"two points of a parallel from a fixed line", hard_figures,
         "points p q; lines x l; fix x; on l p q; distance x p 2; distance x q 2; *parallel l x", "stuck l"},
        {"equal segments across two strips", hard_figures,
         "points p q r s; lines x j k l m a b; fix x; parallel j x; angle x l 20; angle x a 70; distance j k "
         "3; distance l m 4;"
         "on p j a; on q k a; on r l b; on s m b; equal_distance p q r s; *parallel a b",
         "stuck a; stuck b; stuck j; stuck k; stuck l; stuck m; stuck p; stuck q; stuck r; stuck s"},
        {"a point on two fixed parallels", contradictions,
         "points p; line l 0 0 1 0; *line m 0 5 1 0 ~ line m 0 0 1 0; fix l m; on p l m",
         "stuck p; stuck on l p; stuck on m p"},
        {"a tangent held along the radius", contradictions,
         "circle c 0 0 5; point f 5 0; points p; line x 0 9 1 0; lines t; fix c f x; on p c t f; touch c t; "
         "*parallel t x ~ perpendicular t x",
         "stuck t; stuck parallel t x"},
        {"a tangent held along the radius by a right angle", contradictions,
         "circle c 0 0 5; point f 5 0; points p; line x 9 0 0 1; lines t; fix c f x; on p c t f; touch c t; "
         "*perpendicular t x ~ parallel t x",
         "stuck t; stuck perpendicular t x"},
        {"a directed distance between two fixed parallels", constraint_steps,
         "points p q; line a 0 0 1 0; *line b 0 5 1 0 ~ line b 0 5 1 1; fix a b; on p a; on q b; distance p "
         "q "
         "5 along 0 1",
         "stuck a; stuck b; stuck p; stuck q; stuck on a p; stuck on b q; stuck distance p q"},
        {"a directed distance between lines through fixed points", constraint_steps,
         "point a1 0 0; point a2 4 0; point b1 0 5; *point b2 4 5 ~ point b2 4 6; fix a1 a2 b1 b2; "
         "points p q; lines a b; on a a1 a2 p; on b b1 b2 q; distance p q 5 along 0 1",
         "stuck a; stuck b; stuck p; stuck q; stuck on a p; stuck on b q; stuck on a a1; stuck on a a2; "
         "stuck on b b1; stuck on b b2; stuck distance p q"},
        // A variable may still change the distance.
        {"a directed distance that drives a variable", constraint_steps,
         "points p q; line a 0 0 1 0; line b 0 5 1 0; fix a b; on p a; on q b", "",
         [](host& h) { h.run("distance d p q 5 along 0 1 \n variable v of d"); }},
        {"a frozen line turned by angles to a fixed one", hard_figures,
         "line l 0 0 1 0; lines a; line f 0 5 1 1; fix f; angle l a 30; angle a f 40; *freeze l",
         "stuck l; stuck a; stuck f; stuck angle a l; stuck angle a f"},
        {"a point on a fixed line and on a parallel one with another", hard_figures,
         "points p; line l 0 0 1 0; *line m 0 5 1 0 ~ line m 0 0 1 0; lines n; fix l m; on n m; "
         "parallel n l; on p l n",
         "stuck l; stuck m; stuck p"},
    });
}

} // namespace
} // namespace rkn::test
