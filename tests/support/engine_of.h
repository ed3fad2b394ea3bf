// The engine core behind a partition or one of its nodes, for tests that call the engine's own passes.
#pragma once

#include "core/engine_core.h"
#include "graph/graph_element.h"
#include "partition/partition.h"
#include "support/host.h"

#include <string>

namespace rkn::test {

inline engine_core& core_of(partition& part) { return static_cast<engine_core&>(part.core); }
inline engine_core& core_of(const graph_element& node) { return core_of(*node.owner_partition()); }
// Of the host's geometry of that name.
inline engine_core& core_of(host& h, const std::string& geometry) { return core_of(*h.g(geometry)); }

} // namespace rkn::test
