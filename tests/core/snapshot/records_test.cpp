// The snapshot record of a geometry remembers where it was captured, measures how it moved since, and puts
// it back into its captured or saved state.
#include "core/snapshot/records.h"
#include "core/snapshot/tracking.h"

#include "geometry/basic_geometry.h"
#include "geometry/curved/ellipse.h"
#include "geometry/curved/parametric.h"
#include "geometry/geometry_copy.h"
#include "graph/unknowns/v_node.h"
#include "host/context.h"
#include "support/near.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace rkn::test {
namespace {

bool same(const transform& a, const transform& b) {
    const double tolerance = 1e-9;
    return std::abs(a.offset0 - b.offset0) < tolerance && std::abs(a.offset1 - b.offset1) < tolerance &&
           std::abs(a.scale - b.scale) < tolerance && std::abs(a.cos - b.cos) < tolerance &&
           std::abs(a.sin - b.sin) < tolerance && std::abs(a.tx - b.tx) < tolerance &&
           std::abs(a.ty - b.ty) < tolerance;
}

// A context of its own, current, with a snapshot phase begun.
class in_snapshot_phase {
public:
    explicit in_snapshot_phase(bool begun = true) : scope_(context) {
        if (begun) begin_snapshot_phase(context);
    }
    ~in_snapshot_phase() { end_snapshot_phase(context); }

