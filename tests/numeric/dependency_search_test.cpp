// The partition's judgement of a sub-problem whose rows are dependent where it was drawn: which rows follow
// from the others, and when it refuses to say.
#include "numeric/drawn_subproblem.h"
#include "numeric/solve/damped_solve.h"
#include "numeric/solve/system.h"
#include "numeric/whole_sketch.h"
#include "support/engine_of.h"
#include "support/host_curves.h"
#include "support/near.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

// A triangle hung on three bars, with its corner `c` held by `k` on a line on which the bars put it already.
constexpr const char* braced_triangle = R"(
    point F 0 0
    point G 10 0
    point H 7 12
    line L 0 0 1 1
    fix F G H L
    point a 3 4
    point b 7 4
    point c 7 7
    distance fa F a 5
    distance gb G b 5
    distance hc H c 5
    distance ab a b 4
    distance bc b c 3
    distance ac a c 5
    coincident k c L
)";

// The braced triangle as one sub-problem, judged as the partition judges one whose rows are dependent.
struct braced {
    // `more` is drawn beside the triangle, and is fixed geometry of the sub-problem.
    explicit braced(const std::vector<std::string>& more = {}) : h(braced_triangle) {
        std::vector<std::string> geometry{"F", "G", "H", "L", "a", "b", "c"};
        for (const std::string& name : more) {
            h.add_curve(name, parabola_shape());
            h.run("fix " + name);
            geometry.push_back(name);
        }
        h.evaluate();
        // Held rigid, the bars are solved with the incidence from the start, and one row of them all is found
        // dependent.
        for (const char* bar : {"fa", "gb", "hc", "ab", "bc", "ac"}) h.d(bar)->rigid = true;
        sub.emplace(h, geometry, std::vector<std::string>{"fa", "gb", "hc", "ab", "bc", "ac", "k"});
        EXPECT_TRUE(subproblem_build_system(*sub, {.purpose = assembly_purpose::rank_analysis}).built);
    }

    damped_result judge() {
        const rank_result ranks = rank_of_rows(*sub);
        EXPECT_EQ(ranks.rank, sub->row_count - 1);
        return partition_damped_solve(*sub, ranks);
    }

    partition& part() { return *h.g("a")->owner_partition(); }

    host h;
    std::optional<drawn_subproblem> sub;
};

TEST(DependencySearch, BindsTheRowThatTheOthersImply) {
    braced at;
    EXPECT_EQ(at.judge(), damped_result::solved_with_dependent_rows);
    EXPECT_EQ(at.sub->row_count, 6); // the bound row is out of them
    int bound = 0;
    for (const auto& equation : at.sub->equations) bound += equation->state == row_state::value_bound;
    EXPECT_EQ(bound, 1);
}

// Automatic constraining must not add a constraint that the others imply, so it learns of none.
TEST(DependencySearch, IsRefusedWhileConstrainingAutomaticallyForTheFewestConstraints) {
    for (const bool most : {false, true}) {
        braced at;
        if (most) at.h.solver().set_option(RKN_OP_AUTOCON_MAX_CONSTRAINTS);
        at.part().kind = evaluation_kind::autoconstrain;
        EXPECT_EQ(at.judge(), most ? damped_result::solved_with_dependent_rows : damped_result::not_solved)
            << most;
    }
}

// A row bound for following from the others must still follow from them once the host has moved what it
// listed; if the move breaks it, the rows were not dependent after all.
TEST(DependencySearch, ChecksTheBoundRowsAgainAfterTheHostsMove) {
    struct moved_case {
        vec2 by;
        damped_result expected;
    } cases[] = {{{0, 0}, damped_result::solved_with_dependent_rows}, {{0.5, 0}, damped_result::not_solved}};
    for (const auto& [by, expected] : cases) {
        braced at;
        const vec2 before = at.h.g("F")->geometry().point_point();
        at.part().kind = evaluation_kind::move;
        at.part().listed.push_back(
            {.node = at.h.g("F"), .kind = move_kind::translation, .motion = transform::translation_by(by)});
        EXPECT_EQ(at.judge(), expected) << by.x;
        EXPECT_LT(distance(at.h.g("F")->geometry().point_point(), before), 1e-12) << "the move is taken back";
    }
}

// A host curve that the move lists is drawn again for the check, and drawn back after it; one that the host
// could not take back is drawn back only, for the move has drawn it once already.
int curves_drawn_back = 0;

TEST(DependencySearch, DrawsAListedCurveForTheCheckOnlyWhereTheHostCanTakeItBack) {
    for (const bool once : {false, true}) {
        braced at({"u"});
        int drawn = 0;
        at.h.more("u").curve.regenerate = [&drawn] { ++drawn; };
        curves_drawn_back = 0;
        at.h.replace_callbacks([](RKN_frustum_functions& table) {
            table.parametric_undo_regenerate = [](void*) { return ++curves_drawn_back, 1; };
        });
        g_node& curve = *at.h.g("u");
        curve.flags.regenerates_once = once;
        at.part().kind = evaluation_kind::move;
        at.part().listed.push_back({.node = &curve, .kind = move_kind::regenerate});
        EXPECT_EQ(at.judge(), damped_result::solved_with_dependent_rows) << once;
        EXPECT_EQ(drawn, once ? 0 : 1) << once;
        EXPECT_EQ(curves_drawn_back, 1) << once;
    }
}

