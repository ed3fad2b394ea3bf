#include "host/context.h"
#include "host/journal/record.h"
#include "host/journal/registry.h"
#include "host/routed_calls.h"
#include "support/host.h"
#include "support/text_file.h"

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

// The numbers show in journals and dumps, so a call that is not journaled draws one all the same; a complaint
// about an empty slot is a call of its own.
TEST(Callbacks, EachDrawNumbersWhetherJournaledOrNot) {
    engine_context context;
    context.frustum_functions.point_point = [](double* point, void*) { point[0] = 3; };
    const context_scope scope(context);
    const auto numbers_drawn = [](auto call) {
        const unsigned before = journal_sequence;
        call();
        return journal_sequence - before;
    };
    EXPECT_EQ(numbers_drawn([] { EXPECT_EQ(frustum_point_point(nullptr).x, 3); }), 1u);
    EXPECT_EQ(numbers_drawn([] { frustum_tangent_alignment(nullptr); }), 1u);
    EXPECT_EQ(numbers_drawn([] { frustum_line_point(nullptr); }), 2u);
    EXPECT_EQ(numbers_drawn([] { frustum_parametric_undo_regenerate(nullptr); }), 2u);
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

// A context whose callbacks are journaled to a file of their own, outside any call on a model.
class JournaledCallbacks : public testing::Test {
protected:
    JournaledCallbacks() { open_journal_file(file.name(), context); }
    ~JournaledCallbacks() override { leave_journal_file(context); }

    const text_file file;
    engine_context context;
    RKN_frustum_functions& table = context.frustum_functions;
};

TEST_F(JournaledCallbacks, ShowOnlyWhatTheHostSaysItFilled) {
    static int items[3];
    table.parametric_limits = [](double*, double*, void*) { return 0; };
    table.dimension_point = [](double* point, void*, void* g) {
        point[0] = 1, point[1] = -2;
        return g == &items[1] ? 1 : 2;
    };
    table.directed_distance = [](void*, double*, void** line) {
        *line = &items[2];
        return RKN_PARALLEL_TO_LINE;
    };
    table.abort = [] { return 0; };
    {
        const context_scope scope(context);
        EXPECT_FALSE(frustum_parametric_limits(&items[0]));
        EXPECT_EQ(frustum_dimension_point(&items[0], &items[1]), (vec2{1, -2}));
        frustum_dimension_point(&items[0], &items[2]);
        EXPECT_EQ(frustum_directed_distance(&items[0]).type, RKN_PARALLEL_TO_LINE);
        EXPECT_FALSE(frustum_abort());
    }
    EXPECT_EQ(file.masked(), "N RKN_parametric_limits ( %P %P %P )\n"
                             "N RKN_parametric_limits ( %P %P %P ) : FALSE (T)\n"
                             "N RKN_dimension_point ( %P %P %P )\n"
                             "N RKN_dimension_point ( &( 1 -2 ) %P %P ) : TRUE (T)\n"
                             "N RKN_dimension_point ( %P %P %P )\n"
                             "N RKN_dimension_point ( &( 1 -2 ) %P %P ) : 2 (T)\n"
                             "N RKN_directed_distance ( %P %P %P )\n"
                             "N RKN_directed_distance ( %P %P &%P ) : RKN_PARALLEL_TO_LINE (T)\n"
                             "N RKN_abort ( )\n"
                             "N RKN_abort ( ) : FALSE (T)\n");
}

TEST_F(JournaledCallbacks, ReportAnEmptySlotAndMarkEveryDefault) {
    static std::vector<std::string> messages;
    messages.clear();
    table.debug_message = [](RKN_debug_message_type type, const char* text, const char* detail) {
        messages.push_back(std::to_string(type) + " " + text + " " + detail);
    };
    double matrix[3][3];
    {
        const context_scope scope(context);
        EXPECT_EQ(frustum_line_point(nullptr), vec2{});
        EXPECT_FALSE(frustum_ellipse_dimension_parameter(nullptr, nullptr));
        context.journal_frustum_calls = false;
        EXPECT_EQ(frustum_tangent_alignment(nullptr), RKN_TAN_ALIGNMENT_FREE);
        context.journal_frustum_calls = true;
        static double(*given)[3];
        given = matrix;
        table.transform = [](const double m[3][3], void*) { std::copy_n(&m[0][0], 9, &given[0][0]); };
        frustum_transform(transform(), nullptr);
    }
    EXPECT_EQ(messages, std::vector<std::string>{"0 unregistered frustum function RKN_line_point"});
    const double identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    EXPECT_TRUE(std::equal(&matrix[0][0], &matrix[0][0] + 9, &identity[0][0]));
    EXPECT_EQ(file.masked(),
              "N RKN_debug_message ( RKN_DEBUG_MESSAGE_UNREGISTERED_FRUSTUM_FUNCTION \"unregistered frustum "
              "function\" \"RKN_line_point\" )\n"
              "N RKN_debug_message ( RKN_DEBUG_MESSAGE_UNREGISTERED_FRUSTUM_FUNCTION \"unregistered frustum "
              "function\" \"RKN_line_point\" ) (T)\n"
              "N RKN_line_point ( %P NULL )\n"
              "N RKN_line_point ( &( 0 0 ) NULL ) (T)\n"
              "N RKN_ellipse_dimension_parameter ( NULL NULL %P )\n"
              "# No function registered - using default.\n"
              "N RKN_ellipse_dimension_parameter ( NULL NULL &0 ) : RKN_ELLIPSE_PARAMETER_VECTOR (T)\n"
              "N RKN_transform ( [ [ 1 0 0 ] [ -0 1 0 ] [ 0 0 1 ] ] NULL )\n"
              "N RKN_transform ( [ [ 1 0 0 ] [ -0 1 0 ] [ 0 0 1 ] ] NULL ) (T)\n");
}

} // namespace
} // namespace rkn::test
