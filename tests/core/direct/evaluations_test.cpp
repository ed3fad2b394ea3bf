// The direct interface's evaluations of one partition: planned once and then solved by the plan, solved
// beside the solution in the saved state, and dragged with a report of what did not get where it was asked.
#include "core/engine_core.h"
#include "geometry/internal_geometry.h"
#include "graph/g_node.h"
#include "partition/partition.h"
#include "support/engine_of.h"
#include "support/host.h"
#include "support/idle_extension.h"

#include <rkn/direct.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace rkn::test {
namespace {

constexpr double tolerance = 1e-7;

// Accepts every evaluation and brings no values of its own. It notes the partition that each evaluation
// asks it about, and it may say that it is not active to the first questions.
class accepting_extension : public idle_extension {
public:
    bool is_active() override { return inactive_answers == 0 || !inactive_answers--; }
    bool begin_values() override { return true; }
    bool end_values() override { return true; }
    bool accept_evaluation() override { return asked.push_back(&current_partition()), true; }

    std::vector<const partition*> asked;
    int inactive_answers = 0;
};

class DirectEvaluations : public ::testing::Test {
protected:
    ~DirectEvaluations() override { direct->set_extension(nullptr); }

    void start(const char* sketch) {
        h.emplace(sketch);
        direct = h->solver().get_direct_interface();
        direct->set_extension(&manager);
    }
    RKN_evaluation_type re_evaluate(bool saved_state = false) {
        RKN_evaluation_type type = RKN_NOT_EVAL;
        EXPECT_EQ(direct->re_evaluate_direct(0, nullptr, RKN_STANDARD_SOLVE, saved_state, false, &type, true),
                  0u);
        return type;
    }
    vec2 solved(const char* point) {
        double p[2] = {NAN, NAN};
        direct->enquire_point_point(p, h->g(point));
        return {p[0], p[1]};
    }
    // The point as the position mode shows it.
    vec2 in_mode(const char* point, position_mode mode) {
        g_node& node = *h->g(point);
        const call_scope call(core_of(node));
        return within_owner_of(node, [&](partition&) {
            const position_mode_scope in(mode);
            return node.geometry().point_point();
        });
    }
    void change(const char* dimension, double value) {
        (*h)[dimension].value = value;
        EXPECT_EQ(direct->refresh_d(h->d(dimension)), 0u);
    }
    partition& partition_of(const char* geometry) { return *h->g(geometry)->owner_partition(); }

