// What a dimension asks about the extension's items, and of whom.

#include "geometry/basic_geometry.h"
#include "graph/dimensions/dimension_data.h"
#include "host/context.h"
#include "support/bare_curves.h"
#include "support/idle_extension.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace rkn::test {
namespace {

int host_questions = 0;

TEST(ExtensionDimension, AsksTheHostForThePatternStepsOfItsOwnDimensionsAlone) {
    engine_context context;
    context.frustum_functions.pattern_multiplier = [](void*, void*, void*) { return ++host_questions, 3; };
    const context_scope scope(context);
    internal_point first(vec2{0, 0}), second(vec2{1, 0});
    int item = 0;

    dimension_data hosts(d_type::patterned, &item, nullptr, &first, &second);
    hosts.refresh();
    EXPECT_EQ(hosts.pattern_multiplier(), 3);
    EXPECT_EQ(host_questions, 1);

    // The host would take the extension's item for one of its own.
    dimension_data extensions(d_type::patterned, &item, nullptr, &first, &second);
    extensions.extension_owned = true;
    extensions.refresh();
    context.ask_host_values = true;
    EXPECT_EQ(extensions.pattern_multiplier(), 0);
    EXPECT_EQ(host_questions, 1);
}

// Says of each curve whether the help position on it has passed to its other side.
class side_judge : public idle_extension {
public:
    std::map<void*, bool> passed;
    std::vector<void*> asked;
    bool help_parameter_notice(void* curve, double, double) override {
        asked.push_back(curve);
        return passed[curve];
    }
};

TEST(ExtensionDimension, BetweenTwoCurvesChangesSideWhenExactlyOneHelpPositionHasPassed) {
    bare_host host;
    bare_curve first(wave()), second(wave());
    dimension_data data(d_type::distance, nullptr, nullptr, &first, &second, help_ends::both);
    side_judge judge;
    current_context->extension = &judge;
    EXPECT_FALSE(data.help_side_flipped()); // the host's curves
    EXPECT_TRUE(judge.asked.empty());

    // The extension knows its curves by its own items; the host has none.
    int first_item = 0, second_item = 0;
    void* const a = &first_item;
    void* const b = &second_item;
    first.set_extension_item(a);
    second.set_extension_item(b);
    second.set_made_for_extension(true);
    judge.passed[b] = true;
    EXPECT_TRUE(data.help_side_flipped());
    EXPECT_EQ(judge.asked, std::vector<void*>{b});

    first.set_made_for_extension(true);
    judge.asked.clear();
    EXPECT_TRUE(data.help_side_flipped()); // one has passed, the other not
    judge.passed[a] = true;
    EXPECT_FALSE(data.help_side_flipped()); // both
    judge.passed[b] = false;
    judge.asked.clear();
    EXPECT_TRUE(data.help_side_flipped());
    EXPECT_EQ(judge.asked, (std::vector<void*>{b, a})); // the second end first

    // With one help position, on a curve of the extension's, the extension's word is final.
    internal_point point(vec2{0, 5});
    dimension_data to_point(d_type::distance, nullptr, nullptr, &first, &point, help_ends::first);
    judge.asked.clear();
    EXPECT_TRUE(to_point.help_side_flipped());
    EXPECT_EQ(judge.asked, std::vector<void*>{a});

    first.set_made_for_extension(false);
    second.set_made_for_extension(false);
    current_context->extension = nullptr;
}

} // namespace
} // namespace rkn::test
