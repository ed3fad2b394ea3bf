// Moving one geometry onto another of the same kind, by editing its mode record.
#pragma once

#include "geometry/internal_geometry.h"

namespace rkn {

// Composes into `motion` what carries `from` onto `to`, and with it `reference_from` onto `reference_to`
// (both null, or both given). False when they do not land there; what was composed then stays.
bool transform_between_g(transform& motion, const internal_geometry& from, const internal_geometry& to,
                         const internal_geometry* reference_from, const internal_geometry* reference_to,
                         bool may_rotate);

// g takes the target's value; a line or an ellipse points against it unless `same_sense`.
void move_g_onto_g(internal_geometry& g, const internal_geometry& target, bool same_sense);

// Each gives g one property of the target. A chirality is a code of chirality_of_pair.
void match_point(internal_geometry& g, const internal_geometry& target);
void match_whole(internal_geometry& g,
                 const internal_geometry& target); // by the smaller turn, sizes included
void match_radius(internal_geometry& g, const internal_geometry& target);
void match_major_radius(internal_geometry& g, const internal_geometry& target);
void match_minor_radius(internal_geometry& g, const internal_geometry& target);
void match_direction(internal_geometry& g, const internal_geometry& target, unsigned chirality = 1);
void match_direction_nearer(internal_geometry& g, const internal_geometry& target);
void match_perpendicular(internal_geometry& g, const internal_geometry& target, unsigned chirality,
                         bool first_end);
void match_perpendicular_nearer(internal_geometry& g, const internal_geometry& target);

// g goes to the mirror image of `other`, or of itself.
void match_mirror_image(internal_geometry& g, const internal_geometry& other, const internal_geometry& axis,
                        unsigned symmetry_mode);
void reflect_in_axis(internal_geometry& g, const internal_geometry& axis);

} // namespace rkn
