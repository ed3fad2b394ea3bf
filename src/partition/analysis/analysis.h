#pragma once

// Makes a partition's graph ready for the resolution loop: compound constraints are decomposed, the cascade
// adds what is implied and prunes what is repeated, and each node learns how near it is to what has changed.

#include "graph/class_numbering.h"
#include "partition/resolution_loop.h"

namespace rkn {

// False when the host aborts.
bool analyse_partition(partition& p, node_span listed, resolve_options options);

// The steps before the cascade. The preparation answers the identity clusters that it numbered.
void attach_proxy_models(partition& p);
numbered_clusters prepare_partition(partition& p);

} // namespace rkn
