#include "core/engine_core.h"
#include "geometry/internal_geometry.h"
#include "graph/constraints/d_node.h"
#include "graph/g_node.h"
#include "graph/node_status.h"
#include "host/context.h"
#include "partition/counts.h"
#include "partition/partition.h"
#include "support/engine_of.h"
#include "support/host.h"
#include "support/host_curves.h"
#include "support/misses.h"
#include "support/near.h"
#include "support/row_of_points.h"
#include "support/small_stack.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rkn::test {
namespace {

const std::vector<std::string> none;

constexpr std::string_view triangle = R"(
    point a 0 0
    point b 4 0
    fix a b
    point c 1 2
    distance ac a c 3
    distance bc b c 5
)";

// With the numeric solve off, only a construction can place anything.
class construction_host : public host {
public:
    explicit construction_host(std::string_view script) : host(script) {
        solver().set_option(RKN_OP_SOLVE_NON_ALGEBRAIC_OFF);
        evaluate();
    }
};

TEST(ClusterSearch, BuildsARigidGroupThatHangsOnTwoPoints) {
    // Every free point has three distances, so none can be placed alone.
    construction_host h(R"(
        point a 0 0
        point b 12 0
        fix a b
        point m 6.2 8.3
        point p 0.2 7.9
        point q 5.8 0.3
        point r 12.1 8.2
        point s 6.3 -0.2
        distance ap a p 8
        distance aq a q 6
        distance pq p q 10
        distance pm p m 6
        distance qm q m 8
        distance br b r 8
        distance bs b s 6
        distance rs r s 10
        distance rm r m 6
        distance sm s m 8
    )");
    EXPECT_EQ(h.unsolved(), none);
    EXPECT_TRUE(lies_at(h.at("m"), {6, 8}));
    EXPECT_TRUE(lies_at(h.at("p"), {0, 8}));
    EXPECT_EQ(h.status("r"), "G_WELL_DEFINED");

    h.run("change pm 5.9 \n re_evaluate");
    EXPECT_EQ(h.unsolved(), none);
    EXPECT_NEAR(distance(h.at("p"), h.at("m")), 5.9, 1e-9);
}

TEST(ClusterSearch, LeavesWhatCannotBeCutToTheNumericSolve) {
    construction_host h(R"(
        point a 0 0
        point b 10 0
        point c 5 12
        fix a b c
        point p 3.1 4
        point q 9.8 3.2
        point r 5.1 8
        distance ap a p 5
        distance bq b q 3
        distance cr c r 4
        distance pq p q 7.07
        distance qr q r 7.07
        distance rp r p 4.47
    )");
    EXPECT_EQ(h.status("p"), "G_NON_ALGEBRAIC");
    EXPECT_TRUE(lies_at(h.at("p"), {3.1, 4}));

    h.solver().set_option(RKN_OP_SOLVE_NON_ALGEBRAIC_ON);
    h.evaluate();
    EXPECT_EQ(h.unsolved(), none);
}

// A sub-problem that the fall-back solve has planned keeps its ties to what holds it when a later search cuts
// there. The set s holds the segment of a and b, a lies on an ellipse that a fixed offset
// holds, and a normal joins the ellipse and the segment: the sub-problem turns the set about a. Where the
// search cut at the ellipse and the sub-problem lost a tie whose first end is the ellipse, it moved the set
// off a, with b but without a.
TEST(NumericSolve, KeepsTheTiesOfAPlannedSubproblemWhereALaterSearchCutsAtWhatHoldsIt) {
    host h("line l 3 -8 3 -4 \n ellipse e -5 2 1 -3 5 4 \n point b 5 -4 \n line m -6 -1 0 -4 \n"
           "point p 4 9 \n point a -2 -4 \n coincident al a l \n coincident ap a p \n coincident am a m \n"
           "coincident pe p e \n evaluate \n spline s_ab 1 a b");
    h.add_offset("o", "e", RKN_OFFSET_RIGHT, 2);
    h.run("fix o \n set s s_ab \n distance lm m l 3");
    h.constrain("n", RKN_NORMAL, {"e", "s_ab"}, 5, {.parameter_pair = {0.25, 0.75}});
    h.evaluate();
    EXPECT_NEAR(distance(h.at("a"), h.at("b")), 7, 1e-9);
    EXPECT_TRUE(lies_at(h.at("a"), h.at("p")));
    for (const char* name : {"al", "ap", "am", "pe", "n"}) EXPECT_EQ(h.status(name), "D_SOLVED") << name;
    EXPECT_EQ(h.status("lm"), "D_OVER_DEFINED");
}

// The base of a fixed offset holds a numeric sub-problem as fixed geometry does, and its ties to the members
// are the sub-problem's whichever end of them it is: a on the ellipse e under the fixed offset, the spline
// a-q-b in a scalable set, an equal direction between e and the spline. With the tie read from e's end the
// solve lost it, left a an unknown that nothing held to e, and gave up on a sketch that already held.
TEST(NumericSolve, TakesTheTiesOfTheBaseOfAFixedOffsetFromEitherEnd) {
    for (const char* tie : {"coincident ae e a", "coincident ae a e"}) {
        host h("point q 1 1 \n ellipse e -2 2 1 -3 5 3 \n point b 5 -5 \n"
               "point a -1.6329335412550825 -2.7440571019400553 \n spline s_ab 2 a q b");
        h.run(tie);
        h.add_offset("o", "e", RKN_OFFSET_OUTSIDE, 0.5);
        h.run("fix o b \n scalable_set s s_ab q");
        h.constrain("n", RKN_EQUAL_DIRECTION, {"e", "s_ab"}, 3, {.parameter_pair = {0.25, 0.75}});
        h.evaluate();
        EXPECT_EQ(h.unsolved(), none) << tie;
        EXPECT_EQ(h.status("ae"), "D_SOLVED") << tie;
    }
}

