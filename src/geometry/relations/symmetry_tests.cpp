/*
 * Answers yes or no to relations among three or four geometries, within a tolerance, and changes
 * none of them. The mirror tests rest on reflecting a point or a vector in the axis: one function
 * judges directions, another positions, and the full test combines them or compares the reflection
 * directly. Pattern tests hand the work to the pattern itself, and distance tests compare two
 * measured lengths. Both geometries of a pair should be of one kind, since the branches mostly
 * look at the first alone.
 */
#include "geometry/relations/symmetry_tests.h"

#include "geometry/basic_geometry.h"
#include "geometry/curved/spline_geometry.h"
#include "geometry/pattern_geometry.h"
#include "geometry/relations/distances.h"
#include "geometry/relations/identity_tests.h"

namespace rkn {
namespace {

// Moving the axis sideways by t moves the image by 2t, and callers allow twice the linear
// tolerance.
double mirror_miss(vec2 a, vec2 b, const internal_geometry& axis) {
    return distance(point_mirror_in_line(a, axis), b);
}

bool splines_mirrored(const internal_geometry& a, const internal_geometry& b, const internal_geometry& axis,
                      double tolerance) {
    // The shapes are matched first, because the loop takes its count from a and uses it to index b
    // as well.
    if (a.as_spline()->same_shape(b, true) != spline_match::same) return false;
    for (int i = 0; i < a.spline_control_point_count(); ++i)
        if (mirror_miss(a.spline_control_point(i), b.spline_control_point(i), axis) > 2 * tolerance)
            return false;
    return true;
}

// Empty when the pair has no single distance, as with two lines that are not parallel.
std::optional<double> separation(const internal_geometry& a, const internal_geometry& b, double angular) {
    if (a.is_line() && b.is_line())
        return directions_parallel(a, b, angular) ? measured_distance_to_g(a.line_point(), b) : std::nullopt;
    // Offsets of the very same object, told by address, differ by their signed distances: 3 and -2
    // lie 5 apart.
    if (&a.underlying_geometry() == &b.underlying_geometry())
        return std::abs(a.offset_distance() - b.offset_distance());
    const point_pair nearest = g_nearest_points(a, b);
    return nearest.found ? std::optional(distance(nearest.first, nearest.second)) : std::nullopt;
}

} // namespace

vec2 point_mirror_in_line(vec2 point, const internal_geometry& axis) {
    // The direction has to be of unit length, as nothing here divides by it. The normal enters
    // twice, so its sign cancels: in the x axis (3, 2) goes to (3, -2) either way.
    const vec2 normal = perp(axis.line_direction());
    return point + 2 * dot(axis.line_point() - point, normal) * normal;
}

// Keeps the part along the axis and reverses the part across it; where the axis lies plays no
// part. Here the normal enters once, so the signs of cross and perp have to agree.
vec2 mirror_vector_in_line(vec2 v, const internal_geometry& axis) {
    const vec2 along = axis.line_direction();
    return dot(v, along) * along - cross(v, along) * perp(along);
}

bool symmetric_directions(const internal_geometry& a, const internal_geometry& b,
                          const internal_geometry& axis, double tolerance) {
    // Stays zero, and so passes any positive tolerance, for coinciding points and for kinds
    // without a branch below.
    double miss = 0.0;
    if (is_point_or_circle(a.kind())) {
        const vec2 join = a.generic_point() - b.generic_point();
        // Points that nearly coincide give no dependable direction to normalise.
        if (length(join) > length_tolerance()) miss = dot(unit(join), axis.line_direction());
    } else if (a.is_line() || a.is_ellipse()) {
        // Half the sine of the angle between the two, so a sine of 0.01 counts as 0.005. Opposite
        // senses pass, since their cross product is zero too.
        miss = 0.5 * cross(mirror_vector_in_line(a.generic_direction(), axis), b.generic_direction());
    }
    return std::abs(miss) < tolerance;
}

bool symmetric_positions(const internal_geometry& a, const internal_geometry& b,
                         const internal_geometry& axis, double tolerance) {
    // No position is measured for a spline here; the full mirror test compares its control points
    // instead.
    if (a.is(geometry_kind::spline)) return tolerance > 0;
    if (!is_point_or_circle(a.kind()) && !a.is_line() && !a.is_ellipse()) return false;
    const vec2 p = a.generic_point(), q = b.generic_point();
    if (a.is_ellipse()) return mirror_miss(p, q, axis) < 2 * tolerance;
    // Measures how far the reflected point lies from line b, so where along the line each point
    // sits does not matter.
    if (a.is_line())
        return std::abs(cross(point_mirror_in_line(p, axis) - q, b.generic_direction())) < 2 * tolerance;
    const vec2 origin = axis.line_point(), along = axis.line_direction();
    // Signed distances on opposite sides cancel: 3 and -3 give 0, while 3 and 3 give 6. A slide
    // along the axis goes unnoticed here and is left to the direction test.
    return std::abs(cross(p - origin, along) + cross(q - origin, along)) < 2 * tolerance;
}

bool is_mirror_image(const internal_geometry& a, const internal_geometry& b, const internal_geometry& axis,
                     double linear, double angular) {
    if (!same_kind(a.kind(), b.kind())) return false;
    // Reflecting the point or centre checks direction and distance at once; a circle must match in
    // radius too.
    if (is_point_or_circle(a.kind()))
        return mirror_miss(a.generic_point(), b.generic_point(), axis) < 2 * linear &&
               (a.is_point() || same_radii(a, b, linear));
    if (a.is_line()) return geometries_identical(a, internal_line(b, axis), linear, angular);
    if (a.is_ellipse())
        return symmetric_positions(a, b, axis, linear) && symmetric_directions(a, b, axis, angular) &&
               same_radii(a, b, linear);
    return a.is(geometry_kind::spline) && splines_mirrored(a, b, axis, linear);
}

bool pattern_alignment_test(const internal_geometry& a, const internal_geometry& b,
                            const internal_geometry& pattern, int steps, double linear, double angular) {
    // Zero steps never count as an instance, and a geometry that is not a pattern gives false.
    return steps != 0 && pattern.as_pattern() &&
           pattern.as_pattern()->instance_aligned(a, b, steps, linear, angular);
}

bool pattern_spacing_test(const internal_geometry& a, const internal_geometry& b,
                          const internal_geometry& pattern, int steps, double linear) {
    return steps != 0 && pattern.as_pattern() && pattern.as_pattern()->instance_spaced(a, b, steps, linear);
}

bool is_pattern_instance(const internal_geometry& a, const internal_geometry& b,
                         const internal_geometry& pattern, int steps, double linear, double angular) {
    return same_kind(a.kind(), b.kind()) && pattern_alignment_test(a, b, pattern, steps, linear, angular) &&
           pattern_spacing_test(a, b, pattern, steps, linear) &&
           ((!a.is_circle() && !a.is_ellipse()) || same_radii(a, b));
}

bool pair_distances_equal(const internal_geometry& a, const internal_geometry& b, const internal_geometry& c,
                          const internal_geometry& d, double linear, double angular) {
    const auto first = separation(a, b, angular);
    // The second pair is measured only if the first has a distance; if either has none, the answer
    // is false.
    const auto second = first ? separation(c, d, angular) : std::nullopt;
    return second && std::abs(*first - *second) < linear;
}

bool equidistant_from_point(const internal_geometry& a, const internal_geometry& b,
                            const internal_geometry& reference, double tolerance) {
    if (a.kind() != b.kind() || (!a.is_point() && !a.is_line())) return false;
    const vec2 point = reference.generic_point();
    const double difference = point_distance_to_g(point, a) - point_distance_to_g(point, b);
    // Points get twice the tolerance of lines: at 0.01, distances of 5 and 5.015 are equal for
    // points but not for lines.
    return std::abs(difference) < (a.is_point() ? 2 * tolerance : tolerance);
}

} // namespace rkn
