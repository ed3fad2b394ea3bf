// Tracking a whole model gives every geometry its snapshot record, and the saved-state passes put the model
// into its captured state and back without an evaluation.
#include "core/snapshot/saved_states.h"
#include "core/snapshot/tracking.h"

#include "core/engine_core.h"
#include "core/snapshot/records.h"
#include "geometry/curved/spline_geometry.h"
#include "geometry/geometry_copy.h"
#include "graph/constraints/d_node.h"
#include "graph/dimensions/dimension_data.h"
#include "graph/g_node.h"
#include "graph/unknowns/v_node.h"
#include "partition/undo.h"
#include "support/engine_of.h"
#include "support/host.h"
#include "support/near.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

constexpr const char* sketch_script = "point p 1 1 \n point q 4 5 \n line l 0 0 1 0 \n circle c 2 2 1 \n "
                                      "distance d p q 5 \n fix p \n evaluate";

struct tracked_model {
    tracked_model() : h(sketch_script), core(core_of(*h.g("p"))) {}

    host h;
    engine_core& core;
    call_scope scope{core};

    internal_geometry& geometry(const char* name) { return h.g(name)->geometry(); }
    vec2 q_now() { return geometry("q").point_point(); }
};

TEST(SnapshotTracking, GivesEveryGeometryOneRecordOfThePhase) {
    tracked_model m;
    EXPECT_TRUE(track_snapshots(m.core, true));
    ASSERT_NE(m.core.context.snapshots, nullptr);
    ASSERT_NE(m.core.context.dimension_records, nullptr);
    EXPECT_NE(m.core.status_registries[status_registry::first], nullptr);
    const int records = m.core.context.snapshots->size();
    EXPECT_EQ(records, 4);

    // A fresh start replaces the records; a refresh captures them again and adds none.
    EXPECT_TRUE(track_snapshots(m.core, true));
    EXPECT_EQ(m.core.context.snapshots->size(), records);
    for (g_snapshot& record : *m.core.context.snapshots) EXPECT_EQ(record.geometry()->snapshot, &record);
    EXPECT_TRUE(track_snapshots(m.core, false));
    EXPECT_EQ(m.core.context.snapshots->size(), records);
}

TEST(SnapshotTracking, EntersTheCapturedStateAndLeavesItAgain) {
    tracked_model m;
    const vec2 captured = m.q_now();
    track_snapshots(m.core, true);
    m.geometry("q").record(record_slot::solved) = transform::translation_by({2, 0});
    const vec2 moved = m.q_now();

    EXPECT_TRUE(enter_base_state(m.core));
    EXPECT_TRUE(lies_at(m.q_now(), captured));
    EXPECT_TRUE(leave_saved_state(m.core));
    EXPECT_TRUE(lies_at(m.q_now(), moved));

    int builds = 0;
    in_saved_state(m.core, 4, [&](bool final_batch) {
        ++builds;
        EXPECT_FALSE(final_batch);
        EXPECT_TRUE(lies_at(m.q_now(), captured)); // the raw state
    });
    EXPECT_EQ(builds, 1);
    EXPECT_TRUE(lies_at(m.q_now(), moved));
}

TEST(SnapshotTracking, RebasesTheMotionOntoTheCapturedValue) {
    tracked_model m;
    const vec2 captured = m.q_now();
    EXPECT_FALSE(rebase_snapshots(m.core, true, false)) << "outside a phase";
    EXPECT_FALSE(switch_snapshot_frames(m.core, 0, nullptr));
    track_snapshots(m.core, true);
    m.geometry("q").record(record_slot::solved) = transform::translation_by({2, 0});
    const vec2 moved = m.q_now();

    EXPECT_TRUE(rebase_snapshots(m.core, true, false));
    EXPECT_TRUE(lies_at(m.geometry("q").point_point(coords::base), captured));
    {
        const position_mode_scope incremental(position_mode::incremental);
        EXPECT_TRUE(lies_at(m.q_now(), moved));
    }
    EXPECT_TRUE(switch_snapshot_frames(m.core, 0, nullptr));
    const position_mode_scope incremental(position_mode::incremental);
    EXPECT_TRUE(lies_at(m.q_now(), captured));
}

TEST(SnapshotTracking, KeepsOnlySolvedOrFixedRecordsActive) {
    tracked_model m;
    EXPECT_FALSE(activate_solved_only(m.core));
    track_snapshots(m.core, true);
    for (const char* name : {"p", "q"}) m.h.g(name)->set_status(node_status::not_consistent_other);
    EXPECT_TRUE(activate_solved_only(m.core));
    EXPECT_TRUE(m.geometry("p").snapshot->active) << "fixed";
    EXPECT_FALSE(m.geometry("q").snapshot->active);
    EXPECT_TRUE(m.geometry("l").snapshot->active);
}

