// Constraint deduction: which constraints of one type already hold among the geometry as it stands. Nothing
// moves; every finding reaches the host through the deduced_* callbacks, and the answer counts them.
#pragma once

#include "foundation/small_vector.h"

#include <rkn/enums.h>
#include <rkn/handles.h>

namespace rkn {

class partition;

struct deduction_request {
    double linear_tolerance;
    double angular_tolerance;
    RKN_d_type type;
    small_vector<g_node*, 4> nodes; // none to four, all given
};

// With no geometry every pair of the partition is examined; with some, the configurations that hold them.
int partition_deduce_constraints(partition& p, const deduction_request& request);

} // namespace rkn
