// The motion that carries geometry `a` onto a geometry `b` of the same kind, and its separate parts.
// Each function composes into `motion`.
#pragma once

#include "curves/pairs/pair_problem.h"

namespace rkn {

void transform_point_like(const internal_geometry& a, const internal_geometry& b, transform& motion);
void transform_match_radius(const internal_geometry& a, const internal_geometry& b, transform& motion);
void transform_match_major_radius(const internal_geometry& a, const internal_geometry& b, transform& motion);
void transform_match_minor_radius(const internal_geometry& a, const internal_geometry& b, transform& motion);

// Rotations about a's own point. A chirality is a code of chirality_of_pair.
// Parallel to b: in its sense for an odd chirality, against it for an even one; or by the smaller turn.
void transform_match_direction(const internal_geometry& a, const internal_geometry& b, unsigned chirality,
                               transform& motion);
void transform_match_direction_nearer(const internal_geometry& a, const internal_geometry& b,
                                      transform& motion);
// Perpendicular to b: as the chirality of the pair says (`first_end`: a is its first); or by the smaller
// turn.
void transform_match_direction_by_code(const internal_geometry& a, const internal_geometry& b,
                                       unsigned chirality, bool first_end, transform& motion);
void transform_match_direction_ccw(const internal_geometry& a, const internal_geometry& b, transform& motion);

// The whole motion, sizes included. Lines and ellipses take the smaller turn, or the sense of the chirality.
void transform_by_kind(const internal_geometry& a, const internal_geometry& b, transform& motion);

// Moves the placed geometry's point onto the given one's plus `offset`.
readiness placement_translate_to_offset(const pair_problem& pair, vec2 offset, transform& motion);

// Turns the unit direction `from` onto `to` about `centre`.
void turn_onto(vec2 from, vec2 to, vec2 centre, transform& motion);

} // namespace rkn