    engine_context context;

private:
    context_scope scope_;
};

// A turn of 30 degrees about (1, 2) after a shift, which grows the radii by 0.5 and 0.25.
transform a_motion() {
    transform t = transform::translation_by({3, -1});
    t.rotate_about({1, 2}, std::sin(0.5), std::cos(0.5));
    t.shift_offset0(0.5);
    t.shift_offset1(0.25);
    return t;
}

struct kind_case {
    const char* name;
    std::function<std::unique_ptr<internal_geometry>()> make;
    // What is compared to tell where the geometry is: its point, and a second point that turns with it.
    std::function<std::pair<vec2, vec2>(const internal_geometry&)> place;
};

const kind_case kind_cases[] = {
    {"point",
     [] {
         return std::make_unique<internal_point>(vec2{1, 1});
     },
     [](const internal_geometry& g) {
         return std::pair{g.point_point(), g.point_point()};
     }},
    {"line",
     [] {
         return std::make_unique<internal_line>(vec2{0, 1}, vec2{1, 0});
     },
     [](const internal_geometry& g) {
         return std::pair{g.line_point(), g.line_point() + g.line_direction()};
     }},
    {"circle",
     [] {
         return std::make_unique<internal_circle>(vec2{2, 0}, 1.5);
     },
     [](const internal_geometry& g) {
         return std::pair{g.circle_center(), g.circle_center() + vec2{g.circle_radius(), 0}};
     }},
    {"ellipse",
     [] {
         return std::make_unique<internal_ellipse>(nullptr, vec2{0, 0}, vec2{0, 1}, 3, 2);
     },
     [](const internal_geometry& g) {
         return std::pair{g.ellipse_center(), g.ellipse_center() +
                                                  g.ellipse_direction() * g.ellipse_major_radius() +
                                                  vec2{g.ellipse_minor_radius(), 0}};
     }},
};

TEST(SnapshotRecords, AreMadeOnceAndOnlyWhileThePhaseLasts) {
    in_snapshot_phase phase(false);
    internal_point point(vec2{0, 0});
    take_g_snapshot(point);
    EXPECT_EQ(point.snapshot, nullptr);

    begin_snapshot_phase(phase.context);
    phase.context.snapshots_suspended = true;
    take_g_snapshot(point);
    EXPECT_EQ(point.snapshot, nullptr);
    vnode_record variable;
    take_v_snapshot(variable); // even while suspended
    EXPECT_NE(variable.snapshot, nullptr);

    phase.context.snapshots_suspended = false;
    take_g_snapshot(point);
    g_snapshot* first = point.snapshot;
    take_g_snapshot(point);
    EXPECT_EQ(point.snapshot, first);
    EXPECT_EQ(phase.context.snapshots->size(), 2);

    internal_geometry structure(geometry_kind::structure);
    EXPECT_TRUE(make_g_snapshot(*phase.context.snapshots, structure, nullptr, false));
    EXPECT_EQ(structure.snapshot, nullptr);

    snapshot_destroy(point);
    EXPECT_EQ(point.snapshot, nullptr);
    EXPECT_EQ(phase.context.snapshots->size(), 1);
    end_snapshot_phase(phase.context); // the variable's record goes with the list
    EXPECT_EQ(variable.snapshot, nullptr);
}

// Each value record measures the motion from its raw value, puts the geometry into its base state and back,
// and expresses the motion in its records without moving the geometry.
TEST(SnapshotRecords, FollowAGeometryOfEachKindThroughItsStates) {
    for (const kind_case& c : kind_cases) {
        SCOPED_TRACE(c.name);
        in_snapshot_phase phase;
        std::unique_ptr<internal_geometry> g = c.make();
        const vec2 point_before = c.place(*g).first;
        take_g_snapshot(*g);
        ASSERT_NE(g->snapshot, nullptr);

        g->record(record_slot::solved) = a_motion();
        const auto [point_moved, turned_moved] = c.place(*g);
        const std::optional<transform> motion = snapshot_current_motion(*g, *g);
        ASSERT_TRUE(motion);
        std::unique_ptr<internal_geometry> moved_by_answer = c.make();
        moved_by_answer->record(record_slot::solved) = *motion;
        EXPECT_TRUE(lies_at(c.place(*moved_by_answer).first, point_moved));
        EXPECT_TRUE(lies_at(c.place(*moved_by_answer).second, turned_moved, 1e-6));
        EXPECT_TRUE(moved_since_capture(*g));

        EXPECT_TRUE(g->snapshot->save_state());
        EXPECT_TRUE(g->snapshot->apply_base_value(nullptr, false));
        EXPECT_TRUE(lies_at(c.place(*g).first, point_before));
        EXPECT_TRUE(g->snapshot->restore_state());
        EXPECT_TRUE(lies_at(c.place(*g).first, point_moved));
        EXPECT_TRUE(lies_at(c.place(*g).second, turned_moved, 1e-6));

        EXPECT_TRUE(g->snapshot->rebase_transforms(true, false));
        EXPECT_TRUE(lies_at(c.place(*g).first, point_moved)) << "solved mode";
        {
            const position_mode_scope incremental(position_mode::incremental);
            EXPECT_TRUE(lies_at(c.place(*g).first, point_moved));
            EXPECT_TRUE(lies_at(c.place(*g).second, turned_moved, 1e-6));
        }
    }
}

TEST(SnapshotRecords, AnswerNothingAcrossKindsOrWithoutARecord) {
    in_snapshot_phase phase;
    internal_circle circle({0, 0}, 1);
    internal_line line({0, 0}, {1, 0});
    EXPECT_FALSE(snapshot_current_motion(circle, circle)) << "no record yet";
    take_g_snapshot(circle);
    EXPECT_FALSE(snapshot_current_motion(circle, line));
    EXPECT_FALSE(moved_since_capture(line));

    circle.record(record_slot::solved).shift_offset0(1);
    const std::optional<transform> grown = snapshot_current_motion(circle, circle);
    ASSERT_TRUE(grown);
    EXPECT_NEAR(grown->offset0, 1, 1e-12);

    transform untouched = a_motion();
    EXPECT_FALSE(circle.snapshot->transform_to(untouched, record_slot::previous, &line, true));
    EXPECT_TRUE(same(untouched, a_motion()));
}

TEST(SnapshotRecords, SwitchFramesOfTheCapturedValue) {
    in_snapshot_phase phase;
    internal_point point(vec2{1, 0});
    point.record(record_slot::solved) = transform::translation_by({0, 2});
    take_g_snapshot(point); // the base value undoes the solved record: (1, -2)
    point.record(record_slot::solved) = transform::translation_by({5, 0});

    ASSERT_TRUE(point.snapshot->switch_frame(0));
    EXPECT_TRUE(std::as_const(point).record(record_slot::solved).is_negligible());
    EXPECT_TRUE(lies_at(point.point_point(coords::base), {1, 0}));
    {
        const position_mode_scope incremental(position_mode::incremental);
        EXPECT_TRUE(lies_at(point.point_point(), {1, -2}));
    }
    ASSERT_TRUE(point.snapshot->switch_frame(1));
    const transform round_trip = compose(std::as_const(point).record(record_slot::solved),
                                         std::as_const(point).record(record_slot::previous));
    EXPECT_TRUE(round_trip.is_negligible());
}

// A copy's record answers from the record of the geometry it stands for.
TEST(SnapshotRecords, OfACopyAskTheRecordOfItsSource) {
    in_snapshot_phase phase;
    internal_point point(vec2{1, 1});
    geometry_copy early(point);
    ASSERT_NE(early.snapshot, nullptr);
    transform t = a_motion();
    EXPECT_FALSE(early.snapshot->transform_to(t, record_slot::solved, nullptr, true))
        << "the source has none";
    take_g_snapshot(point);
    geometry_copy copy(point);
    ASSERT_NE(copy.snapshot, nullptr);
    copy.record(record_slot::solved) = transform::translation_by({0, 3});
    ASSERT_TRUE(copy.snapshot->transform_to(t, record_slot::solved, nullptr, true));
    EXPECT_TRUE(lies_at(t.translation(), {0, 3}));
}

// The initial copy stays as it was taken while later captures refresh the current one.
TEST(SnapshotRecords, KeepTheInitialCopyThroughLaterCaptures) {
    in_snapshot_phase phase;
    internal_point point(vec2{1, 1});
    take_g_snapshot(point);
    point.set_point({4, 4});
    EXPECT_TRUE(capture_all_snapshots(*phase.context.snapshots));
    ASSERT_TRUE(point.snapshot->apply_base_value(nullptr, false)); // a point's choice 0 is the initial copy
    EXPECT_TRUE(lies_at(point.point_point(), {1, 1}));
    ASSERT_TRUE(point.snapshot->apply_base_value(nullptr, true));
    EXPECT_TRUE(lies_at(point.point_point(), {4, 4}));
    ASSERT_TRUE(point.snapshot->capture(true));
    ASSERT_TRUE(point.snapshot->apply_base_value(nullptr, false));
    EXPECT_TRUE(lies_at(point.point_point(), {4, 4}));
    // Moved back in the mode's record, the stored value staying.
    point.record(record_slot::solved) = transform::translation_by({3, 3});
    snapshot_move_back(point);
    EXPECT_TRUE(lies_at(point.point_point(), {4, 4}));
    EXPECT_TRUE(lies_at(point.point_point(coords::base), {4, 4}));
}

// A circle's base value is never inside out; its raw value and its saved state are as they were seen.
TEST(SnapshotRecords, PutACircleBackInsideOutOnlyWhereItWasSo) {
    in_snapshot_phase phase;
    internal_circle circle({0, 0}, 2);
    circle.inversion.now = true;
    take_g_snapshot(circle);
    circle.inversion.now = false;
    ASSERT_TRUE(circle.snapshot->save_state());

    ASSERT_TRUE(circle.snapshot->apply_base_value(nullptr, false));
    EXPECT_FALSE(circle.inversion.now);
    ASSERT_TRUE(circle.snapshot->apply_raw_value());
    EXPECT_TRUE(circle.inversion.now);
    ASSERT_TRUE(circle.snapshot->restore_state());
    EXPECT_FALSE(circle.inversion.now);
    ASSERT_TRUE(circle.snapshot->switch_frame(1));
    EXPECT_TRUE(circle.inversion.now);
    ASSERT_TRUE(circle.snapshot->switch_frame(0));
    EXPECT_FALSE(circle.inversion.now);
}

// A parametric curve that is not copied in full keeps nothing, and its motions stay the identity.
TEST(SnapshotRecords, OfACurveWithoutAFullCopyChangeNothing) {
    in_snapshot_phase phase;
    internal_parametric curve(nullptr);
    curve.record(record_slot::solved) = a_motion();
    ASSERT_TRUE(make_g_snapshot(*phase.context.snapshots, curve, nullptr, false));
    g_snapshot& record = *curve.snapshot;
    EXPECT_FALSE(record.holds_transforms_only());
    for (bool done : {record.capture(true), record.save_state(), record.apply_raw_value(),
                      record.switch_frame(0), record.rebase_transforms(true, true), record.restore_state()})
        EXPECT_TRUE(done);
    EXPECT_TRUE(same(std::as_const(curve).record(record_slot::solved), a_motion()));
    transform t = a_motion();
    ASSERT_TRUE(record.transform_to(t, record_slot::previous, nullptr, true));
    EXPECT_TRUE(t.is_negligible());
}

// A full copy of a curve's motion is recorded and replayed, and the curve's records say nothing meanwhile.
TEST(SnapshotRecords, RecordAndReplayAParametricCurvesMotion) {
    in_snapshot_phase phase;
    internal_parametric curve(nullptr);
    ASSERT_TRUE(make_g_snapshot(*phase.context.snapshots, curve, nullptr, true));
    EXPECT_TRUE(snapshot_holds_curve_motion(curve));
    curve.record(record_slot::solved) = a_motion();
    ASSERT_TRUE(curve.snapshot->record_curve_motion());
    curve.reset_transforms();
    snapshot_replay_curve_motion(curve);
    EXPECT_TRUE(same(std::as_const(curve).record(record_slot::solved), a_motion()));
}

} // namespace
} // namespace rkn::test