TEST(Presearch, ScalesAPieceThatHasOneLength) {
    // Only the diagonal gives the square a size.
    construction_host h(R"(
        point a 0 0
        point b 2 0.1
        point c 2.1 2
        point d 0 1.9
        line ab 0 0 1 0
        line bc 2 0 0 1
        line cd 0 2 1 0
        line da 0 0 0 1
        line bd 2 0 -1 1
        coincident k1 a ab
        coincident k2 b ab
        coincident k3 b bc
        coincident k4 c bc
        coincident k5 c cd
        coincident k6 d cd
        coincident k7 d da
        coincident k8 a da
        coincident k9 b bd
        coincident k10 d bd
        parallel k11 ab cd
        parallel k12 bc da
        perpendicular k13 ab bc
        angle k14 ab bd 135
        distance diagonal a c 10
    )");
    EXPECT_EQ(h.unsolved(), none);
    EXPECT_NEAR(distance(h.at("a"), h.at("b")), std::sqrt(50.0), 1e-9);
}

TEST(Evaluation, AnAbortAtAnyMomentMovesNothingAndTheNextCallSolves) {
    static int checks_left, reports;
    static void (*moved)(const double(*)[3], void*);
    for (int allowed = 0;; ++allowed) {
        host h(triangle);
        h.solver().set_option(RKN_OP_ABORT_ON);
        h.replace_callbacks([](RKN_frustum_functions& f) {
            f.abort = [] { return checks_left-- <= 0 ? 1 : 0; };
            moved = std::exchange(f.transform,
                                  [](const double(*matrix)[3], void* g) { ++reports, moved(matrix, g); });
            f.g_status = [](g_node_status, g_node_status, void*) { ++reports; };
            f.d_status = [](d_node_status, d_node_status, void*) { ++reports; };
        });
        checks_left = allowed, reports = 0;
        ASSERT_EQ(h.solver().last_evaluation_type(), RKN_NOT_EVAL);
        if (h.evaluate() != RKN_EVAL_ABORTED) {
            EXPECT_GT(allowed, 0);
            break;
        }
        ASSERT_EQ(h.solver().last_evaluation_type(), RKN_EVAL_ABORTED);
        ASSERT_EQ(reports, 0);
        ASSERT_TRUE(lies_at(h.at("c"), {1, 2}));

        h.solver().set_option(RKN_OP_ABORT_OFF);
        h.evaluate();
        ASSERT_TRUE(lies_at(h.at("c"), {0, 3})) << allowed;
        ASSERT_EQ(h.status("c"), "G_WELL_DEFINED");
        ASSERT_GT(reports, 0);
    }
}

// The autodimension leaves no step to take back, so the undo moves nothing; the host, which holds the
// dimension solved, hears that at its new value it is not.
TEST(Evaluation, AnUndoThatTakesNothingBackTellsTheHostOfADimensionThatNoLongerHolds) {
    static std::vector<std::pair<d_node_status, d_node_status>> told;
    host h("point a 0 0 \n point b 1 0 \n distance k a b 1 \n evaluate \n autodimension \n change k 5");
    h.replace_callbacks([](RKN_frustum_functions& f) {
        f.d_status = [](d_node_status from, d_node_status to, void*) { told.emplace_back(from, to); };
    });
    told.clear();
    h.run("undo");
    EXPECT_EQ(h.status("k"), "D_NOT_SOLVED");
    EXPECT_EQ(told, (std::vector<std::pair<d_node_status, d_node_status>>{{D_SOLVED, D_NOT_SOLVED}}));
    EXPECT_TRUE(lies_at(h.at("b"), {1, 0}));
}

// The internal status of every node and constraint of the host, as the plan of the last evaluation left it.
std::vector<std::string> internal_statuses(const host& h) {
    std::vector<std::string> statuses;
    for (const item& it : h.items()) {
        const graph_element* node = it.as<g_node>();
        if (!node) node = it.as<d_node>();
        if (node) statuses.push_back(it.name + " " + node_status_name(node->status()));
    }
    return statuses;
}

// The class numbering meets n1's direction by two ways that disagree, and blames the constraint that it
// crosses last. Each evaluation leaves other constraints detached, and the reset of the next attaches them at
// the front of their rings: unless the rings are sorted again, the numbering crosses them first, and each
// evaluation plans the sketch otherwise than the one before.
constexpr std::string_view directions_held_two_ways = R"(
    line n1 1 -9 0 8
    line n2 -3 -7 0 1
    line n3 1 7 0 -10
    point n5 4 5
    parallel n6 n3 n1
    line n7 -3 -2 0 1
    line n8 -4 4 0 1
    perpendicular n10 n7 n1
    parallel n11 n8 n7
    re_evaluate
    parallel n12 n1 n3
    parallel n13 n2 n3
    set n15 n5 n7 n2
    fix n8
    scalable_set n16 n1 n8
)";

TEST(Evaluation, PlansASketchThatNothingChangedAsTheEvaluationBefore) {
    host h(directions_held_two_ways);
    h.evaluate();
    const std::vector<std::string> first = internal_statuses(h);
    for (int again = 1; again <= 2; ++again) {
        h.evaluate();
        EXPECT_EQ(internal_statuses(h), first) << "evaluated again " << again << " times";
    }
}

// A drag sorts the lists as a full evaluation does, so that each of its steps from the same places plans
// alike.
TEST(Evaluation, PlansEachStepOfADragThatMovesNothingAlike) {
    host h(directions_held_two_ways);
    h.run("evaluate \n drag n3 0 0 1");
    const std::vector<std::string> first = internal_statuses(h);
    for (int again = 1; again <= 2; ++again) {
        h.run("drag n3 0 0 1");
        EXPECT_EQ(internal_statuses(h), first) << "dragged again " << again << " times";
    }
}

TEST(Evaluation, ChangingChiralityChoosesTheOtherSide) {
    host h("line x 0 0 1 0 \n line y 0 0 0 1 \n fix x y \n point p 3 4 \n"
           "distance dx y p 3 \n distance dy x p 4 \n evaluate");
    EXPECT_EQ(h.solver().change_chirality(h.d("dy"), nullptr, nullptr), RKN_CHIRALITY_CHANGE);
    h.evaluate();
    EXPECT_TRUE(lies_at(h.at("p"), {3, -4}));
    h.evaluate();
    EXPECT_TRUE(lies_at(h.at("p"), {3, -4}));
    EXPECT_EQ(h.unsolved(), none);
}

