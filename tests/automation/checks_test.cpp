#include "support/host.h"

#include "automation/checks/checks.h"
#include "automation/constraining/constraint_trials.h"
#include "core/engine_core.h"
#include "geometry/internal_geometry.h"
#include "partition/partition.h"
#include "support/engine_of.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace rkn::test {
namespace {

TEST(Check, WithoutAFirstGeometryIsNotPossible) {
    host h("point o 0 0 \n point p 3 4 \n fix o \n evaluate");
    EXPECT_EQ(h.solver().check(RKN_DISTANCE, nullptr, h.g("p"), nullptr, nullptr), RKN_CHECK_NOT_POSSIBLE);
    EXPECT_EQ(h.solver().check(RKN_DISTANCE, h.g("o"), h.g("p"), nullptr, nullptr), RKN_CHECK_POSSIBLE);
}

// The solutions that the checks compare are those of the evaluation; a check changes neither.
TEST(Check, LeavesTheSolvedModelAsItWas) {
    host h("point o 0 0 \n point p 3 4 \n fix o \n distance d o p 5 \n evaluate");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(h.solver().check(RKN_DISTANCE, h.g("o"), h.g("p"), nullptr, nullptr),
                  RKN_CHECK_NOT_POSSIBLE);
        EXPECT_EQ(h.solver().check(RKN_ANGLE, h.g("o"), h.g("p"), nullptr, nullptr), RKN_CHECK_UNKNOWN);
    }
    EXPECT_EQ(h.status("d"), "D_SOLVED");
    EXPECT_EQ(h.status("p"), "G_UNDER_DEFINED");
    EXPECT_NEAR(h.at("p").x, 3, 1e-12);
    EXPECT_NEAR(h.at("p").y, 4, 1e-12);
}

// A check after an evaluation without statuses solves the jigged model first; the splines that follow their
// control points come back to the solved shape.
TEST(Check, ASplineKeepsItsSolvedShapeAfterTheJiggedSolveOfACheck) {
    host h("point p0 0 0 \n point p1 5 5 \n point p2 10 0 \n spline s 2 p0 p1 p2 \n line l 0 0 1 0 \n "
           "line m 0 0 0 1 \n coincident k p0 m \n fix p0 l \n evaluate");
    ASSERT_EQ(h.solver().re_evaluate(0, nullptr, 0, RKN_STANDARD_SOLVE), RKN_FULLY_INCREMENTAL_EVAL);
    EXPECT_EQ(h.solver().check(RKN_ANGLE, h.g("l"), h.g("m"), nullptr, nullptr), RKN_CHECK_POSSIBLE);
    RKN_bs_data data{};
    double xy[6];
    data.mask = RKN_BS_CP_VECTORS;
    data.cp_vectors = xy;
    ASSERT_EQ(h.solver().enquire_spline(h.g("s"), &data), RKN_BS_STATUS_OK);
    for (int i = 0; i < 3; ++i) {
        const vec2 point = h.at("p" + std::to_string(i));
        EXPECT_NEAR(xy[2 * i], point.x, 1e-12) << i;
        EXPECT_NEAR(xy[2 * i + 1], point.y, 1e-12) << i;
    }
}

// Inside the engine, as automatic constraining finds the partition after one of its solves.
class constraining_solve {
public:
    explicit constraining_solve(host& h)
        : part_(*h.g("p")->owner_partition()), context_(core_of(part_).context), scope_(part_) {
        part_.kind = evaluation_kind::autoconstrain;
        solved_ = autocon_solve(part_);
    }
    ~constraining_solve() {
        set_position_mode(position_mode::original);
        part_.kind = evaluation_kind::none;
    }
    bool solved() const { return solved_; }
    vec2 at(g_node& node, position_mode mode) const {
        const position_mode_scope in(mode);
        return node.geometry().generic_point();
    }
    partition& part() const { return part_; }
    RKN_check_result check(g_node& a, g_node& b) {
        return check_by_trial(part_, {.type = d_type::distance, .nodes = {&a, &b}});
    }
    // The first jig finds the point where it was solved.
    void undo_first_jig(g_node& node) {
        transform& trial = node.geometry().record(record_slot::trial);
        trial = std::as_const(node.geometry()).record(record_slot::solved);
    }
    void undo_second_jig(g_node& node) {
        transform& second = node.geometry().record(record_slot::previous);
        second = std::as_const(node.geometry()).record(record_slot::solved);
    }

private:
    partition& part_;
    context_scope context_;
    partition_scope scope_;
    bool solved_ = false;
};

