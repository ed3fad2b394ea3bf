// The evaluations of the direct interface. They go partition by partition as the API's evaluations do, but
// bring the extension's values into each partition once its plan stands, solve it in one pass, keep the
// geometry's snapshot mode on while they run, and tell the host nothing: the user analyses the statuses and
// publishes through the direct interface's passes. In the saved state the pass is a trial beside the
// solution. The dragging ones move what the last saved drag targets name.
#pragma once

#include "core/evaluation_call.h"

namespace rkn {

struct direct_re_evaluation {
    bool saved_state = false; // solve in the saved state of the snapshots
    bool finish = false;
    bool skip_saved = false; // the extension's values only, without the saved state
};

RKN_evaluation_type re_evaluate_direct(engine_core& core, node_span listed, RKN_solving_mode mode,
                                       direct_re_evaluation how);
// `moved` (may be null) receives 1 when some dragged geometry did not end where it was asked to.
RKN_evaluation_type dynamic_evaluate_direct(engine_core& core, RKN_solving_mode mode, unsigned* moved,
                                            bool no_apply);
// 0 after a run, 3 without saved drag targets.
unsigned move_evaluate_direct(engine_core& core, RKN_solving_mode mode, bool in_saved_state, bool skip_saved);

} // namespace rkn