// Of an equal distance, the pair asked for turns to its other side and keeps the length; a pair that the
// constraint does not join, or that fixed geometry holds, cannot turn.
TEST(Evaluation, ChangingChiralityOfAPairOfAnEqualDistanceTurnsThatPair) {
    host h("line x 0 0 1 0 \n line v 1 0 0 1 \n point o 0 0 \n point u 3 0 \n fix x v o u \n point p 1 2 \n"
           "coincident on p v \n equal_distance k x p o u \n evaluate");
    ASSERT_TRUE(lies_at(h.at("p"), {1, 3}));
    EXPECT_EQ(h.solver().change_chirality(h.d("k"), h.g("p"), h.g("o")), RKN_CHIRALITY_NO_CHANGE);
    EXPECT_EQ(h.solver().change_chirality(h.d("k"), h.g("o"), h.g("u")), RKN_CHIRALITY_NO_CHANGE);
    EXPECT_EQ(h.solver().change_chirality(h.d("k"), h.g("p"), h.g("x")), RKN_CHIRALITY_CHANGE);
    h.evaluate();
    EXPECT_TRUE(lies_at(h.at("p"), {1, -3}));
    h.evaluate();
    EXPECT_TRUE(lies_at(h.at("p"), {1, -3}));
    EXPECT_EQ(h.unsolved(), none);

    // Where a dimension beside the pair gives the length, that dimension turns with it, and the other pair
    // keeps its side.
    host beside("line x 0 0 1 0 \n line y 0 0 0 1 \n line v 1 0 0 1 \n line w 0 1 1 0 \n fix x y v w \n"
                "point p 1 2 \n point q 2 1 \n coincident on_v p v \n coincident on_w q w \n"
                "distance d x p 3 \n equal_distance k x p y q \n evaluate");
    ASSERT_TRUE(lies_at(beside.at("p"), {1, 3}));
    ASSERT_TRUE(lies_at(beside.at("q"), {3, 1}));
    EXPECT_EQ(beside.solver().change_chirality(beside.d("k"), beside.g("x"), beside.g("p")),
              RKN_CHIRALITY_CHANGE);
    beside.evaluate();
    EXPECT_TRUE(lies_at(beside.at("p"), {1, -3}));
    EXPECT_TRUE(lies_at(beside.at("q"), {3, 1}));
    EXPECT_EQ(beside.unsolved(), none);
}

// So it is in a re-evaluation after a change, with statuses and without: an abort leaves the geometry where
// the evaluation before left it, and the next re-evaluation follows the change.
TEST(Evaluation, AnAbortAtAnyMomentOfAReEvaluationMovesNothingAndTheNextOneSolves) {
    static int checks_left;
    const vec2 followed{0.875, std::sqrt(16 - 0.875 * 0.875)};
    for (const int statuses : {1, 0}) {
        for (int allowed = 0;; ++allowed) {
            SCOPED_TRACE("statuses " + std::to_string(statuses) + ", aborted after " +
                         std::to_string(allowed));
            host h(triangle);
            h.evaluate();
            ASSERT_TRUE(lies_at(h.at("c"), {0, 3}));
            h.run("change ac 4");
            h.solver().set_option(RKN_OP_ABORT_ON);
            h.replace_callbacks(
                [](RKN_frustum_functions& f) { f.abort = [] { return checks_left-- <= 0 ? 1 : 0; }; });
            checks_left = allowed;
            if (h.solver().re_evaluate(0, nullptr, statuses, RKN_STANDARD_SOLVE) != RKN_EVAL_ABORTED) {
                EXPECT_GT(allowed, 0);
                EXPECT_TRUE(lies_at(h.at("c"), followed));
                break;
            }
            ASSERT_TRUE(lies_at(h.at("c"), {0, 3}));
            h.solver().set_option(RKN_OP_ABORT_OFF);
            h.solver().re_evaluate(0, nullptr, statuses, RKN_STANDARD_SOLVE);
            ASSERT_TRUE(lies_at(h.at("c"), followed));
            if (statuses) {
                ASSERT_EQ(h.status("c"), "G_WELL_DEFINED");
            }
        }
    }
}

// The host's bias decides which of two free nodes keeps its place, whatever the order in which they were
// drawn.
TEST(Evaluation, GeometryThatTheHostBiasesAgainstChangeStaysWhereItIs) {
    static std::map<std::string, double> firm; // how unwilling the host is to see each geometry moved
    const char* points = "point a 0 0 \n point b 3 0 \n distance d a b 5";
    const char* drawn_the_other_way = "point b 3 0 \n point a 0 0 \n distance d a b 5";
    // c and e keep one centre, so they stay or move together, as unwilling as the firmer of them.
    const char* concentric = "circle c 0 0 3 \n circle e 0 0 5 \n concentric k c e \n radius rc c 3 \n"
                             "radius re e 5 \n point a 4 0 \n coincident on a c";
    struct row {
        const char* sketch;
        std::map<std::string, double> firm;
        const char* moved;
        const char* kept;
    };
    const row rows[] = {
        {points, {{"a", 1}}, "b", "a"},
        {points, {{"b", 1}}, "a", "b"},
        {drawn_the_other_way, {{"a", 1}}, "b", "a"},
        {drawn_the_other_way, {{"b", 1}}, "a", "b"},
        {points, {{"a", 1}, {"b", 5}}, "a", "b"},
        {points, {{"a", 5}, {"b", 1}}, "b", "a"},
        {concentric, {{"a", 1}, {"e", 5}}, "a", "c"},
        {concentric, {{"a", 5}, {"e", 1}}, "c", "a"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.sketch + std::string(" with ") + std::to_string(r.firm.size()) + " firm, " + r.kept +
                     " kept");
        host h(r.sketch);
        firm = r.firm;
        h.replace_callbacks([](RKN_frustum_functions& table) {
            table.g_transform_bias = [](void* g, double* value) {
                const auto found = firm.find(static_cast<item*>(g)->name);
                if (found == firm.end()) return RKN_TRANSFORM_BIAS_NONE;
                *value = found->second;
                return RKN_TRANSFORM_BIAS_DONT_CHANGE;
            };
        });
        const vec2 moved = h.at(r.moved), kept = h.at(r.kept);
        h.evaluate();
        EXPECT_EQ(h.unsolved(), none);
        EXPECT_EQ(h.at(r.kept), kept);
        EXPECT_NE(h.at(r.moved), moved);
    }
}

