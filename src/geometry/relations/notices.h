// What the engine tells the host about a geometry. Statuses are the public codes. `to_extension` sends a
// report to the extension object instead.
#pragma once

#include "geometry/internal_geometry.h"

namespace rkn {

// The kind that the host gives its item; `internal` for a null pointer.
geometry_kind g_identify_kind(void* item, bool extension_item);

// Both say nothing when the two values agree or the geometry has no application pointer.
void notify_g_status_change(int new_status, int old_status, const internal_geometry& g);
void notify_underdefined_change(int new_value, int old_value, const internal_geometry& g);

// Asks the host to build a dependent curve again, or to take that back.
bool g_node_regenerate(internal_geometry& g, bool undo);

// Reports the scale, transform and radii that have changed under the current mode.
void report_g_change(internal_geometry& g, bool force, bool to_extension);

// A help parameter on its way to the host, and on its way back, as the extension object maps it.
double hook_help_parameter(const internal_geometry* g, double parameter);
double hook_help_parameter_back(const internal_geometry* g, double parameter);

} // namespace rkn
