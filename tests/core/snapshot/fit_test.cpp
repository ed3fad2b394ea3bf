// The fit finds the one similarity by which a group of geometries moved in one of its records, or says that
// there is none.
#include "core/snapshot/fit.h"

#include "geometry/basic_geometry.h"
#include "support/near.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace rkn::test {
namespace {

using fit = snapshot_fit;

struct group {
    std::vector<std::unique_ptr<internal_geometry>> owned;
    std::vector<internal_geometry*> members() const {
        std::vector<internal_geometry*> all;
        for (const auto& g : owned) all.push_back(g.get());
        return all;
    }
    internal_geometry& add(std::unique_ptr<internal_geometry> g) { return *owned.emplace_back(std::move(g)); }
    // Every member takes the motion in its solved record.
    void move_all(const transform& t) {
        for (const auto& g : owned) g->record(record_slot::solved) = t;
    }
};

transform turn_shift_and_scale(double k) {
    transform t = transform::translation_by({2, 1});
    t.rotate_about({0, 0}, std::sin(0.3), std::cos(0.3));
    t.scale_about({1, 1}, k);
    return t;
}

TEST(SnapshotFit, ChoosesItsReferencesFromTheGroup) {
    struct reference_case {
        const char* name;
        std::vector<std::function<std::unique_ptr<internal_geometry>()>> members;
        fit::anchor_kind anchor;
        fit::direction_kind direction;
        fit::size_kind size;
    };
    const auto point = [](vec2 p) { return [p] { return std::make_unique<internal_point>(p); }; };
    const auto line = [](vec2 p, vec2 d) { return [p, d] { return std::make_unique<internal_line>(p, d); }; };
    const auto circle = [](vec2 c, double r) {
        return [c, r] { return std::make_unique<internal_circle>(c, r); };
    };
    const reference_case cases[] = {
        {"one point",
         {point({1, 1})},
         fit::anchor_kind::point,
         fit::direction_kind::none,
         fit::size_kind::none},
        {"two points",
         {point({0, 0}), point({3, 4})},
         fit::anchor_kind::point,
         fit::direction_kind::between_points,
         fit::size_kind::between_points},
        {"two parallel lines",
         {line({0, 0}, {1, 0}), line({0, 2}, {1, 0})},
         fit::anchor_kind::line_foot,
         fit::direction_kind::of_geometry,
         fit::size_kind::between_parallels},
        {"two crossing lines",
         {line({0, 0}, {1, 0}), line({0, 2}, {0, 1})},
         fit::anchor_kind::line_crossing,
         fit::direction_kind::of_geometry,
         fit::size_kind::none},
        {"a circle of no radius is a point",
         {circle({0, 0}, 0), point({2, 0})},
         fit::anchor_kind::point,
         fit::direction_kind::between_points,
         fit::size_kind::between_points},
        {"a circle",
         {circle({0, 0}, 2), point({2, 0})},
         fit::anchor_kind::point,
         fit::direction_kind::between_points,
         fit::size_kind::of_geometry},
        {"a point off a line",
         {line({0, 0}, {1, 0}), point({0, 3})},
         fit::anchor_kind::point,
         fit::direction_kind::of_geometry,
         fit::size_kind::point_to_line},
    };
    for (const reference_case& c : cases) {
        SCOPED_TRACE(c.name);
        group g;
        for (const auto& make : c.members) g.add(make());
        const fit f(g.members());
        ASSERT_TRUE(f.valid());
        EXPECT_EQ(f.anchor(), c.anchor);
        EXPECT_EQ(f.direction(), c.direction);
        EXPECT_EQ(f.size(), c.size);
    }
}

TEST(SnapshotFit, FindsTheMotionOfAGroupThatMovedAsOne) {
    group g;
    g.add(std::make_unique<internal_point>(vec2{0, 0}));
    g.add(std::make_unique<internal_point>(vec2{3, 4}));
    g.add(std::make_unique<internal_line>(vec2{1, 1}, vec2{0.6, 0.8}));
    g.add(std::make_unique<internal_circle>(vec2{-1, 2}, 1.5));
    const transform motion = turn_shift_and_scale(1.0);
    g.move_all(motion);
    const std::optional<fitted_motion> found = fit(g.members()).fit(record_slot::solved);
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->moved && found->turned);
    EXPECT_FALSE(found->scaled);
    EXPECT_TRUE(lies_at(found->motion.apply_point({5, -7}), motion.apply_point({5, -7})));

    // One member that went its own way breaks the fit.
    g.owned[1]->record(record_slot::solved).translate({0.1, 0});
    EXPECT_FALSE(fit(g.members()).fit(record_slot::solved));
}

TEST(SnapshotFit, FindsAScaleFromTheDistanceOfTwoPoints) {
    group g;
    g.add(std::make_unique<internal_point>(vec2{0, 0}));
    g.add(std::make_unique<internal_point>(vec2{3, 4}));
    g.add(std::make_unique<internal_line>(vec2{1, 1}, vec2{0.6, 0.8}));
    const transform motion = turn_shift_and_scale(1.5);
    g.move_all(motion);
    const std::optional<fitted_motion> found = fit(g.members()).fit(record_slot::solved);
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->moved && found->turned && found->scaled);
    EXPECT_TRUE(lies_at(found->motion.apply_point({5, -7}), motion.apply_point({5, -7})));
    // The records must hold that scale: the points moving apart alone is no similarity of the line.
    g.owned[2]->record(record_slot::solved) = turn_shift_and_scale(1.0);
    EXPECT_FALSE(fit(g.members()).fit(record_slot::solved));
}

TEST(SnapshotFit, TellsATranslationFromATurnAndAScale) {
    group g;
    g.add(std::make_unique<internal_point>(vec2{0, 0}));
    g.add(std::make_unique<internal_point>(vec2{1, 0}));
    g.move_all(transform::translation_by({0, 5}));
    const std::optional<fitted_motion> found = fit(g.members()).fit(record_slot::solved);
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->moved);
    EXPECT_FALSE(found->turned || found->scaled);
    // Each record is read after the one before it: the previous record here, which holds nothing.
    const std::optional<fitted_motion> previous = fit(g.members()).fit(record_slot::previous);
    ASSERT_TRUE(previous);
    EXPECT_FALSE(previous->moved);
}

TEST(SnapshotFit, HasNoAnswerForAGroupWithoutOne) {
    EXPECT_FALSE(fit({}).valid());
    internal_geometry set(geometry_kind::set);
    internal_point point(vec2{0, 0});
    const fit with_set({&point, &set});
    EXPECT_FALSE(with_set.valid());
    EXPECT_FALSE(with_set.fit(record_slot::solved));
    // A group whose size vanishes after its motion.
    internal_point a(vec2{0, 0}), b(vec2{1, 0});
    b.record(record_slot::solved) = transform::translation_by({-1, 0});
    EXPECT_FALSE(fit({&a, &b}).fit(record_slot::solved));
}

} // namespace
} // namespace rkn::test