constexpr std::string_view arm = R"(
    point o 0 0
    line x 0 0 1 0
    fix o x
    line arm 0 0 0.9848077530122081 0.17364817766693033
    point tip 9.848077530122081 1.7364817766693033
    coincident k1 o arm
    coincident k2 tip arm
    distance reach o tip 10
    angle turn x arm 10
    evaluate
)";

// The host moves a member of a scalable set held by a fixed circle; the solve places the set so that the
// equal distance holds. The record that would carry the set on to where the host put the member would break
// that distance again, so the set stays where the solve left it, in both flows.
TEST(Evaluation, CarriesNoComponentOnWhereItsRecordWouldBreakARelationTheSolveMadeHold) {
    constexpr std::string_view sketch = R"(
        line Y 0 0 0 1
        line f -10 0 1 0
        point p -10 0
        line l -10 -8 1 0
        circle c 0 1 8
        scalable_set s c p
        fix Y c f
        equal_distance k l Y f p
        evaluate
    )";
    for (const bool again : {false, true}) {
        host h(sketch);
        h["p"].point.x -= 7;
        h["p"].point.y += 4;
        g_node* listed = h.g("p");
        if (again)
            h.solver().re_evaluate(1, &listed, 1, RKN_STANDARD_SOLVE);
        else
            h.solver().evaluate(1, &listed, RKN_STANDARD_SOLVE);
        EXPECT_EQ(h.unsolved(), none) << again;
        EXPECT_EQ(h.status("k"), "D_SOLVED") << again;
        const std::optional<double> miss = miss_of(h["k"]);
        ASSERT_TRUE(miss.has_value());
        EXPECT_LT(*miss, 1e-9) << again;
    }
}

// The ways in which the host has listed geometry moved before an evaluation. A standard re-evaluation goes on
// from the plan of the evaluation before; a weighted one plans afresh.
enum class listed_move { evaluate, re_evaluate, re_evaluate_on_plan, move };
constexpr listed_move every_listed_move[] = {listed_move::evaluate, listed_move::re_evaluate,
                                             listed_move::re_evaluate_on_plan, listed_move::move};

// Shifts the named geometry, lists it and evaluates as `call` says; what the move answers, for a move.
std::optional<RKN_m_and_e_outcome> shift_listed(host& h, const std::string& name, vec2 shift,
                                                listed_move call) {
    g_node* listed = h.g(name);
    if (call == listed_move::move) {
        double by[3][3] = {{1, 0, shift.x}, {0, 1, shift.y}, {0, 0, 1}};
        double(*matrix)[3] = by;
        return h.solver().move_and_evaluate(1, &listed, &matrix, nullptr, nullptr, RKN_STANDARD_SOLVE);
    }
    const vec2 put = h.at(name) + shift;
    h[name].point = {put.x, put.y};
    if (call == listed_move::re_evaluate)
        h.solver().re_evaluate(1, &listed, 1, RKN_WEIGHTED_STANDARD_SOLVE);
    else if (call == listed_move::re_evaluate_on_plan)
        h.solver().re_evaluate(1, &listed, 1, RKN_STANDARD_SOLVE);
    else
        h.solver().evaluate(1, &listed, RKN_STANDARD_SOLVE);
    return std::nullopt;
}

// Moves the named geometry by `shift` in each listed way, on a fresh host of the sketch, and hands `check`
// the host and where the host put the geometry, once a move has answered `answer` and every constraint reads
// solved.
template <typename Check>
void after_each_listed_move(std::string_view sketch, const std::string& name, vec2 shift,
                            RKN_m_and_e_outcome answer, Check check) {
    for (const listed_move call : every_listed_move) {
        SCOPED_TRACE(static_cast<int>(call));
        host h(sketch);
        const vec2 put = h.at(name) + shift;
        const std::optional<RKN_m_and_e_outcome> moved = shift_listed(h, name, shift, call);
        if (moved) {
            EXPECT_EQ(*moved, answer);
        }
        EXPECT_EQ(h.unsolved(), none);
        check(h, put);
    }
}

// The spline c runs from p to the middle of p and q and back, and its scalable set s hangs 10 from the fixed
// origin; the circle g keeps 5 from c.
constexpr std::string_view carried_spline_and_circle = R"(
        point O 0 0
        fix O
        circle g 0 1.43 1e-9
        point q 2.46 -10
        point p 0 1
        spline c 2 p q p
        scalable_set s c q
        distance k5 O q 10
        distance k6 g c 5
        evaluate
)";

// The host moves g by (-4.33, -5.26), and evaluates with g listed, or has it moved so. The record turns the
// set and g about the origin until g points where the host put it; c follows p and q there, so the distance
// to it still holds, measured as the host draws c, and the turn stays, in a move as in an evaluation.
TEST(Evaluation, CarriesAComponentOnWhereADistanceToASplineItTurnsStillHolds) {
    after_each_listed_move(
        carried_spline_and_circle, "g", {-4.33, -5.26}, RKN_M_AND_E_SOLVED, [](host& h, vec2 put) {
            EXPECT_NEAR(cross(unit(h.at("g")), unit(put)), 0, 1e-9);
            EXPECT_GT(dot(h.at("g"), put), 0);
            EXPECT_NEAR(length(h.at("q")), 10, 1e-9);
            const vec2 p = h.at("p"), middle = (p + h.at("q")) / 2, g = h.at("g");
            const double along = std::clamp(dot(g - p, middle - p) / dot(middle - p, middle - p), 0.0, 1.0);
            EXPECT_NEAR(distance(g, p + along * (middle - p)), 5, 1e-8);
            // With nothing changed and nothing listed, a re-evaluation leaves every geometry where it stands.
            for (int again = 0; again < 2; ++again) {
                SCOPED_TRACE(again);
                const vec2 kept_g = h.at("g"), kept_p = h.at("p"), kept_q = h.at("q");
                const double kept_radius = h.radius("g");
                h.solver().re_evaluate(0, nullptr, 1, RKN_STANDARD_SOLVE);
                EXPECT_EQ(h.unsolved(), none);
                EXPECT_LT(distance(h.at("g"), kept_g), 1e-9);
                EXPECT_LT(distance(h.at("p"), kept_p), 1e-9);
                EXPECT_LT(distance(h.at("q"), kept_q), 1e-9);
                EXPECT_NEAR(h.radius("g"), kept_radius, 1e-9);
            }
        });
}

