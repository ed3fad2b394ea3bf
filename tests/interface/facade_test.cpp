#include "support/host.h"

#include <gtest/gtest.h>
#include <rkn/rkn.h>

#include <cstring>

namespace rkn::test {
namespace {

// The host's collection, which the library only passes on.
ZELRawCollPV& some_collection() {
    static int storage;
    return *reinterpret_cast<ZELRawCollPV*>(&storage);
}

TEST(Facade, OnTheBuiltInSolverRefusesWhatOnlyAnExternalOneOffers) {
    int application = 0;
    ZELDimensionSystemKRT model(nullptr, 1e-8, 1000, &application, ZEL_BUILT_IN_SOLVER);
    EXPECT_EQ(model.is_solved_by(), 1);
    EXPECT_EQ(model.GetConstraintSolver(), nullptr);
    SOLVER_alignment alignment{};
    SOLVER_half_space half_space{};
    EXPECT_EQ(model.get_alignment(nullptr, alignment), ZEL_NOT_IMPLEMENTED);
    EXPECT_EQ(model.get_half_space(nullptr, nullptr, half_space), ZEL_NOT_IMPLEMENTED);
    EXPECT_EQ(model.get_connex_component(nullptr, 0, nullptr, some_collection(), some_collection()),
              ZEL_NOT_IMPLEMENTED);
    EXPECT_EQ(model.preevaluate(), ZEL_NOT_IMPLEMENTED);
    EXPECT_EQ(model.add_distance_equality(nullptr, nullptr, 0, nullptr, 0, nullptr), nullptr);
    model.set_stream_tool(nullptr);
    model.ForceKRTModificationToLatestLevel(nullptr);
    EXPECT_EQ(pSolver_application, &application);
}

TEST(Facade, KeepsTheApplicationOfTheLastModelCalledUntilOneGoes) {
    int first_item = 0, second_item = 0;
    auto first =
        std::make_unique<ZELDimensionSystemKRT>(nullptr, 1e-8, 1000, &first_item, ZEL_BUILT_IN_SOLVER);
    ZELDimensionSystemKRT second(nullptr, 1e-8, 1000, &second_item, ZEL_BUILT_IN_SOLVER);
    EXPECT_EQ(pSolver_application, &second_item);
    first->reset(0);
    EXPECT_EQ(pSolver_application, &first_item);
    second.is_solved_by();
    second.GetConstraintSolver();
    char buffer[] = "unchanged";
    for (auto inert :
         {&ZELDimensionSystemKRT::RKN_chirality_status_string,
          &ZELDimensionSystemKRT::RKN_dragging_option_string,
          &ZELDimensionSystemKRT::RKN_evaluation_type_string, &ZELDimensionSystemKRT::RKN_logical_string,
          &ZELDimensionSystemKRT::RKN_m_and_e_outcome_string, &ZELDimensionSystemKRT::RKN_solving_mode_string,
          &ZELDimensionSystemKRT::RKN_undo_mode_string, &ZELDimensionSystemKRT::Trace,
          &ZELDimensionSystemKRT::d_node_status_string, &ZELDimensionSystemKRT::g_node_status_string})
        (second.*inert)(1, buffer);
    EXPECT_STREQ(buffer, "unchanged");
    EXPECT_EQ(pSolver_application, &first_item);
    first.reset();
    EXPECT_EQ(pSolver_application, nullptr);
}

TEST(Facade, AnswersNullHandlesWithNothing) {
    host h("point a 0 0");
    ZELDimensionSystemKRT& model = h.solver();
    double matrix[3][3] = {{7}}, number = 7, point[2] = {7, 7};
    g_node* g = nullptr;
    void* item = &number;
    EXPECT_EQ(model.status(static_cast<g_node*>(nullptr)), G_UNKNOWN);
    EXPECT_EQ(model.status(static_cast<d_node*>(nullptr)), D_UNKNOWN);
    EXPECT_EQ(model.status(static_cast<e_node*>(nullptr)), D_UNKNOWN);
    EXPECT_EQ(model.underdefined_status(nullptr), 0);
    EXPECT_EQ(model.value(nullptr), 0.0);
    EXPECT_EQ(model.help_parameter(nullptr, nullptr), 0.0);
    EXPECT_EQ(model.application_pointer(static_cast<g_node*>(nullptr)), nullptr);
    EXPECT_EQ(model.transform(nullptr, matrix, &number, &number, &number), 0);
    EXPECT_EQ(model.get_d_of_g(nullptr, 1, nullptr, nullptr), 0);
    EXPECT_EQ(model.get_g_of_r(nullptr, &g, &item), 0);
    model.help_point(nullptr, nullptr, point);
    model.enquire_frustum_functions(nullptr);
    EXPECT_EQ(model.register_frustum_functions(nullptr), 0);
    EXPECT_EQ(model.last_evaluation_type(static_cast<g_node*>(nullptr)), RKN_NOT_EVAL);
    for (auto erase : {&ZELDimensionSystemKRT::fix, &ZELDimensionSystemKRT::freeze})
        (model.*erase)(static_cast<g_node*>(nullptr));
    model.erase(static_cast<g_node*>(nullptr));
    model.reset(static_cast<d_node*>(nullptr));
    model.changed(static_cast<g_node*>(nullptr), CHANGED_UNTIL_EVALUATE);
    EXPECT_EQ(number, 7);
    EXPECT_EQ(matrix[0][0], 7);
    EXPECT_EQ(point[0], 7);
    EXPECT_EQ(g, nullptr);
    EXPECT_EQ(h.evaluate(), RKN_FULL_EVAL);
}

TEST(Facade, NeverAsksTheHostToAbortUnlessTold) {
    static int asked;
    asked = 0;
    host h("point a 0 0 \n point b 4 0 \n fix a \n distance d a b 5");
    h.replace_callbacks([](RKN_frustum_functions& table) { table.abort = [] { return ++asked, 1; }; });
    EXPECT_EQ(h.evaluate(), RKN_FULL_EVAL);
    EXPECT_EQ(asked, 0);
    h.solver().set_option(RKN_OP_ABORT_ON);
    h.solver().changed(h.g("b"), CHANGED_UNTIL_EVALUATE);
    EXPECT_EQ(h.evaluate(), RKN_EVAL_ABORTED);
    EXPECT_GT(asked, 0);
}

TEST(Facade, ForwardersAnswerTheirDefaultsWhileNothingIsRegistered) {
    double point[2] = {7, 7};
    ZELSolverPlugCallBackBase::RKN_point_point(point, nullptr);
    EXPECT_EQ(point[0], 7);
    EXPECT_EQ(ZELSolverPlugCallBackBase::RKN_g_identify(nullptr), -1);
    EXPECT_EQ(ZELSolverPlugCallBackBase::RKN_dimension_type(nullptr), -1);
    EXPECT_EQ(ZELSolverPlugCallBackBase::RKN_equation_type(nullptr), -1);
    EXPECT_EQ(ZELSolverPlugCallBackBase::RKN_offset_orientation(nullptr, nullptr), -1);
    EXPECT_EQ(ZELSolverPlugCallBackBase::RKN_variable_dist_start_sign(nullptr), -1);
    EXPECT_EQ(ZELSolverPlugCallBackBase::RKN_circle_radius(nullptr), 0.0);
    EXPECT_EQ(ZELSolverPlugCallBackBase::RKN_parametric_regenerate_rc(nullptr), ZEL_FAILED);
    EXPECT_EQ(ZELDimensionSystemKRTPlug::evaluate(nullptr, 0, nullptr, RKN_STANDARD_SOLVE), RKN_NOT_EVAL);
    EXPECT_EQ(ZELDimensionSystemKRTPlug::get_connex_component(nullptr, 0, nullptr, some_collection(),
                                                              some_collection()),
              ZEL_FAILED);
    EXPECT_EQ(ZELDimensionSystemKRTPlug::value(nullptr, nullptr), 0.0);
}

} // namespace
} // namespace rkn::test
