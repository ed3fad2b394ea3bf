// A far scalable set that a solve shrinks and grows again is held only as finely as its numbers held it at
// the least scale, and a length rounded away there does not come back.
#include "numeric/solve/shrink_watch.h"

#include "kinds/sets/set_node.h"
#include "numeric/assembly/assembly.h"
#include "numeric/assembly/freedom_layout.h"
#include "numeric/drawn_subproblem.h"

#include <gtest/gtest.h>

#include <sstream>

namespace rkn::test {
namespace {

struct shrink_case {
    const char* name;
    double x;           // where the set lies
    double gap;         // from a to b
    double least, last; // the scales that the solve takes the set to, in turn
    bool lost;
};

// Far out, 1e-3 is some eight units in the last place: a shrink to a fiftieth rounds it away.
const shrink_case cases[] = {
    {"far_length_rounded_away_and_grown_back", 5e11, 1e-3, 0.02, 210, true},
    {"far_length_rounded_away_and_left_small", 5e11, 1e-3, 0.02, 0.02, false},
    {"far_shrunk_tenfold_and_grown_back", 5e11, 10, 0.1, 210, true},
    {"far_shrunk_tenfold_and_grown_a_little", 5e11, 10, 0.1, 0.3, false},
    {"far_shrunk_a_little_and_grown", 5e11, 1e-3, 0.5, 210, false},
    {"far_only_grown", 5e11, 1e-3, 1, 210, false},
    {"near_shrunk_and_grown_back", 5, 1e-3, 0.02, 210, false},
    // A gap that cannot be told from nothing, below the resolution or within the rounding of its place, is
    // lost at any scale: it says nothing of the set's shape.
    {"near_gap_below_the_resolution_shrunk_and_grown_back", 5, 1e-9, 1e-6, 1, false},
    {"far_gap_within_the_rounding_shrunk_a_little_and_grown", 5e11, 2e-4, 0.3, 1000, false},
};

TEST(ShrinkWatch, TellsASetGrownBackFromAScaleThatRoundedItsShapeAway) {
    for (const shrink_case& given : cases) {
        SCOPED_TRACE(given.name);
        std::ostringstream script;
        script.precision(17);
        script << "point a " << given.x << " 0\npoint b " << given.x << " " << given.gap << "\npoint p "
               << given.x << " 7\nfix p\nscalable_set s a b\ndistance k b p 3\ndistance j a p 9\n";
        host h(script.str());
        drawn_subproblem sub(h, {"s", "p"}, {"k", "j"});
        ASSERT_TRUE(subproblem_build_system(sub, {}).built);
        const member_record* record = nullptr;
        for (const member_record& member : sub.members)
            if (member.node == h.g("s")) record = &member;

        ASSERT_TRUE(record && record->has_unknown(scale_freedom));

        shrink_watch watch(sub);
        g_node& set = *h.g("s");
        const vec2 a = h.g("a")->geometry().generic_point();
        double scale = 1;
        for (double next : {given.least, given.last}) {
            transform step;
            step.scale_about(a, next / scale);
            set.compose_transform(step, false);
            scale = next;
            watch.note();
        }
        EXPECT_EQ(watch.lost_its_shape(), given.lost);
    }
}

} // namespace
} // namespace rkn::test
