// What the engine tells the host about a geometry.
#pragma once

#include "geometry/internal_geometry.h"

#include <rkn/enums.h>

#include <optional>

namespace rkn {

// Both say nothing when the two values agree or the geometry has no application pointer.
void notify_g_status_change(g_node_status old_status, g_node_status new_status, const internal_geometry& g);
void notify_underdefined_change(int old_code, int new_code, const internal_geometry& g);

// Asks the host to build a dependent curve again, or to take that back.
bool g_node_regenerate(internal_geometry& g, bool undo);

// Reports the scale, transform and radii that have changed under the current mode, to the host or else to
// the extension object, and answers whether it told anything (an offset always answers yes). With `force` an
// offset is reported even when its distance is the same. With `set_reach`, another member of the geometry's
// set, whose members reach that far from the origin, has been told of its motion, and the geometry is told
// of its own motion, and of its own change of size, wherever either goes farther than the rounding of
// numbers of that size.
bool report_g_change(internal_geometry& g, bool force, bool to_extension,
                     std::optional<double> set_reach = std::nullopt);

// Whether the current mode has moved, turned, scaled or resized the geometry by as much as the host would be
// told of.
bool changed_for_host(const internal_geometry& g);

} // namespace rkn
