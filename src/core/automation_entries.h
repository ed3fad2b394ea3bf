// The calls that work on the model as a whole without evaluating it.
#pragma once

#include "automation/constraining/autoconstrain.h"
#include "automation/deduction/deduction.h"
#include "automation/dimensioning/dimension_masks.h"
#include "core/engine_core.h"

namespace rkn {

RKN_autodim_status autodimension(engine_core& core);
void add_autodimension_mask(engine_core& core, const autodimension_mask& mask);
RKN_autocon_result autoconstrain(engine_core& core, const autoconstrain_request& request);
int deduce_constraints(engine_core& core, deduction_request request);

// All zero when the host aborts at the start.
constraint_balance model_constraint_balance(engine_core& core);

} // namespace rkn
