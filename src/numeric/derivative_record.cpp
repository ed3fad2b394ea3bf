/*
 * Fills in the default step limits of a row's freedoms, in the length unit that the unknowns
 * share, and measures the parameter range of a curve.
 */
#include "numeric/derivative_record.h"

#include "geometry/internal_geometry.h"

namespace rkn {

derivative_record::derivative_record(internal_geometry* shape) : geometry(shape) { reset(); }

void derivative_record::reset() {
    // The turn limit depends on rotation_scale, so a change of that scale needs another reset. At
    // a scale of 4 the limit is pi / 2, which still stands for an angle of pi / 8.
    const double unlimited = res_linear() / res_angular(), largest_turn = rotation_scale * pi / 8;
    derivatives.fill(0);
    step_limits.fill(unlimited);
    parameter_derivative = 0;
    parameter_step_limit = unlimited;
    if (!geometry) return;

    if (geometry->is_line() || geometry->is(geometry_kind::linear_pattern)) step_limits[1] = largest_turn;
    if (geometry->is_curve() || is_set(geometry->kind())) step_limits[2] = largest_turn;
    if (geometry->is(geometry_kind::scalable_set)) step_limits[3] = largest_turn;
}

double parameter_span(const internal_geometry& geometry) {
    if (is_ellipse_or_its_offset(geometry.kind())) return two_pi;
    if (!geometry.is_curve()) return 1.0;
    const curve_range range = geometry.parameter_range();
    return range.bounded ? range.width() : geometry.parametric_period();
}

} // namespace rkn
