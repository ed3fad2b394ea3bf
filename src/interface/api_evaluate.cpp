#include "core/evaluate.h"
#include "interface/call_frame.h"

namespace rkn {
namespace {

form::logical fully_incremental(RKN_evaluation_type type) { return {type == RKN_FULLY_INCREMENTAL_EVAL}; }

} // namespace

RKN_evaluation_type dimension_system::evaluate(int n, g_node** nodes, RKN_solving_mode mode) {
    return call(
        "RKN_evaluate",
        [&] {
            extension* taker = active_extension();
            return taker ? taker->evaluate(n, nodes, mode)
                         : rkn::evaluate(*core_, listed_nodes(n, nodes), mode);
        },
        n, form::array{nodes, n}, mode);
}

RKN_evaluation_type dimension_system::re_evaluate(int n, g_node** nodes, int statuses,
                                                  RKN_solving_mode mode) {
    return call(
        "RKN_re_evaluate",
        [&] {
            extension* taker = active_extension();
            return taker ? taker->re_evaluate(n, nodes, statuses, mode)
                         : rkn::re_evaluate(*core_, listed_nodes(n, nodes), statuses, mode);
        },
        n, form::array{nodes, n}, form::logical{statuses}, mode);
}

RKN_evaluation_type dimension_system::dynamic_evaluateg(int n, g_node** nodes, double (**matrices)[3],
                                                        double* values, RKN_dragging_transformation* kinds,
                                                        RKN_dragging_result* result,
                                                        RKN_dragging_option option, RKN_solving_mode mode) {
    return call(
        "RKN_dynamic_evaluateg",
        [&] {
            extension* taker = active_extension();
            return taker ? taker->dynamic_evaluate(n, nodes, matrices, values, kinds, result, option, mode)
                         : dynamic_evaluate(*core_, {listed_nodes(n, nodes), matrices, values, kinds, option,
                                                     mode, result});
        },
        n, form::array{nodes, n}, form::optional_array(matrices, n), form::optional_array(values, n),
        form::array{kinds, n}, form::output(result), option, mode);
}

RKN_m_and_e_outcome dimension_system::move_and_evaluate(int n, g_node** nodes, double (**matrices)[3],
                                                        double* first_values, double* second_values,
                                                        RKN_solving_mode mode) {
    return call(
        "RKN_move_and_evaluate",
        [&] {
            extension* taker = active_extension();
            return taker ? taker->move_and_evaluate(n, nodes, matrices, first_values, second_values, mode)
                         : rkn::move_and_evaluate(*core_, listed_nodes(n, nodes), matrices, first_values,
                                                  second_values, mode);
        },
        n, form::array{nodes, n}, form::optional_array(matrices, n), form::optional_array(first_values, n),
        form::optional_array(second_values, n), mode);
}

void dimension_system::undo_evaluation(RKN_undo_mode mode) {
    call(
        "RKN_undo_evaluation",
        [&] {
            extension* taker = active_extension();
            return taker ? taker->undo_evaluation(mode) : rkn::undo_evaluation(*core_, mode);
        },
        mode);
}

int dimension_system::old_re_evaluate(int n, g_node** nodes, int statuses, RKN_solving_mode mode) {
    return call(
        "RKN_old_re_evaluate",
        [&] {
            extension* taker = active_extension();
            return taker ? form::logical{taker->old_re_evaluate(n, nodes, statuses, mode)}
                         : fully_incremental(
                               rkn::old_re_evaluate(*core_, listed_nodes(n, nodes), statuses, mode));
        },
        n, form::array{nodes, n}, form::logical{statuses}, mode);
}

int dimension_system::old_transform_and_evaluate3(int n, g_node** nodes, double (**matrices)[3],
                                                  double* values, RKN_dragging_transformation* kinds,
                                                  RKN_dragging_option option, RKN_dragging_result* result,
                                                  RKN_solving_mode mode) {
    return call(
        "RKN_old_transform_and_evaluate3",
        [&] {
            extension* taker = active_extension();
            return taker ? form::logical{taker->old_transform_and_evaluate3(n, nodes, matrices, values, kinds,
                                                                            option, result, mode)}
                         : fully_incremental(rkn::old_transform_and_evaluate3(
                               *core_,
                               {listed_nodes(n, nodes), matrices, values, kinds, option, mode, result}));
        },
        n, form::array{nodes, n}, form::optional_array(matrices, n), form::optional_array(values, n),
        form::array{kinds, n}, option, form::output(result), mode);
}

int dimension_system::old_transform_and_evaluate2(int n, g_node** nodes, double (**matrices)[3],
                                                  double* values, RKN_dragging_option option,
                                                  RKN_dragging_result* result, RKN_solving_mode mode) {
    return call(
        "RKN_old_transform_and_evaluate2",
        [&] {
            extension* taker = active_extension();
            return taker ? form::logical{taker->old_transform_and_evaluate2(n, nodes, matrices, values,
                                                                            option, result, mode)}
                         : fully_incremental(rkn::old_transform_and_evaluate2(
                               *core_,
                               {listed_nodes(n, nodes), matrices, values, nullptr, option, mode, result}));
        },
        n, form::array{nodes, n}, form::optional_array(matrices, n), form::optional_array(values, n), option,
        form::output(result), mode);
}

int dimension_system::old_transform_and_evaluate_mode(int n, g_node** nodes, double (*matrix)[3],
                                                      double* values, RKN_dragging_option option,
                                                      RKN_dragging_result* result, RKN_solving_mode mode) {
    return call(
        "RKN_old_transform_and_evaluate_mode",
        [&] {
            extension* taker = active_extension();
            return taker
                       ? form::logical{taker->old_transform_and_evaluate_mode(n, nodes, matrix, values,
                                                                              option, result, mode)}
                       : fully_incremental(rkn::old_transform_and_evaluate_mode(
                             *core_, {listed_nodes(n, nodes), nullptr, values, nullptr, option, mode, result},
                             matrix));
        },
        n, form::array{nodes, n}, matrix, form::optional_array(values, n), option, form::output(result),
        mode);
}

} // namespace rkn