TEST(SnapshotTracking, RestoresOneGeometry) {
    tracked_model m;
    EXPECT_FALSE(restore_g_snapshot(nullptr));
    EXPECT_TRUE(restore_g_snapshot(m.h.g("q"))) << "without a record there is nothing to do";
    EXPECT_FALSE(save_g_snapshot_state(*m.h.g("q")));
    set_g_snapshot_tracked(m.h.g("q"), true);
    EXPECT_FALSE(g_snapshot_tracked(m.h.g("q")));
    track_snapshots(m.core, true);
    EXPECT_TRUE(g_snapshot_tracked(m.h.g("q")));
    set_g_snapshot_tracked(m.h.g("q"), false);
    EXPECT_FALSE(g_snapshot_tracked(m.h.g("q")));
    ASSERT_TRUE(save_g_snapshot_state(*m.h.g("q")));
    const vec2 saved = m.q_now();
    m.geometry("q").record(record_slot::solved) = transform::translation_by({0, 3});
    EXPECT_TRUE(restore_g_snapshot(m.h.g("q")));
    EXPECT_TRUE(lies_at(m.q_now(), saved));
}

// In snapshot mode the transform enquiry answers how a geometry moved since its capture.
TEST(SnapshotTracking, AnswersTheTransformEnquirySinceTheCapture) {
    tracked_model m;
    track_snapshots(m.core, true);
    m.geometry("q").set_point({5, 5}); // a step from (4, 5) that no record shows
    m.geometry("q").record(record_slot::solved) = transform::translation_by({2, -1});
    const snapshot_mode_scope snapshot_mode(true);
    partition& part = *m.h.g("q")->owner_partition();
    const partition_scope in_part(part);
    const std::optional<enquired_transform> answer = partition_enquire_transform(part, *m.h.g("q"));
    ASSERT_TRUE(answer);
    EXPECT_TRUE(lies_at(answer->motion.translation(), {3, -1}));
}

// Sets, splines and variables: a set's record fits one motion to its members, a spline's keeps its control
// points, and a variable's keeps its value.
TEST(SnapshotTracking, GivesSetsSplinesAndVariablesTheirOwnRecords) {
    host h("point a 1 0 \n point b 5 0 \n circle k 3 2 1 \n set s a b k \n point c0 0 0 \n point c1 3 5 \n "
           "point c2 7 5 \n point c3 10 0 \n spline t 3 c0 c1 c2 c3 \n variable v 2 \n evaluate");
    engine_core& core = core_of(*h.g("a"));
    const call_scope scope(core);
    track_snapshots(core, true);
    g_node& set = *h.g("s");
    g_node& spline = *h.g("t");
    v_node& variable_node = *h["v"].as<v_node>();
    vnode_record& variable = variable_node.record();
    ASSERT_NE(set.geometry().snapshot, nullptr);
    EXPECT_TRUE(set.geometry().snapshot->holds_transforms_only());
    ASSERT_NE(spline.geometry().snapshot, nullptr);
    ASSERT_NE(variable.snapshot, nullptr);
    EXPECT_EQ(variable.snapshot->variable_record(), &variable);

    // The set's members moved as one: the rebase gives the set that motion as its records.
    const transform shift = transform::translation_by({1, 2});
    for (const char* member : {"a", "b", "k"}) h.g(member)->geometry().record(record_slot::solved) = shift;
    EXPECT_TRUE(set.geometry().snapshot->rebase_transforms(true, false));
    EXPECT_TRUE(lies_at(std::as_const(set.geometry()).record(record_slot::solved).translation(), {1, 2}));
    // One member on its own way leaves the set's records as they were.
    h.g("b")->geometry().record(record_slot::solved).translate({0, 1});
    set.geometry().record(record_slot::solved) = {};
    EXPECT_FALSE(set.geometry().snapshot->rebase_transforms(true, false));
    EXPECT_TRUE(std::as_const(set.geometry()).record(record_slot::solved).is_negligible());

    // The variable's base and raw states.
    variable.set_value(7);
    EXPECT_TRUE(enter_base_state(variable_node));
    EXPECT_NEAR(variable.value(), 2, 1e-12);
    EXPECT_TRUE(leave_saved_state(variable_node));
    EXPECT_NEAR(variable.value(), 7, 1e-12);

    // The spline's control points go back to where they were captured, and come again.
    spline_geometry& curve = *spline.geometry().as_spline();
    const vec2 first = curve.control_point(1, coords::base);
    curve.set_control_point(1, first + vec2{0, 1});
    EXPECT_TRUE(enter_base_state(spline));
    EXPECT_TRUE(lies_at(curve.control_point(1, coords::base), first));
    EXPECT_TRUE(lies_at(curve.state(current_spline_slot()).points.at(1), curve.control_point(1)));
    EXPECT_TRUE(leave_saved_state(spline));
    EXPECT_TRUE(lies_at(curve.control_point(1, coords::base), first + vec2{0, 1}));
    EXPECT_TRUE(lies_at(curve.state(current_spline_slot()).points.at(1), curve.control_point(1)));
}

