/*
 * Checks how build_drag_batch turns parallel arrays of nodes, matrices, values and codes into
 * items that are read back by index. The fixture holds one small sketch, and its build helper runs
 * the builder inside a call scope on that sketch's engine. Each test fills its arrays in node
 * order, gives their length as the count and passes null for the arrays it does without.
 */
#include "core/direct/drag_batch.h"

#include "core/engine_core.h"
#include "graph/unknowns/v_node.h"
#include "support/engine_of.h"
#include "support/host.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

class DragBatch : public ::testing::Test {
protected:
    DragBatch() : h("point p 1 2 \n circle c 0 0 3 \n ellipse e 0 0 1 0 5 2 \n variable v 4") {}

    // Built with the model current, as the direct interface builds it.
    std::unique_ptr<drag_snapshot_batch> build(drag_targets targets) {
        // The scope ends when build returns, so the tests read the finished batch outside it.
        const call_scope scope(core_of(*h.g("p")));
        return build_drag_batch(targets);
    }

    host h;
};

TEST_F(DragBatch, CodesFollowTheBuilder) {
    g_node* nodes[] = {h.g("p"), h.g("c")};
    const RKN_dragging_transformation codes[] = {RKN_DT_GENERAL, RKN_DT_RADIUS};
    const double values[] = {0, 6};
    auto coded = build({drag_builder::coded, 2, nodes, nullptr, nullptr, values, nullptr, codes, 0, 0});
    EXPECT_EQ(coded->item_code(0), drag_code::general);
    EXPECT_EQ(coded->item_code(1), drag_code::radius);
    EXPECT_DOUBLE_EQ(coded->item_value(1), 6);

    // A circle with a value and no motion drags its radius alone; a value too small to count is general.
    const double small[] = {0, 0.5 * 1e-8};
    auto radii = build({drag_builder::radii, 2, nodes, nullptr, nullptr, values, nullptr, nullptr, 0, 0});
    EXPECT_EQ(radii->item_code(1), drag_code::radius);
    auto tiny = build({drag_builder::radii, 2, nodes, nullptr, nullptr, small, nullptr, nullptr, 0, 0});
    EXPECT_EQ(tiny->item_code(1), drag_code::general);
    EXPECT_DOUBLE_EQ(tiny->item_value(1), 0); // and the radius becomes 0
}

TEST_F(DragBatch, ANegativeRadiusKeepsTheOneRead) {
    g_node* nodes[] = {h.g("c")};
    const double values[] = {-1};
    auto batch = build({drag_builder::general, 1, nodes, nullptr, nullptr, values, nullptr, nullptr, 0, 0});
    // The -1 is not taken; 3 is the radius with which the fixture draws c.
    EXPECT_DOUBLE_EQ(batch->item_value(0), 3);
}

TEST_F(DragBatch, AMinorRadiusThroughTheCodedBuilderTakesTheValue) {
    g_node* nodes[] = {h.g("e")};
    const RKN_dragging_transformation codes[] = {RKN_DT_MINOR_RADIUS};
    const double values[] = {1.5};
    auto batch = build({drag_builder::coded, 1, nodes, nullptr, nullptr, values, nullptr, codes, 0, 0});
    // The 1.5 replaces the drawn minor radius of 2, and item_value reports it too instead of the
    // major radius of 5.
    EXPECT_DOUBLE_EQ(batch->item_second_value(0), 1.5);
    EXPECT_DOUBLE_EQ(batch->item_value(0), 1.5);
}

TEST_F(DragBatch, MotionsComeFromTheHostsMatrix) {
    g_node* nodes[] = {h.g("p"), h.g("c")};
    // The last column is the shift (2, 3); the upper left block sends (x, y) to (y, -x), a quarter
    // turn clockwise.
    double turn_and_shift[3][3] = {{0, 1, 2}, {-1, 0, 3}, {0, 0, 1}};
    double(*matrices[])[3] = {turn_and_shift, nullptr};
    const RKN_dragging_transformation codes[] = {RKN_DT_TRANSLATION, RKN_DT_GENERAL};
    auto batch = build({drag_builder::coded, 2, nodes, matrices, nullptr, nullptr, nullptr, codes, 0, 0});
    transform motion;
    ASSERT_TRUE(batch->item_transform(0, &motion));
    // The translation code drops the turn, so (1, 2) plus (2, 3) gives (3, 5).
    const vec2 moved = motion.apply_point({1, 2});
    EXPECT_DOUBLE_EQ(moved.x, 3); // the translation alone
    EXPECT_DOUBLE_EQ(moved.y, 5);

    // Without a motion the answer is no, with the identity; past the end likewise, with code 8.
    EXPECT_FALSE(batch->item_transform(1, &motion));
    EXPECT_TRUE(motion.is_negligible());
    EXPECT_FALSE(batch->item_transform(5, &motion));
    EXPECT_EQ(batch->item(5), nullptr);
    EXPECT_EQ(batch->item_code(5), drag_code::general);

    const transform general = drag_matrix_transform(turn_and_shift, drag_code::general);
    // The general code keeps the turn: (1, 0) goes to (0, -1), and the shift then brings it to (2,
    // 2).
    const vec2 turned = general.apply_point({1, 0});
    EXPECT_NEAR(turned.x, 2, 1e-12);
    EXPECT_NEAR(turned.y, 2, 1e-12);
}

TEST_F(DragBatch, ANodeWithoutARecordIsLeftOutAndTheRestKept) {
    g_node* nodes[] = {h.g("p"), h["v"].as<v_node>(), h.g("c")};
    auto batch = build({drag_builder::general, 3, nodes, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0});
    ASSERT_EQ(batch->items.size(), 2u);
    EXPECT_EQ(batch->item(0), h.g("p"));
    // The items close up over the variable, so c moves from place 2 in the caller's array to item
    // 1; an item's index need not match its place in the input.
    EXPECT_EQ(batch->item(1), h.g("c"));
}

} // namespace
} // namespace rkn::test
