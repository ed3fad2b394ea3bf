#include "support/host.h"
#include "support/text_file.h"

#include <gmock/gmock.h>

#include <cstdlib>

namespace rkn::test {
namespace {

using testing::HasSubstr;
using testing::Not;

// Each run of whole lines is found somewhere in the text.
void expect_runs(const std::string& text, std::initializer_list<const char*> runs) {
    for (const char* run : runs) EXPECT_THAT(text, HasSubstr(run));
}

TEST(Journal, OpensWithTheStateOfTheModel) {
    const text_file file;
    host h("point a 0 0");
    h.solver().set_option(RKN_OP_CHAIN_SOLVING_ON);
    h.solver().set_option(RKN_OP_STATUS_410);
    ASSERT_EQ(h.solver().journal(file.name()), 1);
    EXPECT_EQ(h.solver().journal(nullptr), 0);

    const std::string text = file.masked();
    EXPECT_THAT(text, testing::StartsWith("# RKN journal file."));
    expect_runs(
        text, {"\n# RKN2 version 50.3.18\n", "\n# CPU Frequency is 0.00\n",
               "\nN %P -> RKN_dimension_system ( 1e-08 999.99999999999989 %P )\n",
               "\n# The initial state of this RKN is non-empty.\n# Number of geometry nodes: 1\n",
               "\nN %P -> RKN_register_frustum_functions0 ( &{ { \"g_identify\" %P } { \"point_point\" %P }",
               " { \"abort\" NULL } ",
               "\nN %P -> RKN_set_option ( RKN_OP_STATUS_410 ) (T)\nN %P -> RKN_set_option ( "
               "RKN_OP_CHAIN_SOLVING_ON )\n"});
    EXPECT_THAT(text, testing::EndsWith("\nN %P -> RKN_journal ( )\nN %P -> RKN_journal ( ) : FALSE (T)\n"));
    EXPECT_THAT(file.raw(), Not(testing::ContainsRegex("\n[^#\n][^\n]{80}")));
}

TEST(Journal, ShowsEachFormOfValue) {
    const text_file file;
    host h;
    h.solver().journal(file.name());
    h.run("point a 1.5 -2 \n point b 4.5 -2 \n fix a \n distance d a b 5 \n evaluate");
    g_node* found[1];
    int freedoms = 0;
    h.solver().list_g_nodes(1, found, nullptr);
    h.solver().constraint_balance(&freedoms, nullptr, nullptr);
    h.solver().evaluate(2, nullptr, RKN_STANDARD_SOLVE);
    h.solver().set_option(static_cast<RKN_option>(99));
    h.solver().reset(7);
    h.solver().debug_xmit("/no\"such/file", 0);

    const std::string text = file.masked();
    expect_runs(
        text,
        {"\nN %P -> RKN_add_g ( %P )\n    N RKN_g_identify ( %P )\n    N RKN_g_identify ( %P ) : RKN_POINT "
         "(T)\n",
         "\n    N RKN_point_point ( %P %P )\n    N RKN_point_point ( &( 1.5 -2 ) %P ) (T)\n",
         "\n    N RKN_dimension_rigid ( %P )\n    # No function registered - using default.\n",
         "\n    N RKN_transform ( [ [ 1 0 2 ] [ -0 1 0 ] [ 0 0 1 ] ] %P )\n",
         "\nN %P -> RKN_evaluate ( 0 NULL RKN_STANDARD_SOLVE ) : RKN_FULL_EVAL (T)\n",
         "\nN %P -> RKN_list_g_nodes ( 1 %P NULL )\nN %P -> RKN_list_g_nodes ( 1 [ %P ] NULL ) : 2 (T)\n",
         "\nN %P -> RKN_constraint_balance ( &2 NULL NULL ) : RKN_CONSBAL_SUCCEEDED (T)\n",
         "\nN %P -> RKN_evaluate ( 2 ERROR-> NULL RKN_STANDARD_SOLVE )\n",
         "\nN %P -> RKN_set_option ( ERROR-> 99 )\n", "\nN %P -> RKN_reset ( 7 )\n",
         "\nN %P -> RKN_debug_xmit ( \"/no\\\"such/file\" 0 ) : FALSE (T)\n"});
}

TEST(Journal, ShowsASplineRecordAndOnlyTheOutputsThatWereWritten) {
    const text_file file;
    host h("point a 0 0 \n point b 2 0");
    h.solver().journal_by_name(file.name(), RKN_JOU_OPT_ON | RKN_JOU_OPT_FRU_OFF, 0);
    h.run("spline s 1 a b");
    double values[2];
    h.solver().spline_evaluator(h.g("s"), 0.5, 0, RKN_DS_LOWER, values);
    h.solver().spline_evaluator(h.g("a"), 0.5, 0, RKN_DS_LOWER, values);

    const std::string text = file.masked();
    EXPECT_THAT(
        text,
        HasSubstr(
            " RKN_BS_CP_N | RKN_BS_CP_G_NODES ] [ ] RKN_BS_RIGIDITY_FLEXIBLE RKN_BS_PERIODICITY_NON_PER "
            "RKN_BS_RATIONALITY_NON_RAT 1 [ 0 0 1 1 ] 2 [ %P %P ] ) NULL ) : %P (T)\n"));
    EXPECT_THAT(text, HasSubstr("( %P 0.5 0 RKN_DS_LOWER [ 1 0 ] ) : RKN_BS_STATUS_OK (T)\n"));
    EXPECT_THAT(text, HasSubstr("( %P 0.5 0 RKN_DS_LOWER %P ) : RKN_BS_STATUS_NOT_A_SPLINE (T)\n"));
    EXPECT_THAT(text, Not(HasSubstr("\n    N ")));
}

TEST(Journal, OutlastsAnotherModelsFailureToOpenOne) {
    const text_file file;
    host first, second;
    first.solver().journal(file.name());
    EXPECT_EQ(second.solver().journal("/no/such/folder/journal"), 0);
    first.solver().reset(0);
    second.solver().reset(1);
    EXPECT_THAT(file.masked(),
                testing::AllOf(HasSubstr("RKN_reset ( FALSE )"), Not(HasSubstr("RKN_reset ( TRUE )"))));
}

TEST(Journal, MayBeClosedFromInsideACallback) {
    const text_file file;
    host h;
    h.replace_callbacks([](RKN_frustum_functions& table) {
        table.g_identify = [](void* g) {
            return static_cast<item*>(g)->owner->solver().journal(nullptr), RKN_POINT;
        };
    });
    h.solver().journal(file.name());
    h.run("point a 0 0");
    EXPECT_THAT(file.masked(), testing::EndsWith("\n        N %P -> RKN_journal ( ) : FALSE (T)\n"));
}

TEST(Journal, EmbedsDumpsAroundAnEvaluation) {
    const text_file file;
    host h("point a 0 0");
    EXPECT_EQ(h.solver().journal_by_name(file.name(), RKN_JOU_OPT_XMIT_INC | RKN_JOU_OPT_XMIT_START, 0), 1);
    h.run("evaluate \n re_evaluate");
    std::remove("rkn_temp.xmt");

    const std::string text = file.masked();
    EXPECT_THAT(text, HasSubstr("[ RKN_JOU_OPT_ON | RKN_JOU_OPT_XMIT | RKN_JOU_OPT_XMIT_INC | "
                                "RKN_JOU_OPT_XMIT_START ] 0 ) : TRUE"));
    for (const char* label : {"start_journal", "start_eval", "end_eval", "start_re_eval", "end_re_eval"})
        EXPECT_THAT(text, testing::ContainsRegex(std::string("\n\n#XMIT START ") + label +
                                                 "_[0-9]+\n# RKN debug transmit file\n"));
    EXPECT_THAT(text, HasSubstr("# end of data\n#XMIT END\n\n"));
}

TEST(Journal, NamesNoApplicationAndLeavesOutTheProcessorWhenTold) {
    for (const char* switch_value : {"1", "0", "no"}) {
        const text_file file;
        setenv("RKN_NO_PROCID", switch_value, 1);
        {
            ZELDimensionSystemKRT model(nullptr, 1e-8, 1000, nullptr, ZEL_BUILT_IN_SOLVER);
            model.journal(file.name());
        }
        unsetenv("RKN_NO_PROCID");
        const std::string text = file.masked();
        EXPECT_THAT(text,
                    HasSubstr("\nN %P -> RKN_dimension_system ( 1e-08 999.99999999999989 NULL ) (T)\n"));
        EXPECT_EQ(text.find("\n# CPU Vendor is\n# CPU Brand is\n# CPU Frequency is 0.00\n# CPU Class is "
                            "Unknown\n# CPU FPU is None\n# Platform is ") != std::string::npos,
                  switch_value[0] != '1')
            << switch_value;
        EXPECT_THAT(text, Not(HasSubstr("non-empty")));
    }
}

TEST(Journal, ShowsOnlyTheEntriesThatAnEnquiryFilled) {
    const text_file file;
    host h("point a 0 0 \n point b 3 0 \n point c 0 4 \n point d 1 1 \n point e 2 2 \n distance ab a b 3 \n "
           "distance ac a c 4");
    h.solver().journal_by_name(file.name(), RKN_JOU_OPT_ON | RKN_JOU_OPT_FRU_OFF, 0);
    g_node* nodes[2];
    void* items[2];
    EXPECT_EQ(h.solver().get_d_of_g(h.g("a"), 0, nullptr, nullptr), 2);
    EXPECT_EQ(h.solver().list_g_nodes(2, nodes, items), 5);
    EXPECT_EQ(h.solver().get_s_of_g(h.g("a"), nullptr, items), 0);
    double matrix[3][3];
    h.solver().transform(h.g("b"), matrix, nullptr, nullptr, nullptr);

    const std::string text = file.masked();
    expect_runs(text, {"\nN %P -> RKN_get_d_of_g ( %P 0 NULL NULL ) : 2 (T)\n",
                       "\nN %P -> RKN_list_g_nodes ( 2 [ %P %P ] [ %P %P ] ) : 5 (T)\n",
                       "\nN %P -> RKN_get_s_of_g ( %P NULL [ ] ) : 0 (T)\n",
                       "\nN %P -> RKN_enquire_transform ( %P [ [ 1 0 0 ] [ -0 1 0 ] [ 0 0 1 ] ] NULL "
                       "NULL ) : 0 (T)\n"});
}

TEST(Journal, ShowsARefusedNodeAndAnUnknownLongevity) {
    const text_file file;
    host h("point a 0 0 \n point b 3 0 \n distance ab a b 3");
    h.solver().journal_by_name(file.name(), RKN_JOU_OPT_ON | RKN_JOU_OPT_FRU_OFF, 0);
    EXPECT_EQ(h.solver().add_d(h.g("b"), h.g("a"), static_cast<g_node*>(nullptr)), nullptr);
    h.solver().changed(h.d("ab"), CHANGED_UNTIL_EVALUATE);
    h.solver().changed(h.d("ab"), static_cast<RKN_changed_longevity>(4));

    const std::string text = file.masked();
    expect_runs(text, {"\nN %P -> RKN_add_d ( %P %P NULL ) : NULL (T)\n",
                       "\nN %P -> RKN_changed_d ( %P CHANGED_UNTIL_EVALUATE ) (T)\n",
                       "\nN %P -> RKN_changed_d ( %P ERROR-> 4 ) (T)\n"});
}

} // namespace
} // namespace rkn::test
