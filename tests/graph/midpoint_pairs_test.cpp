/*
 * Runs the midpoint pair step on small drawn figures and compares the changes it makes, written as
 * text such as "add parallel e k", with those that plane geometry implies. Three tests give tables
 * of name, step, script and expected changes to a shared checker. The last drives a figure
 * directly, because its second expectation rests on what the first run added. Scripts are joined
 * from shared string fragments, so a fragment has to end with its separator, and a case must not
 * declare again a name that its fragments declare.
 */
#include "graph/constraints/midpoint/midpoint.h"
#include "support/figure.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

// Gives the step the one callable form that both the case tables and changes_by take, so every
// test here runs the same step.
void pair_step(partition& p) { midpoint_pair_step(p); }

// A rectangle c u w v with cu along x and cv along y, and the lines s through u and t through v that close
// it.
const std::string rectangle = "point c 0 0; point u 4 0; point w 4 2; point v 0 2; lines x y s t; on x c u; "
                              "on y c v; on s u; on t v; perpendicular x y; parallel s y; parallel t x; ";
// The middle m of the middles p of cu and q of cv, with the diagonal d from c.
const std::string corner_middles = "point p 2 0; point q 0 1; point m 1 0.5; lines k d; on x p; on y q; "
                                   "midpoint c u p; on k p q m; midpoint p q m; ";

// Equal circles about a and b, the ends of the midpoint q, with equal parallel tangents f x and g y.
const std::string equal_tangents =
    "point a -5 0; point b 5 0; point q 0 0; line li 0 0 1 0; on li a b q; midpoint a b q; circle c -5 0 2; "
    "circle d 5 0 2; concentric a c; concentric b d; equal_radius c d; point f -5 2; point x -2 2; "
    "point g 5 -2; point y 2 -2; line l1 0 2 1 0; line l2 0 -2 1 0; on f c l1; on x l1; touch c l1; "
    "on g d l2; on y l2; touch d l2; equal_distance f x g y; ";

// A midpoint may go only if the rest of the figure still forces it, so each script states the
// lines through the points separately from the midpoint.
TEST(MidpointPairs, RemoveAMidpointThatTheFigureImplies) {
    // In the first case au and bv run along (4,0), and av and bu along (2,2), so the diagonals
    // halve each other at (3,1) without the midpoint. In the second, the line through q (2,1.5)
    // parallel to the base meets cu at p (2,0), its middle. Either midpoint follows from the other
    // there, so one is dropped and the other has to stay.
    check_rule_cases({
        {"the crossing of a parallelogram's diagonals", pair_step,
         "point a 0 0; point b 6 2; point u 4 0; point v 2 2; point q 3 1; lines d e k1 k2 k3 k4; "
         "midpoint a b q; on d a b q; on e u v q; on k1 a u; on k2 b v; on k3 a v; on k4 b u; "
         "parallel k1 k2; *parallel k3 k4",
         "drop midpoint a b"},
        {"a parallel to the base through the middle of one side of a right triangle", pair_step,
         "point c 0 0; point u 4 0; point v 4 3; point p 2 0; point q 2 1.5; lines li lj base mid; "
         "on li c u p; on lj c v q; on base u v; perpendicular base li; midpoint c u p; midpoint c v q; "
         "on mid p q; *parallel mid base",
         "drop midpoint c u"},
    });
}

