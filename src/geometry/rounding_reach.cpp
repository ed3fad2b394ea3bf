#include "geometry/rounding_reach.h"

#include "foundation/resolutions.h"
#include "geometry/internal_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rkn {
namespace {

// Units in the last place that a length measured from such numbers may miss by: the rounding of each end's
// coordinates and of the sum that moved them there.
constexpr double last_places_missed = 4;

double rounding_at(double reach) {
    return last_places_missed * std::numeric_limits<double>::epsilon() * reach;
}

} // namespace

double radius_reach(const internal_geometry& g, coords where) {
    if (g.is_circle()) return std::abs(g.circle_radius(where));
    if (g.is_ellipse())
        return std::max(std::abs(g.ellipse_major_radius(where)), std::abs(g.ellipse_minor_radius(where)));
    return 0.0;
}

double rounding_reach(const internal_geometry& g, coords where) {
    if (g.is_point() || g.is_line() || g.is(geometry_kind::circular_pattern))
        return extent_of(g.generic_point(where));
    if (g.is_circle()) return std::max(extent_of(g.circle_center(where)), radius_reach(g, where));
    if (g.is_ellipse()) return std::max(extent_of(g.ellipse_center(where)), radius_reach(g, where));
    return 0.0;
}

bool keeps_short_of_resolution(double reach) { return rounding_at(reach) > res_linear(); }

double length_resolution_brought_back(double held, double placed) {
    return std::max(res_linear(), rounding_at(std::max(held, placed)));
}

} // namespace rkn
