// While the loop classifies, a node's answer is asked for again and again; each must be the one the graph
// gives now.

#include "core/engine_core.h"
#include "graph/class_numbering.h"
#include "partition/partition.h"
#include "resolution/solvability/solvability_memo.h"
#include "support/engine_of.h"
#include "support/host.h"

#include <cstdio>
#include <string>
#include <vector>

namespace rkn::test {
namespace {

TEST(SolvabilityMemo, AnswersAfreshOnceAConstraintLetsGo) {
    host h("point p 1 1\n line a 0 0 1 0\n line b 0 0 0 1\n line c 0 0 1 1\n"
           "coincident pa p a\n coincident pb p b\n coincident pc p c\n");
    g_node& point = *h.g("p");
    const call_scope scope(core_of(point));
    within_owner_of(point, [&](partition&) {
        number_list_classes(*point.list(), false);
        const solvability_memo_scope answers;
        EXPECT_EQ(point.solvability(), solve_code::none) << "three lines through one point";
        EXPECT_EQ(point.solvability(), solve_code::none) << "asked again";
        point.attached_edges().front().detach();
        EXPECT_EQ(point.solvability(), solve_code::closed_form) << "two lines are left";
    });
}

// A caller that keeps the edges is served from a plain question's answer where the analysis only stacked the
// ring (the point on two lines), with the ring; or where nothing can be solved (on three lines).
TEST(SolvabilityMemo, ServesACallerThatKeepsTheEdgesAsAFreshAnalysisWould) {
    const char* lines = " line a 0 0 1 0\n line b 0 0 0 1\n line c 0 0 1 1\n";
    for (const char* through : {"coincident pa p a\n coincident pb p b\n",
                                "coincident pa p a\n coincident pb p b\n coincident pc p c\n"}) {
        host h(std::string("point p 1 1\n") + lines + through);
        g_node& point = *h.g("p");
        const call_scope scope(core_of(point));
        within_owner_of(point, [&](partition&) {
            number_list_classes(*point.list(), false);
            edge_stack fresh, served;
            const solve_code code = point.solvability(nullptr, &fresh);
            const cluster_relation reason = point.reason;
            const solvability_memo_scope answers;
            EXPECT_EQ(point.solvability(), code) << through;
            point.reason = cluster_relation::identical;
            EXPECT_EQ(point.solvability(nullptr, &served), code) << through;
            EXPECT_EQ(point.reason, reason) << through;
            if (code == solve_code::none) return;
            ASSERT_EQ(served.size(), fresh.size()) << through;
            for (int i = 0; i < fresh.size(); ++i) EXPECT_EQ(served[i], fresh[i]) << through;
        });
    }
}

TEST(SolvabilityMemo, KeepsAnswersOnlyWhileAScopeIsOpenAndNoPauseRuns) {
    host h("point p 0 0\n");
    const g_node& node = *h.g("p");
    const remembered_solvability answer{solve_code::rigid_cluster, cluster_relation::concentric, false};
    const auto kept = [&] { return recall_solvability(node, true).has_value(); };

    remember_solvability(node, true, answer);
    EXPECT_FALSE(kept()) << "no scope";
    {
        const solvability_memo_scope answers;
        remember_solvability(node, true, answer);
        ASSERT_TRUE(kept());
        EXPECT_EQ(recall_solvability(node, true)->code, answer.code);
        EXPECT_EQ(recall_solvability(node, true)->reason, answer.reason);
        EXPECT_FALSE(recall_solvability(node, false).has_value()) << "asked without splitting a centre";
        {
            const solvability_memo_pause weighing;
            EXPECT_FALSE(kept()) << "during a pause";
            remember_solvability(node, true, answer);
        }
        EXPECT_FALSE(kept()) << "after a pause";
        remember_solvability(node, true, answer);
    }
    EXPECT_FALSE(kept()) << "after the scope";
    const solvability_memo_scope next;
    EXPECT_FALSE(kept()) << "in the next scope";
}

} // namespace
} // namespace rkn::test