// An equality of two distances is expected as two prunes, one for each span, while an incidence is
// expected as one.
TEST(MidpointPairs, PruneWhatTheFigureRepeats) {
    // The half turn about q (0,0) takes f (-5,2) to g (5,-2) and x (-2,2) to y (2,-2), so both
    // tangents measure 3 and their equality repeats the figure. At the right corner, p and q are
    // half of u and v, so m is (u+v)/4, which is w/4: (1,0.5) against (4,2), on the diagonal from
    // c. Naming a side's ends the other way round must not change the answer.
    check_rule_cases({
        {"tangents of equal circles that a half turn exchanges through their ends", pair_step,
         equal_tangents + "parallel l1 l2; line m 0 0 1 -1; on m x y; *on m q",
         "prune span f x; prune span g y"},
        {"the same, the tangents said to be parallel", pair_step,
         equal_tangents + "line m 0 0 1 -1; on m x y q; *parallel l1 l2", "prune span f x; prune span g y"},
        {"tangents of equal circles that a half turn exchanges with circles about the middle", pair_step,
         equal_tangents +
             "parallel l1 l2; circle k 0 0 1; *concentric q k; line n1 0 1 1 0; line n2 0 -1 1 0; "
             "parallel n1 n2; touch k n1 n2; circle u1 -2 0.5 0.5; circle v1 -2 0.5 1.5; "
             "circle u2 2 -0.5 0.5; circle v2 2 -0.5 1.5; concentric u1 v1; concentric u2 v2; "
             "equal_radius u1 u2; touch n1 u1 v2; touch n2 u2 v1; on x v1; touch v1 l1; on y v2; touch v2 l2",
         "prune span f x; prune span g y"},
        {"the middle of the middles at a closed right corner on its diagonal", pair_step,
         rectangle + corner_middles + "on s w; on t w; midpoint c v q; *on d c m w ~ on d c m",
         "prune on d m"},
        {"the middle of the middles of opposite sides of a rectangle on both diagonals", pair_step,
         "point a 0 0; point b 4 0; point c 0 2; point d 4 2; point p 2 0; point q 2 2; point m 2 1; "
         "lines x z r1 r2 k d1 d2; on x a b p; on z c d q; on r1 a c; on r2 b d; perpendicular r1 x; "
         "perpendicular r2 x; *parallel x z; midpoint a b p; midpoint c d q; on k p q m; midpoint p q m; "
         "on d1 b c m; on d2 a d m; parallel k r1",
         "prune on d1 m; prune on d2 m"},
        {"the same with one side's ends named the other way round", pair_step,
         "point a 0 0; point b 4 0; point c 0 2; point d 4 2; point p 2 0; point q 2 2; point m 2 1; "
         "lines x z r1 r2 k d1 d2; on x a b p; on z c d q; on r1 a c; on r2 b d; perpendicular r1 x; "
         "perpendicular r2 x; *parallel x z; midpoint a b p; midpoint d c q; on k p q m; midpoint p q m; "
         "on d1 b c m; on d2 a d m; parallel k r1",
         "prune on d1 m; prune on d2 m"},
        {"the centroid on the third median", pair_step,
         "point c 0 0; point u 6 0; point v 2 6; point p 3 0; point q 1 3; point r 4 3; point g 2.6667 2; "
         "lines li lj lk m1 m2 m3; on li c u p; on lj c v q; on lk u v r; midpoint c u p; midpoint c v q; "
         "midpoint u v r; on m1 v p g; on m2 u q g; on m3 c r; *on m3 g",
         "prune on g m3"},
        {"equal sides of the rhombus of a rectangle's middles", pair_step,
         "point a 0 0; point b 4 0; point c 0 2; point d 4 2; point p 2 0; point q 2 2; point m 0 1; "
         "point n 4 1; lines x z r1 r2; on x a b p; on z c d q; on r1 a c m; on r2 b d n; "
         "perpendicular r1 x; perpendicular r2 x; parallel x z; midpoint a b p; midpoint c d q; "
         "midpoint a c m; midpoint b d n; *equal_distance p m p n",
         "prune span m p; prune span n p"},
    });
}

