/*
 * Checks the steps that run over a whole partition: pruning by equal radii, implying and pruning
 * by equal distances, identifying equidistant lines and merging duplicate spans. Small adapters
 * unpack the partition into the lists a step takes, so that steps with different parameters fit
 * one table. Each row then gives check_rule_cases a name, an adapter, a figure as text and the
 * changes expected from that step alone.
 */
#include "cascade/equality/steps.h"
#include "support/figure.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

// This step and the merging of duplicate spans take only the unknown nodes; the other three need
// the constraint list as well.
void by_radii(partition& p) { prune_by_equal_radii(p.unknown_list); }
void equidistant_lines(partition& p) {
    identify_equidistant_lines(p.unknown_list, p.internal_constraint_list);
}
// Implying and pruning are separate steps with separate tables, so a row for one does not show
// what the other would do with the same figure.
void implying(partition& p) { imply_from_equal_distances(p.unknown_list, p.internal_constraint_list); }
void pruning(partition& p) { prune_by_equal_distances(p.unknown_list, p.internal_constraint_list); }
void duplicate_spans(partition& p) { merge_duplicate_spans(p.unknown_list); }

// Most rows count a quantity in two ways. Two circles between the same parallels both have the
// strip width as diameter, so equal radii leave one of the four tangencies implied. Equal circles
// in neighbouring corners of two perpendicular lines have centres at r r and -r r, which are 2r
// apart, so they touch anyway. When each circle passes through the other's centre, the distance
// between the centres is both radii at once.
TEST(EqualRadius, PrunesTheTangenciesThatItImplies) {
    // In the exchanged row the centres lie at heights 0 and 3 and the lines at 1 and 2. From
    // below, radii 1 and 2 reach them as 0 + 1 and 0 + 2; from above, radii 2 and 1 reach them as
    // 3 - 2 and 3 - 1. Both pairs span the same strip of 1, so three tangencies give the fourth.
    // Expected patterns with dots leave open which of the interchangeable tangencies is dropped.
    check_rule_cases({
        {"between two parallels", by_radii,
         "circles c d; lines l m; parallel l m; touch c l m; touch d l m; *equal_radius c d",
         "prune touch . ."},
        {"centred on a parallel", by_radii,
         "circles c d; points a b; lines l k; concentric a c; concentric b d; on k a b; touch l c d; "
         "equal_radius c d; *parallel k l",
         "prune touch . l"},
        {"with equal concentric companions", by_radii,
         "circle c 0 0 1; circle d 9 0 1; circle e 0 0 2; circle f 9 0 2; line l 0 1 1 0; line m 0 2 1 0; "
         "parallel l m;"
         "concentric c e; concentric d f; touch l c d; touch m e f; equal_radius c d; *equal_radius e f",
         "prune touch . ."},
        {"with the companions exchanged", by_radii,
         "circle c 0 0 1; circle e 0 0 2; circle d 9 3 2; circle f 9 3 1; line l 0 1 1 0; line m 0 2 1 0; "
         "parallel l m;"
         "concentric c e; concentric d f; touch l c d; touch m e f; equal_radius c f; *equal_radius e d",
         "prune touch . ."},
        {"either side of a diameter", by_radii,
         "circles c d e; points o; lines l; concentric o e; touch c d e l; touch d e l; equal_radius c d; "
         "*on o l",
         "prune touch . l"},
        {"in neighbouring corners", by_radii,
         "circles c d; lines l m; touch c d l m; touch d l m; equal_radius c d; *perpendicular l m",
         "prune touch c d"},
        {"each through the other's centre", by_radii,
         "circles c d; points a b; concentric a c; concentric b d; on a d; on b c; *equal_radius c d",
         "prune on . ."},
        {"either side of a middle circle", by_radii,
         "circles c d e; points a b o; lines x k l m; concentric a c; concentric b d; concentric o e; "
         "symmetric a b x; on k a o;"
         "on o x; perpendicular k x; touch l c e; touch m d e; equal_radius c d; *parallel l m",
         "prune touch e [lm]"},
        {"two steps of the same four radii", by_radii,
         "circles a b c d e f g h; lines k l m n; concentric a b; concentric c d; concentric e f; concentric "
         "g h; parallel k l;"
         "parallel m n; touch k a c; touch l b d; touch m e g; touch n f h; equal_radius a e; equal_radius b "
         "f; equal_radius c g;"
         "*equal_radius d h",
         "prune touch . ."},
    });
}

