// Keeps the curve of a spline in step with its control points, its conditions and the host.
#pragma once

#include "foundation/vec2.h"

namespace rkn {

class spline_g_node;

// Brings a dependent spline up to date after a solve; false when its conditions cannot be met.
// With `report`, tells the host of a change and places the parameter nodes on the curve again.
bool spline_refresh_dependent(spline_g_node& spline, bool skip_refit, bool report);
// The same in the course of a solve, for a spline whose shape is free; the host is not told.
bool spline_refit_after_solve(spline_g_node& spline);

// Tells the offsets of a spline, and the fixed places on it, that its shape has changed.
void spline_settle_curve(spline_g_node& spline);

// Copies the positions of the control-point nodes into the curve: the present ones when `mapped`.
void spline_write_control_points(spline_g_node& spline, bool mapped);
// The same for a spline of the model that lies in a rigid set, where a node has left its control point.
void spline_pull_control_points(spline_g_node& spline);
// Moves the control points of a spline that its conditions define until it meets condition `index`, a point
// or a vector, as it now stands: where the last fit was square and linear, what a refit would give, without
// one. False, and nothing moves, where the last fit kept no factors or the condition has no such rows.
bool spline_follow_condition(spline_g_node& spline, int index);

// Asks the host for the present vectors and weights of a flexible spline.
void spline_request_host_update(spline_g_node& spline);
// Asks the host for new parameters, for a flexible interpolating spline whose parameters may vary.
void spline_request_parameters(spline_g_node& spline);
// Whether the parameters of the point conditions are proportional to the chord lengths between them.
bool spline_parameters_are_chord_length(const spline_g_node& spline);
// Has the host regenerate the spline when it has changed.
void spline_notify_if_changed(spline_g_node& spline);

// Has each condition re-read its vector.
void spline_refresh_conditions(spline_g_node& spline, bool points_only);
// Marks the points that the spline passes through as changed.
void spline_mark_condition_nodes_changed(spline_g_node& spline);

} // namespace rkn
