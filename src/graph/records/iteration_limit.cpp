#include "graph/records/iteration_limit.h"

#include "foundation/resolutions.h"

#include <algorithm>
#include <cmath>

namespace rkn {
namespace {

// A tenth of the number of jigs that the resolutions can tell apart, by angle and by length.
int distinguishable_jigs() {
    constexpr double largest_jig_angle = 1 / 21959.04834;
    const double by_angle = largest_jig_angle / res_angular();
    const double by_length = std::sqrt(res_linear() * length_tolerance() / res_zero) / res_linear();
    return std::max(10, static_cast<int>(std::min({by_angle, by_length, 2e9})) / 10);
}

} // namespace

iteration_limit::iteration_limit(int limit) : limit_(limit != 0 ? limit : distinguishable_jigs()) {}

} // namespace rkn
