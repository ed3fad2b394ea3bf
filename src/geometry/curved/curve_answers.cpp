// What a geometry that keeps no curve data answers when it is treated as a curve.
#include "geometry/curved/ellipse_terms.h"
#include "geometry/curved/extension.h"
#include "geometry/curved/host_curve.h"

namespace rkn {

// A period too small to use becomes 1, which keeps later divisions by the width of the range
// finite.
double host_curve_period(const internal_geometry& curve) {
    const double period = routed_parametric_period(curve.curve_item());
    return period < res_epsilon ? 1.0 : period;
}

// Limits from the host make the curve bounded; without them it is taken as periodic, starting at
// 0.
curve_range host_curve_range(const internal_geometry& curve) {
    if (const auto limits = routed_parametric_limits(curve.curve_item()))
        return {limits->lower, limits->upper, true};
    return {0.0, host_curve_period(curve), false};
}

curve_frame internal_geometry::evaluate_curve(double t, frame_parts wanted, coords where, eval_side) const {
    // The qualified name calls this class's own version even where a derived class overrides it.
    // The side plays no part in this answer.
    return internal_geometry::evaluate_curve_direct(t, wanted, where);
}

curve_frame internal_geometry::evaluate_curve_direct(double t, frame_parts wanted, coords where) const {
    if (is_ellipse()) return axes_of(*this, where).frame(t);
    curve_frame frame{t};
    if (is(geometry_kind::parametric))
        routed_parametric_evaluator(outputs_into(frame, wanted), curve_item(), t);
    // Any other kind gets back a frame in which only t has been set.
    return frame;
}

vec2 internal_geometry::curve_direction(coords where) const {
    return unit(map_vector(routed_parametric_direction(curve_item()), where));
}

curve_range internal_geometry::parameter_range() const {
    if (is_ellipse()) return {0.0, two_pi, false};
    // Other kinds get the default range, which runs from 0 to 0 and is not bounded, although
    // parametric_period() answers 1 for them.
    return is(geometry_kind::parametric) ? host_curve_range(*this) : curve_range{};
}

curve_range internal_geometry::parameter_limits() const { return {}; }

bool internal_geometry::is_bounded() const {
    return is(geometry_kind::parametric) && routed_parametric_limits(curve_item());
}

double internal_geometry::parametric_period() const {
    if (is_ellipse()) return two_pi;
    return is(geometry_kind::parametric) ? host_curve_period(*this) : 1.0;
}

double internal_geometry::parameter_resolution() const { return res_epsilon; }

bool internal_geometry::same_parameter_point(double t1, double t2) const {
    if (shape() != shape_class::curve) return false;
    const curve_range range = parameter_range();
    // Normalising comes first, so that parameters which stand for the same place are already equal
    // when their distance is taken.
    t1 = normalise_parameter(t1);
    t2 = normalise_parameter(t2);
    double apart = std::abs(t1 - t2);
    if (!range.bounded) {
        t1 = range.wrap(t1);
        t2 = range.wrap(t2);
        // The shorter way round counts: with the period 10, the parameters 0.5 and 9.75 are 9.25
        // apart directly but 0.75 apart across the seam.
        apart = std::min(std::abs(t1 - t2), std::abs(range.width() - std::abs(t1 - t2)));
    }
    if (apart < parameter_resolution()) return true;

    // Two passages through one point are different places.
    const curve_frame a = evaluate_curve(t1, point_and_first), b = evaluate_curve(t2, point_and_first);
    if (distance(a.point, b.point) >= res_linear()) return false;
    // The mean speed turns a distance in space into one in parameter: at speed 4 and a res_linear
    // of 0.01, parameters less than 0.0025 apart are the same place. Where the speed is within the
    // tolerance that division means nothing, and coinciding points are enough.
    const double speed = (length(a.first) + length(b.first)) * 0.5;
    return speed <= length_tolerance() || apart < res_linear() / speed;
}

int internal_geometry::discontinuity_count() const {
    return is(geometry_kind::parametric) ? routed_parametric_n_discons(curve_item()) : 0;
}

curve_frame internal_geometry::discontinuity_data(int, discontinuity_side, frame_parts, coords) const {
    return {};
}

// Null when the curve has no extensions or none at this end. The extension stays owned by the
// curve's extensions, so the pointer must not be deleted or kept beyond them.
parametric_extension* internal_geometry::lower_extension() const {
    const curve_extensions* ends = extensions();
    return ends ? ends->lower.get() : nullptr;
}

parametric_extension* internal_geometry::upper_extension() const {
    const curve_extensions* ends = extensions();
    return ends ? ends->upper.get() : nullptr;
}

bool internal_geometry::is_parametric_or_extended() const {
    // An ellipse_offset answers true only through an extension.
    return (is_parametric_kind(kind_) && !is(geometry_kind::ellipse_offset)) || has_extension();
}

} // namespace rkn
