/*
 * Places a member of a symmetric pair by reflecting its partner's point and direction in the axis
 * and bringing the member onto those images by a turn and a translation; the member itself is not
 * reflected. rigid_mirror_motion does this for lines, ellipses and curves, while points and
 * circles are only translated. The capture functions store the alignment that later placements of
 * lines and ellipses read back. A general curve is also compared with its image, since a turn and
 * a shift need not reproduce it.
 */
#include "curves/pairs/mirror.h"

#include "curves/pairs/match.h"
#include "curves/pairs/moved_copy.h"
#include "geometry/relations/distances.h"
#include "geometry/relations/symmetry_tests.h"

namespace rkn {
namespace {

vec2 image_point(const internal_geometry& partner, const internal_geometry& axis) {
    return point_mirror_in_line(partner.generic_point(), axis);
}

double agreement_with_image(const pair_problem& pair, const internal_geometry& axis) {
    return dot(pair.placed->generic_direction(),
               mirror_vector_in_line(pair.given->generic_direction(), axis));
}

// The turn, then the translation of the turned member.
transform rigid_mirror_motion(const internal_geometry& member, const internal_geometry& partner,
                              const internal_geometry& axis, unsigned alignment) {
    // Starts from a fresh transform so that `turned` shows the member after this turn alone;
    // callers append the result to their own motion with then().
    transform motion;
    mirror_direction_rotation(member, partner, axis, alignment, motion);
    const moved_copy turned(member, motion);
    const vec2 target = image_point(partner, axis);
    // The foot must be taken on the turned line. The translation is then perpendicular to the line
    // and does not slide it along itself.
    motion.translate(target -
                     (member.is_line() ? point_foot_on_line(target, turned) : turned.generic_point()));
    return motion;
}

} // namespace

void mirror_direction_rotation(const internal_geometry& member, const internal_geometry& partner,
                               const internal_geometry& axis, unsigned alignment, transform& motion) {
    const vec2 image = mirror_vector_in_line(partner.generic_direction(), axis);
    // Only code 2 reverses the target, so 0, which a pair without a dimension gives, acts like 1.
    turn_onto(member.generic_direction(), alignment == 2 ? -image : image, member.generic_point(), motion);
}

void mirror_translation(const internal_geometry& member, const internal_geometry& partner,
                        const internal_geometry& axis, transform& motion) {
    // The member is measured where it stands, so a line comes onto the image only if it is already
    // parallel to it. Other kinds than those tested below leave `motion` unchanged.
    const vec2 target = image_point(partner, axis);
    if (member.is_line())
        motion.translate(target - point_foot_on_line(target, member));
    else if (is_point_or_circle(member.kind()) || member.is_ellipse())
        motion.translate(target - member.generic_point());
}

void mirror_placement(const internal_geometry& member, const internal_geometry& partner,
                      const internal_geometry& axis, unsigned alignment, transform& motion) {
    if (member.is_line() || member.is_ellipse())
        motion.then(rigid_mirror_motion(member, partner, axis, alignment));
    else
        mirror_translation(member, partner, axis, motion);

    // A reflection keeps sizes, so the partner's radii serve directly as targets.
    if (member.is(geometry_kind::circle)) transform_match_radius(member, partner, motion);
    if (member.is_ellipse()) {
        transform_match_major_radius(member, partner, motion);
        transform_match_minor_radius(member, partner, motion);
    }
}

readiness placement_mirror_point(const pair_problem& pair, const internal_geometry& axis, transform& motion) {
    motion.translate(image_point(*pair.given, axis) - pair.placed->generic_point());
    return readiness::placed;
}

readiness placement_mirror_line(const pair_problem& pair, const internal_geometry& axis, transform& motion) {
    motion.then(rigid_mirror_motion(*pair.placed, *pair.given, axis, pair.side()));
    return readiness::placed;
}

readiness placement_mirror_ellipse(const pair_problem& pair, const internal_geometry& axis,
                                   transform& motion) {
    return placement_mirror_line(pair, axis, motion);
}

readiness placement_mirror_curve(const pair_problem& pair, const internal_geometry& axis, transform& motion) {
    const transform step = rigid_mirror_motion(*pair.placed, *pair.given, axis, 1);
    // The step joins `motion` before the check, so `motion` holds it on not_placed as well. The
    // check sees the placed curve moved by this step only.
    motion.then(step);
    return mirror_curve_check(moved_copy(*pair.placed, step), *pair.given, axis) ? readiness::placed
                                                                                 : readiness::not_placed;
}

bool mirror_curve_check(const internal_geometry& a, const internal_geometry& b,
                        const internal_geometry& axis) {
    // Both curves are read at the same t, so a curve that lies on the image but runs along it
    // differently fails. For a range from 0 to 3 the samples are 0, 1, 2 and 3.
    return agrees_at_samples(a, [&](double t) {
        return distance(point_mirror_in_line(a.point_at(t), axis), b.point_at(t)) <= res_linear();
    });
}

void capture_mirror_alignment(const pair_problem& pair, const internal_geometry& axis) {
    pair.store_side(agreement_with_image(pair, axis) < 0 ? 2 : 1);
}

void capture_mirror_alignment_line(const pair_problem& pair, const internal_geometry& axis) {
    // Lines at right angles to the image, with a dot of 0, store 2 here, where
    // capture_mirror_alignment would store 1.
    pair.store_side(agreement_with_image(pair, axis) < res_angular() ? 2 : 1);
}

} // namespace rkn