// Coordinates matter in the rows where equal lengths allow two positions. Points equally far from
// l may lie at 5 2 or 5 -2, and only the first makes k parallel to l. A line at distance 2 from x
// may lie at 2 or -2; m drawn at 2.1 is on the side of l and becomes the same line, while at -2 it
// stays separate.
TEST(EqualDistance, ImpliesRelations) {
    // The shared part fixes a, b and c and the lines k, l and m; the two figures below add their
    // own d and n.
    const char* quadrilateral =
        "point a 0 0; point b 10 0; point c 2 5; line k 0 0 1 0; line l 0 5 1 0; line m 0 0 2 5;";
    // Line n leans 2 to 5.1 against 2 to 5 for m, so the drawing is close to a parallelogram
    // without being one exactly. The parallel has to come from the rule.
    const std::string parallelogram =
        quadrilateral + std::string("point d 12 5; line n 10 0 2 5.1; on k a b; on l c d; on m a c;"
                                    "on n b d; equal_distance a b c d; *parallel k l");
    // Equal legs between parallels either lean alike or mirror each other. The slope 2.1 to 5 is
    // nearly that of m and selects the parallel solution; -2 to 5 is the mirrored leg of a
    // symmetric trapezium, where no parallel follows.
    const std::string trapezium =
        quadrilateral + std::string("point d 10 5; *line n 10 0 2.1 5 ~ line n 10 0 -2 5; on k a b; on l c d;"
                                    "on m a c; on n b d; equal_distance a c b d; parallel k l");
    // A zero length carries over to the whole class: if a lies on b, then c and d coincide too,
    // and the spans have nothing more to say. A distance from p to l that is also reached at a
    // point q of l makes q the foot, so k is perpendicular to l. Where one length turns out to
    // belong to two classes, as when p lies on l and its distance to m is the strip width, the
    // classes are merged.
    check_rule_cases({
        {"one length is zero", implying, "points a b c d; equal_distance a b c d; *on a b",
         "add same c d; prune span a b; prune span c d"},
        {"a point on its line is at no distance", implying,
         "points p q; lines l m; equal_distance p l q m; *on p l",
         "add on m q; prune span l p; prune span m q"},
        {"equal parallel sides", implying, parallelogram, "add parallel m n"},
        {"equal legs that lean alike", implying, trapezium, "add parallel m n"},
        {"a kite with parallel sides", implying,
         "points a b c d; lines k l m n; on k a b; on l a c; on m b d; on n c d; equal_distance a b a c; "
         "equal_distance d b d c;"
         "*parallel k n",
         "add parallel l m; merge"},
        {"as far from a line as from its point", implying,
         "points p q; lines l k; on k p q; equal_distance p q p l; *on q l",
         "add perpendicular k l; prune span l p; prune span p q"},
        {"as long as the strip is wide", implying,
         "points p q; lines l m k; on k p q; on p l; equal_distance p q l m; *on q m",
         "add perpendicular k [lm]"},
        {"a strip and a point of its edge", implying,
         "points p a b c d; lines l m; equal_distance l m a b; equal_distance p m c d; *on p l", "merge"},
        {"opposite sides of a parallelogram", implying,
         "points a b c d w x y z; lines k l m n; on k a b; on l c d; on m a c; on n b d; parallel k l; "
         "equal_distance a b w x;"
         "equal_distance c d y z; *parallel m n",
         "merge"},
        {"concentric circles on a strip", implying,
         "points a b; lines l m; circles c d; equal_distance l m a b; touch c l; touch d m; *concentric c d",
         "add span c d"},
        {"a circle from edge to edge", implying,
         "points a b o; lines l m; circles c; equal_distance l m a b; touch c l; concentric o c; *on o m",
         "add span c o"},
        {"two points at one height", implying,
         "line l 0 0 1 0; point p 0 2; *point q 5 2 ~ point q 5 -2; lines k; on k p q; distance p q 5; "
         "equal_distance l p l q",
         "add parallel k l"},
        {"equal rungs from one rail", implying,
         "point a 0 0; point b 5 0; point c 0 3; *point d 5 3 ~ point d -5 3; line k 0 0 1 0; line l 0 3 1 "
         "0; line m 0 0 0 1;"
         "lines n r; on k a b; on l c d; on m a c; on b n; on d r; parallel k l; perpendicular k m; parallel "
         "m n; parallel m r;"
         "equal_distance a b c d",
         "add same n r"},
        {"equal lengths the same way along a line", implying,
         "point p 0 0; point q 4 0; *point r 4 0 ~ point r -4 0; point t 0 3; point s 4 3; point v 4 3; line "
         "k 0 0 1 0; line n 0 3 1 0;"
         "lines m w; on k p q r; on n t s v; on m r s; on w q v; parallel k n; perpendicular k m; parallel m "
         "w;"
         "equal_distance p q p r; equal_distance t s t v",
         "add same m w"},
        {"equally far from a fixed line", equidistant_lines,
         "line x 0 0 1 0; line l 0 2 1 0; *line m 0 2.1 1 0 ~ line m 0 -2 1 0; fix x; equal_distance x l x m",
         "add same l m"},
        {"through the same midpoint", equidistant_lines,
         "lines x l m; points a b p q u v; on x a b; midpoint a b p; midpoint a b q; on p l; equal_distance "
         "x l x m;"
         "equal_distance u v a u; *on q m",
         "add same p q; add same l m"},
        {"one length in two classes", duplicate_spans,
         "points a b c d e f g; equal_distance a b c d; equal_distance g b e f; *on a g",
         "merge; prune span (a b|b g)"},
    });
}

