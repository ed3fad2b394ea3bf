// Chooses the internal geometry of a new node.
#pragma once

#include "geometry/geometry_kind.h"

#include <memory>

namespace rkn {

class internal_geometry;

// The geometry of a host's item, or of the extension's. Points, lines and circles keep their own copy of the
// shape when frustum caching is on, and ask for it every time when it is off.
std::unique_ptr<internal_geometry> make_host_geometry(geometry_kind kind, void* item, bool extension = false);

// A geometry that shows the shape of `source` under transforms of its own.
std::unique_ptr<internal_geometry> make_geometry_copy(internal_geometry& source);
// The same for a proxy that takes over the direction of `source`: a line's copy is the owned line.
std::unique_ptr<internal_geometry> make_parallel_proxy_geometry(internal_geometry& source);

} // namespace rkn
