// Gives the circular or elliptical arc of a profile entry a length, or an area between it and its chord,
// while its two points stay. A reshape that fails leaves the curve as it was.
#pragma once

#include <functional>

namespace rkn {

struct profile_entry;

bool reshape_arc_to_length(const profile_entry& entry, double wanted);

// The areas are signed. When the sign changes the arc goes to the other side of its chord: `reverse` is then
// called first, and must flip the entry's direction.
bool reshape_arc_to_area(const profile_entry& entry, double wanted, double present,
                         const std::function<void()>& reverse);

} // namespace rkn
