// Whether what a solve placed still holds when each resolved relation is measured again.
#pragma once

#include "graph/constraints/d_node_base.h"

namespace rkn {

class partition;

// Every resolved constraint, radius and equation of the partition holds at the present positions.
bool partition_satisfied(partition& part, check_pass pass);

} // namespace rkn