// A strip of triangles hung on two fixed points: `moving` points, each a fixed distance from the two before.
std::string strip_of_triangles(int moving) {
    std::string script = "point p0 0 0.8\npoint p1 0.5 0\nfix p0 p1\n";
    const auto name = [](int i) { return "p" + std::to_string(i); };
    for (int i = 2; i < moving + 2; ++i) {
        script += "point " + name(i) + " " + std::to_string(0.5 * i) + " " + (i % 2 ? "0" : "0.8") + "\n";
        for (const int back : {1, 2})
            script += "distance d" + std::to_string(i) + "_" + std::to_string(back) + " " + name(i - back) +
                      " " + name(i) + " " + (back == 1 ? "0.943398113205660" : "1") + "\n";
    }
    return script;
}

// Above a couple of hundred unknowns a sub-problem is judged by its ranks alone, and above five hundred not
// at all.
TEST(DependencySearch, LargeSubproblemsAreClassifiedByTheirRanks) {
    struct large_case {
        int points;
        int rank_short_by;
        damped_result expected;
    } cases[] = {{106, 0, damped_result::solved_with_dependent_rows},
                 {106, 1, damped_result::undecided}, // and no logical row to blame
                 {251, 0, damped_result::undecided}};
    for (const auto& [points, rank_short_by, expected] : cases) {
        host h(strip_of_triangles(points));
        h.evaluate();
        whole_sketch sub(*h.g("p1"));
        ASSERT_TRUE(sub.assemble(assembly_purpose::rank_analysis));
        ASSERT_GT(sub.unknown_count, 210);
        rank_result first_look = rank_of_rows(sub);
        first_look.rank -= rank_short_by;
        EXPECT_EQ(partition_damped_solve(sub, first_look), expected) << points << ' ' << rank_short_by;
    }
}

// Two host curves, one with a corner, that touch or keep a distance can be singular on the way, so where the
// rows have no Newton step the least step that they allow is taken. The same tangency twice between a free
// parabola and a fixed elbow 3 below it has no Newton step at the start: the parabola is brought down onto
// the elbow all the same, and with only its own graph gathered no search for the dependent row follows, so
// the rows stay in and are judged dependent.
TEST(DependencySearch, CurvesWithACornerTakeTheLeastStepWhereTheRowsHaveNoNewtonStep) {
    host h("point z 0 0");
    h.add_curve("u", parabola_shape());
    curve_shape elbow = elbow_shape(); // along y = -3 from x = -5 to a corner at (5, -3), then down
    elbow.at = [](double t, RKN_discontinuity_side side) {
        curve_point at = elbow_shape().at(t, side);
        at.point = {at.point.x - 5, -3 - at.point.y};
        at.first.y = -at.first.y;
        return at;
    };
    h.add_curve("w", elbow);
    h.run("fix w");
    for (const char* tangency : {"d1", "d2"})
        h.constrain(tangency, RKN_TANGENT, {"u", "w"}, 0, {.help_parameters = {{&h["u"], 0}, {&h["w"], 5}}});
    // As the analysis of an evaluation counts them.
    h.g("u")->owner_partition()->counts.parametric_curves = 2;
    drawn_subproblem sub(h, {"u", "w"}, {"d1", "d2"}, gather_scope::restricted);
    ASSERT_TRUE(subproblem_build_system(sub, {.purpose = assembly_purpose::rank_analysis}).built);
    const int rows = sub.row_count;
    const rank_result ranks = rank_of_rows(sub);
    ASSERT_EQ(ranks.rank, rows - 1);

    EXPECT_EQ(partition_damped_solve(sub, ranks), damped_result::not_solved);
    EXPECT_EQ(sub.row_count, rows);
    std::vector<double> residual;
    EXPECT_LT(residual_norm2(sub, residual), 1e-14);
    // Turned or not, the parabola now reaches down to the elbow's line and no further.
    double lowest = 0;
    for (double t = -8; t <= 8; t += 1e-3) lowest = std::min(lowest, h.g("u")->geometry().point_at(t).y);
    EXPECT_NEAR(lowest, -3, 1e-6);
}

// The rows of `sub` but `left_out`, as a matrix of their own.
dense_matrix rows_but(const subproblem& sub, const linearisation& jacobian, int left_out) {
    dense_matrix rows(sub.row_count - 1, sub.unknown_count);
    for (int i = 0, kept = 0; i < sub.row_count; ++i) {
        if (i == left_out) continue;
        for (int j = 0; j < sub.unknown_count; ++j) rows[kept][j] = jacobian.at(i, j);
        ++kept;
    }
    return rows;
}