// The spline c runs from p2 to p0 and stands still at p2, where its control points repeat; p0 hangs from the
// fixed origin, and the line g touches c at p2, free to turn about it. Once the record has carried c and g on
// to where the host put g, a re-evaluation that lists nothing and finds nothing changed moves nothing, though
// a solve from a turned start would turn g about p2 to another place.
TEST(Evaluation, LeavesWhatTheRecordsCarriedOnWhereItStandsAtTheNextPlainReEvaluation) {
    constexpr std::string_view sketch = R"(
        point O 0 0
        fix O
        point p0 -0.0151 -0.022
        point p2 0.0184 -0.0666
        spline c 2 p2 p2 p0
        distance k5 O p0 0.0972
        line g 0.0234 0.0164 -0.9615 0.2748
        tangent k6 g c
        evaluate
    )";
    for (const listed_move call : {listed_move::evaluate, listed_move::re_evaluate_on_plan}) {
        SCOPED_TRACE(static_cast<int>(call));
        host h(sketch);
        shift_listed(h, "g", {-0.0363, 0.0423}, call);
        ASSERT_EQ(h.unsolved(), none);
        for (int again = 0; again < 2; ++again) {
            SCOPED_TRACE(again);
            const vec2 kept_g = h.at("g"), kept_turn = h.direction("g"), kept_p0 = h.at("p0"),
                       kept_p2 = h.at("p2");
            h.solver().re_evaluate(0, nullptr, 1, RKN_STANDARD_SOLVE);
            EXPECT_EQ(h.unsolved(), none);
            EXPECT_LT(distance(h.at("g"), kept_g), 1e-12);
            EXPECT_LT(distance(h.direction("g"), kept_turn), 1e-12);
            EXPECT_LT(distance(h.at("p0"), kept_p0), 1e-12);
            EXPECT_LT(distance(h.at("p2"), kept_p2), 1e-12);
        }
    }
}

// The spline c runs from p2 to the middle m of p1 and p2 and back, and g keeps its distance from c. The host
// moves g twice, listing it, the second time onto the normal through m, where g is as near to the way out as
// to the way back; their right sides are opposite. The next plain re-evaluation searched the foot afresh from
// the one found last, crossed m, and put g at its mirror image on the other side of c.
TEST(Evaluation, APointOnTheNormalThroughTheTipOfASplineThatTurnsBackKeepsItsSide) {
    host h(R"(
        point O 0 0
        fix O
        point p1 43108.43671968046 8904.984733615074
        point p2 -22960.129878379048 -98991.07057548808
        spline c 2 p2 p1 p2
        distance k5 O p1 112341.84894933677
        point g 26515.69655004643 2760.560190291219
        distance k6 g c 35746.59329745064
        evaluate
    )");
    const auto shift_listed_g = [&](vec2 shift, RKN_solving_mode mode) {
        g_node* g = h.g("g");
        const vec2 put = h.at("g") + shift;
        h["g"].point = {put.x, put.y};
        h.solver().re_evaluate(1, &g, 1, mode);
    };
    shift_listed_g({-33680.39339207214, -44521.839256492385}, RKN_RELAXATION_SOLVE);
    shift_listed_g({27828.268047601377, 12824.623697077193}, RKN_STANDARD_SOLVE);
    ASSERT_EQ(h.unsolved(), none);
    const vec2 kept = h.at("g");
    h.solver().re_evaluate(0, nullptr, 1, RKN_STANDARD_SOLVE);
    EXPECT_EQ(h.unsolved(), none);
    // What is left is the rounding of a tangent that all but vanishes, 1e5 from the origin.
    EXPECT_LT(distance(h.at("g"), kept), 1e-6);
}

// The spline c runs from p1 to the middle of p1 and p2 and back, and g lies on its tip, where it stands
// still. Asked to lie 33214 from c, g stands beside neither branch. Each pass reads the tip a rounding off
// where the pass before read it, and which branch g seemed to stand beside turned on that rounding: of two
// identical re-evaluations the first failed and the second put g 25207 off to one side. Both now put g off
// the tip, square to c, at the same place.
TEST(Evaluation, TwoIdenticalReEvaluationsOfAPointOnTheTipOfASplineThatTurnsBackAnswerAlike) {
    host h(R"(
        point O 0 0
        fix O
        point p1 -6653.344416269853 -104918.09712473447
        point p2 15653.145804766844 -78642.97707169861
        spline c 2 p1 p2 p1
        scalable_set s c p2 p1
        distance k4 O p2 68539.37185692979
        point g 10911.816581606014 17488.456010962193
        distance k6 g c 0.0
        evaluate
    )");
    g_node* g = h.g("g");
    double by[3][3] = {{1, 0, -851.2067449923322}, {0, 1, 19110.510480110355}, {0, 0, 1}};
    double(*matrix)[3] = by;
    h.solver().move_and_evaluate(1, &g, &matrix, nullptr, nullptr, RKN_STANDARD_SOLVE);
    h.run("re_evaluate \n re_evaluate \n change k6 33214.13600494485 \n re_evaluate");
    EXPECT_EQ(h.status("k6"), "D_SOLVED");
    const vec2 tip = (h.at("p1") + h.at("p2")) / 2, first_g = h.at("g");
    EXPECT_NEAR(distance(first_g, tip), 33214.13600494485, 1e-6);
    EXPECT_NEAR(dot(first_g - tip, h.at("p2") - h.at("p1")), 0,
                1e-6 * 33214 * distance(h.at("p1"), h.at("p2")));
    h.run("re_evaluate");
    EXPECT_EQ(h.status("k6"), "D_SOLVED");
    EXPECT_EQ(h.at("g").x, first_g.x);
    EXPECT_EQ(h.at("g").y, first_g.y);
}

