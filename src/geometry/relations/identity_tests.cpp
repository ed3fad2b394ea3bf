/*
 * Decides whether two geometries agree by comparing their present positions, directions and sizes
 * against tolerances. The small tests on points, directions and radii are the parts from which
 * geometries_identical builds its answer for each kind, going down through offsets to the curves
 * beneath them. The later functions choose how much agreement a caller needs, from a shared centre
 * to full identity, and mostly fall back on the same parts. Nothing here alters its arguments,
 * apart from the optional distance that point_coincides_with_g writes.
 */
#include "geometry/relations/identity_tests.h"

#include "geometry/curved/spline_geometry.h"
#include "geometry/geometry_copy.h"
#include "geometry/relations/distances.h"

namespace rkn {
namespace {

// For unit vectors the cross product is the sine of the angle between them. The dot product
// refuses opposite directions, which the sine alone would let through.
bool run_alike(vec2 a, vec2 b, double tolerance) {
    return dot(a, b) > 0 && std::abs(cross(a, b)) < tolerance;
}

// Compares unit tangents at the lower end of each curve's own parameter range.
bool curves_start_alike(const internal_geometry& a, const internal_geometry& b, double tolerance) {
    const auto start_tangent = [](const internal_geometry& g) {
        return unit(g.derivative_at(g.parameter_range().lower));
    };
    return run_alike(start_tangent(a), start_tangent(b), tolerance);
}

bool splines_identical(const internal_geometry& a, const internal_geometry& b, double tolerance) {
    // The shapes are compared first because the loop reads the control points of b by the count of
    // a.
    if (a.as_spline()->same_shape(b, true) != spline_match::same) return false;
    for (int i = 0; i < a.spline_control_point_count(); ++i)
        if (distance(a.spline_control_point(i), b.spline_control_point(i)) > tolerance) return false;
    return true;
}

} // namespace

bool points_coincide(const internal_geometry& a, const internal_geometry& b, double tolerance) {
    return distance(a.generic_point(), b.generic_point()) < tolerance;
}

// The absolute value makes opposite directions count as parallel.
bool directions_parallel(const internal_geometry& a, const internal_geometry& b, double tolerance) {
    return std::abs(cross(a.generic_direction(), b.generic_direction())) < tolerance;
}

bool directions_perpendicular(const internal_geometry& a, const internal_geometry& b, double tolerance) {
    return std::abs(dot(a.generic_direction(), b.generic_direction())) < tolerance;
}

// Only a is asked what it is, so b has to be of a matching kind; geometries_identical sees to that
// before it calls.
bool same_radii(const internal_geometry& a, const internal_geometry& b, double tolerance) {
    if (a.is_circle()) return std::abs(a.circle_radius() - b.circle_radius()) < tolerance;
    return ellipse_major_radii_equal(a, b, tolerance) && ellipse_minor_radii_equal(a, b, tolerance);
}

bool ellipse_major_radii_equal(const internal_geometry& a, const internal_geometry& b, double tolerance) {
    return a.is_ellipse() && std::abs(a.ellipse_major_radius() - b.ellipse_major_radius()) < tolerance;
}

bool ellipse_minor_radii_equal(const internal_geometry& a, const internal_geometry& b, double tolerance) {
    return a.is_ellipse() && std::abs(a.ellipse_minor_radius() - b.ellipse_minor_radius()) < tolerance;
}

// Once the kinds agree, the kind of a alone picks the test. A kind without a case, such as a
// pattern, is identical to nothing, not even to itself.
bool geometries_identical(const internal_geometry& a, const internal_geometry& b, double linear,
                          double angular) {
    if (!same_kind(a.kind(), b.kind())) return false;
    switch (a.kind()) {
    case geometry_kind::point: return points_coincide(a, b, linear);
    case geometry_kind::line:
        // Each line's point lies on the other: two lines at an angle within the tolerance may cross at one's
        // point and still run far apart at the other's.
        return directions_parallel(a, b, angular) && point_distance_to_g(a.line_point(), b) < linear &&
               point_distance_to_g(b.line_point(), a) < linear;
    case geometry_kind::circle:
    case geometry_kind::circle_variant: return points_coincide(a, b, linear) && same_radii(a, b, linear);
    // Directions may be opposite here, since half a turn about its centre brings an ellipse back
    // onto itself.
    case geometry_kind::ellipse:
        return points_coincide(a, b, linear) && same_radii(a, b, linear) &&
               directions_parallel(a, b, angular);
    // A parametric curve has to run the same way as well, so opposite directions fail, unlike for
    // an ellipse.
    case geometry_kind::parametric:
        return run_alike(a.generic_direction(), b.generic_direction(), angular) &&
               points_coincide(a, b, linear) && curves_start_alike(a, b, angular);
    case geometry_kind::spline: return splines_identical(a, b, linear);
    // Offset distances are compared with their signs: over the same curve, 2 and -2 differ by 4
    // and do not match.
    case geometry_kind::curve_offset:
    case geometry_kind::ellipse_offset:
        return geometries_identical(a.underlying_geometry(), b.underlying_geometry(), linear, angular) &&
               std::abs(a.offset_distance() - b.offset_distance()) < linear;
    default: return false;
    }
}

bool lies_where_its_original_lies(const internal_geometry& copy, const internal_geometry& original,
                                  double linear) {
    if (copy.is(geometry_kind::circle_variant) && original.is_circle())
        return points_coincide(copy, original, linear);
    return geometries_identical(copy, original, linear);
}

bool point_coincides_with_g(const internal_geometry& a, const internal_geometry& b, double linear,
                            double angular, double* distance) {
    // Two points leave here, so beyond the next line exactly one of the two is a point.
    if (a.kind() == b.kind()) return geometries_identical(a, b, linear, angular);
    if (!a.is_point() && !b.is_point()) return false;
    const auto apart = a.is_point() ? measured_distance_to_g(a.point_point(), b)
                                    : measured_distance_to_g(b.point_point(), a);
    // A distance that cannot be measured is written as 0 while the result is false, so the number
    // has to be read together with the result.
    if (distance) *distance = apart.value_or(0.0);
    return apart && *apart < linear;
}

// Lines need only be parallel here, however far apart. A shape that is neither point, line nor
// curve never matches.
bool geometries_match_by_kind(const internal_geometry& a, const internal_geometry& b) {
    if (a.shape() != b.shape()) return false;
    if (a.shape() == shape_class::point) return points_coincide(a, b);
    if (a.shape() == shape_class::line) return directions_parallel(a, b);
    return a.shape() == shape_class::curve && geometries_identical(a, b);
}

// With a unit direction the cross product is the distance: for a line through the origin along (1,
// 0), the point (7, 0.5) gives 0.5.
bool point_on_line(const internal_geometry& line, vec2 point) {
    return std::abs(cross(point - line.line_point(), line.line_direction())) < res_linear();
}

bool sits_on(const internal_geometry& a, const internal_geometry& b, placed_by placed,
             const transform* motion) {
    const vec2 point = motion ? motion->apply_point(a.generic_point()) : a.generic_point();
    // Two lines are settled before `placed` is looked at, because a match by kind would accept
    // lines that are merely parallel. Once the directions agree, one point on b is enough.
    if (a.is_line() && b.is_line()) {
        const vec2 direction = motion ? motion->apply_direction(a.line_direction()) : a.line_direction();
        return std::abs(cross(direction, b.line_direction())) < res_angular() && point_on_line(b, point);
    }
    if (placed == placed_by::kind) return geometries_match_by_kind(a, b);
    return distance(point, b.generic_point()) < res_linear();
}

// The motion is applied to a copy, so the geometry itself stays put. What counts is the place
// taken up: a line slid along itself is unmoved. A kind that geometries_identical does not handle
// counts as moved, whatever the motion.
bool unmoved_by(const internal_geometry& geometry, const transform& motion) {
    geometry_copy moved(geometry);
    moved.apply_transform(motion);
    return geometries_identical(moved, geometry);
}

} // namespace rkn
