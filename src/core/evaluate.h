// The calls that solve the model, drag it, or take a solution back. After an abort nothing is published.
#pragma once

#include "core/evaluation_call.h"

namespace rkn {

RKN_evaluation_type evaluate(engine_core& core, node_span listed, RKN_solving_mode mode);
RKN_evaluation_type re_evaluate(engine_core& core, node_span listed, bool want_statuses,
                                RKN_solving_mode mode);
RKN_evaluation_type old_re_evaluate(engine_core& core, node_span listed, bool want_statuses,
                                    RKN_solving_mode mode);
void undo_evaluation(engine_core& core, RKN_undo_mode mode, bool publish = true);

// The host's arrays, parallel to `nodes`; any may be null.
struct drag_arguments {
    node_span nodes;
    double (*const* matrices)[3];
    const double* values;
    const RKN_dragging_transformation* kinds;
    RKN_dragging_option option;
    RKN_solving_mode mode;
    RKN_dragging_result* result;
};

RKN_evaluation_type dynamic_evaluate(engine_core& core, const drag_arguments& drag);
RKN_evaluation_type old_transform_and_evaluate3(engine_core& core, const drag_arguments& drag);
RKN_evaluation_type old_transform_and_evaluate2(engine_core& core, const drag_arguments& drag);
RKN_evaluation_type old_transform_and_evaluate_mode(engine_core& core, drag_arguments drag,
                                                    double (*matrix)[3]);

RKN_m_and_e_outcome move_and_evaluate(engine_core& core, node_span listed, double (*const* matrices)[3],
                                      const double* first_values, const double* second_values,
                                      RKN_solving_mode mode);

} // namespace rkn
