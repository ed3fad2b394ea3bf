// Automatic constraining: proposes the logical constraints that the geometry already nearly satisfies, one
// class of constraint after another. The host keeps a proposal by adding it from its callback.
#pragma once

#include "automation/constraining/constraint_candidates.h"

#include <rkn/enums.h>

namespace rkn {

class spline_curves_before_automation;

// The candidates are searched for where the host has its splines, `host_curves`.
RKN_autocon_result autoconstrain_partition(partition& p, const autoconstrain_request& request,
                                           spline_curves_before_automation& host_curves);

} // namespace rkn