// Automatic constraining compares each candidate with two jigged solutions: a freedom that one jig happens
// to leave where it was, the other moves.
TEST(Check, DuringConstrainingEitherJiggedSolutionShowsAFreedom) {
    host h("point o 0 0 \n point p 3 4 \n fix o \n evaluate");
    constraining_solve solve(h);
    ASSERT_TRUE(solve.solved());
    g_node &o = *h.g("o"), &p = *h.g("p");
    const vec2 solved = solve.at(p, position_mode::solved), first = solve.at(p, position_mode::trial),
               second = solve.at(p, position_mode::second_trial);
    EXPECT_GT(length(first - solved), 1e-6);
    EXPECT_GT(length(second - solved), 1e-6);
    EXPECT_GT(length(second - first), 1e-6);
    EXPECT_EQ(solve.at(o, position_mode::second_trial), (vec2{0, 0}));

    EXPECT_EQ(solve.check(o, p), RKN_CHECK_POSSIBLE);
    solve.undo_first_jig(p);
    EXPECT_EQ(solve.check(o, p), RKN_CHECK_POSSIBLE);
    h.solver().set_option(RKN_OP_AUTOCON_V49_ON);
    EXPECT_EQ(solve.check(o, p), RKN_CHECK_NOT_POSSIBLE);
    h.solver().set_option(RKN_OP_AUTOCON_V49_OFF);
    solve.undo_second_jig(p);
    EXPECT_EQ(solve.check(o, p), RKN_CHECK_NOT_POSSIBLE);
}

// Geometry that the analysis has not given a status is in neither solution.
TEST(Check, ATrialNeedsGeometryThatTheAnalysisPlaced) {
    host h("point o 0 0 \n point p 3 4 \n fix o \n evaluate");
    constraining_solve solve(h);
    ASSERT_TRUE(solve.solved());
    g_node &o = *h.g("o"), &p = *h.g("p");
    EXPECT_EQ(solve.check(o, p), RKN_CHECK_POSSIBLE);
    p.set_status(node_status::unknown);
    EXPECT_EQ(solve.check(o, p), RKN_CHECK_NOT_EVALUATED);
    EXPECT_EQ(solve.check(p, o), RKN_CHECK_NOT_EVALUATED);
    // Fixed geometry is where the host put it, with a status or without.
    p.set_status(node_status::under_defined);
    o.set_status(node_status::unknown);
    EXPECT_EQ(solve.check(o, p), RKN_CHECK_POSSIBLE);
    o.set_fixity(fixed_state::free);
    EXPECT_EQ(solve.check(o, p), RKN_CHECK_NOT_EVALUATED);
    o.set_fixity(fixed_state::fixed);
}

// The checks of automatic constraining ask what the classes and statuses say, and whether the type fits the
// kinds, before they try; they know the places of their contacts, so a curve does not wait for the host's.
TEST(Check, OfAutomaticConstrainingTriesOnlyWhatTheRulesLeaveOpen) {
    host h("point o 0 0 \n point p 3 4 \n fix o \n point q -3 4 \n line y 0 0 0 1 \n circle c 9 9 1 \n "
           "evaluate");
    constraining_solve solve(h);
    ASSERT_TRUE(solve.solved());
    g_node &o = *h.g("o"), &p = *h.g("p"), &q = *h.g("q"), &y = *h.g("y"), &c = *h.g("c");
    partition& part = solve.part();
    const auto request = [](d_type type, std::initializer_list<g_node*> nodes) {
        check_request made{.type = type};
        for (g_node* node : nodes) made.nodes.push_back(node);
        return made;
    };
    EXPECT_EQ(check_pair(part, request(d_type::distance, {&p, &c})), RKN_CHECK_POSSIBLE);
    check_request from_host = request(d_type::distance, {&p, &c});
    EXPECT_EQ(quick_verdict(from_host), RKN_CHECK_UNKNOWN);
    EXPECT_EQ(check_pair(part, request(d_type::parallel, {&o, &p})), RKN_CHECK_UNKNOWN);

    EXPECT_EQ(check_by_trial(part, request(d_type::symmetric, {&p, &q, &y})), RKN_CHECK_POSSIBLE);
    EXPECT_EQ(check_symmetric_or_midpoint(part, request(d_type::symmetric, {&p, &q, &y})), RKN_CHECK_UNKNOWN);
    EXPECT_EQ(check_symmetric_or_midpoint(part, request(d_type::symmetric, {&p, &q, &p})),
              RKN_CHECK_NOT_POSSIBLE);
    EXPECT_EQ(check_symmetric_or_midpoint(part, request(d_type::distance, {&p, &q, &y})),
              RKN_CHECK_NOT_POSSIBLE);
    EXPECT_EQ(check_equal_distance_pairs(part, request(d_type::equal_distance, {&o, &p, &q, &q})),
              RKN_CHECK_NOT_POSSIBLE);
    EXPECT_EQ(check_equal_distance_pairs(part, request(d_type::equal_distance, {&o, &p, &q, &c})),
              RKN_CHECK_POSSIBLE);
}

} // namespace
} // namespace rkn::test
