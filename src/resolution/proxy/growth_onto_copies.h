// A split at two copies that lie in one scalable set carries the set onto their sources. Where the sources
// lie nearer or farther apart than the split left the copies, the set takes the change as a scale: a rigid
// motion alone would leave one copy off its source.
#pragma once

#include "foundation/transform.h"

#include <optional>

namespace rkn {

class g_node;

// Grows the rigid `motion`, which carries the copies onto their sources, where their set may still grow and
// a copy that the motion leaves off its source beyond the rounding of its place lands nearer grown.
void grow_rigid_motion_onto_copies(const g_node& a, const g_node& b, transform& motion);
// Where no rigid motion carries the copies onto their sources: the turn, shift and scale that land both, as
// their set takes it; none where their set may not grow, or no such motion lands them.
std::optional<transform> similarity_onto_copies(const g_node& a, const g_node& b);

} // namespace rkn