// The last member of a class goes with the last but one.
TEST(EqualDistance, PrunesLengthsThatAreEqualAnyway) {
    // These rows need no new relation, since the figure already forces the lengths to agree. Right
    // triangles with two pairs of equal legs have equal hypotenuses, and the two tangents from one
    // point to a circle are equally long. With perpendicular tangents the centre, the contacts and
    // x form a square, so p x is as long as the radius o q. The last two rows keep the length and
    // drop a tangency instead, because a line at the radius from a parallel through the centre
    // touches the circle in any case.
    check_rule_cases({
        {"opposite sides of a parallelogram", pruning,
         "points a b c d; lines k l m n; on k a b; on l c d; on m a c; on n b d; parallel k l; "
         "equal_distance a b c d; *parallel m n",
         "prune span a b; prune span c d"},
        {"the diagonals of a rectangle", pruning,
         "points a b c d y z; lines k l m n; on k a b; on l c d; on m a c; on n b d; parallel k l; parallel "
         "m n;"
         "equal_distance a b y z; equal_distance a d b c; *perpendicular k m",
         "prune span a d; prune span b c"},
        {"a split segment and its copy", pruning,
         "points a b c p q r; lines k l m n; on k a b c; on l p q r; on m a p; on n c r; parallel k l; "
         "equal_distance a b p q;"
         "equal_distance b c q r; *parallel m n",
         "prune span . .; prune span . ."},
        {"congruent right triangles", pruning,
         "points a b c p q r; lines k l m n; on k a b; on l b c; on m p q; on n q r; perpendicular k l; "
         "equal_distance a b p q;"
         "equal_distance b c q r; equal_distance a c p r; *perpendicular m n",
         "prune span a c; prune span p r"},
        {"a line and the foot on it", pruning,
         "points p q; lines l k; on k p q; on q l; equal_distance p q p l; *perpendicular k l",
         "prune span l p; prune span p q"},
        {"a parallel and its point", pruning, "points p; lines l m; equal_distance l m l p; *on p m",
         "prune span l m; prune span l p"},
        {"two points of a parallel", pruning,
         "points p q; lines l k; on k p q; equal_distance l p l q; *parallel k l",
         "prune span l p; prune span l q"},
        {"a strip and its width", pruning,
         "points p q; lines l m k; on p l k; on q m k; equal_distance l m p q; *perpendicular k l",
         "prune span l m; prune span p q"},
        {"mirror images", pruning,
         "points p q; lines l m x; symmetric l m x; equal_distance l p m q; *symmetric p q x",
         "prune span l p; prune span m q"},
        {"two radii", pruning,
         "circles c; points o p q; concentric o c; on p c; equal_distance o p o q; *on q c",
         "prune span o p; prune span o q"},
        {"tangents from one point", pruning,
         "circles c; points x p q; lines l m; on x l m; on p c l; on q c m; touch c l; equal_distance x p x "
         "q; *touch c m",
         "prune span p x; prune span q x"},
        {"parallel tangents up to a perpendicular", pruning,
         "circles c; points p q r s; lines l m k; touch c l m; on p c l; on r c m; on q l k; on s m k; "
         "perpendicular l k;"
         "equal_distance p q r s; *perpendicular m k",
         "prune span p q; prune span r s"},
        {"the square of two tangents", pruning,
         "circles c; points o p q x; lines l m; concentric o c; touch c l m; on p c l; on q c m; on x l m; "
         "equal_distance p x o q;"
         "*perpendicular l m",
         "prune span p x; prune span o q"},
        {"diameters of equal circles", pruning,
         "circles c d; lines j k l m; touch c j k; touch d l m; equal_distance j k l m; *equal_radius c d",
         "prune span j k; prune span l m"},
        {"a tangent at the radius from the centre", pruning,
         "circles c; points o; lines l k; concentric o c; touch c l; equal_distance o c k l; *on o k",
         "prune touch c l"},
        {"a ladder of tangencies", pruning,
         "circles c d; lines l m; concentric c d; touch c l; equal_distance c d l m; *touch d m",
         "prune touch . ."},
    });
}

} // namespace
} // namespace rkn::test