namespace rkn::test {
namespace {

// Every item's status and numbers after the script, as text.
std::vector<std::string> outcome(const std::string& script, shared_answer_check* check, bool share) {
    const answer_relay kept = answers_alone;
    answers_alone.on = share;
    answers_alone.check = check;
    host h(script);
    answers_alone = kept;
    std::vector<std::string> found;
    for (const sketch::item& it : h.items()) {
        if (it.erased) continue;
        char numbers[160];
        std::snprintf(numbers, sizeof numbers, " %.17g %.17g %.17g %.17g %.17g", it.point.x, it.point.y,
                      it.direction.x, it.direction.y, it.radius);
        found.push_back(it.name + " " + h.status(it.name) + numbers);
    }
    return found;
}

// The resolution of a node asks about each neighbour with a representative as it queues it, and the
// classification that follows asks about each of them again without one. Where the first answer is
// handed on, it is what a fresh analysis gives, and the evaluation ends as it does when every question is
// asked afresh. The figures reach points placed by two constraints, circles by three tangents, a point
// held by four, lines through a cluster, and answers that a representative decides, which are not handed on.
TEST(SolvabilityMemo, AnAnswerHandedFromTheQueueToTheClassificationIsAFreshOne) {
    const std::string frame = "point O 0 0\n line X 0 0 1 0\n line Y 0 0 0 1\n fix O X Y\n";
    const std::vector<std::string> scripts = {
        frame + "point a 3 0.2\n point b 1 2.5\n distance d1 O a 3\n coincident c1 a X\n"
                "distance d2 a b 3\n distance d3 O b 3\n evaluate\n",
        frame +
            "line top 0 20 1 0\n line bottom 0 -20 1 0\n line left -30 0 0 1\n line right 30 0 0 1\n"
            "point a -30 20\n point b 30 20\n point c 30 -20\n point d -30 -20\n"
            "coincident t1 a top\n coincident t2 b top\n coincident b1 c bottom\n coincident b2 d bottom\n"
            "coincident l1 a left\n coincident l2 d left\n coincident r1 b right\n coincident r2 c right\n"
            "parallel p1 top bottom\n parallel p2 left right\n perpendicular q1 top left\n"
            "parallel h1 top X\n line ac -30 20 0.8320502943378437 -0.5547001962252291\n"
            "line bd 30 20 -0.8320502943378437 -0.5547001962252291\n point m 0.3 0.2\n"
            "coincident e1 a ac\n coincident e2 c ac\n coincident e3 b bd\n coincident e4 d bd\n"
            "midpoint m1 a c m\n midpoint m2 b d m\n coincident e5 m ac\n coincident e6 m bd\n"
            "distance w a b 60\n evaluate\n",
        frame + "point p3 29.46 45.33\n point p4 28.02 60.53\n line l5 14.88 22.75 0.5463 0.8376\n"
                "circle c6 27.75 60.47 27.92\n circle c7 24.70 -7.28 24.68\n circle c8 -24.94 -13.42 13.51\n"
                "circle c9 37.15 20.10 20.24\n circle c10 -18.80 5.74 18.88\n"
                "tangent k7 c6 Y\n tangent k8 c7 l5\n radius k16 c9 20.17\n radius k10 c7 24.57\n"
                "tangent k14 c9 l5\n tangent k18 c10 Y\n distance k3 p4 p3 15.18\n tangent k15 c9 X\n"
                "distance k1 O p3 45.33\n concentric k6 p4 c6\n tangent k17 c10 l5\n tangent k9 c7 Y\n"
                "tangent k12 c8 X\n distance k2 p4 Y 27.82\n coincident k5 p3 l5\n tangent k11 c8 l5\n"
                "coincident k4 O l5\n evaluate minimum_move\n evaluate minimum_move\n",
        frame + "point a 4 0\n point b 4 4\n point c 0 4\n point e 2 6\n line ab 4 0 0 1\n line bc 4 4 -1 0\n"
                "coincident k1 a X\n distance k2 O a 4\n coincident k3 a ab\n coincident k4 b ab\n"
                "coincident k5 b bc\n coincident k6 c bc\n coincident k7 c Y\n perpendicular k8 ab bc\n"
                "distance k9 b e 3\n distance k10 c e 3\n distance k11 a e 7\n distance k12 O e 6\n"
                "evaluate\n",
        frame + "point p3 -88.89781030647919 -80.51340622747877\n"
                "line l4 -44.575435165659634 -40.421166297684856 -0.7407601596946334 -0.671769592798886\n"
                "point p5 -36.375341901549554 -73.27185129949596\n"
                "line l6 -36.137472016780876 -73.57949650035101 -0.9347405704949558 0.35533092445038406\n"
                "circle c7 -88.8137932728958 -80.70347276106882 9.636824288224627\n"
                "distance k1 p3 O 119.92345991259167\n coincident k3 p3 l4\n radius k9 c7 9.486000670068146\n"
                "distance k4 p5 p3 52.918025457507625\n coincident k6 p5 l6\n"
                "distance k5 p5 X 73.4386880487099\n coincident k2 O l4\n concentric k8 p3 c7\n"
                "angle k7 X l6 159.27736488873043\n evaluate minimum_move\n evaluate minimum_move\n",
        frame + "point a 2 1\n point b -2 1\n line m 0 1 0 1\n symmetric s a b Y\n distance d a b 4\n"
                "distance e O a 3\n circle c 0 5 1\n tangent t1 c X\n coincident t2 c Y\n evaluate\n",
    };
    shared_answer_check all;
    for (const std::string& script : scripts) {
        shared_answer_check check;
        const std::vector<std::string> shared = outcome(script, &check, true);
        EXPECT_EQ(check.differing, 0) << script;
        EXPECT_EQ(outcome(script, nullptr, false), shared) << script;
        all.served += check.served;
    }
    EXPECT_GT(all.served, 0) << "no answer was handed on";
}

} // namespace
} // namespace rkn::test
