// The frame that the host's evaluations and automatic operations share.
#include "core/engine_core.h"
#include "foundation/traversal_mark.h"
#include "support/engine_of.h"
#include "support/host.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace rkn::test {
namespace {

// A mark that a walk kept by mistake is free again once a host's call starts, but not when a callback of
// another call makes that call: the walks of the outer call still hold their marks.
TEST(EvaluationCall, StartsWithEveryTraversalMarkFreeUnlessACallbackMadeIt) {
    host h("point a 0 0 \n point b 3 4 \n fix a \n distance d a b 5 \n evaluate");
    ZELDimensionSystemKRT& model = h.solver();
    g_node* b = h.g("b");
    double shift[3][3] = {{1, 0, 1}, {0, 1, 0}, {0, 0, 1}};
    double(*matrices[1])[3] = {shift};
    int counts[3];
    const struct {
        const char* name;
        std::function<void()> call;
    } calls[] = {
        {"evaluate", [&] { model.evaluate(0, nullptr, RKN_STANDARD_SOLVE); }},
        {"re_evaluate", [&] { model.re_evaluate(0, nullptr, 1, RKN_STANDARD_SOLVE); }},
        {"old_re_evaluate", [&] { model.old_re_evaluate(0, nullptr, 1, RKN_STANDARD_SOLVE); }},
        {"dynamic_evaluate",
         [&] {
             model.dynamic_evaluate(1, &b, matrices, nullptr, nullptr, nullptr, RKN_DRAG_POSSIBLE,
                                    RKN_STANDARD_SOLVE);
         }},
        {"old_transform_and_evaluate",
         [&] {
             model.old_transform_and_evaluate(1, &b, shift, nullptr, RKN_DRAG_POSSIBLE, nullptr,
                                              RKN_STANDARD_SOLVE);
         }},
        {"move_and_evaluate",
         [&] { model.move_and_evaluate(1, &b, matrices, nullptr, nullptr, RKN_STANDARD_SOLVE); }},
        {"constraint_balance", [&] { model.constraint_balance(&counts[0], &counts[1], &counts[2]); }},
        {"autodimension", [&] { model.autodimension(); }},
    };
    for (const auto& [name, call] : calls) {
        for (const bool nested : {true, false}) {
            SCOPED_TRACE(std::string(name) + (nested ? " from within a call" : " on its own"));
            const std::uint64_t outside = held_mark_bits;
            std::optional<traversal_mark> kept;
            kept.emplace();
            const std::uint64_t kept_bits = held_mark_bits;
            {
                std::optional<call_scope> outer;
                if (nested) outer.emplace(core_of(*b));
                call();
            }
            EXPECT_EQ(held_mark_bits, nested ? kept_bits : 0u);
            kept.reset();
            EXPECT_EQ(held_mark_bits, outside);
        }
    }
}

} // namespace
} // namespace rkn::test
