#pragma once

// Steps of the evaluation of one partition that flows outside evaluate.cpp put together in an order of their
// own: the direct interface's evaluations. Every function here is called inside the partition's scope.

#include "partition/evaluation_state.h"

namespace rkn {

class partition;

// Drops the plan and the statuses, takes `kind` as the evaluation kind and counts, sorts and resets the
// nodes, in the solved position mode. With `keep_help_positions`, the constraints keep where they meet
// curves.
void begin_full_evaluation(partition& p, evaluation_kind kind = evaluation_kind::full,
                           bool keep_help_positions = false);

// Whether the plan of the last evaluation stands and may be solved again.
bool has_reusable_plan(const partition& p);

} // namespace rkn
