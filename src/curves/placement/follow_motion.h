// Before a constraint is solved again the placed geometry may follow the motion that its known geometry has
// had in the current position mode, so that what moves rigidly together stays together.
#pragma once

#include "foundation/transform.h"

#include <optional>

namespace rkn {

class d_node;
class half_edge;

// The motion to follow along one edge; nothing when there is none. With `shared`, as one of two, the turn of
// an ellipse is left out.
std::optional<transform> far_geometry_motion(const half_edge& edge, bool shared);
// The mean of the motions along two edges; nothing when neither has one.
std::optional<transform> mean_far_motion(const half_edge& a, const half_edge& b);

// For a geometry that a single constraint holds.
std::optional<transform> motion_to_follow(const half_edge& edge);

// For an end of a midpoint, and for its middle.
transform midpoint_end_motion(const half_edge& edge);
transform midpoint_centre_motion(const half_edge& edge);

// Derives the constraint's side again if placing it on images has asked for that.
void refresh_sign_after_replace(d_node& constraint);

} // namespace rkn
