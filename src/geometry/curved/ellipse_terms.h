// Closed forms on anything that answers the ellipse values, at the current position mode. The parameter is
// the eccentric angle, not the polar one.
#pragma once

#include "geometry/curved/curve_frame.h"
#include "geometry/position_mode.h"

namespace rkn {

// The point at t is centre + major cos t + minor sin t.
struct ellipse_axes {
    vec2 centre;
    vec2 major;
    vec2 minor;

    vec2 point(double t) const { return centre + major * std::cos(t) + minor * std::sin(t); }
    vec2 tangent(double t) const { return minor * std::cos(t) - major * std::sin(t); }
    curve_frame frame(double t) const;
    // One of the two parameters, half a turn apart, at which the tangent is parallel to `direction`.
    double parallel_to(vec2 direction) const {
        return std::atan2(cross(minor, direction), cross(major, direction));
    }
    // The parameter of the point that lies farthest along `direction`.
    double extreme_along(vec2 direction) const {
        return std::atan2(dot(minor, direction), dot(major, direction));
    }
};

ellipse_axes axes_of(const internal_geometry& ellipse, coords where = coords::current);

// These two follow the extensions of an ellipse that has any.
vec2 ellipse_point_at_parameter(const internal_geometry& ellipse, double t);
vec2 ellipse_tangent_at_parameter(const internal_geometry& ellipse, double t);

// The parameter, in [0, 2 pi), of the point that lies along `from_centre`. Only sampled on an extended
// ellipse.
double ellipse_parameter_of_point(const internal_geometry& ellipse, vec2 from_centre);

// The parameter nearest `start` at which the tangent is parallel to `direction`.
double ellipse_parallel_tangent_parameter(vec2 direction, double start, const internal_geometry& ellipse);

// The nearest to `point` of 101 evenly spaced parameters of any curve.
double curve_nearest_sample_parameter(const internal_geometry& curve, vec2 point);

// How the point and the unit tangent at a fixed parameter change with the major radius a and the minor
// radius b. For an ellipse or the offset of one.
struct radius_derivatives {
    vec2 point_a, point_b;
    vec2 tangent_a, tangent_b;
};
radius_derivatives ellipse_point_derivative_terms(const internal_geometry& g, double t);

} // namespace rkn