    std::optional<host> h;
    accepting_extension manager;
    direct_interface_base* direct = nullptr;
};

constexpr const char* point_at_a_distance = "point a 1 1 \n fix a \n point b 4 5 \n distance k a b 5";

TEST_F(DirectEvaluations, APartitionIsPlannedOnceAndThenSolvedByItsPlan) {
    start(point_at_a_distance);
    EXPECT_EQ(re_evaluate(), RKN_FULL_EVAL);
    EXPECT_EQ(partition_of("b").kind, evaluation_kind::full);
    const vec2 a{1, 1}, first = solved("b");
    EXPECT_NEAR(length(first - a), 5, tolerance);

    change("k", 7);
    EXPECT_EQ(re_evaluate(), RKN_FULLY_INCREMENTAL_EVAL);
    EXPECT_EQ(partition_of("b").kind, evaluation_kind::re_evaluation);
    // Along the same ray from the fixed point.
    const vec2 expected = a + 7 * unit(first - a), second = solved("b");
    EXPECT_NEAR(second.x, expected.x, tolerance);
    EXPECT_NEAR(second.y, expected.y, tolerance);
    EXPECT_EQ(h->status("k"), "D_SOLVED");
}

// In the saved state one jigged pass solves into the trial records; the solution, its statuses and the
// position mode stay as they were.
TEST_F(DirectEvaluations, APassInTheSavedStateSolvesBesideTheSolution) {
    start(point_at_a_distance);
    ASSERT_EQ(direct->track_snapshots(true), 0u);
    re_evaluate();
    const vec2 a{1, 1}, before = solved("b");
    ASSERT_NEAR(length(before - a), 5, tolerance);
    const position_mode mode_before = partition_of("b").settings().mode;

    change("k", 7);
    EXPECT_EQ(re_evaluate(/*saved_state=*/true), RKN_FULLY_INCREMENTAL_EVAL);
    const vec2 after = solved("b");
    EXPECT_NEAR(after.x, before.x, tolerance);
    EXPECT_NEAR(after.y, before.y, tolerance);
    EXPECT_NEAR(length(in_mode("b", position_mode::incremental_trial) - a), 7, 1e-6);
    EXPECT_EQ(partition_of("b").settings().mode, mode_before);

    // The real pass then takes the new value.
    re_evaluate();
    EXPECT_NEAR(length(solved("b") - a), 7, tolerance);
}

// The user tells well from under defined geometry as an evaluation of the API does: a pass in the saved
// state, the real pass, and the status analysis that compares the two.
TEST_F(DirectEvaluations, TheStatusAnalysisComparesTheRealPassWithOneInTheSavedState) {
    const struct {
        const char* second_distance;
        const char* status;
    } cases[] = {{"", "G_UNDER_DEFINED"}, {"distance m c b 5", "G_WELL_DEFINED"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        start((std::string("point a 0 0 \n point c 6 0 \n fix a c \n point b 3 4.5 \n distance k a b 5 \n") +
               c.second_distance)
                  .c_str());
        ASSERT_EQ(direct->track_snapshots(true), 0u);
        re_evaluate();
        re_evaluate(/*saved_state=*/true);
        EXPECT_EQ(direct->compute_statuses(), 0u);
        EXPECT_EQ(direct->publish_statuses(), 0u);
        EXPECT_EQ(h->status("b"), c.status);
        EXPECT_NEAR(length(solved("b")), 5, tolerance);
        direct->set_extension(nullptr);
    }
}

// An ellipse asked for a new radius, free or held by a dimension. With the very targets asked for, one that
// keeps its radius has not got there.
TEST_F(DirectEvaluations, ADraggedEllipseThatKeepsItsRadiusSaysSo) {
    struct drag_case {
        const char* held; // a dimension on the ellipse, or nothing
        RKN_dragging_transformation code;
        double asked;
        unsigned moved;
        double major, minor; // where the radii end
    };
    const drag_case cases[] = {
        {"", RKN_DT_MAJOR_RADIUS, 12, 0, 12, 5},
        {"major_radius r e 10", RKN_DT_MAJOR_RADIUS, 12, 1, 10, 5},
        {"", RKN_DT_MINOR_RADIUS, 3, 0, 10, 3},
        {"minor_radius r e 5", RKN_DT_MINOR_RADIUS, 3, 1, 10, 5},
    };
    for (const drag_case& c : cases) {
        SCOPED_TRACE(std::string(c.held) + (c.code == RKN_DT_MAJOR_RADIUS ? " major" : " minor"));
        start((std::string("point O 0 0 \n line X 0 0 1 0 \n fix O X \n ellipse e 0 0 1 0 10 5 \n"
                           "concentric k e O \n parallel q e X \n") +
               c.held)
                  .c_str());
        re_evaluate();
        g_node* nodes[1] = {h->g("e")};
        double values[1] = {c.asked};
        RKN_dragging_transformation codes[1] = {c.code};
        ASSERT_EQ(direct->save_drag_targets_coded(1, nodes, nullptr, values, codes, RKN_DRAG_SPECIFIC, 0),
                  0u);
        unsigned moved = 9;
        direct->dynamic_evaluate_direct(RKN_STANDARD_SOLVE, nullptr, &moved, false);
        EXPECT_EQ(moved, c.moved);
        EXPECT_NEAR(direct->enquire_ellipse_major_radius(h->g("e")), c.major, tolerance);
        EXPECT_NEAR(direct->enquire_ellipse_minor_radius(h->g("e")), c.minor, tolerance);
        direct->set_extension(nullptr);
    }
}

// The same for a circle's radius.
TEST_F(DirectEvaluations, ADraggedCircleThatKeepsItsRadiusSaysSo) {
    const struct {
        const char* held;
        unsigned moved;
        double radius;
    } cases[] = {{"", 0, 3}, {"radius r c 2", 1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        start(
            (std::string("point O 0 0 \n fix O \n circle c 0 0 2 \n concentric k c O \n") + c.held).c_str());
        re_evaluate();
        g_node* nodes[1] = {h->g("c")};
        double values[1] = {3};
        RKN_dragging_transformation codes[1] = {RKN_DT_RADIUS};
        ASSERT_EQ(direct->save_drag_targets_coded(1, nodes, nullptr, values, codes, RKN_DRAG_SPECIFIC, 0),
                  0u);
        unsigned moved = 9;
        direct->dynamic_evaluate_direct(RKN_STANDARD_SOLVE, nullptr, &moved, false);
        EXPECT_EQ(moved, c.moved);
        EXPECT_NEAR(direct->enquire_circle_radius(h->g("c")), c.radius, tolerance);
        direct->set_extension(nullptr);
    }
}

// A circle or an ellipse shifted by the batch, free or with its centre on a fixed point. With the very
// targets asked for, one whose centre stays has not got there.
TEST_F(DirectEvaluations, ADraggedCentreThatStaysSaysSo) {
    const struct {
        const char* geometry;
        const char* held;
        unsigned moved;
        vec2 centre; // where the centre ends
    } cases[] = {
        {"circle c 0 0 2", "", 0, {1, 2}},
        {"circle c 0 0 2", "concentric k c O", 1, {0, 0}},
        {"ellipse c 0 0 1 0 4 2", "", 0, {1, 2}},
        {"ellipse c 0 0 1 0 4 2", "concentric k c O", 1, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.geometry) + " " + c.held);
        start((std::string("point O 0 0 \n fix O \n ") + c.geometry + " \n " + c.held).c_str());
        re_evaluate();
        g_node* nodes[1] = {h->g("c")};
        double shift[3][3] = {{1, 0, 1}, {0, 1, 2}, {0, 0, 1}};
        double(*matrices[1])[3] = {shift};
        ASSERT_EQ(direct->save_drag_targets(1, nodes, matrices, nullptr, nullptr, RKN_DRAG_SPECIFIC, 0), 0u);
        unsigned moved = 9;
        direct->dynamic_evaluate_direct(RKN_STANDARD_SOLVE, nullptr, &moved, false);
        EXPECT_EQ(moved, c.moved);
        double centre[2] = {NAN, NAN};
        if (std::string(c.geometry).starts_with("circle"))
            direct->enquire_circle_center(centre, h->g("c"));
        else
            direct->enquire_ellipse_center(centre, h->g("c"));
        EXPECT_NEAR(centre[0], c.centre.x, tolerance);
        EXPECT_NEAR(centre[1], c.centre.y, tolerance);
        direct->set_extension(nullptr);
    }
}

// A drag goes on by its plan while the batch stays the same; another batch begins a new drag.
TEST_F(DirectEvaluations, AConstraintErasedAfterTwoStepsIsAnEditThatTheUndoLeaves) {
    // g was added before the first re-evaluation, which solved afresh; the second went on by the plan that
    // held g, so erasing g changes the model that the second stepped back from, and the undo takes nothing
    // back.
    start("point a 0 0 \n fix a \n point b 3 4 \n distance k a b 5 \n point c 3 6");
    re_evaluate();
    h->run("distance g b c 2");
    EXPECT_EQ(re_evaluate(), RKN_FULL_EVAL);
    change("k", 6);
    EXPECT_EQ(re_evaluate(), RKN_FULLY_INCREMENTAL_EVAL);
    const vec2 b = solved("b");
    ASSERT_NEAR(length(b), 6, tolerance);
    h->run("erase g");
    EXPECT_EQ(direct->undo_evaluation_direct(RKN_UNDO_TO_PREVIOUS), 0u);
    EXPECT_NEAR(distance(solved("b"), b), 0, tolerance);
}

TEST_F(DirectEvaluations, ADragGoesOnByItsPlanUntilTheBatchChanges) {
    start("point a 0 0 \n fix a \n point b 3 4 \n distance k a b 5");
    re_evaluate();
    g_node* nodes[1] = {h->g("b")};
    double turn[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}, back[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double(*matrices[1])[3] = {turn};
    const auto drag = [&] {
        RKN_evaluation_type type = RKN_NOT_EVAL;
        unsigned moved = 9;
        EXPECT_EQ(direct->dynamic_evaluate_direct(RKN_STANDARD_SOLVE, &type, &moved, false), 0u);
        EXPECT_EQ(moved, 0u);
        return type;
    };
    ASSERT_EQ(direct->save_drag_targets(1, nodes, matrices, nullptr, nullptr, RKN_DRAG_SPECIFIC, 0), 0u);
    EXPECT_EQ(drag(), RKN_FULL_EVAL);
    EXPECT_EQ(drag(), RKN_FULLY_INCREMENTAL_EVAL);
    EXPECT_NEAR(solved("b").x, 4, tolerance); // turned a quarter clockwise
    EXPECT_NEAR(solved("b").y, -3, tolerance);
    matrices[0] = back;
    ASSERT_EQ(direct->save_drag_targets(1, nodes, matrices, nullptr, nullptr, RKN_DRAG_SPECIFIC, 0), 0u);
    EXPECT_EQ(drag(), RKN_FULL_EVAL);
    EXPECT_NEAR(length(solved("b")), 5, tolerance);
}

// Where any place will do, a dragged point has moved only where it was left unsolved: its distances from two
// fixed points that are too far apart cannot both hold.
TEST_F(DirectEvaluations, ADraggedPointLeftUnsolvedHasMovedWhereverItWasAsked) {
    const struct {
        double apart;
        unsigned moved;
    } cases[] = {{6, 0}, {20, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.apart);
        start(("point a 0 0 \n point c " + std::to_string(c.apart) +
               " 0 \n fix a c \n point b 3 1 \n distance k a b 5 \n distance m c b 5")
                  .c_str());
        re_evaluate();
        g_node* nodes[1] = {h->g("b")};
        double shift[3][3] = {{1, 0, 1}, {0, 1, 1}, {0, 0, 1}};
        double(*matrices[1])[3] = {shift};
        ASSERT_EQ(direct->save_drag_targets(1, nodes, matrices, nullptr, nullptr, RKN_DRAG_POSSIBLE, 0), 0u);
        unsigned moved = 9;
        direct->dynamic_evaluate_direct(RKN_STANDARD_SOLVE, nullptr, &moved, false);
        EXPECT_EQ(moved, c.moved);
        if (c.moved == 0) {
            const vec2 b = solved("b");
            EXPECT_NEAR(length(b), 5, tolerance);
            EXPECT_NEAR(length(b - vec2{c.apart, 0}), 5, tolerance);
        }
        direct->set_extension(nullptr);
    }
}

// A quarter turn about the fixed point keeps the distance. Moved afresh the point goes there; in the saved
// state the plan that stands solves it there beside the solution, which stays.
TEST_F(DirectEvaluations, AMoveGoesWhereTheBatchAsksAfreshOrBesideTheSolution) {
    for (const bool in_saved_state : {false, true}) {
        SCOPED_TRACE(in_saved_state ? "in the saved state" : "afresh");
        start("point a 0 0 \n fix a \n point b 3 4 \n distance k a b 5");
        ASSERT_EQ(direct->track_snapshots(true), 0u);
        re_evaluate();
        g_node* nodes[1] = {h->g("b")};
        double turn[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
        double(*matrices[1])[3] = {turn};
        ASSERT_EQ(direct->save_drag_targets(1, nodes, matrices, nullptr, nullptr, 0, 0), 0u);
        unsigned outcome = 9;
        EXPECT_EQ(direct->move_evaluate_direct(RKN_STANDARD_SOLVE, in_saved_state, &outcome, true), 0u);
        EXPECT_EQ(outcome, 0u);
        const vec2 turned{4, -3}, solution = in_saved_state ? vec2{3, 4} : turned;
        EXPECT_NEAR(solved("b").x, solution.x, tolerance);
        EXPECT_NEAR(solved("b").y, solution.y, tolerance);
        if (in_saved_state) { // from a jigged start, which the free point keeps
            const vec2 trial = in_mode("b", position_mode::incremental_trial);
            EXPECT_NEAR(length(trial), 5, tolerance);
            EXPECT_LT(length(trial - turned), 0.01);
        }
        direct->set_extension(nullptr);
    }
}

// A re-evaluation and a move solve the partitions in ring order; a drag solves them from the last of the ring
// while it settles the partitions that it does not touch, and then only those that hold its geometry, the
// first that it names first. An extension that is active when the evaluation starts has the model solved as
// one partition; this one is not, at first, so that the model stays in its parts.
TEST_F(DirectEvaluations, VisitThePartitionsInTheOrderOfTheirKind) {
    start("point a 0 0 \n fix a \n point b 3 4 \n distance k a b 5 \n"
          "point c 20 0 \n fix c \n point d 23 4 \n distance m c d 5 \n"
          "point e 40 0 \n fix e \n point f 43 4 \n distance n e f 5 \n evaluate");
    std::vector<const partition*> all, ring; // the second of those that hold geometry
    for (const partition& part : core_of(*h, "a").partition_ring) {
        all.push_back(&part);
        if (!part.is_empty()) ring.push_back(&part);
    }
    ASSERT_EQ(ring.size(), 3u);
    const std::vector<const partition*> reversed(ring.rbegin(), ring.rend());
    const auto asked_by = [&](auto evaluation) {
        manager.asked.clear();
        manager.inactive_answers = 1;
        evaluation();
        return manager.asked;
    };

    EXPECT_EQ(asked_by([&] { re_evaluate(); }), all);

    double shift[3][3] = {{1, 0, 1}, {0, 1, 0}, {0, 0, 1}};
    double(*matrices[2])[3] = {shift, shift};
    g_node* nodes[2] = {h->g("f"), h->g("b")};
    ASSERT_EQ(direct->save_drag_targets(2, nodes, matrices, nullptr, nullptr, RKN_DRAG_POSSIBLE, 0), 0u);
    const auto drag = [&] { direct->dynamic_evaluate_direct(RKN_STANDARD_SOLVE, nullptr, nullptr, false); };
    EXPECT_EQ(asked_by(drag), reversed);
    EXPECT_EQ(asked_by(drag), reversed);
    EXPECT_EQ(asked_by(drag), (std::vector<const partition*>{&partition_of("f"), &partition_of("b")}));

    unsigned outcome = 9;
    EXPECT_EQ(asked_by([&] { direct->move_evaluate_direct(RKN_STANDARD_SOLVE, false, &outcome, true); }),
              ring);
}

} // namespace
} // namespace rkn::test