// The spline c runs from p3 to p2 and back to p3, and stands still at its tip, a third of the way along; g
// keeps 132.5 from c beyond the tip. Each pass reads the tip a rounding off where the pass before read it,
// and the search for g's foot stops a hair off it, where the tangent is the rounding of terms that cancel:
// g was put along that tangent's normal, which points anywhere, and a plain re-evaluation after a listed
// evaluation took g round the tip by 4.7. It is measured from the tip along the way to it, and stays.
TEST(Evaluation, APlainReEvaluationLeavesAPointKeptBeyondTheTipOfASplineThatTurnsBackWhereItWas) {
    host h(R"(
        point O 0 0
        fix O
        point p1 -273.56862493915435 -663.781134967844
        point p2 -283.116781254724 -377.3544999926955
        point p3 -61.81769983482796 -1030.2779414999152
        spline c 3 p3 p2 p3 p3
        scalable_set s c p3 p1
        distance k5 O p2 996.4629956309456
        point g 122.96800997397881 122.4973764582419
        distance k6 g c 325.7725805193268
        evaluate standard
    )");
    g_node* g = h.g("g");
    const auto listed = [&](vec2 shift, bool re, RKN_solving_mode mode) {
        const vec2 put = h.at("g") + shift;
        h["g"].point = {put.x, put.y};
        if (re)
            h.solver().re_evaluate(1, &g, 1, mode);
        else
            h.solver().evaluate(1, &g, mode);
    };
    listed({389.99213711636236, -365.1205591380692}, true, RKN_MINIMUM_MOVE_SOLVE);
    h.run("re_evaluate minimum_move \n change k6 132.54791647458998 \n re_evaluate minimum_move");
    listed({123.6709394645759, 295.7726020376468}, false, RKN_WEIGHTED_STANDARD_SOLVE);
    ASSERT_EQ(h.unsolved(), none);
    const vec2 tip = (15 * h.at("p3") + 12 * h.at("p2")) / 27, kept = h.at("g");
    EXPECT_NEAR(distance(kept, tip), 132.54791647458998, 1e-6);
    h.run("re_evaluate weighted");
    EXPECT_EQ(h.unsolved(), none);
    EXPECT_LT(distance(h.at("g"), kept), 1e-9);
}

// c runs from p0 out to its tip and back, and stands still there. The host moves g until its rim passes
// through the tip, from beyond it, and re-evaluates with g listed. g touches c at the tip, where c has no
// tangent, and a plain re-evaluation after that still finds the tangency solved and moves nothing.
TEST(Evaluation, ACircleTouchingTheTipOfAFixedSplineThatTurnsBackStaysSolvedAtTheNextReEvaluation) {
    host h(R"(
        point p0 1.2795161084669129 -0.46510964140296984
        point p1 3.6507361522561075 1.8750856385245864
        fix p0 p1
        spline c 3 p0 p1 p1 p0
        circle g 0.11293386636547975 -0.5992292440051288 0.5
        tangent k6 g c
        evaluate weighted
    )");
    shift_listed(h, "g", {3.948600073754376, -0.2044065196843956}, listed_move::re_evaluate_on_plan);
    ASSERT_EQ(h.unsolved(), none);
    const vec2 tip = (h.at("p0") + 3 * h.at("p1")) / 4, kept = h.at("g");
    EXPECT_NEAR(distance(kept, tip), 0.5, 1e-9);
    h.run("re_evaluate standard");
    EXPECT_EQ(h.unsolved(), none);
    EXPECT_LT(distance(h.at("g"), kept), 1e-9);
}

// The same carried spline and circle as above. An undo takes the listed evaluation back, and the next pass
// starts where that evaluation found the geometry: the re-evaluation after it solves once, and the one after
// that finds nothing to move.
TEST(Evaluation, AfterAnUndoOfACarriedEvaluationTheSecondPlainReEvaluationMovesNothing) {
    host h(carried_spline_and_circle);
    shift_listed(h, "g", {-4.33, -5.26}, listed_move::evaluate);
    h.run("undo");
    h.solver().re_evaluate(0, nullptr, 1, RKN_STANDARD_SOLVE);
    ASSERT_EQ(h.unsolved(), none);
    const vec2 kept_g = h.at("g"), kept_p = h.at("p"), kept_q = h.at("q");
    const double kept_radius = h.radius("g");
    h.solver().re_evaluate(0, nullptr, 1, RKN_STANDARD_SOLVE);
    EXPECT_EQ(h.unsolved(), none);
    EXPECT_LT(distance(h.at("g"), kept_g), 1e-12);
    EXPECT_NEAR(h.radius("g"), kept_radius, 1e-12);
    EXPECT_LT(distance(h.at("p"), kept_p), 1e-12);
    EXPECT_LT(distance(h.at("q"), kept_q), 1e-12);
}

// Nothing is held. The set keeps a 2 from X, so the equal distance keeps g 2 from Y. The host moves g by
// (-4.33, -5.26); the record carries g with Y, the far end of the distance that equals the set's, so the
// distance, and with it the equality, holds where the host put g.
TEST(Evaluation, CarriesBothEndsOfADistanceThatEqualsAnother) {
    constexpr std::string_view sketch = R"(
        line X 0 0 1 0
        line Y 0 0 0 1
        point a 5 2
        point g 2 3
        set s a X
        equal_distance k a X g Y
        evaluate
    )";
    after_each_listed_move(sketch, "g", {-4.33, -5.26}, RKN_M_AND_E_SOLVED_EXACTLY, [](host& h, vec2 put) {
        EXPECT_TRUE(lies_at(h.at("g"), put));
        EXPECT_NEAR(std::abs(h.at("g").x - h.at("Y").x), 2, 1e-9);
        const std::optional<double> miss = miss_of(h["k"]);
        ASSERT_TRUE(miss.has_value());
        EXPECT_LT(*miss, 1e-9);
    });
}

