/*
 * Checks the rules that draw conclusions from equal distances: one pass prunes spans and contacts
 * that the figure already implies, another adds or merges equalities that it proves. Cases pair a
 * figure written as text with patterns for the expected changes, and a near miss of the same
 * figure must produce none. Figures whose equalities share a pair of nodes go through a variant of
 * the case checker that first joins them into one class, as the passes would find them. The rule
 * for circles centred on their chords is run alone by its own collecting and settling steps.
 */
#include "cascade/equality/distance/figure_rules.h"
#include "cascade/equality/steps.h"
#include "cascade/match/traversal.h"
#include "support/figure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

namespace rkn::test {
namespace {

// Brings the pass to the signature of a case. The pass takes the unknown nodes and the internal
// constraints as two lists, so it can start from either.
void pruning(partition& p) { prune_by_equal_distances(p.unknown_list, p.internal_constraint_list); }
// The counterpart for new equalities; the cases that run it expect an addition or a merge, never a
// prune.
void implying(partition& p) { imply_from_equal_distances(p.unknown_list, p.internal_constraint_list); }

// Circles that lie across chords of their lines, centred there too, are settled after all lines are seen.
// Alone, since the radius classes settle most of them first.
void centred_chords(partition& p) {
    rule_context rule;
    // A single set of records serves the whole loop, so circles met on one line are still there
    // when the others have been visited.
    centred_chord_records records;
    // A chord needs two points on the line, so a line with fewer than two incidences is skipped.
    for (g_node* line : nodes_of(p.unknown_list, kinds::line))
        if (const link_list on_line = incidences(*line); on_line.size() >= 2)
            record_centred_chord_circles(*line, on_line, records);
    settle_centred_chord_circles(records, rule);
}

// Two equal distances that share a pair state one length three times; the first phase of the cascade has
// made them one class by the time the pruning pass runs.
void one_class(partition& p) { merge_duplicate_spans(p.unknown_list); }

// As `check_rule_cases`, on figures whose classes are first joined.
void check_joined_cases(const std::vector<rule_case>& cases) {
    // The trace carries the case's name into failure messages, which would otherwise point at the
    // same few lines for the whole table.
    for (const rule_case& one : cases) {
        SCOPED_TRACE(one.name);
        // The near miss is as much a part of the test as the complete figure: a rule that fires
        // without checking one of its conditions passes the first and fails the second.
        for (drawn variant : {drawn::complete, drawn::near_miss}) {
            // Built anew for each variant, because both the joining and the rule alter the figure.
            figure sketch(one.statements, variant);
            // Must come before the rule, and stays outside changes_by so that the joining is not
            // taken for a change made by the rule. For example, "a b = b c" and "b c = c d" share
            // the span b c and become one class of three spans.
            one_class(sketch.part());
            std::vector<std::string> changes = sketch.changes_by(one.rule);
            // Collected before the matching below erases entries, so that a failure message still
            // shows the full list of changes.
            std::string made;
            for (const std::string& change : changes) made += change + "; ";
            if (variant == drawn::near_miss) {
                EXPECT_EQ(made, "") << "on the near miss";
                continue;
            }
            std::string expected = one.expected;
            bool all_found = true;
            // Splits the expected text at semicolons. For "prune span p q; prune span r s" the
            // first piece ends at 14 and the next starts at 15; the second ends at the size, 30,
            // so start becomes 31 and the loop stops. An empty text or a trailing semicolon still
            // yields an empty pattern, which no change matches, so the case would fail.
            for (std::size_t start = 0; start <= expected.size();) {
                std::size_t end = expected.find(';', start);
                if (end == std::string::npos) end = expected.size();
                std::string pattern = expected.substr(start, end - start);
                // Removes the blanks after a semicolon, which would otherwise have to match
                // literally.
                pattern.erase(0, pattern.find_first_not_of(' '));
                start = end + 1;
                // The order of the changes does not matter, but the order of the patterns can: a
                // pattern takes the first change that fits, so a loose one should not stand before
                // a stricter one that needs the same change.
                const auto found =
                    std::find_if(changes.begin(), changes.end(), [&](const std::string& change) {
                        // The pattern has to cover the whole change, not just a part of it, so
                        // "prune span a b" does not accept a change that goes on after b.
                        return std::regex_match(change, std::regex(pattern));
                    });
                all_found &= found != changes.end();
                // A matched change is used up, so two equal patterns demand two separate changes.
                if (found != changes.end()) changes.erase(found);
            }
            // Fails in both directions: on a pattern without a change and on a change left over
            // without a pattern.
            EXPECT_TRUE(all_found && changes.empty()) << "expected: " << one.expected << "\nmade: " << made;
        }
    }
}

// Most figures here rest on the gap between concentric circles, which is the difference of their
// radii and is the same along any ray from the centre.
TEST(EqualDistanceFigures, ConcentricCircles) {
    // For the fixed annuli the gaps are 5 - 3 = 2 on both sides, and the near miss with radius 6
    // makes one of them 3. In the diameter case j and k touch c at opposite ends, so they are 2r
    // apart; the equality gives d that radius about x, and y at distance 2r must be on d. Where an
    // equality can only hold if a line passes through the centre or a point is on a circle, that
    // contact is pruned instead of the spans.
    check_rule_cases({
        {"common tangents of two concentric pairs", pruning,
         "circles c d e f; lines l m; points p q r s; concentric c d; concentric e f; touch l c e; touch m d "
         "f;"
         "on p c l; on q e l; on r d m; on s f m; equal_distance p q r s; *parallel l m",
         "prune span p q; prune span r s"},
        {"the gaps of two concentric pairs of equal radii", pruning,
         "circles c d e f; concentric c d; concentric e f; equal_radius c e; equal_distance c d e f;"
         "*equal_radius d f",
         "prune span c d; prune span e f"},
        {"the gaps of two fixed annuli", pruning,
         "circle a 0 0 5; circle b 0 0 3; *circle x 20 0 5 ~ circle x 20 0 6; circle y 20 0 3; fix a; fix x;"
         "concentric a b; concentric x y; equal_radius b y; equal_distance a b x y",
         "prune span a b; prune span x y"},
        {"a gap measured through the centre", pruning,
         "circles c d; points o p q w z; lines m n; concentric o c; concentric c d; on p c m; on o m n;"
         "on q d; on w c n; on z d n; equal_distance p q w z; *on q m",
         "prune on n o"},
        {"a diameter between two tangents", pruning,
         "circles c d; points x y; lines j k; on x c j; on y c k; touch c j k; concentric x d;"
         "equal_distance j k d x; *on y d",
         "prune span d x; prune span j k"},
        {"a foot on a concentric circle", pruning,
         "circles c d; points o f z; lines t m x; on z c; concentric o c; concentric c d; touch c t; on o m;"
         "on f m d; on x f; equal_distance c d t x; *perpendicular m t",
         "prune on f x"},
        {"points of two circles level with their centres", pruning,
         "circles c d; points o a p q; lines l m; concentric o c; concentric a d; on p c l; on q d l;"
         "on m o a; equal_radius c d; equal_distance o a p q; *parallel l m",
         "prune on d q"},
        {"points of two circles level with their centres, adding", implying,
         "circles c d; points o a p q; lines l m; concentric o c; concentric a d; on p c l; on q d l;"
         "on m o a; equal_distance o p q a; *parallel l m",
         "add equal_radius c d"},
    });
    // Needs joining first: "c d = l m" and "e f = c d" meet in the span c d, so both gaps and the
    // distance between the lines are one length. The equality of p q and r s is a separate class,
    // and it is the one the rule removes.
    check_joined_cases({
        {"a parallel of a tangent at the gap's width", pruning,
         "circles c d e f; lines l m; points p q r s; concentric c d; concentric e f; touch l c e; on p c l;"
         "on q e l; on r d m; on s m; equal_distance c d l m; equal_distance e f c d;"
         "equal_distance p q r s; *on s f",
         "prune span p q; prune span r s"},
    });
}

// One drawing of two equal circles on the same side of a tangent appears three times, since the
// outcome depends on which equalities exist. With a b and p q already equal, their spans are
// pruned; with only a b in a class, the span p q is added to it; with the two spans in different
// classes, the classes are merged.
TEST(EqualDistanceFigures, TangentsAndRadii) {
    // In that drawing the centres 0 1 and 5 1 are 5 apart, as are the contacts 0 0 and 5 0. With
    // the second centre at 5 -1 the centres are the root of 29 apart while the contacts stay at 5,
    // so nothing may be concluded. Among the fixed points, p and f are 3 apart and so are q and g,
    // until the near miss moves g to -4 and makes that distance 4. A distance between a circle and
    // its own centre stands for the radius.
    check_rule_cases({
        {"a tangent at the radius from the centre", pruning,
         "circles c; points o z; lines t; on z c; concentric o c; equal_distance o c o t; *touch c t",
         "prune span c o; prune span o t"},
        {"tangents through fixed points placed alike", pruning,
         "circle c 0 0 1; line j -1 0 0 1; line k 0 -1 1 0; point p -1 0; point q 0 -1; point f -1 -3;"
         "*point g -3 -1 ~ point g -4 -1; line u -5 0 0 1; line v 0 -5 1 0; fix u; fix v; fix f; fix g;"
         "parallel j u; parallel k v; on p c j; on q c k; on f j; on g k;"
         "touch c j k; equal_distance p f q g",
         "prune span f p; prune span g q"},
        {"feet of perpendicular tangents", pruning,
         "circles c; points p q; lines j k; touch c j k; on p c j; on q c k; equal_distance k p j q;"
         "*perpendicular j k",
         "prune span j q; prune span k p"},
        {"a touching circle at the radius from one through the centre", pruning,
         "circles c x y; points o z; on z c; concentric o c; touch c x; equal_distance o c x y; *on o y",
         "prune span c o; prune span x y"},
        {"a tangent segment carried to a concentric circle", pruning,
         "circles c d; points p q r s; lines l m n; on p c l; on q l m; touch c l; perpendicular l m;"
         "on r m n; on s n d; parallel n l; concentric c d; equal_distance p q r s; *touch d n",
         "prune span p q; prune span r s"},
        {"crossings of two strips at right angles", pruning,
         "circles c e; lines j k m n h w z i; points p q f g x y u v t r s d; concentric c e; touch c j n;"
         "on j p q; on c p t; on k q f; on m f g; on e g d; perpendicular k j; parallel m j; on n t r;"
         "on h r s; on w s d; perpendicular n j; perpendicular h n; parallel w n; equal_distance p q f g;"
         "equal_distance t r s d; on j x; on m y; on z x y; perpendicular z j; on n u; on w v; on i u v;"
         "equal_distance x y u v; *perpendicular i n",
         "prune span (u v|x y); prune span (u v|x y)"},
        {"equal circles on one side of a tangent, two classes", implying,
         "circle c 0 1 1; *circle d 5 1 1 ~ circle d 5 -1 1; line l 0 0 1 0; point a 0 1; *point b 5 1 ~ "
         "point b 5 -1; point p 0 0; point q 5 0; points x y u v; concentric a c; concentric b d; on p c l;"
         "on q d l; touch l c d; equal_radius c d; equal_distance a b x y; equal_distance p q u v",
         "merge"},
        {"tangents of two offsets at one parameter", pruning,
         "ellipses e; offset o e 1; lines t u; points q; pin_tangent t e 0.5; *pin q o 0.5 ~ pin q o 0.7;"
         "on u q; parallel u t; equal_distance e o t u",
         "prune span e o; prune span t u"},
        {"equal circles on one side of a tangent", pruning,
         "circle c 0 1 1; *circle d 5 1 1 ~ circle d 5 -1 1; line l 0 0 1 0; point a 0 1; *point b 5 1 ~ "
         "point b 5 -1; point p 0 0; point q 5 0; concentric a c; concentric b d; on p c l; on q d l;"
         "touch l c d; equal_radius c d; equal_distance a b p q",
         "prune span a b; prune span p q"},
        {"equal circles on one side of a tangent, adding", implying,
         "circle c 0 1 1; *circle d 5 1 1 ~ circle d 5 -1 1; line l 0 0 1 0; point a 0 1; *point b 5 1 ~ "
         "point b 5 -1; point p 0 0; point q 5 0; points x y; concentric a c; concentric b d; on p c l;"
         "on q d l; touch l c d; equal_radius c d; equal_distance a b x y",
         "add span p q"},
    });
}

// The equal lengths here follow from mirror images, from tangents or from the angles of a polygon,
// so the cases lean on relations between lines more than on drawn numbers.
TEST(EqualDistanceFigures, InscribedAndRegularFigures) {
    // The two cases of equal tangents from one point hold the same relations and differ in the one
    // that is starred, the right angle at r or the tangency of n, so that the rule is shown to
    // need both. The square works the same way: a rectangle p b c d whose diagonals n and o are
    // perpendicular has equal neighbouring sides, which makes the equality of p b and b c
    // redundant.
    check_rule_cases({
        {"a perpendicular bisector", pruning,
         "lines l m; points p q a b; on l p q; on m a b; equal_distance p a p b; equal_distance q a q b;"
         "*perpendicular l m",
         "prune span a [pq]; prune span b [pq]"},
        {"tangents of equal length from one point", pruning,
         "circles c; points p q r; lines l n k j i; on l p q; on n p r; on k q; on j r; touch c l n k j i;"
         "perpendicular k l; equal_distance p q p r; *perpendicular j n",
         "prune span p q; prune span p r"},
        {"the second line must touch the circle too", pruning,
         "circles c; points p q r; lines l n k j i; on l p q; on n p r; on k q; on j r; touch c l k j i;"
         "perpendicular k l; perpendicular j n; equal_distance p q p r; *touch c n",
         "prune span p q; prune span p r"},
        {"chords along tangents mirrored through the centre", pruning,
         "circles c; points o p q r; lines l n x y; concentric o c; on l p q; on n q r; touch c l n;"
         "symmetric p q x; symmetric q r y; on x o; equal_distance p q q r; *on y o",
         "prune span p q; prune span q r"},
        {"a point mirrored about two axes through one point", pruning,
         "points p q r s o; lines a b l; symmetric p q a; symmetric p r b; symmetric r s a; on l p r;"
         "on o a b; equal_distance p q r s; *on o l",
         "prune span p q; prune span r s"},
        {"a point as far from an axis as its mirror image", pruning,
         "points p q; lines l m a; on l p; symmetric l m a; parallel a l; equal_distance p a q a; *on m q",
         "prune span a p; prune span a q"},
        {"a parallelogram whose top mirrors its base", pruning,
         "points a b c d; lines l m n k x; on l a b; on m a c; on n c d; on k b d; parallel k m;"
         "symmetric l n x; equal_distance a b c d; *perpendicular x k",
         "prune span a b; prune span c d"},
        {"spans across two parallels", pruning,
         "points p q x r t s u; lines l m n j k i; on l p q x; on m r t; on n s u; parallel m l; parallel n "
         "l;"
         "on j q r; perpendicular j l; on k x s; perpendicular k l; on i t u; equal_distance p q r t;"
         "equal_distance p x s u; *perpendicular i l",
         "prune span (p q|p x); prune span (r t|s u)"},
        {"a rectangle with perpendicular diagonals", pruning,
         "points p b c d; lines i j k m n o; on i p b; on j b c; perpendicular i j; on k c d; parallel k i;"
         "on m d p; parallel m j; on n p c; on o b d; equal_distance p b b c; *perpendicular n o",
         "prune span b c; prune span b p"},
    });
    // Equal sides form a chain in these figures, so each equality shares a span with another. The
    // hexagon's five equalities join six sides into one class, and only the side d e is then
    // removed. The star's nine equalities all contain a0 b1, which gives one class of ten spans,
    // of which five go. In the triangle the line from d through the centre is perpendicular to a
    // b, and by symmetry either end of that side may lose its contact.
    check_joined_cases({
        {"an equilateral triangle in a circle", pruning,
         "circles c; points o a b d; lines k n; concentric o c; on c a b d; on k a b; on n d o;"
         "equal_distance a b a d; equal_distance b d a b; *perpendicular k n",
         "prune on [ab] k"},
        {"a hexagon of equal sides", pruning,
         "points a b c d e f; lines l p x y; on l a b; on p b d; on x d e; on y c f; parallel x l;"
         "parallel y l; equal_distance a b b c; equal_distance b c c d; equal_distance c d d e;"
         "equal_distance d e e f; equal_distance e f f a; *perpendicular l p",
         "prune span d e"},
        {"chords of a circle from a tangent's contact", pruning,
         "circles c; points p a b d e; lines t s; on c p a b d e; on t p; touch c t; on s b d; "
         "equal_distance p a a b;"
         "equal_distance a b d e; equal_distance d e e p; *parallel s t",
         "prune span [ae] p"},
        {"a star of ten equal spans", pruning,
         "circles rim; points o a0 a1 a2 a3 a4 b0 b1 b2 b3 b4; lines s0 s1 s2 s3 s4; "
         "concentric o rim; on rim a0; on rim a1; *on rim a2; on rim a3; on rim a4; on s0 a0; "
         "on s0 a2; on s1 a1; on s1 a3; on s2 a2; on s2 a4; on s3 a3; on s3 a0; on s4 a4; on s4 a1; "
         "on s0 b0; on s1 b0; on s0 b1; on s4 b1; on s1 b2; on s2 b2; on s2 b3; on s3 b3; on s3 b4; "
         "on s4 b4; equal_distance a0 b1 a0 b4; equal_distance a0 b1 a1 b0; "
         "equal_distance a0 b1 a1 b1; equal_distance a0 b1 a2 b0; equal_distance a0 b1 a2 b2; "
         "equal_distance a0 b1 a3 b2; equal_distance a0 b1 a3 b3; equal_distance a0 b1 a4 b3; "
         "equal_distance a0 b1 a4 b4",
         "prune span a0 b1; prune span a1 b0; prune span a2 b2; prune span a3 b3; prune span a4 b4"},
        {"chords along tangents crossing at a point of the circle", pruning,
         "circles c; points o p q r t s; lines l m n x y z; concentric o c; on l p q; on m q r s; on n r t;"
         "on c s; touch c l n; symmetric p q x; symmetric q r y; symmetric r t z; on x o; on y s;"
         "equal_distance p q q r; equal_distance q r r t; *on z o",
         "prune on m s"},
        {"two rhombi of five equal sides", pruning,
         "points p a b c d e; lines j k m n i; on j p b; on k b c; perpendicular j k; on m a d; parallel m k;"
         "on n c e; parallel n j; on i p e; equal_distance p a a b; equal_distance a b b c;"
         "equal_distance b c c d; equal_distance c d d e; *parallel i k",
         "prune span (d e|a p)"},
    });
}

// Equal chords cut from one line, or equal distances to it, are compared through the circles,
// tangents or mirror images that stand on the line.
TEST(EqualDistanceFigures, CirclesAtALine) {
    // Two circles that touch the same two parallels have the same diameter, so the distances
    // between their contacts agree. The cases with chords a b and c d establish equal radii in
    // different ways: by a stated relation, by mirroring, or by a second parallel that both
    // circles touch. Equal radii and equal heights above l give equal chords, so with the equality
    // kept a contact of n becomes the redundant part, and either end will do. The case centred on
    // the line runs the separate collecting rule, because the full pass may settle it by other
    // means.
    check_rule_cases({
        {"two circles between parallels", pruning,
         "lines l k; circles a b; points p q r s; touch a l k; touch b l k; on p a l; on q a k; on r b l;"
         "on s b k; equal_distance p q r s; *parallel k l",
         "prune span p q; prune span r s"},
        {"equal circles centred on the line through equal chords", centred_chords,
         "lines l; points a b e f d g; circles c h; on l a b e f d g; on c a b; on h e f; concentric d c;"
         "concentric g h; equal_distance a b e f; *equal_radius c h",
         "prune on [dg] l"},
        {"equal circles through equal chords touching one parallel", pruning,
         "lines l k; points a b c d; circles m n; on l a b c d; on m a b; on n c d; touch m k; touch n k;"
         "parallel k l; equal_distance a b c d; *equal_radius m n",
         "prune on [cd] n"},
        {"equal circles through equal chords, mirrored", pruning,
         "lines l k x; points a b c d; circles m n; on l a b c d; on m a b; on n c d; touch m k; *touch n k;"
         "parallel k l; perpendicular x l; symmetric m n x; symmetric a d x; symmetric b c x;"
         "equal_distance a b c d",
         "prune on [cd] n"},
        {"circles through equal chords between two parallels", pruning,
         "lines l k j; points a b c d; circles m n; on l a b c d; on m a b; on n c d; touch m k j; touch n k;"
         "parallel k l; parallel j l; equal_distance a b c d; *touch n j",
         "prune on [cd] n"},
        {"contacts of tangents perpendicular to the line", pruning,
         "lines l a b; points p q; circles o; on o p q; on a p; on b q; perpendicular a l; touch o a b;"
         "equal_distance l p l q; *perpendicular b l",
         "prune span l p; prune span l q"},
        {"two pairs of tangent segments along the same directions", pruning,
         "lines l j k u v; circles m n; points a b c d q r s t; on l a b c d; on j a q; on k b r; on u c s;"
         "on v d t; on m q r; on n s t; touch m j k; touch n u v; parallel u j; equal_distance a q b r;"
         "equal_distance c s d t; *parallel v k",
         "prune span (a q|c s); prune span (b r|d t)"},
        {"points of parallels mirrored in the line", pruning,
         "lines l a b; points p f g; on l p; on a f; on b g; symmetric a b l; equal_distance p f p g;"
         "*parallel a b",
         "prune span f p; prune span g p"},
        {"parallels mirrored in the line", pruning,
         "lines l m n; points p; on l p; parallel m l; parallel n l; equal_distance p m p n; *symmetric m n "
         "l",
         "prune span m p; prune span n p"},
    });
}

// Inscribed figures can leave several equally good candidates for removal, so many expectations
// name the kind of change and leave its points open with a dot.
TEST(EqualDistanceFigures, ChordsAndInscribedRectangles) {
    // Equal opposite sides and equal diagonals make a rectangle, whose corners are on one circle;
    // three contacts then place the fourth, and any one corner may lose its own. For the bisected
    // chord, p q is a diameter, so p r is perpendicular to r q. The line n is parallel to p r and
    // passes through the centre, so it halves r q at a right angle, and s on it is equally far
    // from r and q. Two diameters give equal opposite chords by a half turn about c.
    check_rule_cases({
        {"a rectangle of equal sides and diagonals, mirrored", pruning,
         "circles o; points a b c d m; lines x; on o a b c d; concentric m o; on x m; symmetric a b x; "
         "symmetric d c x;"
         "equal_distance a b c d; equal_distance a c b d; *equal_distance b c a d",
         "prune on . o"},
        {"opposite chords of two diameters", pruning,
         "circles o; points c p q r s; lines i j; concentric c o; on o p q r s; on i c p q; on j r s;"
         "equal_distance p r q s; *on j c",
         "prune span . .; prune span . ."},
        {"parallel chords from the ends of a diameter", pruning,
         "circles o; points c p q r s; lines m a b; concentric c o; on o p q r s; on m c p q; on a p r;"
         "on b q s; equal_distance p r q s; *parallel a b",
         "prune span . .; prune span . ."},
        {"the diameter that bisects a chord", pruning,
         "circles o; points c p q r s; lines m a n; concentric c o; on o p q r s; on m c p q; on a p r;"
         "on n c s; equal_distance s r s q; *parallel n a",
         "prune span q s; prune span r s"},
        {"chords from the contacts of perpendicular tangents", pruning,
         "circles o; points p q r s; lines l k n; on o p q r s; on l p; touch o l; on k q r; perpendicular k "
         "l;"
         "on n s; equal_distance p q r s; *parallel n l",
         "prune span p q; prune span r s"},
        {"a rectangle of equal sides and diagonals", pruning,
         "circles o; points a b c d; on o a b c d; equal_distance a b c d; equal_distance a c b d;"
         "*equal_distance b c a d",
         "prune on . o"},
        {"a rectangle with three corners on the circle", pruning,
         "circles o; points a b c d; lines i j k m; on o a b c d; on i a b; on j b c; on k c d; on m d a;"
         "perpendicular i j; parallel k i; equal_distance a b b c; equal_distance c d d a; *parallel m j",
         "prune on . o"},
    });
}

} // namespace
} // namespace rkn::test
