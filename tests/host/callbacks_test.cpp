#include "host/context.h"
#include "host/routed_calls.h"
#include "support/host.h"

#include <gtest/gtest.h>

#include <cstring>

namespace rkn::test {
namespace {

TEST(Callbacks, AreHandedBackAsTheyWereRegistered) {
    host h;
    RKN_frustum_functions given{}, found;
    given.tangent_alignment = [](void*) { return RKN_TAN_ALIGNMENT_EQUAL; };
    EXPECT_EQ(h.solver().register_frustum_functions(&given), 1);
    EXPECT_EQ(h.solver().register_frustum_functions(nullptr), 0);
    h.solver().enquire_frustum_functions(&found);
    EXPECT_EQ(sizeof found, 87 * sizeof found.abort);
    EXPECT_EQ(std::memcmp(&given, &found, sizeof found), 0);
}

TEST(Callbacks, ThatAreMissingFallBackOrAreReported) {
    static std::vector<std::string> complaints;
    complaints.clear();
    engine_context context;
    context.frustum_functions.debug_message = [](RKN_debug_message_type, const char*, const char* detail) {
        complaints.push_back(detail);
    };
    const context_scope scope(context);

    EXPECT_EQ(frustum_tangent_alignment(nullptr), RKN_TAN_ALIGNMENT_FREE);
    EXPECT_EQ(frustum_circle_allow_inversion(nullptr), RKN_ALLOW_CIRCLE_INVERSION_DEFAULT);
    EXPECT_EQ(frustum_variable_dist_start_sign(nullptr), RKN_VDIST_KEEP);
    EXPECT_FALSE(frustum_ellipse_dimension_parameter(nullptr, nullptr));
    EXPECT_FALSE(frustum_equation_derivative_value(nullptr, nullptr, nullptr));
    EXPECT_TRUE(complaints.empty());

    EXPECT_EQ(frustum_line_point(nullptr), vec2{});
    EXPECT_FALSE(frustum_equation_residual(nullptr));
    EXPECT_FALSE(frustum_parametric_undo_regenerate(nullptr));
    EXPECT_EQ(complaints, (std::vector<std::string>{"RKN_line_point", "RKN_equation_residual",
                                                    "move and evaluate may fail.\n"}));
}

TEST(Callbacks, GiveTheLowerLimitFirst) {
    engine_context context;
    context.frustum_functions.parametric_limits = [](double* lower, double* upper, void*) {
        return *lower = 0, *upper = 5, 1;
    };
    const context_scope scope(context);
    EXPECT_EQ(routed_parametric_limits({})->lower, 0);
    EXPECT_EQ(routed_parametric_limits({})->upper, 5);
}

TEST(Callbacks, MayMakeAndSolveAnotherModel) {
    host outer(
        "point a 0 0 \n point b 4 0 \n point c 1 2 \n fix a b \n distance ac a c 3 \n distance bc b c 5");
    outer.replace_callbacks([](RKN_frustum_functions& table) {
        table.dimension_value = [](void* d) {
            host inner("point p 0 0 \n point q 1 0 \n fix p \n distance d p q 2 \n evaluate");
            return static_cast<item*>(d)->value * inner.at("q").x / 2;
        };
    });
    outer.evaluate();
    EXPECT_LT(distance(outer.at("c"), {0, 3}), 1e-9);
    EXPECT_EQ(outer.status("c"), "G_WELL_DEFINED");
}

} // namespace
} // namespace rkn::test
