/*
 * Checks how the engine calls out to its host: which callbacks may be missing, how the calls are
 * numbered and journaled, and who decides when an extension is present too. The wrappers under
 * test take no context argument. They work on the engine_context that a context_scope has put in
 * force, so a test sets up the table, the journal or the extension there and calls within such a
 * scope. The callbacks are plain function pointers, so the lambdas capture nothing, and what they
 * share with a test is static or global.
 */
#include "host/context.h"
#include "host/journal/record.h"
#include "host/journal/registry.h"
#include "host/routed_calls.h"
#include "support/host.h"
#include "support/idle_extension.h"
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
    // A null table is refused with 0 and leaves the earlier registration in place, as the
    // comparison below still finds the given one.
    EXPECT_EQ(h.solver().register_frustum_functions(nullptr), 0);
    h.solver().enquire_frustum_functions(&found);
    // With exactly 87 slots of pointer size the table has no padding, so comparing its bytes
    // compares its slots. A member of another size would break that.
    EXPECT_EQ(sizeof found, 87 * sizeof found.abort);
    EXPECT_EQ(std::memcmp(&given, &found, sizeof found), 0);
}

TEST(Callbacks, ThatAreMissingFallBackOrAreReported) {
    // Static, so that the lambda can reach it without a capture. It then outlives the test and has
    // to be cleared in case the test runs again in the same process.
    static std::vector<std::string> complaints;
    complaints.clear();
    engine_context context;
    context.frustum_functions.debug_message = [](RKN_debug_message_type, const char*, const char* detail) {
        complaints.push_back(detail);
    };
    const context_scope scope(context);

    // These five have a default to fall back on, so an empty slot is a legitimate choice of the
    // host and raises no complaint.
    EXPECT_EQ(frustum_tangent_alignment(nullptr), RKN_TAN_ALIGNMENT_FREE);
    EXPECT_EQ(frustum_circle_allow_inversion(nullptr), RKN_ALLOW_CIRCLE_INVERSION_DEFAULT);
    EXPECT_EQ(frustum_variable_dist_start_sign(nullptr), RKN_VDIST_KEEP);
    EXPECT_FALSE(frustum_ellipse_dimension_parameter(nullptr, nullptr));
    EXPECT_FALSE(frustum_equation_derivative_value(nullptr, nullptr, nullptr));
    EXPECT_TRUE(complaints.empty());

    // These three report their empty slot through debug_message and still return a value: a zero
    // vector or false.
    EXPECT_EQ(frustum_line_point(nullptr), vec2{});
    EXPECT_FALSE(frustum_equation_residual(nullptr));
    EXPECT_FALSE(frustum_parametric_undo_regenerate(nullptr));
    // The detail is the name of the callback for the first two, but a sentence on the consequence
    // for the third.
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
        // The counter is shared beyond this test, so only the difference across a call is
        // compared.
        const unsigned before = journal_sequence;
        call();
        return journal_sequence - before;
    };
    EXPECT_EQ(numbers_drawn([] { EXPECT_EQ(frustum_point_point(nullptr).x, 3); }), 1u);
    EXPECT_EQ(numbers_drawn([] { frustum_tangent_alignment(nullptr); }), 1u);
    // One number goes to the complaint and one to the call itself, although debug_message is an
    // empty slot here as well.
    EXPECT_EQ(numbers_drawn([] { frustum_line_point(nullptr); }), 2u);
    EXPECT_EQ(numbers_drawn([] { frustum_parametric_undo_regenerate(nullptr); }), 2u);
}

TEST(Callbacks, GiveTheLowerLimitFirst) {
    engine_context context;
    context.frustum_functions.parametric_limits = [](double* lower, double* upper, void*) {
        // The comma operators store both limits and then return 1, which says that there are
        // limits. A return of 0 would give an empty result, and the dereferences below would have
        // nothing to read.
        return *lower = 0, *upper = 5, 1;
    };
    const context_scope scope(context);
    EXPECT_EQ(routed_parametric_limits({})->lower, 0);
    EXPECT_EQ(routed_parametric_limits({})->upper, 5);
}

