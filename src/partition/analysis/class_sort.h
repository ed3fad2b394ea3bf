// The list of a partition sorted by class, as the cascade leaves it for the passes that follow.
#pragma once

#include "cascade/implied/rules.h"
#include "graph/node_list.h"

namespace rkn {

// Moves the nodes of `nodes` by direction class, or else by location class, among `classes` of each, so that
// the list holds the last bucket of `class_buckets` first, each in the order that the list had. The buckets
// are returned only where `keep_buckets` asks for them; either way the list ends the same, at the same
// revision.
class_buckets sort_into_classes(node_list& nodes, int classes, bool keep_buckets);

} // namespace rkn
