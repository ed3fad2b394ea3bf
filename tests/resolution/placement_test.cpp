// Each configuration calls for another way of resolving a node. With the numeric solve off, one that is not
// recognised shows as non-algebraic.

#include "core/engine_core.h"
#include "foundation/scoped_value.h"
#include "graph/dimensions/dimension_data.h"
#include "partition/counts.h"
#include "partition/partition.h"
#include "resolution/resolve.h"
#include "support/engine_of.h"
#include "support/host.h"
#include "support/near.h"

namespace rkn::test {
namespace {

// The fixed frame put before the scripts that name O, X or Y without declaring them. A distance to
// Y settles an x and a distance to X settles a y, up to the side.
constexpr std::string_view axes = "point O 0 0 \n line X 0 0 1 0 \n line Y 0 0 0 1 \n fix O X Y \n";

struct configuration {
    const char* name;
    const char* script;
    vec2 expected; // of the geometry named p
};

// Where several solutions exist, the drawn position selects the expected one: 5 from both (0, 0)
// and (6, 0) allows (3, 4) and (3, -4), and a start at (3, -3) leads to the lower. For the
// ellipse, symmetry puts the centre at (0, y); touching at (0, 3) makes the radius y - 3, and
// passing through (2, 6) gives 4 + (6 - y)^2 = (y - 3)^2, so y = 31/6.
const configuration configurations[] = {
    {"two distances, below",
     "point b 6 0 \n fix b \n point p 3 -3 \n distance k1 O p 5 \n distance k2 b p 5",
     {3, -4}},
    {"centre and radius",
     "point m 1 1 \n fix m \n circle p 0 0 1 \n concentric k p m \n radius r p 2",
     {1, 1}},
    {"coincident points as one body",
     "point p 3.2 4.1 \n point q 2.9 3.8 \n coincident k p q \n distance k1 Y p 3 \n distance k2 X q 4",
     {3, 4}},
    {"concentric circles as one body",
     "circle p 2.2 3.1 2 \n circle q 2 3 3 \n concentric k p q \n radius r1 p 2 \n radius r2 q 3 \n"
     "tangent k1 p Y \n tangent k2 q X",
     {2, 3}},
    {"parallel lines as one body",
     "point a 0 1 \n point b 10 3 \n point c 5 9 \n fix a b c \n line l 0 1.1 1 0.05 \n line m 0 3 1 0 \n "
     "distance k l m 2 \n"
     "coincident k1 a l \n coincident k2 b m \n point p 5 1.2 \n coincident k3 p l \n distance k4 Y p 5",
     {5, 1}},
    {"a circle sized through a point at its centre",
     "line top 0 6 1 0 \n fix top \n circle c 4.2 3.1 2.8 \n point p 4 3 \n concentric k c p \n"
     "tangent k1 c X \n tangent k2 c top \n distance k3 Y p 4",
     {4, 3}},
    {"a mirrored pair with a distance between them",
     "line h 0 1 1 0 \n fix h \n point q -2 1 \n point p 2 1 \n symmetric s q p Y \n coincident k q h \n "
     "distance d q p 6",
     {3, 1}},
    {"a mirrored pair held from both sides",
     "point a -3 0 \n fix a \n point q -3.2 3.8 \n point p 3.1 4.2 \n symmetric s q p Y \n distance k1 a q 4 "
     "\n distance k2 X p 4",
     {3, 4}},
    {"a chain of two reflections",
     "point r -3.1 -3.9 \n point q -2.9 4.1 \n point p 3.2 3.8 \n symmetric s1 r q X \n symmetric s2 q p Y \n"
     "distance k1 O r 5 \n distance k2 X p 4",
     {3, 4}},
    {"equal distances to two pairs",
     "point a 6 0 \n point b 0 8 \n fix a b \n point p 2.5 4.5 \n equal_distance e1 p O p a \n "
     "equal_distance e2 p O p b",
     {3, 4}},
    {"a circle through two points that touches an ellipse",
     "ellipse e 0 0 1 0 6 3 \n point a -2 6 \n point b 2 6 \n fix e a b \n circle p 0.2 5 2 \n "
     "coincident k1 a p \n coincident k2 b p \n tangent k3 p e",
     {0, 31.0 / 6}},
    {"a radius that only another circle gives",
     "circle big 20 20 3 \n radius r big 3 \n circle p 3.5 2.5 2 \n equal_radius e p big \n tangent k1 p X "
     "\n tangent k2 p Y",
     {3, 3}},
};

TEST(Resolution, PlacesEachConfigurationInClosedForm) {
    for (const configuration& c : configurations) {
        SCOPED_TRACE(c.name);
        host h(std::string(axes) + c.script);
        // No script in the table asks for an evaluation, so the option is in place before the
        // first solve.
        h.solver().set_option(RKN_OP_SOLVE_NON_ALGEBRAIC_OFF);
        // The second action starts from geometry already in place and must arrive at the same
        // position and status as the first.
        for (const char* action : {"evaluate", "re_evaluate"}) {
            h.run(action);
            EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
            EXPECT_TRUE(lies_at(h.at("p"), c.expected, 1e-7));
            EXPECT_EQ(h.status("p"), "G_WELL_DEFINED");
        }
    }
}

TEST(Resolution, ReportsWhatHasNoSolutionAndLeavesItWhereItWas) {
    // In the first, circles of radius 2 about points 6 apart never meet. In the second, p would
    // lie on the parallel lines y = 0 and y = 5. In the third, equal distances to O and b ask for
    // y = 4, while those to e and c ask for y = 5.
    const char* const impossible[] = {
        "point b 6 0 \n fix b \n distance k1 O p 2 \n distance k2 b p 2",
        "line h 0 5 1 0 \n fix h \n coincident k1 p X \n coincident k2 p h",
        R"(point b 0 8
           point c 6 9
           point e 6 1
           fix b c e
           equal_distance k1 p O p b
           equal_distance k2 p e p c)",
    };
    for (const char* script : impossible) {
        SCOPED_TRACE(script);
        host h(std::string(axes) + "point p 3 3 \n" + script + "\n evaluate");
        EXPECT_FALSE(h.unsolved().empty());
        // Being reported unsolved is not enough: p must not be left satisfying just one of its two
        // constraints, such as on X in the second script.
        EXPECT_TRUE(lies_at(h.at("p"), {3, 3}));
    }
}

// The line follows its touch along the curve; the sense it was drawn in is kept, since the tangency keeps
// none.
TEST(Resolution, ATangentLineThatFollowsItsTouchKeepsItsSense) {
    for (const double sense : {1.0, -1.0}) {
        SCOPED_TRACE(sense);
        // The drawing already satisfies the tangency: at parameter 0.5 the quadratic spline passes
        // through (3, 2) with a horizontal tangent, which is where l and q start. The drags then
        // move p and q by small steps, so the line should turn only slightly.
        host h("point p0 0 0 \n point p1 3 4 \n point p2 6 0 \n fix p0 p1 p2 \n spline s 2 p0 p1 p2 \n"
               "line l 3 2 " +
               std::to_string(sense) +
               " 0 \n point q 3 2 \n point p 5 2 \n coincident c1 q s \n coincident c2 q l \n"
               "coincident c3 p l \n tangent t l s at 0.5 \n evaluate \n drag p 0 -0.01 1 \n drag q 0.1 0 1");
        EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
        // The product is near 1 if the line still points the way it was drawn, and near -1 if it
        // was reversed. The bound 0.99 leaves about 8 degrees for the turn.
        EXPECT_GT(h.direction("l").x * sense, 0.99);
    }
}

// n5 cannot lie on n4 and 7 from it. The placement that stretches the piece of n9 onto its frame moves what
// the piece reaches, but not n17, which stays where it is held, fixed or frozen.
TEST(Resolution, HeldGeometryStaysWhereAnOverDefinedPieceIsStretchedOntoItsFrame) {
    for (const bool frozen : {false, true}) {
        SCOPED_TRACE(frozen ? "frozen" : "fixed");
        host h("line n1 3 -8 8 2 \n line n4 -7 -7 1 0 \n point n5 -4 -1 \n point n9 -2 -4 \n coincident n14 "
               "n9 n4 \n"
               "point n17 -2 -4 \n coincident n20 n5 n1 \n evaluate minimum_move \n coincident n22 n17 n9 \n"
               "coincident n27 n5 n4 \n coincident n28 n9 n1");
        // The hold comes between the two evaluations. Up to here no constraint names n17, so it is
        // held at its drawn position; n22, which ties it to n9, only enters the solve started by
        // the next run.
        frozen ? h.solver().freeze(h.g("n17")) : h.solver().fix(h.g("n17"));
        h.run("perpendicular n33 n1 n4 \n distance n36 n5 n4 7 \n scalable_set n37 n5 n1 \n evaluate");
        EXPECT_TRUE(lies_at(h.at("n17"), {-2, -4}));
        EXPECT_EQ(h.status("n17"), frozen ? "G_FROZEN" : "G_FIXED");
    }
}

// The reset of a constraint records its sides through its placement alone, and spares that where the
// placement records nothing: an angle that takes one freedom. A point on a line, which does record its side,
// shows that the test would see a record.
TEST(Placement, AnAngleByItselfRecordsNoSide) {
    host h(
        "line l 0 0 1 0 \n line m 0 2 1 0.1 \n line n 3 0 0.1 1 \n point p 2 -1 \n ellipse e 5 5 1 0 3 1 \n"
        "parallel k1 l m \n perpendicular k2 l n \n angle k3 m n 80 \n parallel k4 l e \n coincident k5 p l");
    // The constraints are placed directly here, without an evaluation, so the test opens the call
    // scope and enters the partition itself.
    partition& part = *h.g("l")->owner_partition();
    const call_scope scope(core_of(part));
    within(part, [&](partition&) {
        // Recording must be on while placing; otherwise k5 would leave no record either and the
        // comparison would prove nothing.
        const scoped_value recording(current_settings().chirality_flag, true);
        // A marker stored before each placement, so that a record shows as a change from it.
        const sign_code untouched{3};
        for (const char* name : {"k1", "k2", "k3", "k4", "k5"}) {
            d_node& constraint = *h.d(name);
            // True for k1 to k4, the parallels, the perpendicular and the angle; false for the
            // point on a line. It serves as the expected value both of the prediction and of what
            // the placement really leaves.
            const bool angle = std::string(name) != "k5";
            EXPECT_EQ(places_without_record(constraint), angle) << name;
            // Either end may be the one placed, so both are tried. The marker is written again for
            // each, since placing from the first end may have replaced it.
            for (half_edge* edge : {&constraint.first_edge(), &constraint.second_edge()}) {
                constraint.data()->record_sign(untouched);
                place_by_one_constraint(*edge);
                const dimension_data& data = *constraint.data();
                // For the angles both signs must still hold the marker; for k5 a change in at
                // least one of them is enough.
                EXPECT_EQ(data.initial_sign() == untouched && data.current_sign() == untouched, angle)
                    << name;
            }
        }
        return true;
    });
}

} // namespace
} // namespace rkn::test
