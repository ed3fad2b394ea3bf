// Whether two constraints between the same geometry act at one and the same place, even on curves and before
// they hold. Nothing in the model changes.
#pragma once

#include "cascade/match/end_record.h"

namespace rkn {

// On a periodic curve the windows may lie whole periods apart.
bool parameter_windows_overlap(const internal_geometry& curve, parameter_range a, parameter_range b);

// Compares the places that realise the distance between the geometries, then their parameter windows.
bool contacts_at_same_place(const end_record& a, const end_record& b);
// Compares the places of a normal relation; any two places of a line count as one.
bool contacts_meet_at_same_place(const end_record& a, const end_record& b);
// Compares the parameter windows on the far curves.
bool far_contacts_overlap(const end_record& a, const end_record& b);
// Compares the places on the own curves only.
bool contacts_same_place_on_own_curves(const end_record& a, const end_record& b);
// Both touch their far geometry on the same side of its centre.
bool tangent_sides_agree(const end_record& a, const end_record& b);

} // namespace rkn