// The shared rectangle leaves w on neither s nor t; each corner case adds the incidences it needs
// and leaves out the one that the step should find.
TEST(MidpointPairs, AddWhatTheFigureImplies) {
    // With w on s and on the diagonal through m, w is (4,2), which the parallel to x through v
    // (0,2) also meets, so t gains w; the closed corner then implies m on d, hence the prune after
    // the add. In the trapezium, the line of middles runs along the mean of the two sides, (1,3)
    // and (2,6) giving (1.5,4.5), so any two of the three being parallel gives the third. The
    // sides ab and cd need not be parallel.
    check_rule_cases({
        {"the fourth corner of a right corner on the diagonal through the middle of the middles", pair_step,
         rectangle + corner_middles + "on s w; midpoint c v q; *on d c m w ~ on d c m",
         "add on t w; prune on d m"},
        {"the corner on the far side, from the top", pair_step,
         rectangle + corner_middles + "on t w; midpoint c v q; *on d c m w ~ on d c m",
         "add on s w; prune on d m"},
        {"the top through the corner, from the corner", pair_step,
         "point c 0 0; point u 4 0; point w 4 2; point v 0 2; lines x y s t; on x c u; on y c v; on s u w; "
         "on t w; perpendicular x y; parallel s y; parallel t x; " +
             corner_middles + "midpoint c v q; *on d c m w ~ on d c m",
         "add on t v; prune on d m"},
        {"the line through the middles of two sides of a trapezium along the others", pair_step,
         "point a 0 0; point b 4 0; point c 1 3; point d 6 6; point p 2 0; point q 3.5 4.5; "
         "lines li lj e f k; on li a b p; on lj c d q; on e a c; on f b d; on k p q; midpoint a b p; "
         "midpoint c d q; *parallel e f",
         "add parallel e k"},
        {"the other side of a trapezium along the line through the middles", pair_step,
         "point a 0 0; point b 4 0; point c 1 3; point d 6 6; point p 2 0; point q 3.5 4.5; "
         "lines li lj e f k; on li a b p; on lj c d q; on e a c; on f b d; on k p q; midpoint a b p; "
         "midpoint c d q; *parallel e k",
         "add parallel f k"},
        {"two middles of one pair of ends between lines at given distances", pair_step,
         "point a 0 0; point b 2 4; point q 1 2; point r 1 2.5; lines k k2 k3 m; on k a; on k3 b; "
         "distance k k2 1; distance k2 k3 3; midpoint a b q; midpoint a b r; on m q r; *perpendicular m k",
         "add same q r"},
        {"the middle of a chord on the perpendicular through the centre", pair_step,
         "circle c 0 0 5; point o 0 0; concentric o c; point a -3 4; point b 3 4; point q 0 4; lines k n; "
         "on c a b; on k a b; midpoint a b q; on n o; *perpendicular n k",
         "add on n q"},
    });
}

// The middle of the middles of two sides of a rectangle lies on the diagonal only when the second point is
// the middle of its side; and once it is, the theorem of the right corner finds the diagonal's incidence
// implied.
TEST(MidpointPairs, CarryAMidpointAcrossARectangle) {
    // The two variants differ in where the known midpoint stands among the constraints and in the
    // order of its ends; neither may affect the result.
    for (const char* middles :
         {"midpoint c u p; on k p q m; midpoint p q m; ", "on k p q m; midpoint p q m; midpoint u c p; "}) {
        SCOPED_TRACE(middles);
        // Here cv has no midpoint, though q lies on y. With p at (2,0) and q at (0,h), m is
        // (1,h/2); the diagonal to w (4,2) passes (1,0.5), so h is 1, half of v's height 2.
        const std::string carried = rectangle +
                                    "point p 2 0; point q 0 1; point m 1 0.5; lines k d; on x p; "
                                    "on y q; " +
                                    middles + "on s w; on t w; on d c m; *on d w";
        figure f(carried);
        EXPECT_EQ(f.changes_by(pair_step), std::vector<std::string>{"add midpoint c v"});
        f.renumber();
        // This runs on the same figure, since the midpoint of cv that it relies on is not in the
        // script but comes from the first run.
        EXPECT_EQ(f.changes_by(pair_step), std::vector<std::string>{"prune on d m"});
        // A new figure is built because f has already been changed. Drawn as a near miss, the same
        // constraints must lead to no change, which shows that the step heeds the drawing as well
        // as the constraints.
        EXPECT_EQ(figure(carried, drawn::near_miss).changes_by(pair_step), std::vector<std::string>());
    }
}

} // namespace
} // namespace rkn::test