// Where a correction stalls on dependent rows, those of doubtful rank count towards how many may go, but only
// an equation of the dependency itself goes. Beside `b`, held by three lengths where two place it, `a` is
// held by two lengths from points almost in line with it: placed, but barely, so its rows have a small
// singular value. One of `b`'s lengths goes, `a` keeps both of its own, and what is left has a Newton step.
// Were the flags cut at the doubtful gap, `a`'s rows, numbered last, would seem dependent too, and the last
// of them would go, leaving the dependency where it was.
TEST(DependencySearch, LeavesOutOnlyAnEquationOfTheDependencyWhereTheRankIsInDoubt) {
    host h(R"(
        point F 0 0
        point G 6 0
        point H 0 8
        fix F G H
        point a 3 0.2
        point b 3 4
        distance fb F b 5
        distance gb G b 5
        distance hb H b 5
        distance fa F a 3.006659275674582
        distance ga G a 3.006659275674582
    )");
    h.evaluate();
    const std::vector<std::string> lengths{"fb", "gb", "hb", "fa", "ga"};
    for (const std::string& length : lengths) h.d(length)->rigid = true;
    h.g("b")->geometry().move_point_to({3.3, 4.2}); // as a step of a correction may leave it
    drawn_subproblem sub(h, {"F", "G", "H", "a", "b"}, lengths);
    ASSERT_TRUE(subproblem_build_system(sub, {.purpose = assembly_purpose::rank_analysis}).built);
    const auto row_of = [&](const char* length) { return h.d(length)->solver_record()->equation->first_row; };
    ASSERT_EQ(row_of("hb"), 2);
    ASSERT_EQ(row_of("ga"), 4);

    std::vector<double> residual;
    residual_norm2(sub, residual);
    const linearisation jacobian = subproblem_fill_jacobian(sub);
    EXPECT_FALSE(jacobian.newton_step(residual)) << "the correction stalls";
    const rank_result own_cut = jacobian.rank({.want_flags = true});
    ASSERT_EQ(own_cut.rank, 4);
    ASSERT_EQ(own_cut.gap, -1) << "a's small singular value is in doubt";
    EXPECT_EQ(own_cut.independent, (std::vector<bool>{false, false, false, true, true}));
    const rank_result at_gap = jacobian.rank({.want_flags = true, .cut_at_gap = true});
    EXPECT_EQ(at_gap.independent, (std::vector<bool>(5, false)));
    // Without a's last length the rest are as dependent as before; without b's they are independent.
    EXPECT_EQ(rank_analysis(rows_but(sub, jacobian, row_of("ga"))).rank, 3);
    EXPECT_EQ(rank_analysis(rows_but(sub, jacobian, row_of("hb"))).rank, 4);

    EXPECT_EQ(exclude_dependent_row(sub, jacobian, row_state::value_bound), 2);
    for (const std::string& length : lengths)
        EXPECT_EQ(h.d(length)->solver_record()->equation->has_rows(), length != "hb") << length;
    EXPECT_EQ(sub.row_count, 4);
    residual_norm2(sub, residual);
    EXPECT_TRUE(subproblem_fill_jacobian(sub).newton_step(residual));
}

// Where the rows of the logical constraints are in doubt as drawn but are found independent once solved,
// nothing is bound; the host's lengths that outnumber the unknowns then leave the sub-problem not solved, in
// a move, where they are not bound either. Rows as many as the unknowns are solved.
TEST(DependencySearch, RowsThatOutnumberTheUnknownsWithNothingBoundAreNotSolved) {
    const struct {
        std::vector<std::string> lengths;
        damped_result expected;
    } cases[] = {{{"fa", "ga", "fb", "gb", "hb"}, damped_result::not_solved},
                 {{"fa", "ga", "fb", "gb"}, damped_result::solved}};
    for (const auto& [lengths, expected] : cases) {
        host h(R"(
            point F 0 0
            point G 6 0
            point H 0 8
            fix F G H
            point a 3 0.02
            point b 3 4
            distance fb F b 5
            distance gb G b 5
            distance hb H b 5
            distance fa F a 3.0000666659259427
            distance ga G a 3.0000666659259427
        )");
        h.evaluate();
        for (const char* logical : {"fa", "ga"}) h.d(logical)->rigid = true;
        drawn_subproblem sub(h, {"F", "G", "H", "a", "b"}, lengths);
        ASSERT_TRUE(subproblem_build_system(sub, {.purpose = assembly_purpose::rank_analysis}).built);
        h.g("a")->owner_partition()->kind = evaluation_kind::move;
        EXPECT_EQ(partition_damped_solve(sub, rank_of_rows(sub)), expected) << lengths.size();
    }
}

} // namespace
} // namespace rkn::test