TEST(Evaluation, ALargeTurnCarriesWhatHangsOnItRoundInSteps) {
    host h(arm);
    h.run("change turn 170 \n evaluate");
    EXPECT_EQ(h.unsolved(), none);
    EXPECT_TRUE(lies_at(h.at("tip"), {-9.848077530122081, 1.7364817766693033}));
}

// Turning by whole turns is no turn; a value too large to step in turns is not stepped.
TEST(Evaluation, AHugeTurnIsNotSteppedTurnByTurn) {
    for (const char* turn : {"3600000000010", "1e300"}) {
        SCOPED_TRACE(turn);
        host h(arm);
        h.run(std::string("change turn ") + turn + "\n evaluate");
        EXPECT_EQ(h.unsolved(), none);
        EXPECT_NEAR(distance(h.at("o"), h.at("tip")), 10, 1e-9);
    }
}

// A circle keeps the host's answer on whether it may turn inside out only until the next evaluation reads the
// host's values; then every circle asks again, an offset too.
TEST(Evaluation, AsksAgainWhetherACircleMayTurnInsideOut) {
    static int asked;
    host h("circle c 0 0 2 \n point p 5 0 \n distance d p c 1");
    h.add_offset("o", "c", RKN_OFFSET_OUTSIDE, 1);
    h.replace_callbacks([](RKN_frustum_functions& f) {
        f.circle_allow_inversion = [](void*) { return ++asked, RKN_ALLOW_CIRCLE_INVERSION_ON; };
    });
    h.evaluate();
    engine_core& core = core_of(*h.g("c"));
    const auto questions = [&] {
        const context_scope scope(core.context);
        asked = 0;
        for (const char* circle : {"c", "o"}) EXPECT_TRUE(h.g(circle)->geometry().circle_allow_inversion());
        return asked;
    };
    EXPECT_EQ(questions(), 2);
    EXPECT_EQ(questions(), 0);
    h.evaluate();
    EXPECT_EQ(questions(), 2);
    h.run("change d 1.5 \n re_evaluate");
    EXPECT_EQ(questions(), 2);
}

TEST(Balance, CountsFreedomsWithoutSolving) {
    struct expectation {
        std::string_view script;
        int freedoms, removed, rigid;
    };
    // Enough constraints that the walks over them keep a record of the list.
    const std::string chain = chain_of_distances(70);
    const expectation cases[] = {
        {"point p 1 1", 2, 0, 2},
        {"point p 1 1 \n point q 2 2 \n distance d p q 7", 4, 1, 3},
        {"circle c 0 0 1 \n radius r c 2", 3, 1, 2},
        // The fixed line lies in a partition of its own, whose class counts too: the point slides along it.
        {"line l 0 0 1 0 \n fix l \n point p 3 3", 2, 0, 1},
        {triangle, 2, 2, 0},
        {"line a 0 0 1 0 \n line b 0 1 1 0 \n line c 0 2 1 0 \n parallel k1 a b \n parallel k2 b c \n "
         "parallel k3 c a",
         6, 2, 2},
        {chain, 140, 69, 3},
    };
    for (const expectation& expected : cases) {
        SCOPED_TRACE(expected.script);
        host h(expected.script);
        for (int call = 0; call < 2; ++call) {
            int freedoms = -1, removed = -1, rigid = -1;
            h.solver().constraint_balance(&freedoms, &removed, &rigid);
            EXPECT_EQ(std::tuple(freedoms, removed, rigid),
                      std::tuple(expected.freedoms, expected.removed, expected.rigid));
            h.evaluate();
            EXPECT_EQ(h.unsolved(), none);
        }
    }
}

TEST(Partitions, CopiesOfASharedFixedLineAreHiddenAndGoWithIt) {
    host h("line l 0 0 1 0 \n fix l \n point p 1 1 \n point q 5 -1 \n coincident kp p l \n coincident kq q l "
           "\n evaluate");
    EXPECT_TRUE(lies_at(h.at("q"), {5, 0}));
    EXPECT_EQ(h.solver().list_g_nodes(0, nullptr, nullptr), 3);
    EXPECT_EQ(h.solver().get_d_of_g(h.g("l"), 0, nullptr, nullptr), 2);

    h.run("distance join p q 3 \n evaluate");
    EXPECT_EQ(h.unsolved(), none);
    h.run("erase join \n evaluate \n erase l \n evaluate");
    EXPECT_EQ(h.solver().list_d_nodes(0, nullptr, nullptr, nullptr), 0);
}

TEST(Partitions, SmallComponentsArePackedAndThePoolIsLeftEmpty) {
    std::string script;
    for (int i = 0; i < 30; ++i) script += "point p" + std::to_string(i) + " " + std::to_string(i) + " 0\n";
    host h(script + "evaluate");
    const partitioned_model& core = h.g("p0")->owner_partition()->core;
    std::vector<int> sizes;
    for (const partition& part : core.partition_ring)
        if (&part != core.first_partition)
            sizes.push_back(part.unknown_list.size() + part.resolved_list.size() +
                            part.unresolved_list.size());
    std::ranges::sort(sizes);
    EXPECT_EQ(core.first_partition->unknown_list.size(), 0);
    EXPECT_EQ(sizes, (std::vector{1, 1, 1, 1, 1, 1, 1, 1, 1, 21}));

    g_node* listed[2] = {};
    EXPECT_EQ(h.solver().list_g_nodes(2, listed, nullptr), 30);
    EXPECT_NE(listed[1], nullptr);
}

