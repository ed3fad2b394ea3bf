// Stand-ins for the tests of what belongs to the extension object at a curve of its own. While they are not
// built, no such curve is the extension's.
#pragma once

#include "core/direct/extension_ownership.h"

namespace rkn {

class d_node;
class half_edge;
class internal_geometry;

// Whether the extension object accepts any point at this discontinuity of a curve of its own.
inline bool extension_accepts_discontinuity(const internal_geometry&, double /*parameter*/) { return false; }
// Whether two constraints say the same because one of them leads to a curve of the extension object.
inline bool extension_pair_dependent(const half_edge&, const half_edge&) { return false; }

} // namespace rkn
