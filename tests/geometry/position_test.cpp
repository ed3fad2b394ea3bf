#include "geometry/basic_geometry.h"
#include "geometry/curved/ellipse.h"
#include "geometry/geometry_copy.h"
#include "geometry/pattern_geometry.h"
#include "geometry/position_record.h"
#include "graph/geometry_factory.h"
#include "support/bare_curves.h"
#include "support/near.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

namespace rkn::test {
namespace {

TEST(PositionModes, ChooseAndComposeTheThreeRecords) {
    internal_point point(vec2{1, 0});
    point.record(record_slot::solved) = transform::translation_by({0, 2});
    point.record(record_slot::previous) = {.scale = 2};
    point.record(record_slot::trial) = transform::translation_by({5, 0});
    const vec2 expected[] = {{1, 0}, {1, 2}, {6, 0}, {2, 0}, {2, 0}, {2, 2}, {7, 0}, {6, -2}};
    for (int mode = 0; mode < 8; ++mode) {
        const position_mode_scope scope(static_cast<position_mode>(mode));
        EXPECT_TRUE(lies_at(point.point_point(), expected[mode])) << mode;
        EXPECT_TRUE(lies_at(point.point_point(coords::base), {1, 0}));
    }
    EXPECT_EQ(current_position_mode(), position_mode::solved);
}

TEST(PositionModes, AnIncrementalPassKeepsAnAccountOfTrackedMoves) {
    const position_mode_scope scope(position_mode::incremental);
    internal_point point(vec2{0, 0});
    point.record(record_slot::previous) = transform::translation_by({3, 0});
    point.set_mode_transform(transform::translation_by({4, 0}), true);
    point.translate_mode_transform({0, 1}, true);
    EXPECT_TRUE(lies_at(point.point_point(), {4, 1}));

    point.settle_mode_records(false);
    EXPECT_TRUE(lies_at(point.settled_side_buffer()->translation(), {1, 1}));
    EXPECT_TRUE(point.side_buffer()->is_negligible());
    EXPECT_TRUE(lies_at(point.record(record_slot::previous).translation(), {-1, -1}));
}

// Reads the line in both incremental modes and compares, bit for bit, with its records composed afresh. It
// ends in the mode it starts in, so that a read after an edit would find what was kept before it.
void expect_composed_afresh(const internal_geometry& line, const char* after) {
    using enum position_mode;
    for (const position_mode mode : {incremental, incremental_trial, incremental}) {
        const position_mode_scope scope(mode);
        const transform fresh = compose(line.record(slot_of(mode)), line.record(record_slot::previous));
        const transform read = line.mode_transform();
        const double read_fields[] = {read.offset0, read.offset1, read.scale, read.cos,
                                      read.sin,     read.tx,      read.ty};
        const double fresh_fields[] = {fresh.offset0, fresh.offset1, fresh.scale, fresh.cos,
                                       fresh.sin,     fresh.tx,      fresh.ty};
        for (int i = 0; i < 7; ++i) EXPECT_EQ(read_fields[i], fresh_fields[i]) << after << ", field " << i;
        const vec2 point = fresh.apply_point(line.line_point(coords::base));
        const vec2 direction = renormalised(fresh.rotate_vector(line.line_direction(coords::base)));
        EXPECT_EQ(line.line_point(), point) << after;
        EXPECT_EQ(line.line_direction(), direction) << after;
    }
}

TEST(PositionModes, TheComposedMotionGoesStaleWithEveryWriteToARecord) {
    const position_mode_scope scope(position_mode::incremental);
    internal_line line({0.3, -1.7}, {0.6, 0.8});
    internal_line other({2, 1}, {0, 1});
    other.record(record_slot::solved) = transform::rotation(1.1);
    transform turn = transform::rotation(0.3);
    turn.scale_about({-1, 2}, 1.25);
    const struct {
        const char* name;
        std::function<void()> edit;
    } edits[] = {
        {"composing the mode's record", [&] { line.compose_mode_transform(turn, true); }},
        {"moving it",
         [&] {
             line.translate_mode_transform({0.5, 0.25});
         }},
        {"turning it",
         [&] {
             line.move_line_to({1, 1}, {0, -1});
         }},
        {"writing the previous record", [&] { line.record(record_slot::previous) = turn; }},
        {"writing the trial record", [&] { line.record(record_slot::trial) = transform::rotation(-0.7); }},
        {"writing through mode_record",
         [&] {
             line.mode_record().translate({-3, 0.125});
         }},
        {"settling the mode", [&] { line.settle_mode_records(false); }},
        {"swapping the records", [&] { line.swap_inverted_records(); }},
        {"turning the previous record", [&] { line.record(record_slot::previous).rotate_by_angle(0.2); }},
        {"resetting the records", [&] { line.copy_value_from(other), line.reset_transforms(); }},
        {"setting the transform", [&] { line.set_mode_transform(turn); }},
    };
    for (const auto& step : edits) {
        expect_composed_afresh(line, "before");
        step.edit();
        expect_composed_afresh(line, step.name);
    }

    geometry_copy copy(line);
    expect_composed_afresh(copy, "a copy");
    copy.compose_mode_transform(turn);
    expect_composed_afresh(copy, "a moved copy");
    copy.assign(other);
    expect_composed_afresh(copy, "a copy of another");
}

// Bit for bit, so that the sign of a zero counts.
void expect_fields(const transform& t, const transform& expected, const char* after) {
    const double fields[] = {t.offset0, t.offset1, t.scale, t.cos, t.sin, t.tx, t.ty};
    const double wanted[] = {expected.offset0, expected.offset1, expected.scale, expected.cos,
                             expected.sin,     expected.tx,      expected.ty};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(fields[i]), std::bit_cast<std::uint64_t>(wanted[i]))
            << after << ", field " << i;
}

// A record that is made the identity keeps the old motion in its storage: the record must read, copy and
// edit as the identity all the same.
TEST(PositionModes, ARecordMadeTheIdentityReadsCopiesAndEditsAsOne) {
    using enum position_mode;
    const struct {
        const char* name;
        position_mode mode;
        std::function<void(internal_geometry&)> reset;
    } resets[] = {
        {"resetting the transforms", solved, [](internal_geometry& g) { g.reset_transforms(); }},
        {"resetting the mode's transform", trial, [](internal_geometry& g) { g.reset_mode_transform(); }},
        {"refreshing the mode's transform", solved, [](internal_geometry& g) { g.refresh_mode_transform(); }},
        {"settling a trial", trial, [](internal_geometry& g) { g.settle_mode_records(false); }},
        {"settling an incremental pass", incremental,
         [](internal_geometry& g) { g.settle_mode_records(false); }},
    };
    const transform moved = transform::translation_by({0.5, 2}), shift = transform::translation_by({1, -1});
    for (const auto& step : resets) {
        const position_mode_scope scope(step.mode);
        const record_slot slot = slot_of(step.mode);
        internal_point point(vec2{1, 3});
        point.record(record_slot::solved) = transform::rotation(0.4);
        point.record(record_slot::trial) = transform::rotation(-0.4);
        point.record(slot) = moved;
        step.reset(point);
        const geometry_copy copy(point);
        point.translate_mode_transform({1, -1});
        expect_fields(copy.record(slot), {}, step.name);
        expect_fields(point.record(slot), shift, step.name);

        // Read in the mode that reads this one record alone.
        const position_mode_scope reading(slot == record_slot::trial ? trial : solved);
        EXPECT_EQ(copy.point_point(), (vec2{1, 3})) << step.name;
        EXPECT_EQ(point.point_point(), (vec2{2, 2})) << step.name;
    }
}

// Settling a pass in which the geometry has not moved makes the previous record the inverse of the identity,
// whose zeros are not all positive; settling a trial that starts from the previous record inverts it twice.
TEST(PositionModes, SettlingAnUnmovedGeometryGivesTheInverseThatComputingItGives) {
    internal_point point(vec2{1, 3});
    point.record(record_slot::previous) = transform::rotation(0.4);
    point.reset_transforms();
    const transform inverse_of_identity = *inverse(transform{});
    const transform twice = *inverse(*inverse(inverse_of_identity));
    {
        const position_mode_scope scope(position_mode::incremental);
        point.settle_mode_records(false);
    }
    expect_fields(point.record(record_slot::previous), inverse_of_identity, "settling the pass");
    expect_fields(geometry_copy(point).record(record_slot::previous), inverse_of_identity, "a copy");
    {
        const position_mode_scope scope(position_mode::incremental_trial);
        point.settle_mode_records(false);
    }
    expect_fields(point.record(record_slot::previous), twice, "settling the trial");

    point.record(record_slot::previous) = transform::rotation(0.4);
    point.reset_transforms();
    const position_mode_scope scope(position_mode::incremental);
    point.settle_mode_records(false);
    transform edited = inverse_of_identity;
    edited.translate({1, -1});
    point.record(record_slot::previous).translate({1, -1});
    expect_fields(point.record(record_slot::previous), edited, "an edit after settling");
}

// A pass that leaves the geometry where it began keeps the step back it began with, bit for bit. Inverting
// the inverse again rounds the translation of a step back that shrinks a hundredfold about a far point, and
// a set grown back by that much brings the rounding out at the start of every later pass.
TEST(PositionModes, APassThatMovesNothingKeepsItsStepBackBitForBit) {
    transform step_back = transform::rotation(0.3);
    step_back.scale_about({499, 5}, 0.01);
    const transform twice = *inverse(*inverse(step_back));
    ASSERT_NE(std::bit_cast<std::uint64_t>(twice.ty), std::bit_cast<std::uint64_t>(step_back.ty));

    const position_mode_scope scope(position_mode::incremental);
    internal_point point(vec2{1e3, 7});
    point.set_state_flag(false);
    point.record(record_slot::previous) = step_back;
    point.refresh_mode_transform();
    point.settle_mode_records(false);
    expect_fields(point.record(record_slot::previous), step_back, "settling a pass that moved nothing");
}

// Where the host is told nothing of a motion, the geometry stays where the host has it: a solved pass drops
// the motion from its record, and an incremental one starts again from the step back it began with.
TEST(PositionModes, AMotionTheHostIsNotToldOfIsTakenBack) {
    internal_point point(vec2{1, 3});
    point.record(record_slot::previous) = transform::translation_by({-2, 0});
    {
        const position_mode_scope scope(position_mode::solved);
        point.record(record_slot::solved) = transform::translation_by({1e-13, 0});
        point.take_back_untold_motion();
        EXPECT_EQ(point.point_point(), (vec2{1, 3}));
    }
    const position_mode_scope scope(position_mode::incremental);
    point.record(record_slot::solved) = transform::translation_by({2, 1e-13});
    point.take_back_untold_motion();
    EXPECT_EQ(point.point_point(), (vec2{1, 3}));
}

TEST(Geometry, AbsorbsAScaleIntoItsPlaceAndSizes) {
    transform doubling = transform::rotation(0.3);
    doubling.scale_about({-1, 2}, 2);
    internal_circle circle({1, 0}, 1.5);
    internal_ellipse ellipse(nullptr, {1, 0}, {1, 0}, 3, 1);
    for (internal_geometry* g : std::initializer_list<internal_geometry*>{&circle, &ellipse}) {
        g->compose_mode_transform_absorbing(doubling);
        EXPECT_EQ(g->mode_scale(), 1);
        EXPECT_TRUE(lies_at(g->generic_point(), doubling.apply_point({1, 0})));
        g->reset();
        EXPECT_TRUE(g->mode_transform().is_negligible());
    }
    EXPECT_DOUBLE_EQ(circle.circle_radius(coords::base), 3);
    EXPECT_DOUBLE_EQ(ellipse.ellipse_major_radius(coords::base), 6);
    EXPECT_DOUBLE_EQ(ellipse.ellipse_minor_radius(coords::base), 2);
}

// The last steps of a scaled set scale it by a few units in the last place off one. Each goes into the place
// and the size as a larger one does, so that the record gathers no scale of its own from them.
TEST(Geometry, TakesAScaleWithinTheRoundingOfOneIntoItsPlaceAndSizes) {
    transform nudge = transform::translation_by({0.5, 0});
    nudge.scale_about({-1000, 1000}, 1 + 2 * std::numeric_limits<double>::epsilon());
    internal_point point(vec2{1500, -1200});
    internal_circle circle({1500, -1200}, 100);
    double radius = 100;
    vec2 place = point.point_point();
    for (int step = 0; step < 40; ++step) {
        point.compose_mode_transform_absorbing(nudge);
        circle.compose_mode_transform_absorbing(nudge);
        place = nudge.apply_point(place);
        radius *= nudge.scale;
    }
    for (const internal_geometry* g : std::initializer_list<const internal_geometry*>{&point, &circle}) {
        EXPECT_EQ(g->mode_scale(), 1);
        EXPECT_TRUE(lies_at(g->generic_point(), place));
    }
    EXPECT_NEAR(circle.circle_radius(), radius, 1e-13);
}

// The line of a proxy that stands for another line's direction answers to side rules as such, and the motion
// it takes keeps its scale where a plain copy's gives it up; both move the line alike.
TEST(GeometryCopy, AParallelProxysLineIsOwnedAndKeepsTheScaleOfItsMotion) {
    transform doubling = transform::rotation(0.3);
    doubling.scale_about({-1, 2}, 2);
    doubling.offset0 = 0.5;
    internal_line line({1, 0}, {0, 1});
    internal_circle circle({1, 0}, 1.5);
    const std::unique_ptr<internal_geometry> owned = make_parallel_proxy_geometry(line);
    const std::unique_ptr<internal_geometry> circle_copy = make_parallel_proxy_geometry(circle);
    geometry_copy plain(line);
    EXPECT_TRUE(owned->is_owned_line());
    EXPECT_FALSE(plain.is_owned_line());
    EXPECT_FALSE(circle_copy->is_owned_line());

    owned->compose_mode_transform_absorbing(doubling);
    plain.compose_mode_transform_absorbing(doubling);
    EXPECT_EQ(owned->mode_scale(), 2);
    EXPECT_EQ(owned->mode_transform().offset0, 0);
    EXPECT_EQ(plain.mode_scale(), 1);
    for (const internal_geometry* copy :
         std::initializer_list<const internal_geometry*>{owned.get(), &plain}) {
        EXPECT_TRUE(lies_at(copy->line_point(), doubling.apply_point({1, 0})));
        EXPECT_TRUE(lies_at(copy->line_direction(), doubling.rotate_vector({0, 1})));
    }
    EXPECT_TRUE(lies_at(line.line_point(), {1, 0}));
}

// A record that keeps a scale, as a circle's does to step back over a huge one, scales its radius too, so
// that the step back gives the start's radius to its own digits; the host, which scales no circle, is told
// the same motion without the scale.
TEST(Geometry, ACircleWhoseRecordKeepsAScaleScalesItsRadiusAndTellsTheHostNoScale) {
    internal_circle circle({2e-6, 1e-6}, 3e-6);
    transform grown = transform::rotation(0.2);
    grown.scale_about({0, 0}, 1e12);
    grown.offset0 = 0.25;
    circle.record(record_slot::solved) = grown;
    const double radius = 3e6 + 0.25;
    EXPECT_DOUBLE_EQ(circle.circle_radius(), radius);
    const transform told = circle.host_mode_transform();
    EXPECT_EQ(told.scale, 1);
    EXPECT_TRUE(lies_at(told.apply_point(circle.circle_center(coords::base)), circle.circle_center(), 1e-3));
    EXPECT_DOUBLE_EQ(circle.circle_radius(coords::base) + told.offset0, radius);

    internal_circle moved(circle.circle_center(), radius);
    moved.record(record_slot::previous) = *inverse(grown);
    const position_mode_scope incremental(position_mode::incremental);
    EXPECT_NEAR(moved.circle_radius(), 3e-6, 1e-20);
    EXPECT_TRUE(lies_at(moved.circle_center(), {2e-6, 1e-6}, 1e-20));
}

// The same for an ellipse, whose record turns it too: the host is told a motion without the scale that gives
// its centre, its direction and both radii, and the step back gives the start to its own digits.
TEST(Geometry, AnEllipseWhoseRecordKeepsAScaleScalesBothRadiiAndTellsTheHostNoScale) {
    const vec2 direction = unit(vec2{3, 4});
    internal_ellipse ellipse(nullptr, {2e-6, 1e-6}, direction, 3e-6, 1.39e-6);
    transform grown = transform::rotation(0.2);
    grown.scale_about({0, 0}, 1e12);
    grown.offset0 = 0.25;
    grown.offset1 = -0.5;
    ellipse.record(record_slot::solved) = grown;
    const double major = 3e6 + 0.25, minor = 1.39e6 - 0.5;
    EXPECT_DOUBLE_EQ(ellipse.ellipse_major_radius(), major);
    EXPECT_DOUBLE_EQ(ellipse.ellipse_minor_radius(), minor);
    const transform told = ellipse.host_mode_transform();
    EXPECT_EQ(told.scale, 1);
    EXPECT_TRUE(
        lies_at(told.apply_point(ellipse.ellipse_center(coords::base)), ellipse.ellipse_center(), 1e-3));
    EXPECT_TRUE(lies_at(told.rotate_vector(direction), ellipse.ellipse_direction(), 1e-15));
    EXPECT_DOUBLE_EQ(ellipse.ellipse_major_radius(coords::base) + told.offset0, major);
    EXPECT_DOUBLE_EQ(ellipse.ellipse_minor_radius(coords::base) + told.offset1, minor);

    internal_ellipse moved(nullptr, ellipse.ellipse_center(), ellipse.ellipse_direction(), major, minor);
    moved.record(record_slot::previous) = *inverse(grown);
    const position_mode_scope incremental(position_mode::incremental);
    EXPECT_NEAR(moved.ellipse_major_radius(), 3e-6, 1e-20);
    EXPECT_NEAR(moved.ellipse_minor_radius(), 1.39e-6, 1e-20);
    EXPECT_TRUE(lies_at(moved.ellipse_center(), {2e-6, 1e-6}, 1e-20));
    EXPECT_TRUE(lies_at(moved.ellipse_direction(), direction, 1e-15));
}

// A circle's copy that its set carried onto its source far off, whose own record would step it back off the
// source's start by the rounding there, starts the next pass where its source does; its radius steps back by
// its own record, for the copy holds its set's size and not the source's.
TEST(GeometryCopy, ACircleCarriedOntoItsSourceTakesTheSourcesStepBackButKeepsItsRadius) {
    internal_circle source({1e6, 0}, 2);
    transform kept = transform::translation_by({1e6, 0});
    kept.offset0 = 1.5;
    source.record(record_slot::solved) = kept;
    geometry_copy copy(source);
    transform own = transform::translation_by({1e6 - 1e-6, 0});
    own.offset0 = 0.5;
    copy.record(record_slot::solved) = own;

    copy.take_step_back_of_source();
    const transform& taken = copy.record(record_slot::solved);
    EXPECT_EQ(taken.translation(), kept.translation());
    EXPECT_EQ(taken.offset0, own.offset0);

    // Landed farther off than the rounding there, the copy keeps its own record.
    copy.record(record_slot::solved) = transform::translation_by({1e6 - 1, 0});
    copy.take_step_back_of_source();
    EXPECT_EQ(copy.record(record_slot::solved).translation(), (vec2{1e6 - 1, 0}));
}

// In a drag, the copy of a line that its scalable set grew far and carried back keeps its own record, which
// lost the digits of the line's place below the rounding at the grown size: its step back is brought across
// the line onto its source's, and only that far.
TEST(GeometryCopy, ALineCopysStepBackMeetsItsSourcesAcrossTheLineToTheRoundingAtItsSetsSize) {
    const position_mode_scope scope(position_mode::incremental);
    // The source's step back takes the line's point across it by this much.
    const double source_x = 0.3014634448387028;
    internal_line source({0, -8.0057571238967284e-08}, {0, 1});
    source.record(record_slot::previous) = transform::translation_by({-source_x, 0});
    const vec2 start = source.record(record_slot::previous).apply_point(source.line_point());
    struct case_ {
        const char* name;
        double set_scale; // of the set's step back
        double copy_x;    // where the copy's record takes the line's point across it
        bool aligned;
    };
    for (const case_& c :
         {case_{"grown far and lost the digits below the rounding there", 2.3553932595530648e-06,
                0.30146344483364373, true},
          case_{"not grown, off by the rounding of the line's place", 1, source_x + 2e-15, false},
          case_{"grown far, but off by more than the rounding there", 2.3553932595530648e-06, source_x - 2e-9,
                false}}) {
        SCOPED_TRACE(c.name);
        internal_point set({0, 0});
        transform set_back = transform::translation_by({-source_x, 9.6492170920114972e-09});
        set_back.scale = c.set_scale;
        set.record(record_slot::previous) = set_back;
        geometry_copy copy(source);
        const transform own = transform::translation_by({c.copy_x, -0.038085614535950954});
        copy.record(record_slot::solved) = own;

        copy.take_unslid_record_of_source(set);
        const transform& taken = copy.record(record_slot::solved);
        const double across = start.x - inverse(taken)->apply_point(source.line_point()).x;
        if (c.aligned) {
            EXPECT_LE(std::abs(across), std::abs(start.x - std::nextafter(start.x, 0.0)));
            EXPECT_EQ(taken.ty, own.ty);
        } else {
            EXPECT_EQ(taken.tx, own.tx);
            EXPECT_EQ(taken.ty, own.ty);
        }
    }

    internal_point set({0, 0});
    transform set_back = transform::translation_by({-source_x, 9.6492170920114972e-09});
    set_back.scale = 2.3553932595530648e-06;
    set.record(record_slot::previous) = set_back;
    // A copy whose record took the line's point far along it steps back onto the line's start itself, whether
    // it meets the start across the line to the rounding or exactly.
    for (const double copy_x : {0.30146344483364373, source_x}) {
        geometry_copy copy(source);
        copy.record(record_slot::solved) = transform::translation_by({copy_x, -2.8e7});
        copy.take_unslid_record_of_source(set);
        EXPECT_EQ(inverse(copy.record(record_slot::solved))->apply_point(source.line_point()), start);
    }
}

// So is the copy of a line that turned with its source, across the line where the line began, and only where
// the copy's turn undoes the source's step back.
TEST(GeometryCopy, ATurnedLineCopysStepBackMeetsItsSourcesAcrossTheLineWhereTheLineBegan) {
    const position_mode_scope scope(position_mode::incremental);
    internal_line source({0, -8.0057571238967284e-08}, {0, 1});
    const transform source_back{.cos = 0.8, .sin = 0.6, .tx = -0.3, .ty = 0.1};
    source.record(record_slot::previous) = source_back;
    const vec2 now = source.line_point(), start = source_back.apply_point(now);
    const vec2 began = source_back.rotate_vector({0, 1}), normal{-began.y, began.x};
    struct case_ {
        const char* name;
        double miss; // across the line at its start
        double turn; // more than the source's step back undoes
        bool aligned;
    };
    for (const case_& c : {case_{"turned alike, off by the rounding at the set's size", 3e-11, 0, true},
                           case_{"turned alike, off by more than that", 1e-7, 0, false},
                           case_{"turned otherwise", 3e-11, 1e-13, false}}) {
        SCOPED_TRACE(c.name);
        internal_point set({0, 0});
        transform set_back = transform::translation_by({0.3, 0});
        set_back.scale = 2.3553932595530648e-06;
        set.record(record_slot::previous) = set_back;
        transform turned = source_back;
        turned.cos = std::cos(std::acos(0.8) + c.turn), turned.sin = std::sin(std::asin(0.6) + c.turn);
        transform own = *inverse(turned);
        own.translate(-own.rotate_vector(c.miss * normal));
        geometry_copy copy(source);
        copy.record(record_slot::solved) = own;

        copy.take_unslid_record_of_source(set);
        const transform& taken = copy.record(record_slot::solved);
        const double across = dot(normal, inverse(taken)->apply_point(now) - start);
        if (c.aligned) {
            EXPECT_LE(std::abs(across), 1e-16);
        } else {
            EXPECT_EQ(taken.tx, own.tx);
            EXPECT_EQ(taken.ty, own.ty);
        }
    }
}

TEST(GeometryCopy, MovesWithoutItsSource) {
    internal_circle circle({0, 0}, 2);
    circle.translate_mode_transform({1, 0});
    geometry_copy copy(circle);
    copy.set_circle_radius(4);
    copy.translate_mode_transform({0, 1});
    const geometry_copy second(copy);
    EXPECT_EQ(&second.copy_source(), &circle);
    EXPECT_TRUE(lies_at(second.circle_center(), {1, 1}));
    EXPECT_EQ(second.circle_radius(), 4);
    EXPECT_EQ(circle.circle_radius(), 2);
    copy.reset();
    EXPECT_TRUE(lies_at(copy.circle_center(), {1, 0}));
}

TEST(PositionModes, APointReadsAlikeWithoutAMovedCopyOrAChangeOfMode) {
    internal_point point(vec2{0.7, -1.3});
    internal_circle circle({-2.1, 0.4}, 1.5);
    for (internal_geometry* g : std::initializer_list<internal_geometry*>{&point, &circle}) {
        g->record(record_slot::solved) = transform::rotation(0.37);
        g->record(record_slot::solved).translate({0.1, 2.9});
        g->record(record_slot::previous) = transform::rotation(-1.2);
        g->record(record_slot::previous).scale_about({1, 1}, 1.7);
        g->record(record_slot::trial) = transform::translation_by({-0.3, 0.55});
    }
    const geometry_copy moved_circle(circle);
    transform motion = transform::rotation(2.3);
    motion.scale_about({0.2, -0.4}, 0.8);
    motion.translate({1.1, 0.05});
    for (int mode = 0; mode < 8; ++mode) {
        const position_mode_scope scope(static_cast<position_mode>(mode));
        for (const internal_geometry* g :
             std::initializer_list<const internal_geometry*>{&point, &moved_circle}) {
            geometry_copy copy(*g);
            copy.compose_mode_transform(motion);
            EXPECT_EQ(g->generic_point_after(motion), copy.generic_point()) << "mode " << mode;

            // Read in every other mode from this one, the point is where that mode puts it.
            for (int other = 0; other < 8; ++other) {
                const position_mode asked = static_cast<position_mode>(other);
                const vec2 read = g->generic_point_in(asked);
                const position_mode_scope there(asked);
                EXPECT_EQ(read, g->generic_point()) << "mode " << other << " from " << mode;
            }
        }
    }
}

// A line placed by an angle and then a distance is read after two motions, where two copies stood before.
TEST(PositionModes, ALineReadsAlikeAfterTwoMotionsWithoutMovedCopies) {
    internal_line line({0.7, -1.3}, {0.6, 0.8});
    line.record(record_slot::solved) = transform::rotation(0.37);
    line.record(record_slot::solved).translate({0.1, 2.9});
    line.record(record_slot::previous) = transform::rotation(-1.2);
    line.record(record_slot::previous).translate({-0.4, 1.6});
    line.record(record_slot::trial) = transform::rotation(0.05);
    line.record(record_slot::trial).translate({-0.3, 0.55});
    const geometry_copy image(line);
    const transform followed = transform::rotation_about({0.2, -0.4}, 0.3, 0.9);
    const transform turn = transform::rotation_about({1.1, 0.05}, -0.7, 0.2);
    for (int mode = 0; mode < 8; ++mode) {
        const position_mode_scope scope(static_cast<position_mode>(mode));
        for (const internal_geometry* g : std::initializer_list<const internal_geometry*>{&line, &image}) {
            geometry_copy first(*g);
            first.compose_mode_transform(followed);
            geometry_copy second(first);
            second.compose_mode_transform(turn);

            moved_reading reading(*g, followed);
            EXPECT_EQ(reading.generic_point(), first.generic_point()) << "mode " << mode;
            EXPECT_EQ(reading.generic_direction(), first.generic_direction()) << "mode " << mode;
            reading.then(turn);
            EXPECT_EQ(reading.line_point(), second.line_point()) << "mode " << mode;
            EXPECT_EQ(reading.line_direction(), second.line_direction()) << "mode " << mode;
        }
    }
}

// A record that turns by nothing, a negative zero sine apart, leaves a line's direction to be read as turning
// it would read it, down to the signs of its zeros; as does a direction given anew.
TEST(PositionModes, ALineUnturnedByItsRecordsReadsTheBitsThatTurningItGives) {
    const auto same_bits = [](vec2 a, vec2 b) {
        return std::bit_cast<std::uint64_t>(a.x) == std::bit_cast<std::uint64_t>(b.x) &&
               std::bit_cast<std::uint64_t>(a.y) == std::bit_cast<std::uint64_t>(b.y);
    };
    const vec2 directions[] = {{-0.0, 3.0}, {-5.0, -0.0}, {0.6, 0.8}, {1e-3, -7.0}};
    const transform records[] = {{}, {.sin = -0.0}, {.tx = 2.5}, transform::rotation(0.3)};
    for (const transform& solved : records)
        for (const transform& previous : records) {
            internal_line line({0.5, 0.5}, {1, 0});
            line.line_direction(); // kept for the first direction, which the next replaces
            for (vec2 direction : directions) {
                line.set_line_direction(direction);
                if (solved.sin != 0.0 || std::signbit(solved.sin) || solved.tx != 0.0)
                    line.record(record_slot::solved) = solved;
                if (previous.sin != 0.0 || std::signbit(previous.sin) || previous.tx != 0.0)
                    line.record(record_slot::previous) = previous;
                const vec2 unit = line.line_direction(coords::base);
                for (int mode = 0; mode < 8; ++mode) {
                    const position_mode_scope scope(static_cast<position_mode>(mode));
                    const vec2 expected =
                        mode == 0 ? unit : renormalised(line.mode_transform().rotate_vector(unit));
                    EXPECT_TRUE(same_bits(line.line_direction(), expected))
                        << "mode " << mode << " direction " << direction.x << ", " << direction.y;
                }
            }
        }
}

TEST(ChangeCode, NamesWhatDiffersFromTheTrialPosition) {
    internal_line line({0, 0}, {3, 4});
    line.translate_mode_transform({3, 4});
    EXPECT_FALSE(change_code(line, 0.1, 0.001).any());
    line.translate_mode_transform({0.5, 0});
    EXPECT_EQ(change_code(line, 0.1, 0.001).bits(), 16u);
    line.rotate_mode_transform({}, 0.01, 1);
    EXPECT_EQ(change_code(line, 0.1, 0.001).bits(), 24u);

    // A point that only turns about itself has not changed.
    internal_point point(vec2{2, 1});
    point.record(record_slot::trial) = transform::rotation_about({2, 1}, 0.6, 0.8);
    EXPECT_FALSE(change_code(point, 0.1, 0.001).any());
    point.record(record_slot::trial).translate({0, 0.5});
    EXPECT_EQ(change_code(point, 0.1, 0.001).bits(), 16u);

    // A circle that turns about its centre has not changed; one that moves or grows has.
    internal_circle circle({1, 2}, 3);
    circle.record(record_slot::trial) = transform::rotation_about({1, 2}, 0.6, 0.8);
    EXPECT_FALSE(change_code(circle, 0.1, 0.001).any());
    circle.record(record_slot::trial).translate({0, 0.5});
    EXPECT_EQ(change_code(circle, 0.1, 0.001).bits(), 16u);
    circle.record(record_slot::trial) = {};
    circle.record(record_slot::trial).offset0 = 0.5;
    EXPECT_EQ(change_code(circle, 0.1, 0.001).bits(), 1u);

    // Half a turn one way is half a turn the other.
    internal_geometry set(geometry_kind::scalable_set);
    set.record(record_slot::solved) = transform::rotation(pi - 1e-6);
    set.record(record_slot::trial) = transform::rotation(-pi + 1e-6);
    set.mode_record().scale = 2;
    EXPECT_EQ(change_code(set, 0.1, 0.001).bits(), 32u);
}

TEST(PatternGeometry, RecognisesItsInstances) {
    circular_pattern_geometry ring(nullptr, {1, 1});
    ring.count = 6;
    const internal_point first(vec2{3, 1}), third(vec2{0, 1 + std::sqrt(3.0)});
    EXPECT_TRUE(ring.instance_aligned(first, third, 2, 1e-8, 1e-11));
    EXPECT_TRUE(ring.instance_spaced(first, third, 2, 1e-8));
    // A line turned one step more than half a turn runs as the next instance does, as far from the centre.
    const double root_3 = std::sqrt(3.0);
    const internal_line across({0, 0}, {1, 0});
    EXPECT_TRUE(ring.instance_aligned(
        across, internal_line({(1 + root_3) / 2, (1 - root_3) / 2}, {0.5, root_3 / 2}), 1, 1e-8, 1e-11));
    EXPECT_FALSE(ring.instance_aligned(
        across, internal_line({(3 - root_3) / 2, (3 + root_3) / 2}, {0.5, root_3 / 2}), 1, 1e-8, 1e-11));
    ring.orientation = -1;
    EXPECT_FALSE(ring.instance_aligned(first, third, 2, 1e-8, 1e-11));
    EXPECT_TRUE(ring.instance_aligned(first, third, 4, 1e-8, 1e-11));
    EXPECT_DOUBLE_EQ(ring.step_angle(-half_pi, 1), half_pi);

    linear_pattern_geometry row(nullptr, {0, 2});
    row.set_pattern_value(1.5);
    EXPECT_TRUE(row.instance_spaced(first, internal_point(vec2{3, 4}), 2, 1e-8));
    EXPECT_FALSE(row.instance_aligned(first, internal_point(vec2{4, 4}), 2, 1e-8, 1e-11));
}

TEST(PatternGeometry, OutlivesThePatternWhoseStepItFollows) {
    auto first = std::make_unique<circular_pattern_geometry>(nullptr, vec2{0, 0});
    auto second = std::make_unique<circular_pattern_geometry>(nullptr, vec2{0, 0});
    circular_pattern_geometry third(nullptr, vec2{0, 0});
    first->store_pattern_value(0.5);
    second->store_pattern_value(0.25);
    third.store_pattern_value(0.125);
    second->follow(first.get());
    third.follow(second.get());
    EXPECT_EQ(third.pattern_value(coords::base), 0.5);

    // Losing the one in the middle leaves the last following the first, whose step can still change.
    second.reset();
    EXPECT_EQ(third.followed(), first.get());
    first->store_pattern_value(0.75);
    EXPECT_EQ(third.pattern_value(coords::base), 0.75);

    // Losing the first leaves it the step it answered.
    first.reset();
    EXPECT_EQ(third.followed(), nullptr);
    EXPECT_EQ(third.pattern_value(coords::base), 0.75);
}

TEST(PositionRecord, MovesInOneModeOnlyAndCanBePutBack) {
    const bare_host host;
    const bare_curve open(wave()), closed(bean());
    EXPECT_EQ(position_record(open).wrap_parameter(9), 7);
    EXPECT_DOUBLE_EQ(position_record(closed).wrap_parameter(7), 7 - two_pi);
    EXPECT_EQ(position_record(closed, true).wrap_parameter(7), 7);

    position_record position(open, 0.4);
    position_list saved;
    {
        const position_mode_scope trial(position_mode::trial);
        position.set_mode_parameter(0.5);
        saved.add(&position);
        position.jig(0.7, 100);
        EXPECT_EQ(position.parameter(), 4); // too long either way: half the range
        saved.restore();
        EXPECT_DOUBLE_EQ(position.parameter(), 0.5);
    }
    EXPECT_EQ(position.parameter(), 0.4);

    position.set_mode_parameter(1.4);
    position.shift_increments(trial_start::undone);
    position.shift_increments(trial_start::undone);
    EXPECT_EQ(position.parameter(), 0.4);
    EXPECT_DOUBLE_EQ(position.increment(record_slot::previous), 1);
}

} // namespace
} // namespace rkn::test