// A copy of a geometry in a list takes its source's records; with `parametric_only` only a curve's copy does.
TEST(SnapshotSavedStates, BringCopiesInStepWithTheirSources) {
    host h("point a 1 0 \n evaluate");
    g_node& a = *h.g("a");
    partition& part = *a.owner_partition();
    engine_core& core = core_of(part);
    const call_scope scope(core);
    // The model owns the node and erases it with the rest.
    auto* copy_node = new g_node(part.unknown_list, std::make_unique<geometry_copy>(a.geometry()));
    internal_geometry& copy = copy_node->geometry();
    copy.record(record_slot::solved) = transform::translation_by({0, 4});

    EXPECT_TRUE(sync_copies(core, true));
    EXPECT_TRUE(lies_at(copy.point_point(), {1, 4}));
    EXPECT_TRUE(sync_copies(core, false));
    EXPECT_TRUE(lies_at(copy.point_point(), {1, 0}));
}

// A set that no longer moves rigidly fails the rebase, and the copies are brought in step all the same.
TEST(SnapshotSavedStates, SyncCopiesEvenWhenTheRebaseFails) {
    host h("point a 1 0 \n point b 5 0 \n set s a b \n point e 9 9 \n evaluate");
    g_node& e = *h.g("e");
    partition& part = *e.owner_partition();
    engine_core& core = core_of(part);
    const call_scope scope(core);
    track_snapshots(core, true);
    EXPECT_TRUE(rebase_snapshots(core, true, false)) << "while the set is rigid";
    auto* copy_node = new g_node(part.unknown_list, std::make_unique<geometry_copy>(e.geometry()));
    copy_node->geometry().record(record_slot::solved) = transform::translation_by({0, 4});
    h.g("b")->geometry().record(record_slot::solved) = transform::translation_by({0, 1}); // the set stretches

    EXPECT_FALSE(rebase_snapshots(core, true, false));
    EXPECT_TRUE(lies_at(copy_node->geometry().point_point(), {9, 9}));
}

// A help position keeps its record through the saved states, and a pass treats it once.
TEST(SnapshotSavedStates, TakeHelpPositionsAlong) {
    host h("point c0 0 0 \n point c1 3 5 \n point c2 7 5 \n point c3 10 0 \n spline s 3 c0 c1 c2 c3 \n "
           "fix c0 c1 c2 c3 \n point p 5 3 \n coincident k p s at 0.25 \n evaluate");
    engine_core& core = core_of(*h.g("p"));
    const call_scope scope(core);
    dimension_data& data = *h.d("k")->data();
    ASSERT_FALSE(data.helps().empty());
    help_position& help = *data.helps()[0];
    EXPECT_FALSE(enter_base_state(data, nullptr)) << "outside a phase a help position has no record";

    track_snapshots(core, true);
    ASSERT_NE(help.record().snapshot, nullptr);
    const int records = core.context.dimension_records->size();
    track_snapshots(core, true);
    EXPECT_EQ(core.context.dimension_records->size(), records) << "one record a help position";
    const double captured = help.record().parameter();
    help.record().set_mode_parameter(captured + 0.1);

    pointer_set<help_position> seen;
    EXPECT_TRUE(enter_base_state(data, &seen));
    EXPECT_NEAR(help.record().parameter(), captured, 1e-12);
    EXPECT_TRUE(leave_saved_state(data, &seen)) << "already treated in this pass";
    EXPECT_NEAR(help.record().parameter(), captured, 1e-12);
    EXPECT_TRUE(leave_saved_state(data, nullptr));
    EXPECT_NEAR(help.record().parameter(), captured + 0.1, 1e-12);
}

} // namespace
} // namespace rkn::test
