// Each of these needs a process, and an environment, of its own; see tests/CMakeLists.txt.
#include "plug_calls.h"

#include <gtest/gtest.h>
#include <rkn/rkn.h>

namespace {

int solver_for(ZELDimensionSystemKRTType type) {
    plug_calls calls;
    return ZELDimensionSystemKRT(nullptr, 1e-8, 1000, &calls, type).is_solved_by();
}

TEST(Routing, IsBuiltInWithoutTheLibrary) {
    for (auto type : {ZEL_EXTERNAL_UNLESS_DEACTIVATED, ZEL_EXTERNAL_IF_ACTIVATED, ZEL_EXTERNAL_IF_AVAILABLE,
                      ZEL_BUILT_IN_SOLVER})
        EXPECT_EQ(solver_for(type), 1);
    EXPECT_EQ(ZELDimensionSystemKRT(nullptr, 1e-8, 1000, nullptr, ZEL_BUILT_IN_SOLVER).preevaluate(),
              ZEL_NOT_IMPLEMENTED);
    EXPECT_EQ(ZELDimensionSystemKRTPlug::preevaluate(nullptr), ZEL_FAILED);
    EXPECT_EQ(ZELSolverPlugCallBackBase::RKN_g_identify(nullptr), -1);
}

TEST(Routing, ReachesTheExternalSolver) {
    EXPECT_EQ(solver_for(ZEL_EXTERNAL_UNLESS_DEACTIVATED), 2);
    EXPECT_EQ(solver_for(ZEL_EXTERNAL_IF_ACTIVATED), 1);
    EXPECT_EQ(solver_for(ZEL_BUILT_IN_SOLVER), 1);

    plug_calls calls;
    {
        ZELDimensionSystemKRT model(nullptr, 1e-8, 1000, &calls, ZEL_EXTERNAL_IF_AVAILABLE);
        EXPECT_NE(model.add_g(&calls), nullptr);
        EXPECT_EQ(pSolver_application, &calls);
        EXPECT_EQ(model.evaluate(0, nullptr, RKN_STANDARD_SOLVE), RKN_FULLY_INCREMENTAL_EVAL);
        EXPECT_EQ(model.add_v(&calls), nullptr); // only the built-in solver has these
        RKN_frustum_functions table{};
        EXPECT_EQ(model.register_frustum_functions(&table), 0);
        EXPECT_EQ(model.journal("never_written.jou"), 0);
        EXPECT_EQ(model.debug_xmit("never_written.xmt", 0), 0);
        EXPECT_EQ(model.status(static_cast<e_node*>(nullptr)), D_UNKNOWN);
    }
    EXPECT_EQ(calls.added, 1);
    EXPECT_EQ(calls.deleted, 1);
    EXPECT_EQ(pSolver_application, nullptr);

    // The solver's `Create` answers null without an application.
    ZELDimensionSystemKRT unmade(nullptr, 1e-8, 1000, nullptr, ZEL_EXTERNAL_IF_AVAILABLE);
    EXPECT_EQ(unmade.is_solved_by(), 0);
    EXPECT_EQ(unmade.GetConstraintSolver(), nullptr);
    EXPECT_EQ(unmade.evaluate(0, nullptr, RKN_STANDARD_SOLVE), RKN_NOT_EVAL);
    EXPECT_EQ(unmade.dynamic_evaluate(0, nullptr, nullptr, nullptr, nullptr, nullptr, RKN_DRAG_POSSIBLE,
                                      RKN_STANDARD_SOLVE),
              RKN_NOT_EVAL);
    EXPECT_EQ(unmade.preevaluate(), 0);
    EXPECT_EQ(unmade.add_g(&calls), nullptr);

    ZELDimensionSystemKRT abandoned(nullptr, 1e-8, 1000, &calls, ZEL_EXTERNAL_IF_AVAILABLE);
    abandoned.reset(0);
    EXPECT_EQ(abandoned.evaluate(0, nullptr, RKN_STANDARD_SOLVE), RKN_NOT_EVAL);
    EXPECT_EQ(abandoned.re_evaluate(0, nullptr, 0, RKN_STANDARD_SOLVE), RKN_NOT_EVAL);
    EXPECT_EQ(abandoned.dynamic_evaluate(0, nullptr, nullptr, nullptr, nullptr, nullptr, RKN_DRAG_POSSIBLE,
                                         RKN_STANDARD_SOLVE),
              RKN_NOT_EVAL);
    EXPECT_EQ(abandoned.preevaluate(), ZEL_FAILED);
    EXPECT_EQ(abandoned.move_and_evaluate(0, nullptr, nullptr, nullptr, nullptr, RKN_STANDARD_SOLVE),
              RKN_M_AND_E_FAILED);
}

TEST(Routing, FollowsTheSwitches) {
    EXPECT_EQ(solver_for(ZEL_EXTERNAL_UNLESS_DEACTIVATED), 1);
    EXPECT_EQ(solver_for(ZEL_EXTERNAL_IF_ACTIVATED), 2);
}

} // namespace
