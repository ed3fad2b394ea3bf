// Which construction places a circle, by what its rim and its centre are dimensioned to. An analysis and its
// re-placement must be given the records in the same order.
#pragma once

#include "curves/pairs/pair_problem.h"

#include <array>

namespace rkn {

// Three records on the rim, to points, circles and lines.
int configuration_of_rims(std::array<pair_problem, 3> rims);
readiness replace_circle_by_rims(std::array<pair_problem, 3> rims, int code, transform& motion);

// Two on the rim and one on the centre.
int configuration_of_rims_and_centre(pair_problem a, pair_problem b, const pair_problem& centre);
readiness replace_circle_by_rims_and_centre(pair_problem a, pair_problem b, const pair_problem& centre,
                                            int code, transform& motion);

// A circle that meets a curve at a held parameter has its centre on the normal there. `other` says where.
configuration_result curve_normal_configuration(const pair_problem& to_curve, const pair_problem& other);
readiness replace_on_curve_normal(const pair_problem& to_curve, const pair_problem& other, int code,
                                  transform& motion);

// Keeps the centre where `motion` has put it, and adds the radius that meets `rim`.
readiness fit_radius(const pair_problem& rim, transform& motion);

} // namespace rkn
