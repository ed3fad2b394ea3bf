// The start of a solve: symmetries are made to hold, and each geometry is given a centre to turn about.
#pragma once

#include "numeric/subproblem.h"

namespace rkn {

// Moves mirror partners onto each other's images, and points on an axis onto it.
void snap_symmetric_members(subproblem& sub);

void set_reference_points(subproblem& sub);

// A line that shares its shift with one pointing the other way has to take it negated.
void copy_line_orientation(member_record& line);

} // namespace rkn
