/*
 * Exercises the solver's public calls directly, mostly on small sketches that the test host builds
 * from a text script and looks up by name. Results are read back through return codes, status
 * values, solved coordinates and the host's own records such as its erased flags. Within a test
 * the calls build on each other, since toggles, options and evaluations change the state that
 * later expectations read.
 */
#include "core/engine_core.h"
#include "support/host.h"
#include "support/near.h"

#include <gmock/gmock.h>

namespace rkn::test {
namespace {

TEST(Core, DerivesTheAngularResolutionOrFallsBack) {
    // The angle is linear / sqrt(linear² + size²): 1 and 2 give 1/√5, while 1e-6 and 100 give 1e-8
    // because the linear term vanishes beside the size. A quotient as small as 1e-22, or a NaN,
    // yields 1e-11 instead.
    const struct {
        double linear, size, angular;
    } cases[] = {{1e-6, 100, 1e-8}, {1, 2, 1 / std::sqrt(5.0)}, {1e-20, 100, 1e-11}, {NAN, 100, 1e-11}};
    for (const auto [linear, size, angular] : cases)
        EXPECT_DOUBLE_EQ(engine_core(linear, size, nullptr).context.resolutions.angular, angular);
}

TEST(Core, TogglesFixingAndFreezing) {
    host h("point a 0 0");
    // The comma expression toggles first and then reads the status. Every call acts on the same
    // point, so the expectations below depend on their order.
    const auto after = [&](void (ZELDimensionSystemKRT::*toggle)(g_node*)) {
        return (h.solver().*toggle)(h.g("a")), h.status("a");
    };
    EXPECT_EQ(after(&ZELDimensionSystemKRT::fix), "G_FIXED");
    EXPECT_EQ(after(&ZELDimensionSystemKRT::fix), "G_UNKNOWN");
    EXPECT_EQ(after(&ZELDimensionSystemKRT::freeze), "G_FROZEN");
    // Fixing a frozen point makes it fixed rather than clearing it to unknown.
    EXPECT_EQ(after(&ZELDimensionSystemKRT::fix), "G_FIXED");
}

TEST(Core, ConvertsStatusesForOlderHosts) {
    // No position for c exists: a and b are fixed 4 apart, but the two distances to c reach only 1
    // + 1 = 2.
    host h("point a 0 0 \n point b 4 0 \n point c 1 2 \n fix a b \n distance ab a b 4 \n distance ac a c 1 "
           "\n distance bc b c 1 \n evaluate");
    EXPECT_EQ(h.status("ab"), "D_BETWEEN_FIXED");
    // The option alters the reported status without another evaluation.
    h.solver().set_option(RKN_OP_STATUS_410);
    EXPECT_EQ(h.status("ab"), "D_NOT_CHANGED");
    EXPECT_THAT(h.status("c"), testing::StartsWith("G_NOT_CONSISTENT_"));
    h.solver().set_option(RKN_OP_STATUS_400);
    EXPECT_EQ(h.status("c"), "G_NOT_CONSISTENT");
}

TEST(Core, TogglesTermsAndTiesOneVariableToADimension) {
    host h("point a 0 0 \n point b 1 0 \n distance d a b 1 \n variable v of d");
    e_node* equation = h.add_relation("e", {}, {.residual = [] { return 0.0; }}).as<e_node>();
    EXPECT_EQ(h.solver().add_g_to_e(&h["a"], equation, h.g("a")), 1);
    EXPECT_EQ(h.solver().get_g_of_e(equation, 0, nullptr, nullptr), 1);
    // Adding the same node again removes it, so the return value is 0 and the count drops back to
    // 0.
    EXPECT_EQ(h.solver().add_g_to_e(&h["a"], equation, h.g("a")), 0);
    EXPECT_EQ(h.solver().get_g_of_e(equation, 0, nullptr, nullptr), 0);
    // The dimension already has a variable, so that one is returned instead of a second being
    // made.
    EXPECT_EQ(h.solver().add_v(nullptr, h.d("d")), h["v"].as<v_node>());
}

TEST(Core, ListsAFixedLineOnceThoughSeveralPartitionsShareIt) {
    host h("line l 0 0 1 0 \n fix l \n point a 1 1 \n point b 2 1 \n coincident ka a l \n coincident kb b l "
           "\n evaluate");
    // Room is given for two of the three nodes. The return value is still the full count, and the
    // untouched third slot shows that writing stops at the given capacity.
    void* items[3] = {};
    EXPECT_EQ(h.solver().list_g_nodes(2, nullptr, items), 3);
    EXPECT_EQ(items[2], nullptr);
    EXPECT_EQ(h.solver().get_d_of_g(h.g("l"), 0, nullptr, nullptr), 2);
    EXPECT_EQ(h.solver().get_g_of_g(h.g("l"), 0, nullptr, nullptr), 2);
    for (const char* constraint : {"ka", "kb"}) {
        g_node* ends[2];
        ASSERT_EQ(h.solver().get_g_of_d(h.d(constraint), 2, ends, nullptr), 2);
        EXPECT_THAT(ends, testing::Contains(h.g("l")));
    }
    // Erasing the line takes both coincidences that refer to it along.
    h.run("erase l");
    EXPECT_EQ(h.solver().list_d_nodes(0, nullptr, nullptr, nullptr), 0);
    EXPECT_TRUE(h["ka"].erased && h["kb"].erased);
}

TEST(Core, AnswersNullHandlesAndArrays) {
    host h("point a 0 0");
    ZELDimensionSystemKRT& solver = h.solver();
    // A typed null is needed because calls such as status are overloaded for several node types.
    g_node* const none = nullptr;
    EXPECT_EQ(solver.last_evaluation_type(), RKN_NOT_EVAL);
    solver.erase(none);
    solver.fix(none);
    EXPECT_EQ(solver.status(none), G_UNKNOWN);
    EXPECT_EQ(solver.value(nullptr), 0);
    EXPECT_EQ(solver.get_d_of_g(none, 0, nullptr, nullptr), 0);
    EXPECT_EQ(solver.add_d(&h, h.g("a"), none), nullptr);
    EXPECT_EQ(solver.check(RKN_DISTANCE, none, h.g("a"), none, none), RKN_CHECK_NOT_POSSIBLE);
    EXPECT_EQ(solver.evaluate(3, nullptr, RKN_STANDARD_SOLVE), RKN_FULL_EVAL);

    g_node* nodes[] = {none, h.g("a")};
    double step[3][3] = {{1, 0, 2}, {0, 1, 0}, {0, 0, 1}};
    // The null matrix pairs with the null node, and step moves a by 2 along x, from (0, 0) to (2,
    // 0).
    double(*matrices[])[3] = {nullptr, step};
    solver.dynamic_evaluate(2, nodes, matrices, nullptr, nullptr, nullptr, RKN_DRAG_POSSIBLE,
                            RKN_STANDARD_SOLVE);
    EXPECT_EQ(h.at("a"), (vec2{2, 0}));
}

TEST(Core, RefusesConditionNodesWithoutTheirCount) {
    host h("point a 0 0");
    g_node* nodes[] = {h.g("a")};
    RKN_bs_data data{};
    // The mask announces the node array but not its count, so interp_n must not be relied on: it
    // claims a million entries where the array holds one.
    data.mask = RKN_BS_INTERP_G_NODES;
    data.interp_n = 1000000;
    data.interp_g_nodes = nodes;
    RKN_bs_status status{};
    EXPECT_EQ(h.solver().add_spline_g(&h, &data, &status), nullptr);
    EXPECT_EQ(status, RKN_STATUS_BS_BAD_DATA);
    EXPECT_EQ(data.error_mask, RKN_BS_INTERP_N);
}

TEST(Check, KnowsWhatTheClassesAlreadySay) {
    host h("line a 0 0 1 0 \n line b 0 1 1 0 \n line c 0 0 0 1 \n parallel ab a b \n perpendicular bc b c \n "
           "circle o 5 5 1");
    const auto check = [&](RKN_d_type type, const char* first, const char* second) {
        return h.solver().check(type, h.g(first), h.g(second), nullptr, nullptr);
    };
    EXPECT_EQ(check(RKN_PARALLEL, "a", "b"), RKN_CHECK_NOT_EVALUATED);
    h.evaluate();
    EXPECT_EQ(check(RKN_PARALLEL, "a", "b"), RKN_CHECK_NOT_POSSIBLE);
    // No constraint joins a and c directly; their relation follows from a parallel to b and b
    // perpendicular to c. Being perpendicular, they cannot take a distance either.
    EXPECT_EQ(check(RKN_PERPENDICULAR, "a", "c"), RKN_CHECK_NOT_POSSIBLE);
    EXPECT_EQ(check(RKN_DISTANCE, "a", "c"), RKN_CHECK_NOT_POSSIBLE);
    EXPECT_EQ(check(RKN_TANGENT, "a", "o"), RKN_CHECK_UNKNOWN);
}

// A host may call the library from within a callback, on the same model or another.
TEST(Core, CallsNestedInACallbackLeaveTheOuterCallIntact) {
    // Static because the callback is a plain function pointer and cannot capture locals.
    static int nested;
    static host* self;
    host outer(
        "point a 0 0 \n point b 4 0 \n fix a b \n point c 1 2 \n distance ac a c 3 \n distance bc b c 5");
    outer.replace_callbacks([](RKN_frustum_functions& f) {
        f.g_status = [](g_node_status, g_node_status, void*) {
            // Only the first status change runs the nested work; later ones just raise the
            // counter.
            if (nested++ > 0) return;
            host inner("point p 0 0 \n point q 1 1 \n fix p \n distance d p q 2 \n evaluate");
            EXPECT_NEAR(distance(inner.at("p"), inner.at("q")), 2, 1e-9);
            EXPECT_EQ(self->solver().get_d_of_g(self->g("c"), 0, nullptr, nullptr), 2);
        };
    });
    // Both must be set before evaluating, as the callback reads them during that call.
    nested = 0, self = &outer;
    EXPECT_EQ(outer.evaluate(), RKN_FULL_EVAL);
    EXPECT_GE(nested, 1);
    // (0, 3) is 3 from a and 5 from b at (4, 0), a 3-4-5 triangle on the side where c started.
    EXPECT_TRUE(lies_at(outer.at("c"), {0, 3}));
    EXPECT_EQ(outer.solver().status(outer.g("c")), G_WELL_DEFINED);
    EXPECT_EQ(outer.solver().status(outer.d("bc")), D_SOLVED);
}

} // namespace
} // namespace rkn::test
