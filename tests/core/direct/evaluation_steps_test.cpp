// The refreshes by which the direct interface brings the sides that the sketch now shows into its
// constraints.
#include "core/engine_core.h"
#include "graph/constraints/d_node.h"
#include "graph/dimensions/dimension_data.h"
#include "graph/g_node.h"
#include "support/engine_of.h"
#include "support/host.h"
#include "support/idle_extension.h"

#include <rkn/direct.h>

#include <gtest/gtest.h>

#include <cmath>

namespace rkn::test {
namespace {

// Two points on a line, a given length apart, hung from three fixed points: only a numeric solve places them,
// and it measures their distance along the line, in the order in which they lie on it.
constexpr const char* hung_segment = R"(
    point F 0 0
    point G 10 0
    point H 5 8
    fix F G H
    line l 1 4.05 1 0.02
    point a 2.9 4.1
    point b 7.1 3.9
    coincident i a l
    coincident j b l
    distance k a b 4
    distance fa F a 5
    distance gb G b 5
    distance hl H l 4
    evaluate
)";

unsigned side_of(host& h, const std::string& constraint) {
    return h.d(constraint)->sign_record().current_sign().value;
}

TEST(EvaluationSteps, ADistanceSolvedAlongALineTakesTheOrderInWhichItsPointsNowLie) {
    host h(hung_segment);
    ASSERT_EQ(h.status("a"), "G_WELL_DEFINED");
    direct_interface_base* direct = h.solver().get_direct_interface();
    EXPECT_EQ(side_of(h, "k"), 2u); // a lies before b along the line

    // The point moves past the other; only the order along the line tells a distance between points so.
    h["a"].point = {9, 4};
    direct->refresh_g(h.g("a"));
    EXPECT_EQ(direct->refresh_d_value(h.d("k"), false), 0u);
    EXPECT_EQ(side_of(h, "k"), 1u);
    EXPECT_EQ(h.d("k")->sign_record().initial_sign().value, 1u); // kept as the one to return to

    // The same distance where no numeric solve measures it along a line records no order.
    host plain("point a 0 0 \n point b 4 0 \n distance k a b 4 \n evaluate");
    const unsigned before = side_of(plain, "k");
    plain["a"].point = {9, 0};
    plain.solver().get_direct_interface()->refresh_g(plain.g("a"));
    EXPECT_EQ(plain.solver().get_direct_interface()->refresh_d_value(plain.d("k"), false), 0u);
    EXPECT_EQ(side_of(plain, "k"), before);
}

// Accepts every evaluation and brings no values of its own.
class accepting_extension : public idle_extension {
public:
    bool is_active() override { return true; }
    bool begin_values() override { return true; }
    bool end_values() override { return true; }
    bool accept_evaluation() override { return true; }
};

// A point on a spline, at a distance from a fixed point that it was not drawn at: a solve moves its help
// position.
TEST(EvaluationSteps, ASolveInTheSavedStateLeavesTheHelpPositionsWhereTheyWere) {
    for (const bool saved_state : {false, true}) {
        SCOPED_TRACE(saved_state ? "in the saved state" : "as it stands");
        host h("point c0 0 0 \n point c1 3 5 \n point c2 7 5 \n point c3 10 0 \n spline s 3 c0 c1 c2 c3 \n"
               "fix c0 c1 c2 c3 \n point p 3 2.7 \n coincident k p s at 0.25 \n point f 5 -1 \n fix f \n"
               "evaluate");
        accepting_extension manager;
        direct_interface_base* direct = h.solver().get_direct_interface();
        direct->set_extension(&manager);
        engine_core& core = core_of(*h.g("p"));
        ASSERT_EQ(direct->track_snapshots(true), 0u);
        h.run("distance n p f 5");
        const auto parameter = [&](position_mode mode) {
            const call_scope call(core);
            const position_mode_scope in(mode);
            return h.d("k")->data()->helps()[0]->record().parameter();
        };
        const double before = parameter(position_mode::original);
        RKN_evaluation_type type = RKN_NOT_EVAL;
        EXPECT_EQ(direct->re_evaluate_direct(0, nullptr, RKN_STANDARD_SOLVE, saved_state, false, &type, true),
                  0u);
        // A pass in the saved state publishes no status.
        EXPECT_EQ(h.status("n"), saved_state ? "D_UNKNOWN" : "D_SOLVED");
        const double after = parameter(position_mode::incremental);
        if (saved_state)
            EXPECT_NEAR(after, before, 1e-12);
        else
            EXPECT_GT(std::abs(after - before), 0.1); // where the solve put it
        direct->set_extension(nullptr);
    }
}

} // namespace
} // namespace rkn::test
