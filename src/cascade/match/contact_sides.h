// On which side of a centre, a line of centres or a line constraints touch their geometry, as it stands now.
// Unless said otherwise the own geometry of each record is a circle.
#pragma once

#include "cascade/match/end_record.h"

namespace rkn {

// Seen from the first circle's centre, the third contact lies within 45 degrees of the line of the first
// contact, and of the direction in which the second circle has its contact.
bool contact_directions_aligned(const end_record& first, const end_record& second, const end_record& third);

// Two contacts of one circle lie more than a right angle apart.
bool contacts_opposed_at_centre(const end_record& a, const end_record& b);
bool contacts_opposed_beyond_tolerance(const end_record& a, const end_record& b);

// Each from its own centre, two contacts lie no more than a right angle apart.
bool contact_directions_agree(const end_record& a, const end_record& b);

enum class facing { alike, opposite };
// Whether a and b face that way, and c and d too.
bool contact_pairs_face(facing way, const end_record& a, const end_record& b, const end_record& c,
                        const end_record& d);

bool contacts_on_one_side_of_centre_line(const end_record& a, const end_record& b);
bool contacts_not_same_side_of_line(const internal_geometry& line, const end_record& a, const end_record& b);

// The far geometries are the circles here: a and b touch on one side of their line of centres, c and d on the
// other side of theirs.
bool contact_pairs_on_opposite_sides(const end_record& a, const end_record& b, const end_record& c,
                                     const end_record& d);

// Two tangencies between circles could be mirror images about the line.
bool contacts_across_line_same_facing(const internal_geometry& line, const end_record& a,
                                      const end_record& b);

// Two circles lie on the same side of their tangent lines, which are not perpendicular.
bool contacts_face_same_way(const end_record& a, const end_record& b);

// Three points, each on the same two circles, in pairs (first circle, second circle): whether they lie far
// enough apart that the circles rather than the points must be one.
bool far_spacing_at_least_centre_spacing(const end_record (&pairs)[3][2]);

// Two points on one circle and the same two on another: whether they stand for the same intersection.
bool contact_midpoints_same_side(const end_record& first_p, const end_record& first_q,
                                 const end_record& second_p, const end_record& second_q);

enum class tangent_sides { undecided, same_side, opposite_sides };
// Circles p and q touch lines l and m: how the lines lie with respect to the line of centres.
tangent_sides tangent_side_classification(const end_record& p_l, const end_record& p_m, const end_record& q_m,
                                          const end_record& q_l);

} // namespace rkn
