// Placement of a member of a symmetric pair as the mirror image of its partner.
//
// The alignment is the side code of the symmetry's dimension: 2 when the member runs against the image of
// its partner's direction. In a record, `placed` is the member and `given` its partner.
#pragma once

#include "curves/pairs/pair_problem.h"

namespace rkn {

// Only the turn, about the member's own point.
void mirror_direction_rotation(const internal_geometry& member, const internal_geometry& partner,
                               const internal_geometry& axis, unsigned alignment, transform& motion);
// Only the translation.
void mirror_translation(const internal_geometry& member, const internal_geometry& partner,
                        const internal_geometry& axis, transform& motion);
// The whole motion of a point, line, circle or ellipse, radii included.
void mirror_placement(const internal_geometry& member, const internal_geometry& partner,
                      const internal_geometry& axis, unsigned alignment, transform& motion);

// The rigid motion alone. A curve is placed only when it then really mirrors its partner.
readiness placement_mirror_point(const pair_problem& pair, const internal_geometry& axis, transform& motion);
readiness placement_mirror_line(const pair_problem& pair, const internal_geometry& axis, transform& motion);
readiness placement_mirror_ellipse(const pair_problem& pair, const internal_geometry& axis,
                                   transform& motion);
readiness placement_mirror_curve(const pair_problem& pair, const internal_geometry& axis, transform& motion);

// Compares four points, evenly spaced over the range of `a`.
bool mirror_curve_check(const internal_geometry& a, const internal_geometry& b,
                        const internal_geometry& axis);

// Store the present alignment of two ellipses, or of two lines, in the dimension.
void capture_mirror_alignment(const pair_problem& pair, const internal_geometry& axis);
void capture_mirror_alignment_line(const pair_problem& pair, const internal_geometry& axis);

} // namespace rkn
