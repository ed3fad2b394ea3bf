#include "numeric/solve/shrink_watch.h"

#include "geometry/internal_geometry.h"
#include "host/context.h"
#include "kinds/sets/set_node.h"
#include "numeric/assembly/freedom_layout.h"
#include "numeric/solve/system.h"
#include "numeric/subproblem.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace rkn {
namespace {

// Units in the last place to which the numbers of a place tell a length from nothing: the rounding of each
// end's coordinates and of the sum that moved them there.
constexpr double length_rounding_ulps = 4;

} // namespace

shrink_watch::shrink_watch(const subproblem& sub) {
    for (const member_record& member : sub.members) {
        const scalable_set_g_node* set = set_scaled_by(member);
        if (!set) continue;
        // A set whose centres all lie in one place has no length for a scale to change.
        const std::optional<vec2> from = first_centre(*set);
        const double scale = scale_of(*set);
        if (!from || scale == 0) continue;
        double reach = 0;
        bool has_length = false;
        for (const g_node& other : set->members) {
            if (!has_centre(other)) continue;
            const vec2 centre = other.geometry().generic_point();
            reach = std::max(reach, extent_of(centre));
            has_length = has_length || distance(centre, *from) > 0;
        }
        if (!has_length) continue;
        sets_.push_back({.set = set,
                         .start_scale = scale,
                         .least_scale = scale,
                         .unit = std::numeric_limits<double>::epsilon() * reach});
    }
}

void shrink_watch::note() {
    for (watched_set& watched : sets_)
        watched.least_scale = std::min(watched.least_scale, scale_of(*watched.set));
}

bool shrink_watch::lost_its_shape() const {
    return std::any_of(sets_.begin(), sets_.end(), [](const watched_set& watched) {
        const double least = watched.least_scale / watched.start_scale;
        const double now = scale_of(*watched.set) / watched.start_scale;
        // The rounding at the least scale, grown with the set since, against the rounding that the numbers
        // would carry had the set only grown: the shrink matters where it is the larger, and more than the
        // resolution.
        // A length that the least scale rounded away and that has grown back to be told again is lost by
        // this measure too: one that it alone would find lies below the resolution where the solve ends, or
        // within the rounding of its place where it starts, and so says nothing of the set's shape.
        const double regrown_rounding = watched.unit * now / least;
        const double held_rounding = length_rounding_ulps * watched.unit * std::max(1.0, now);
        return regrown_rounding > held_rounding && regrown_rounding > res_linear();
    });
}

} // namespace rkn
