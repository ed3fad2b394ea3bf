// Whether a constraint could be added to an evaluated model without over-defining it.
#pragma once

#include "automation/checks/checks.h"
#include "core/engine_core.h"

namespace rkn {

// The request has four entries in `nodes`, of which the unused ones are null. With an item, its type is asked
// of the host.
RKN_check_result check_constraint(engine_core& core, check_request request);

} // namespace rkn
