// A spline that is solved locally keeps its points while the rest is resolved, and lets them go nearest to
// the change first.

#include "core/engine_core.h"
#include "partition/analysis/analysis.h"
#include "partition/node_passes.h"
#include "partition/partition.h"
#include "partition/spline_hold.h"
#include "support/engine_of.h"
#include "support/host.h"

#include <gtest/gtest.h>
#include <rkn/spline_data.h>

#include <string>
#include <vector>

namespace rkn::test {
namespace {

// Five free control points of a cubic that is solved locally; the first is measured from a fixed point.
struct local_spline {
    host h;
    std::vector<g_node*> points;
    std::vector<double> knots{0, 0, 0, 0, 0.5, 1, 1, 1, 1};

    explicit local_spline(const std::string& measure)
        : h("point f -4 0 \n fix f \n point c0 0 0 \n point c1 2 3 \n point c2 5 4 \n point c3 8 1 \n"
            "point c4 10 2 \n" +
            measure) {
        for (int i = 0; i < 5; ++i) points.push_back(h.g("c" + std::to_string(i)));
        RKN_bs_data data{};
        data.mask = RKN_BS_RIGIDITY | RKN_BS_PERIODICITY | RKN_BS_RATIONALITY | RKN_BS_DEGREE |
                    RKN_BS_KNOT_VECTOR | RKN_BS_CP_N | RKN_BS_CP_G_NODES | RKN_BS_SOLVING_MODE;
        data.rigidity = RKN_BS_RIGIDITY_FLEXIBLE;
        data.periodicity = RKN_BS_PERIODICITY_NON_PER;
        data.rationality = RKN_BS_RATIONALITY_NON_RAT;
        data.degree = 3;
        data.knot_vector = knots.data();
        data.cp_n = 5;
        data.cp_g_nodes = points.data();
        data.solving_mode = RKN_BS_SOLVING_MODE_LOCAL;
        h.add_spline("s", data);
    }

    // Where an evaluation has the partition when it starts to resolve it.
    partition& analysed() {
        partition& p = *h.g("c0")->owner_partition();
        p.invalidate();
        p.kind = evaluation_kind::full;
        partition_sort_and_reset_nodes(p);
        EXPECT_TRUE(analyse_partition(p, {}, {}));
        return p;
    }

    std::vector<bool> held() const {
        std::vector<bool> found;
        for (const g_node* point : points) found.push_back(point->is_fixed_geometry());
        return found;
    }
};

// A constraint that does not hold gives its ends level 1; the spline's points follow, one level for each step
// along it from where the change enters, so two points as far from the entry go together.
TEST(SplineHold, ReleasesThePointsNearestToTheChangeFirst) {
    using held_points = std::vector<bool>;
    const struct {
        const char* measure;
        std::vector<held_points> after_each_step;
    } cases[] = {
        {"distance k f c0 5",
         {{false, true, true, true, true},
          {false, false, true, true, true},
          {false, false, false, true, true},
          {false, false, false, false, true},
          {false, false, false, false, false}}},
        {"distance k f c2 7",
         {{true, true, false, true, true},
          {true, false, false, false, true},
          {false, false, false, false, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.measure);
        local_spline sketch(c.measure);
        partition& part = *sketch.h.g("c0")->owner_partition();
        const call_scope scope(core_of(part));
        within(part, [&](partition&) {
            partition& p = sketch.analysed();
            spline_hold hold(p);
            ASSERT_TRUE(hold.holds_points());
            EXPECT_EQ(sketch.held(), held_points(5, true));
            for (std::size_t step = 0; step < c.after_each_step.size(); ++step) {
                const bool last = step + 1 == c.after_each_step.size();
                EXPECT_EQ(hold.release_next(),
                          last ? spline_hold::release::last : spline_hold::release::some);
                EXPECT_EQ(sketch.held(), c.after_each_step[step]) << step;
            }
            EXPECT_EQ(hold.release_next(), spline_hold::release::nothing);
        });
    }
}

// With nothing changed, no point is nearer than another: all go at once.
TEST(SplineHold, ReleasesEveryPointAtOnceWhenNothingChanged) {
    local_spline sketch("distance k f c0 4");
    partition& part = *sketch.h.g("c0")->owner_partition();
    const call_scope scope(core_of(part));
    within(part, [&](partition&) {
        partition& p = sketch.analysed();
        spline_hold hold(p);
        ASSERT_TRUE(hold.holds_points());
        EXPECT_EQ(hold.release_next(), spline_hold::release::last);
        EXPECT_EQ(sketch.held(), std::vector<bool>(5, false));
    });
}

// A point tied to fixed geometry through a bundle is never held.
TEST(SplineHold, LeavesAPointCoincidentWithFixedGeometryFree) {
    local_spline sketch("distance k f c0 5 \n point g 5 4 \n fix g \n coincident on g c2");
    partition& part = *sketch.h.g("c0")->owner_partition();
    const call_scope scope(core_of(part));
    within(part, [&](partition&) {
        partition& p = sketch.analysed();
        spline_hold hold(p);
        EXPECT_EQ(sketch.held(), (std::vector<bool>{true, true, false, true, true}));
    });
}

} // namespace
} // namespace rkn::test