// The inner model is made and solved while the outer evaluation waits for a dimension's value, so
// the outer one must find its own state again afterwards.
TEST(Callbacks, MayMakeAndSolveAnotherModel) {
    host outer(
        "point a 0 0 \n point b 4 0 \n point c 1 2 \n fix a b \n distance ac a c 3 \n distance bc b c 5");
    outer.replace_callbacks([](RKN_frustum_functions& table) {
        table.dimension_value = [](void* d) {
            host inner("point p 0 0 \n point q 1 0 \n fix p \n distance d p q 2 \n evaluate");
            // A solved inner model has q at x = 2, so the factor is 2 / 2 = 1 and the value stays
            // as it was. Were q left at x = 1, the outer distances would be halved. With 3 and 5
            // over a base of 4, c lies at the right angle above a, at (0, 3).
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
    // The body of a destructor runs before the members are destroyed, so the journal is left while
    // both the file and the context still exist.
    ~JournaledCallbacks() override { leave_journal_file(context); }

    const text_file file;
    engine_context context;
    RKN_frustum_functions& table = context.frustum_functions;
};

TEST_F(JournaledCallbacks, ShowOnlyWhatTheHostSaysItFilled) {
    static int items[3];
    // Returning 0 says that no limits were written, so the second journal line still shows bare
    // pointers where the limits would be.
    table.parametric_limits = [](double*, double*, void*) { return 0; };
    table.dimension_point = [](double* point, void*, void* g) {
        point[0] = 1, point[1] = -2;
        // Both answers count as filled, so the point is shown each time. The journal writes 1 as
        // TRUE and 2 as a number.
        return g == &items[1] ? 1 : 2;
    };
    // Only the line is filled in. The journal shows it as &%P and leaves the distance, which was
    // not written, as a bare pointer.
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
        // With the flag off, the call leaves no line at all, not even the remark on using a
        // default, so the expected text passes from the ellipse straight to the transform.
        context.journal_frustum_calls = false;
        EXPECT_EQ(frustum_tangent_alignment(nullptr), RKN_TAN_ALIGNMENT_FREE);
        context.journal_frustum_calls = true;
        static double(*given)[3];
        // Assigned apart from the declaration, because a static is initialised only once while
        // matrix is a new local in each run.
        given = matrix;
        table.transform = [](const double m[3][3], void*) { std::copy_n(&m[0][0], 9, &given[0][0]); };
        frustum_transform(transform(), nullptr);
    }
    EXPECT_EQ(messages, std::vector<std::string>{"0 unregistered frustum function RKN_line_point"});
    // The comparison is by value, under which -0 equals 0. The journal keeps the sign, hence the
    // -0 in its second row.
    const double identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    EXPECT_TRUE(std::equal(&matrix[0][0], &matrix[0][0] + 9, &identity[0][0]));
    // The complaint is a journaled call of its own, and it stands ahead of both lines of the call
    // that raised it.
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

namespace rkn::test {
namespace {

int host_questions = 0;

// Answers each question about a geometry with what it is told to.
class switching_extension : public idle_extension {
public:
    // A plain int, so that one number can answer all four questions and can also lie outside what
    // a question knows, as 3 does.
    int answer = 0;

    RKN_allow_zero_radius circle_allow_zero_radius(void*) override {
        return static_cast<RKN_allow_zero_radius>(answer);
    }
    RKN_allow_circle_inversion circle_allow_inversion(void*) override {
        return static_cast<RKN_allow_circle_inversion>(answer);
    }
    RKN_transform_bias g_transform_bias(void*) override { return static_cast<RKN_transform_bias>(answer); }
    int resolve_zero_diamond(void*, void*, void*, void*, RKN_diamond_type) override { return answer; }
};

// The extension's answer about a geometry it has a handle for is final when it says on or off (for the bias,
// change or keep; for a zero diamond, lines or points); otherwise the host decides, and a geometry that the
// host does not know gets the default.
TEST(Callbacks, TheExtensionSettlesWhatItAnswersForItsOwnGeometry) {
    engine_context context;
    context.frustum_functions.circle_allow_zero_radius = [](void*) {
        ++host_questions;
        return RKN_ALLOW_ZERO_RADIUS_OFF;
    };
    context.frustum_functions.circle_allow_inversion = [](void*) {
        ++host_questions;
        return RKN_ALLOW_CIRCLE_INVERSION_OFF;
    };
    context.frustum_functions.g_transform_bias = [](void*, double*) {
        ++host_questions;
        return RKN_TRANSFORM_BIAS_CHANGE;
    };
    context.frustum_functions.resolve_zero_diamond = [](void*, void*, void*, void*, RKN_diamond_type) {
        ++host_questions;
        return RKN_ZD_POINTS;
    };
    switching_extension own;
    context.extension = &own;
    const context_scope scope(context);

    int host_item = 0, handle = 0;
    // The addresses serve only as handles that are not null. The three stand for a geometry known
    // to both sides, to the extension alone and to the host alone.
    const item_ref shared{&host_item, &handle}, extension_only{nullptr, &handle, true}, host_only{&host_item};
    const struct {
        int answer;
        item_ref g;
        int zero_radius, inversion, bias, diamond;
        // Here settled concerns the two circle questions only, while host_asked is true if any of
        // the four reached the host. In the first row the circles are settled by 0, yet the bias
        // still goes to the host. The diamond columns are one above the extension's answer: 0
        // gives 1 and 1 gives 2, while 2 is passed on to the host, or gives the default 0 where
        // there is no host.
        bool settled, host_asked;
    } cases[] = {
        {0, shared, 0, 0, 1, 1, true, true}, // to the bias, 0 is no answer
        {1, shared, 1, 1, 1, 2, true, false},
        {2, shared, 1, 1, 2, 2, false, true}, // neither on nor off
        {2, extension_only, 2, 2, 2, 0, true, false},
        {3, extension_only, 2, 2, 0, 0, true, false},
        {1, host_only, 1, 1, 1, 2, false, true}, // the extension has no handle to be asked with
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.answer) + (c.g.host ? " host" : "") +
                     (c.g.extension ? " extension" : ""));
        own.answer = c.answer;
        host_questions = 0;
        EXPECT_EQ(routed_circle_allow_zero_radius(c.g), c.zero_radius);
        EXPECT_EQ(routed_circle_allow_inversion(c.g), c.inversion);
        EXPECT_EQ(routed_g_transform_bias(c.g).kind, c.bias);
        EXPECT_EQ(routed_resolve_zero_diamond(c.g, c.g, c.g, c.g, RKN_ZD_DEFAULT), c.diamond);
        // Read before the two checks below, so that the count covers the four routed questions
        // alone.
        EXPECT_EQ(host_questions > 0, c.host_asked);
        EXPECT_EQ(circle_allow_zero_radius_is_settled(c.g), c.settled);
        EXPECT_EQ(circle_allow_inversion_is_settled(c.g), c.settled);
    }
}

} // namespace
} // namespace rkn::test
