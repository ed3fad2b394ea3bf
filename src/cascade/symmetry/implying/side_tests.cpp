/*
 * Judges from drawn positions whether figures with matching contacts are placed as mirror images
 * about an axis. The public tests choose a case by the kinds of the own geometries and of those
 * they are placed against, then hand the contacts to the helper for that case. The helpers compare
 * signed heights, turns and offsets in the model with those in the image, since a reflection
 * reverses a turn but keeps a component along the axis. The two-contact test first moves a lone
 * contact with a line into second place, and the helpers rely on that order.
 */
#include "cascade/symmetry/implying/side_tests.h"

#include "foundation/algebra/polynomial_roots.h"
#include "geometry/relations/distances.h"
#include "geometry/relations/symmetry_tests.h"
#include "graph/constraints/d_node.h"

#include <cmath>

namespace rkn {
namespace {

using geometry = internal_geometry;

bool is_round(const geometry& g) { return g.is_point() || g.is_circle(); }
vec2 offset(const geometry& from, const geometry& to) { return to.generic_point() - from.generic_point(); }
double squared_resolution() { return res_linear() * res_linear(); }
// A value within `zero` of 0 gives false, whatever the other is. With zero 0.1, the values 5 and 2
// agree, but 5 and 0.05 do not. Callers treat true as proof of a mismatch, so a borderline drawing
// is not refused.
bool same_sign(double a, double b, double zero) {
    return std::abs(a) > zero && std::abs(b) > zero && a * b > 0;
}

// 1 when the image of a line points the way that the reflection makes it, else -1.
double sense(const twin_contacts& lines, const geometry& axis) {
    // A line may be stored running either way, so its image can be right and still point
    // backwards. Signs that depend on the line's direction are multiplied by this result before
    // they are compared.
    return dot(lines.other.line_direction(),
               mirror_vector_in_line(lines.other_image.line_direction(), axis)) >= 0
               ? 1
               : -1;
}

// The sign tells the side of the line, and it flips when the line's direction is reversed.
double height(const geometry& g, const geometry& line) {
    return cross(g.generic_point() - line.line_point(), line.line_direction());
}

// Both other centres lie inside their circles, or both outside.
bool mirrored_circle_sides(const twin_contacts& c) {
    if (!c.own.is_circle() || !c.other.is_circle()) return true;
    // With radius 5 and centres 3 apart the answer is inside. An image with radius 5 and centres 7
    // apart is outside, so the two differ and the test fails.
    return (c.own.circle_radius() > length(offset(c.own, c.other))) ==
           (c.own_image.circle_radius() > length(offset(c.own_image, c.other_image)));
}

// A reflection leaves the component along the axis unchanged, so the product should not be
// negative. Components 4 and 4 pass, while 4 and -4 give -16 and fail. The part across the axis is
// not looked at.
bool mirrored_centre_offsets(const twin_contacts& c, const geometry& axis) {
    const vec2 along = axis.line_direction();
    return dot(offset(c.own, c.other), along) * dot(offset(c.own_image, c.other_image), along) >=
           -squared_resolution();
}

bool mirrored_on_circle(const twin_contacts& c, const geometry& axis) {
    return mirrored_centre_offsets(c, axis) && mirrored_circle_sides(c);
}

// The own geometries are lines.
bool mirrored_sides_of_own_line(const twin_contacts& c, const geometry& axis) {
    // For a contact that is neither with a circle or ellipse nor a distance, no side is compared.
    // Otherwise the contact is reversed, because the side test needs the line as the other
    // geometry.
    return (!c.other.is_circle() && !c.other.is_ellipse() && c.type != d_type::distance) ||
           mirrored_line_sides(c.reversed(), axis);
}

bool mirrored_contact_normals(const twin_contacts& a, const twin_contacts& b, const geometry& axis) {
    // Turn from the normal, drawn from the touched geometry to its foot on the line, to the join
    // of the two other geometries. A reflection negates it, so the model's turn times the image's
    // should not be positive. The join has its full length, hence the squared resolution as the
    // limit.
    const auto turn = [](const geometry& line, const geometry& touched, vec2 join) {
        return cross(unit(point_foot_on_line(touched.generic_point(), line) - touched.generic_point()), join);
    };
    const auto mirrored = [&](const twin_contacts& c) {
        return c.other.is_point() ||
               (mirrored_line_sides(c.reversed(), axis) &&
                turn(a.own, c.other, offset(b.other, a.other)) *
                        turn(a.own_image, c.other_image, offset(b.other_image, a.other_image)) <=
                    squared_resolution());
    };
    return mirrored(a) && mirrored(b);
}

// Whether the crossing of the circle with the line through `from` that is nearer to it comes later along the
// line.
std::optional<bool> later_crossing_is_nearer(const geometry& circle, const geometry& from,
                                             const geometry& line) {
    // The crossings are sought on a line through `from`; `line` supplies just the direction, which
    // must have unit length for the leading coefficient 1 to hold. Without two roots there is no
    // nearer crossing to name, and the caller then accepts the drawing.
    const vec2 u = offset(from, circle);
    const roots found = quadratic_roots(1, 2 * dot(line.line_direction(), u),
                                        dot(u, u) - circle.circle_radius() * circle.circle_radius());
    return found.size() == 2 ? std::optional(std::abs(found[1]) < std::abs(found[0])) : std::nullopt;
}

// The second contact is with a line.
bool mirrored_line_crossings(const twin_contacts& a, const twin_contacts& line, const geometry& axis) {
    if (a.other.is(geometry_kind::spline)) return false;
    // The two other geometries are compared with each other here: the centre must lie on the
    // mirrored side of the line before the own geometry is looked at.
    if ((a.other.is_circle() || a.other.is_ellipse()) &&
        !mirrored_line_sides({a.other, line.other, a.other_image, line.other_image}, axis))
        return false;
    const double way = sense(line, axis);
    // Heights over mirrored lines have opposite signs once the sense is allowed for, so equal
    // signs refuse the reflection.
    if (same_sign(height(line.own, line.other), way * height(line.own_image, line.other_image), res_linear()))
        return false;
    const double along = dot(offset(a.own, a.other), line.other.line_direction());
    // A component along the line should keep its sign, so the image's value is negated and
    // agreement then means a mismatch.
    if (same_sign(along, -way * dot(offset(a.own_image, a.other_image), line.other_image.line_direction()),
                  res_linear()))
        return false;
    if (!a.other.is(geometry_kind::circle)) return true;
    const std::optional<bool> own = later_crossing_is_nearer(a.other, a.own, line.other);
    const std::optional<bool> image = later_crossing_is_nearer(a.other_image, a.own_image, line.other_image);
    // If the image line runs the mirrored way, the nearer crossing must come at the same end in
    // both. If it runs backwards, the order of the crossings is swapped and the two answers must
    // differ.
    return !own || !image || (*own == *image) == (way > 0);
}

// The turn from one contact to the other must reverse. That alone would also pass an image turned
// by half a circle about its own point, which keeps the turn, so the component along the axis must
// keep its sign too.
bool mirrored_turns(const twin_contacts& a, const twin_contacts& b, const geometry& axis) {
    const vec2 u = unit(offset(a.own, a.other)), v = unit(offset(a.own_image, a.other_image));
    return !same_sign(cross(u, unit(offset(a.own, b.other))),
                      cross(v, unit(offset(a.own_image, b.other_image))), res_angular()) &&
           !same_sign(dot(u, axis.generic_direction()), -dot(v, axis.generic_direction()), res_angular());
}

// In each of these three, if only one contact is with a line it is the second.

bool mirrored_points(const twin_contacts& a, const twin_contacts& b, const geometry& axis,
                     other_ends relation) {
    // Since a lone line comes second, both contacts are with lines here. A distance could be
    // measured to either side of its line, so it is refused.
    if (a.other.is_line()) return a.type != d_type::distance && b.type != d_type::distance;
    if (relation.tangent && !a.other.is_curve() && !b.other.is_curve()) return true;
    return b.other.is_line() ? mirrored_line_crossings(a, b, axis) : mirrored_turns(a, b, axis);
}

bool mirrored_lines(const twin_contacts& a, const twin_contacts& b, const geometry& axis) {
    // Two contacts with lines are refused outright; there is no drawn position to compare.
    if (a.other.is_line()) return false;
    return b.other.is_line() ? mirrored_sides_of_own_line(a, axis) : mirrored_contact_normals(a, b, axis);
}

bool mirrored_circles(const twin_contacts& a, const twin_contacts& b, const geometry& axis,
                      other_ends relation) {
    if (a.other.is_line())
        return !relation.same_position && mirrored_line_sides(a, axis) && mirrored_line_sides(b, axis);
    if (b.other.is_line())
        return (a.type == d_type::concentric || a.other.is_curve() || mirrored_line_crossings(a, b, axis)) &&
               mirrored_line_sides(b, axis);
    if (!is_round(a.other)) return false;
    if (!is_round(b.other))
        return a.type != d_type::concentric && b.type == d_type::concentric && mirrored_on_circle(b, axis);
    // Past this point both other geometries are points or circles. A concentric contact already
    // fixes the centre, so the side is judged from the remaining contact.
    if (a.type == d_type::concentric || b.type == d_type::concentric)
        return mirrored_on_circle(a.type == d_type::concentric ? b : a, axis);
    return !relation.same_position && mirrored_circle_sides(a) && mirrored_circle_sides(b) &&
           mirrored_turns(a, b, axis);
}

// One contact is a circle's and the other its centre's.
bool mirrored_circle_and_centre(const twin_contacts& a, const twin_contacts& b, const geometry& axis,
                                other_ends relation) {
    // The contact of the circle itself has a side to check, while the centre's contact does not,
    // whichever of the two was passed first.
    const twin_contacts& rim = a.own.is_point() ? b : a;
    if (a.other.is_line()) return !relation.same_position && mirrored_line_sides(rim, axis);
    if (!b.other.is_line()) return mirrored_turns(a, b, axis) && mirrored_centre_offsets(rim, axis);
    return mirrored_line_crossings(a, b, axis) &&
           (rim.other.is_line() ? mirrored_line_sides(rim, axis) : mirrored_circle_sides(rim));
}

bool is_plain_circle(const twin_contacts& c) { return c.own.is(geometry_kind::circle); }

} // namespace

// The references point into the geometries of the linked nodes, which must outlive this object.
// The type is read from the model's constraint alone.
twin_contacts::twin_contacts(const link& model, const link& twin)
    : twin_contacts(model.from->geometry(), model->geometry(), twin.from->geometry(), twin->geometry(),
                    model.constraint->type()) {}

// Take the y axis as mirror, a line along (1,0) through the origin and a point at (3,2), with
// image direction (-1,0) and image point (-3,2). The heights are -2 and 2 and the sense is 1, so
// the product -4 passes. An image point at (-3,-2) would give 4 and fail.
bool mirrored_line_sides(const twin_contacts& c, const geometry& axis) {
    return height(c.own, c.other) * height(c.own_image, c.other_image) * sense(c, axis) <=
           squared_resolution();
}

bool two_pair_mirror_test(const twin_contacts& a, const twin_contacts& b, const geometry& axis,
                          other_ends relation) {
    // Swapping happens at most once, because after it the first contact is not with a line.
    if (a.other.is_line() && !b.other.is_line()) return two_pair_mirror_test(b, a, axis, relation);
    if (a.own.kind() != b.own.kind())
        return (is_plain_circle(a) || is_plain_circle(b)) && mirrored_circle_and_centre(a, b, axis, relation);
    if (a.own.is_point()) return mirrored_points(a, b, axis, relation);
    if (a.own.is_line()) return mirrored_lines(a, b, axis);
    return is_plain_circle(a) && mirrored_circles(a, b, axis, relation);
}

bool three_pair_mirror_test(const twin_contacts& a, const twin_contacts& b, const twin_contacts& c,
                            const geometry& axis, other_ends of_a_b, other_ends of_a_c, other_ends of_b_c) {
    int circles = 0;
    for (const twin_contacts* one : {&a, &b, &c}) {
        if (one->own.is_ellipse()) return false;
        if (!is_plain_circle(*one)) continue;
        ++circles;
        if (one->other.is_line() ? !mirrored_line_sides(*one, axis)
                                 : !is_round(one->other) || !mirrored_on_circle(*one, axis))
            return false;
    }
    // Each circle has passed its own side test by now, so three circles need nothing more, while
    // three contacts without a circle are refused.
    if (circles == 0 || circles == 3) return circles == 3;
    if (circles == 2 && a.other.is_line() && b.other.is_line() && c.other.is_line()) return false;
    // The two contacts whose own geometries are of one kind decide.
    if (is_plain_circle(b) == is_plain_circle(c)) return two_pair_mirror_test(b, c, axis, of_b_c);
    return is_plain_circle(a) == is_plain_circle(c) ? two_pair_mirror_test(a, c, axis, of_a_c)
                                                    : two_pair_mirror_test(a, b, axis, of_a_b);
}

} // namespace rkn