// Equations without terms make a pool with nothing to walk from; the next split must still have its targets.
TEST(Partitions, APoolOfEquationsWithoutTermsSplitsAgain) {
    host h("equation e 5 \n evaluate \n point a 0 0 \n point b 1 1 \n distance d a b 3 \n evaluate \n"
           "equation f 2 \n evaluate \n erase e \n evaluate");
    EXPECT_NEAR(distance(h.at("a"), h.at("b")), 3, 1e-9);
    EXPECT_EQ(h.status("d"), "D_SOLVED");
    EXPECT_NE(h.status("f"), "D_SOLVED");
}

// Rules that look for sets and curves leave at once on counts that each evaluation takes afresh, so a set or
// a curve that an edit brings is counted, and looked for, at the next evaluation.
TEST(Partitions, CountTheSetsAndCurvesThatAnEditBrings) {
    host h("point a 0 0 \n point b 4 0 \n point c 4 3 \n distance d a b 4 \n distance f b c 3 \n evaluate");
    const auto counts = [&]() -> const kind_counts& { return h.g("c")->owner_partition()->counts; };
    EXPECT_EQ(counts().rigid_sets, 0);
    EXPECT_FALSE(counts().has_curves());

    h.run("set s a b \n evaluate");
    EXPECT_EQ(counts().rigid_sets, 1);
    EXPECT_FALSE(counts().has_curves());

    h.run("ellipse e 4 3 1 0 6 3 \n concentric k c e \n evaluate");
    EXPECT_EQ(counts().rigid_sets, 1);
    EXPECT_TRUE(counts().has_curves());

    h.run("erase s \n erase e \n evaluate");
    EXPECT_EQ(counts().rigid_sets, 0);
    EXPECT_FALSE(counts().has_curves());
}

// A partition is searched for midpoints to decompose only where its counts say it holds some; those are taken
// afresh at every evaluation, so a midpoint that an edit brings is still decomposed and solved.
TEST(Partitions, DecomposeAMidpointThatAnEditBrings) {
    host h("point a 0 0 \n point b 4 0 \n point m 1 1 \n fix a b \n distance d a m 2 \n evaluate");
    EXPECT_EQ(h.g("m")->owner_partition()->counts.midpoint_constraints, 0);

    h.run("midpoint k a b m \n evaluate");
    EXPECT_GT(h.g("m")->owner_partition()->counts.midpoint_constraints, 0);
    EXPECT_NEAR(h.at("m").x, 2, 1e-9);
    EXPECT_NEAR(h.at("m").y, 0, 1e-9);
    EXPECT_EQ(h.status("k"), "D_SOLVED");
}

// Simple dependences are looked for only where the counts say that the partition holds some; those are taken
// afresh at every evaluation, so one that an edit brings is still replaced by a dependence of the engine's
// own.
TEST(Partitions, ReplaceASimpleDependenceThatAnEditBrings) {
    host h("point p 1 1 \n point q 3 0 \n fix q \n distance d p q 2");
    h.add_curve("c", parabola_shape());
    h.evaluate();
    EXPECT_EQ(h.g("c")->owner_partition()->counts.simple_dependences, 0);

    h.constrain("k", RKN_SIMPLE_DEPENDENCE, {"c", "p"});
    h.evaluate();
    const partition& part = *h.g("c")->owner_partition();
    EXPECT_GT(part.counts.simple_dependences, 0);
    EXPECT_FALSE(h.d("k")->is_attached());
    int stand_ins = 0;
    for (const d_node& constraint : part.internal_constraint_list) stand_ins += constraint.proxy_dependence;
    EXPECT_EQ(stand_ins, 1);
}

TEST(Partitions, ALongRowOfPointsNeedsNoDeepStack) {
    constexpr int points = 20000;
    std::string script;
    for (int i = 0; i < points; ++i) {
        const std::string name = "p" + std::to_string(i);
        script += "point " + name + " " + std::to_string(i * 0.02) + (i % 2 ? " 0.015\n" : " 0\n");
        if (i > 0) script += "distance d" + name + " p" + std::to_string(i - 1) + " " + name + " 0.025\n";
    }
    host h(script + "fix p0 p" + std::to_string(points - 1));
    on_small_stack([&] {
        for (const RKN_option option : {RKN_OP_CHAIN_SOLVING_OFF, RKN_OP_CHAIN_SOLVING_ON}) {
            h.solver().set_option(option);
            h.evaluate();
            EXPECT_EQ(h.unsolved().size(), 0u);
        }
    });
}

// A host that moves its own geometry while it hears of the statuses: the library reads every geometry again
// once it has told the host everything, so that it ends holding what the host holds, the copies of an axis
// that two partitions share as well as the shapes of one.
TEST(Publication, EndsHoldingTheHostsOwnValues) {
    static host* self = nullptr;
    static bool moved = false;
    host h(R"(
        point O 0 0
        line X 0 0 1 0
        line Y 0 0 0 1
        fix O X Y
        point p 3 3
        circle c 3 3 1
        concentric pc p c
        radius rc c 1
        distance px p X 3
        distance py p Y 3
        point q 9 3
        circle e 9 3 1
        concentric qe q e
        radius re e 1
        distance qx q X 3
        distance qy q Y 9
    )");
    h.replace_callbacks([](RKN_frustum_functions& f) {
        f.g_status = [](g_node_status, g_node_status, void*) {
            if (std::exchange(moved, true)) return;
            (*self)["X"].point = {0, 0.5};
            (*self)["p"].point = {3.25, 3};
            (*self)["c"].radius = 1.5;
        };
    });
    self = &h, moved = false;
    h.evaluate();
    ASSERT_TRUE(moved);
    g_node& axis = *h.g("X");
    ASSERT_TRUE(axis.has_partition_copies());
    EXPECT_EQ(axis.geometry().line_point(coords::base), h.at("X"));
    for (const g_node* copy : axis.partition_copies())
        EXPECT_EQ(copy->geometry().line_point(coords::base), h.at("X"));
    EXPECT_EQ(h.g("p")->geometry().point_point(coords::base), h.at("p"));
    EXPECT_EQ(h.g("c")->geometry().circle_radius(coords::base), h.radius("c"));
}

} // namespace
} // namespace rkn::test
