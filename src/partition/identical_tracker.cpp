/*
 * Takes new tolerances and marks the classes stale if either really differs.
 */
#include "partition/identical_tracker.h"

#include "foundation/resolutions.h"

#include <cmath>

namespace rkn {

void identical_tracker::set_tolerances(double linear, double angular) {
    // A skipped change is not stored, so small drifts still add up.
    if (std::abs(linear - linear_tolerance) <= res_epsilon &&
        std::abs(angular - angular_tolerance) <= res_epsilon)
        return;
    linear_tolerance = linear, angular_tolerance = angular;
    dirty = true;
}

} // namespace rkn
