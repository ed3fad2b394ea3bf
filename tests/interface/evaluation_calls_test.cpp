#include "support/host.h"
#include "support/install_extension.h"
#include "support/near.h"
#include "support/text_file.h"

#include <gmock/gmock.h>

namespace rkn::test {
namespace {

// Takes over the evaluations while it is active, and moves nothing.
class taking_extension : public idle_extension {
public:
    bool is_active() override { return active; }
    RKN_evaluation_type evaluate(int, g_node**, RKN_solving_mode) override {
        ++evaluations;
        return RKN_FULLY_INCREMENTAL_EVAL;
    }
    RKN_m_and_e_outcome move_and_evaluate(int, g_node**, double (**)[3], double*, double*,
                                          RKN_solving_mode) override {
        ++evaluations;
        return RKN_M_AND_E_ABORTED;
    }

    bool active = true;
    int evaluations = 0;
};

TEST(EvaluationCalls, GoToAnExtensionThatTakesThemOverAndAreJournaledAlike) {
    taking_extension taker;
    host h;
    install_extension(h, taker);
    h.run("point a 0 0 \n point b 4 0 \n fix a \n distance d a b 5");
    const text_file file;
    h.solver().journal_by_name(file.name(), RKN_JOU_OPT_ON | RKN_JOU_OPT_FRU_OFF, 0);

    EXPECT_EQ(h.evaluate(), RKN_FULLY_INCREMENTAL_EVAL);
    EXPECT_EQ(h.solver().move_and_evaluate(0, nullptr, nullptr, nullptr, nullptr, RKN_STANDARD_SOLVE),
              RKN_M_AND_E_ABORTED);
    EXPECT_EQ(taker.evaluations, 2);
    EXPECT_TRUE(lies_at(h.at("b"), {4, 0}));

    taker.active = false;
    EXPECT_EQ(h.evaluate(), RKN_FULL_EVAL);
    EXPECT_EQ(taker.evaluations, 2);
    EXPECT_NEAR(length(h.at("b")), 5, 1e-9);
    EXPECT_THAT(
        file.masked(),
        testing::HasSubstr("\nN %P -> RKN_evaluate ( 0 NULL RKN_STANDARD_SOLVE )\nN %P -> RKN_evaluate ( "
                           "0 NULL RKN_STANDARD_SOLVE ) : RKN_FULLY_INCREMENTAL_EVAL (T)\n"));
}

} // namespace
} // namespace rkn::test
