#include <rkn/facade.h>

#include "interface/dimension_system.h"

#include <rkn/solver_bridge.h>

void* pSolver_application = nullptr;

namespace {

using facade = ZELDimensionSystemKRT;
using plug = ZELDimensionSystemKRTPlug;
using api = rkn::dimension_system;

bool external_solver_chosen(ZELDimensionSystemKRTType type) {
    switch (type) {
    case ZEL_EXTERNAL_UNLESS_DEACTIVATED: return plug::IsAvailableAndNoEnv();
    case ZEL_EXTERNAL_IF_AVAILABLE: return plug::IsAvailable();
    case ZEL_EXTERNAL_IF_ACTIVATED: return plug::IsAvailableAndEnv();
    default: return false;
    }
}

// What a call answers when no solver takes it.
template <class Result>
Result unserved() {
    return Result();
}

template <>
RKN_evaluation_type unserved() {
    return RKN_NOT_EVAL;
}

template <>
RKN_m_and_e_outcome unserved() {
    return RKN_M_AND_E_FAILED;
}

template <class Result, class... Parameters, class... Arguments>
Result call(api* engine, Result (api::*method)(Parameters...), Arguments... arguments) {
    return engine ? (engine->*method)(arguments...) : unserved<Result>();
}

long without_external_solver(const api* engine) { return engine ? ZEL_NOT_IMPLEMENTED : 0; }

} // namespace

facade::ZELDimensionSystemKRT(ZELSoftwareConfiguration* configuration, double res_linear, double res_size,
                              void* application, ZELDimensionSystemKRTType type)
    : application_(application) {
    if (external_solver_chosen(type))
        external_ = plug::Create(configuration, res_linear, res_size, application);
    else
        engine_ = new api(res_linear, res_size, application);
    pSolver_application = application;
}

facade::~ZELDimensionSystemKRT() {
    if (external()) plug::Delete(external_);
    delete engine_;
    pSolver_application = nullptr;
}

ZELIKRTAdvanced* facade::external() {
    pSolver_application = application_;
    return external_;
}

api* facade::engine() {
    pSolver_application = application_;
    return engine_;
}

int facade::is_solved_by() { return external_ ? 2 : engine_ ? 1 : 0; }

rkn::direct_interface_base* facade::get_direct_interface() {
    return call(engine_, &api::get_direct_interface);
}

int facade::register_frustum_functions(RKN_frustum_functions* table) {
    return call(engine(), &api::register_frustum_functions, table);
}

void facade::enquire_frustum_functions(RKN_frustum_functions* table) {
    call(engine(), &api::enquire_frustum_functions, table);
}

void facade::set_option(RKN_option option) {
    external() ? plug::SetOption(external_, option) : call(engine(), &api::set_option, option);
}

void facade::set_non_algebraic(int on) { call(engine(), &api::set_non_algebraic, on); }

g_node* facade::add_g(void* item) {
    return external() ? plug::add_g(external_, item) : call(engine(), &api::add_g, item);
}

g_node* facade::add_offset_g(void* item, g_node* base) {
    return call(engine(), &api::add_offset_g, item, base);
}

g_node* facade::add_pattern(void* item, g_node* reference) {
    return call(engine(), &api::add_pattern, item, reference);
}

g_node* facade::add_spline_g(void* item, RKN_bs_data* data, RKN_bs_status* status) {
    return call(engine(), &api::add_spline_g, item, data, status);
}

d_node* facade::add_d(void* item, g_node* first, g_node* second) {
    return external() ? plug::add_d(external_, item, first, second)
                      : call(engine(), &api::add_d, item, first, second);
}

d_node* facade::add_d(void* item, g_node* first, g_node* second, g_node* third) {
    return external() ? plug::add_d(external_, item, first, second, third)
                      : call(engine(), &api::add_d3, item, first, second, third);
}

d_node* facade::add_d(void* item, g_node* first, g_node* second, g_node* third, g_node* fourth) {
    return external() ? plug::add_d(external_, item, first, second, third, fourth)
                      : call(engine(), &api::add_d4, item, first, second, third, fourth);
}

d_node* facade::add_d(void* item, g_node* g, v_node* v) { return call(engine(), &api::add_dv, item, g, v); }

d_node* facade::add_d(void* item, p_node* first, p_node* second) {
    return call(engine(), &api::add_dp, item, first, second);
}

r_node* facade::add_r(void* item, g_node* g) {
    return external() ? plug::add_r(external_, item, g) : call(engine(), &api::add_r, item, g);
}

v_node* facade::add_v(void* item) { return call(engine(), &api::add_v, item); }

v_node* facade::add_v(void* item, d_node* d) { return call(engine(), &api::add_vd, item, d); }

v_node* facade::add_v(void* item, r_node* r) { return call(engine(), &api::add_vr, item, r); }

e_node* facade::add_e(void* item) { return call(engine(), &api::add_e, item); }

e_node* facade::add_e(double constant) { return call(engine(), &api::add_e_value, constant); }

e_node* facade::add_e(void* item, double constant) {
    return call(engine(), &api::add_e_pointer_value, item, constant);
}

p_node* facade::parameter_node(void* item, g_node* curve, d_node* d) {
    return call(engine(), &api::parameter_node, item, curve, d);
}

int facade::add_v_to_e(void* term, e_node* e, v_node* v) {
    return call(engine(), &api::add_v_to_e, term, e, v);
}

int facade::add_v_to_e(double coefficient, e_node* e, v_node* v) {
    return call(engine(), &api::add_v_to_e_value, coefficient, e, v);
}

int facade::add_g_to_e(void* term, e_node* e, g_node* g) {
    return call(engine(), &api::add_g_to_e, term, e, g);
}

int facade::add_p_to_e(void* term, e_node* e, p_node* p) {
    return call(engine(), &api::add_p_to_e, term, e, p);
}

int facade::move_to_set(g_node* g, g_node* set) {
    return external() ? plug::move_to_set(external_, g, set) : call(engine(), &api::move_to_set, g, set);
}

void facade::erase(g_node* g) { external() ? plug::erase(external_, g) : call(engine(), &api::erase_g, g); }

void facade::erase(d_node* d) { external() ? plug::erase(external_, d) : call(engine(), &api::erase_d, d); }

void facade::erase(r_node* r) { external() ? plug::erase(external_, r) : call(engine(), &api::erase_r, r); }

void facade::erase(v_node* v) { external() ? plug::erase(external_, v) : call(engine(), &api::erase_v, v); }

void facade::erase(e_node* e) { call(engine(), &api::erase_e, e); }

void facade::erase(p_node* p) { call(engine(), &api::erase_p, p); }

void facade::fix(g_node* g) { external() ? plug::fix(external_, g) : call(engine(), &api::fix, g); }

void facade::fix(p_node* p) { call(engine(), &api::fix_p, p); }

void facade::freeze(g_node* g) { call(engine(), &api::freeze, g); }

void facade::changed(g_node* g, RKN_changed_longevity longevity) {
    call(engine(), &api::changed_g, g, longevity);
}

void facade::changed(d_node* d, RKN_changed_longevity longevity) {
    call(engine(), &api::changed_d, d, longevity);
}

void facade::changed(r_node* r, RKN_changed_longevity longevity) {
    call(engine(), &api::changed_r, r, longevity);
}

void facade::changed(e_node* e, RKN_changed_longevity longevity) {
    call(engine(), &api::changed_e, e, longevity);
}

void facade::change_pointer(g_node* g, void* item) { call(engine(), &api::change_g_pointer, g, item); }

void facade::change_pointer(d_node* d, void* item) { call(engine(), &api::change_d_pointer, d, item); }

void facade::change_pointer(r_node* r, void* item) { call(engine(), &api::change_r_pointer, r, item); }

void facade::change_pointer(v_node* v, void* item) { call(engine(), &api::change_v_pointer, v, item); }

void facade::change_pointer(e_node* e, void* item) { call(engine(), &api::change_e_pointer, e, item); }

void facade::change_pointer(p_node* p, void* item) { call(engine(), &api::change_p_pointer, p, item); }

void facade::reset(int forget_chirality) {
    external() ? plug::reset(external_, forget_chirality) : call(engine(), &api::reset, forget_chirality);
}

void facade::reset(g_node* g) { call(engine(), &api::reset_g, g); }

void facade::reset(d_node* d) { call(engine(), &api::reset_d, d); }

void facade::reset(r_node* r) { call(engine(), &api::reset_r, r); }

void facade::reset(v_node* v) { call(engine(), &api::reset_v, v); }

void facade::reset(e_node* e) { call(engine(), &api::reset_e, e); }

void facade::reset(p_node* p) { call(engine(), &api::reset_p, p); }

RKN_chirality_status facade::change_chirality(d_node* d, g_node* first, g_node* second) {
    return external() ? plug::change_chirality(external_, d, first, second)
                      : call(engine(), &api::change_chirality, d, first, second);
}

RKN_evaluation_type facade::evaluate(int n, g_node** nodes, RKN_solving_mode mode) {
    return external() ? plug::evaluate(external_, n, nodes, mode)
                      : call(engine(), &api::evaluate, n, nodes, mode);
}

RKN_evaluation_type facade::re_evaluate(int n, g_node** nodes, int statuses, RKN_solving_mode mode) {
    return external() ? plug::re_evaluate(external_, n, nodes, statuses, mode)
                      : call(engine(), &api::re_evaluate, n, nodes, statuses, mode);
}

RKN_evaluation_type facade::dynamic_evaluate(int n, g_node** nodes, double (**matrices)[3], double* values,
                                             RKN_dragging_transformation* kinds, RKN_dragging_result* result,
                                             RKN_dragging_option option, RKN_solving_mode mode) {
    return external()
               ? plug::dynamic_evaluate(external_, n, nodes, matrices, values, kinds, result, option, mode)
               : call(engine(), &api::dynamic_evaluateg, n, nodes, matrices, values, kinds, result, option,
                      mode);
}

RKN_m_and_e_outcome facade::move_and_evaluate(int n, g_node** nodes, double (**matrices)[3],
                                              double* first_values, double* second_values,
                                              RKN_solving_mode mode) {
    return external()
               ? plug::move_and_evaluate(external_, n, nodes, matrices, first_values, second_values, mode)
               : call(engine(), &api::move_and_evaluate, n, nodes, matrices, first_values, second_values,
                      mode);
}

void facade::undo_evaluation(RKN_undo_mode mode) {
    external() ? plug::undo_evaluation(external_, mode) : call(engine(), &api::undo_evaluation, mode);
}

int facade::old_re_evaluate(int n, g_node** nodes, int statuses, RKN_solving_mode mode) {
    return call(engine(), &api::old_re_evaluate, n, nodes, statuses, mode);
}

int facade::old_transform_and_evaluate(int n, g_node** nodes, double (**matrices)[3], double* values,
                                       RKN_dragging_transformation* kinds, RKN_dragging_option option,
                                       RKN_dragging_result* result, RKN_solving_mode mode) {
    return call(engine(), &api::old_transform_and_evaluate3, n, nodes, matrices, values, kinds, option,
                result, mode);
}

int facade::old_transform_and_evaluate(int n, g_node** nodes, double (**matrices)[3], double* values,
                                       RKN_dragging_option option, RKN_dragging_result* result,
                                       RKN_solving_mode mode) {
    return call(engine(), &api::old_transform_and_evaluate2, n, nodes, matrices, values, option, result,
                mode);
}

int facade::old_transform_and_evaluate(int n, g_node** nodes, double (*const matrix)[3], double* values,
                                       RKN_dragging_option option, RKN_dragging_result* result,
                                       RKN_solving_mode mode) {
    return call(engine(), &api::old_transform_and_evaluate_mode, n, nodes, matrix, values, option, result,
                mode);
}

g_node_status facade::status(g_node* g) {
    return external() ? plug::status(external_, g) : call(engine(), &api::status_g, g);
}

g_node_status facade::status(v_node* v) { return call(engine(), &api::status_v, v); }

g_node_status facade::status(p_node* p) { return call(engine(), &api::status_p, p); }

d_node_status facade::status(d_node* d) {
    return external() ? plug::status(external_, d) : call(engine(), &api::status_d, d);
}

d_node_status facade::status(r_node* r) {
    return external() ? plug::status(external_, r) : call(engine(), &api::status_r, r);
}

d_node_status facade::status(e_node* e) { return call(engine(), &api::status_e, e); }

int facade::underdefined_status(g_node* g) {
    return external() ? plug::underdefined_status(external_, g)
                      : call(engine(), &api::underdefined_status, g);
}

RKN_evaluation_type facade::last_evaluation_type() { return call(engine(), &api::last_evaluation_type); }

RKN_evaluation_type facade::last_evaluation_type(g_node* g) {
    return call(engine(), &api::last_evaluation_type_g, g);
}

RKN_evaluation_type facade::last_evaluation_type(d_node* d) {
    return call(engine(), &api::last_evaluation_type_d, d);
}

RKN_evaluation_type facade::last_evaluation_type(r_node* r) {
    return call(engine(), &api::last_evaluation_type_r, r);
}

RKN_evaluation_type facade::last_evaluation_type(v_node* v) {
    return call(engine(), &api::last_evaluation_type_v, v);
}

RKN_evaluation_type facade::last_evaluation_type(e_node* e) {
    return call(engine(), &api::last_evaluation_type_e, e);
}

RKN_evaluation_type facade::last_evaluation_type(p_node* p) {
    return call(engine(), &api::last_evaluation_type_p, p);
}

double facade::value(v_node* v) {
    return external() ? plug::value(external_, v) : call(engine(), &api::value, v);
}

int facade::transform(g_node* g, double (*const matrix)[3], double* radius_change,
                      double* minor_radius_change, double* scale) {
    return external() ? plug::transform(external_, g, matrix, radius_change, minor_radius_change, scale)
                      : call(engine(), &api::enquire_transform, g, matrix, radius_change, minor_radius_change,
                             scale);
}

int facade::transform_from_initial(g_node* g, double (*const matrix)[3], double* radius_change,
                                   double* minor_radius_change, double* scale) {
    return call(engine(), &api::enquire_transform_from_initial, g, matrix, radius_change, minor_radius_change,
                scale);
}

void facade::help_point(g_node* g, d_node* d, double* point) {
    external() ? plug::help_point(external_, g, d, point) : call(engine(), &api::help_point, g, d, point);
}

double facade::help_parameter(g_node* g, d_node* d) {
    return external() ? plug::help_parameter(external_, g, d) : call(engine(), &api::help_parameter, g, d);
}

void* facade::application_pointer(g_node* g) {
    return external() ? plug::application_pointer(external_, g)
                      : call(engine(), &api::application_pointer_g, g);
}

void* facade::application_pointer(d_node* d) { return call(engine(), &api::application_pointer_d, d); }

void* facade::application_pointer(r_node* r) { return call(engine(), &api::application_pointer_r, r); }

void* facade::application_pointer(v_node* v) { return call(engine(), &api::application_pointer_v, v); }

void* facade::application_pointer(e_node* e) { return call(engine(), &api::application_pointer_e, e); }

void* facade::application_pointer(p_node* p) { return call(engine(), &api::application_pointer_p, p); }

void facade::constraint_balance(int* freedoms, int* removed, int* rigid) {
    call(engine(), &api::constraint_balance, freedoms, removed, rigid);
}

int facade::get_d_of_g(g_node* g, int size, d_node** nodes, void** items) {
    return call(engine(), &api::get_d_of_g, g, size, nodes, items);
}

int facade::get_d_of_p(p_node* p, int size, d_node** nodes, void** items) {
    return call(engine(), &api::get_d_of_p, p, size, nodes, items);
}

int facade::get_d_of_v(v_node* v, int size, d_node** nodes, void** items) {
    return call(engine(), &api::get_d_of_v, v, size, nodes, items);
}

int facade::get_e_of_g(g_node* g, int size, e_node** nodes, void** items) {
    return call(engine(), &api::get_e_of_g, g, size, nodes, items);
}

int facade::get_e_of_p(p_node* p, int size, e_node** nodes, void** items) {
    return call(engine(), &api::get_e_of_p, p, size, nodes, items);
}

int facade::get_e_of_v(v_node* v, int size, e_node** nodes, void** items) {
    return call(engine(), &api::get_e_of_v, v, size, nodes, items);
}

int facade::get_g_of_d(d_node* d, int size, g_node** nodes, void** items) {
    return call(engine(), &api::get_g_of_d, d, size, nodes, items);
}

int facade::get_g_of_e(e_node* e, int size, g_node** nodes, void** items) {
    return call(engine(), &api::get_g_of_e, e, size, nodes, items);
}

int facade::get_g_of_g(g_node* g, int size, g_node** nodes, void** items) {
    return call(engine(), &api::get_g_of_g, g, size, nodes, items);
}

int facade::get_p_of_d(d_node* d, int size, p_node** nodes, void** items) {
    return call(engine(), &api::get_p_of_d, d, size, nodes, items);
}

int facade::get_p_of_e(e_node* e, int size, p_node** nodes, void** items) {
    return call(engine(), &api::get_p_of_e, e, size, nodes, items);
}

int facade::get_p_of_g(g_node* g, int size, p_node** nodes, void** items) {
    return call(engine(), &api::get_p_of_g, g, size, nodes, items);
}

int facade::get_r_of_g(g_node* g, int size, r_node** nodes, void** items) {
    return call(engine(), &api::get_r_of_g, g, size, nodes, items);
}

int facade::get_v_of_e(e_node* e, int size, v_node** nodes, void** items) {
    return call(engine(), &api::get_v_of_e, e, size, nodes, items);
}

int facade::get_g_of_p(p_node* p, g_node** node, void** item) {
    return call(engine(), &api::get_g_of_p, p, node, item);
}

int facade::get_g_of_r(r_node* r, g_node** node, void** item) {
    return call(engine(), &api::get_g_of_r, r, node, item);
}

int facade::get_r_of_v(v_node* v, r_node** node, void** item) {
    return call(engine(), &api::get_r_of_v, v, node, item);
}

int facade::get_s_of_g(g_node* g, g_node** node, void** item) {
    return call(engine(), &api::get_s_of_g, g, node, item);
}

int facade::get_v_of_d(d_node* d, v_node** node, void** item) {
    return call(engine(), &api::get_v_of_d, d, node, item);
}

int facade::get_v_of_r(r_node* r, v_node** node, void** item) {
    return call(engine(), &api::get_v_of_r, r, node, item);
}

int facade::list_g_nodes(int size, g_node** nodes, void** items) {
    return call(engine(), &api::list_g_nodes, size, nodes, items);
}

int facade::list_v_nodes(int size, v_node** nodes, void** items) {
    return call(engine(), &api::list_v_nodes, size, nodes, items);
}

int facade::list_e_nodes(int size, e_node** nodes, void** items) {
    return call(engine(), &api::list_e_nodes, size, nodes, items);
}

int facade::list_p_nodes(int size, p_node** nodes, void** items) {
    return call(engine(), &api::list_p_nodes, size, nodes, items);
}

int facade::list_d_nodes(int size, d_node** nodes, v_node** variables, void** items) {
    return call(engine(), &api::list_d_nodes, size, nodes, variables, items);
}

int facade::list_r_nodes(int size, r_node** nodes, v_node** variables, void** items) {
    return call(engine(), &api::list_r_nodes, size, nodes, variables, items);
}

RKN_bs_status facade::enquire_spline(g_node* g, RKN_bs_data* data) {
    return call(engine(), &api::enquire_spline, g, data);
}

RKN_bs_status facade::update_spline(g_node* g, RKN_bs_data* data) {
    return call(engine(), &api::update_spline, g, data);
}

RKN_bs_status facade::transform_spline(g_node* g, double (*const matrix)[3]) {
    return call(engine(), &api::transform_spline, g, matrix);
}

RKN_bs_status facade::spline_discontinuities(g_node* g, int derivative, int* count, double* parameters) {
    return call(engine(), &api::spline_discontinuities, g, derivative, count, parameters);
}

RKN_bs_status facade::spline_evaluator(g_node* g, double parameter, int derivatives,
                                       RKN_discontinuity_side side, double* values) {
    return call(engine(), &api::spline_evaluator, g, parameter, derivatives, side, values);
}

RKN_bs_status facade::spline_parameter_limits(g_node* g, double* lower, double* upper) {
    return call(engine(), &api::spline_parameter_limits, g, lower, upper);
}

RKN_autodim_status facade::autodimension() {
    return external() ? plug::autodimension(external_) : call(engine(), &api::autodimension);
}

void facade::add_autodimension_mask(RKN_autodim_g_type first_type, RKN_autodim_g_type second_type,
                                    RKN_autodim_d_type type, RKN_autodim_mask_option option, int n,
                                    g_node** first, g_node** second, double* direction, g_node* line) {
    external() ? plug::add_autodimension_mask(external_, first_type, second_type, type, option, n, first,
                                              second, direction, line)
               : call(engine(), &api::add_autodimension_mask, first_type, second_type, type, option, n, first,
                      second, direction, line);
}

void facade::autoconstrain(double linear, double angular, int classes, g_node** list1, int n1, g_node** list2,
                           int n2, g_node** list3, int n3, g_node** list4, int n4, g_node** list5, int n5,
                           g_node** list6, int n6) {
    call(engine(), &api::autoconstrain, linear, angular, classes, list1, n1, list2, n2, list3, n3, list4, n4,
         list5, n5, list6, n6);
}

int facade::deduce_constraints(double linear, double angular, RKN_d_type type) {
    return call(engine(), &api::deduce_constraints0, linear, angular, type);
}

int facade::deduce_constraints(double linear, double angular, RKN_d_type type, g_node* first) {
    return call(engine(), &api::deduce_constraints1, linear, angular, type, first);
}

int facade::deduce_constraints(double linear, double angular, RKN_d_type type, g_node* first,
                               g_node* second) {
    return external() ? plug::deduce_constraints(external_, linear, angular, type, first, second)
                      : call(engine(), &api::deduce_constraints2, linear, angular, type, first, second);
}

int facade::deduce_constraints(double linear, double angular, RKN_d_type type, g_node* first, g_node* second,
                               g_node* third) {
    return external()
               ? plug::deduce_constraints(external_, linear, angular, type, first, second, third)
               : call(engine(), &api::deduce_constraints3, linear, angular, type, first, second, third);
}

int facade::deduce_constraints(double linear, double angular, RKN_d_type type, g_node* first, g_node* second,
                               g_node* third, g_node* fourth) {
    return call(engine(), &api::deduce_constraints4, linear, angular, type, first, second, third, fourth);
}

RKN_check_result facade::check(RKN_d_type type, g_node* first, g_node* second, g_node* third,
                               g_node* fourth) {
    return call(engine(), &api::check_type, type, first, second, third, fourth);
}

RKN_check_result facade::check(void* item, g_node* first, g_node* second, g_node* third, g_node* fourth) {
    return call(engine(), &api::check_dimension, item, first, second, third, fourth);
}

RKN_check_result facade::check(g_node* first, g_node* second, double* const direction) {
    return call(engine(), &api::check_directed, first, second, direction);
}

int facade::journal(const char* file_name) { return call(engine(), &api::journal, file_name); }

int facade::journal_by_name(const char* file_name, unsigned options, int samples) {
    return call(engine(), &api::journal_by_name, file_name, options, samples);
}

int facade::debug_xmit(const char* file_name, int samples) {
    return call(engine(), &api::debug_xmit, file_name, samples);
}

v_node* facade::add_distance_equality(ZELIKRTAdvanced*, void* item, int d_count, d_node** distances,
                                      int r_count, r_node** radii) {
    return external() ? plug::add_distance_equality(external_, item, d_count, distances, r_count, radii)
                      : nullptr;
}

long facade::get_alignment(d_node* d, SOLVER_alignment& alignment) {
    return external() ? plug::get_alignment(external_, d, alignment) : without_external_solver(engine_);
}

long facade::get_half_space(d_node* d, g_node* g, SOLVER_half_space& half_space) {
    return external() ? plug::get_half_space(external_, d, g, half_space) : without_external_solver(engine_);
}

long facade::get_connex_component(ZELIKRTAdvanced*, int n, g_node** nodes, ZELRawCollPV& geometry,
                                  ZELRawCollPV& constraints) {
    return external() ? plug::get_connex_component(external_, n, nodes, geometry, constraints)
                      : without_external_solver(engine_);
}

long facade::preevaluate() {
    return external() ? plug::preevaluate(external_) : without_external_solver(engine_);
}

ZELIKRTAdvanced* facade::GetConstraintSolver() { return external_; }

void facade::set_application_pointer(ZELIKRTEntity* entity, void* item) {
    plug::set_application_pointer(entity, item);
}

void facade::set_stream_tool(void* tool) {
    if (external()) plug::SetStreamTool(external_, tool);
}

void facade::ForceKRTModificationToLatestLevel(ZELSoftwareConfiguration* configuration) {
    if (external()) plug::ForceKRTModificationToLatestLevel(configuration);
}

void facade::RKN_chirality_status_string(int, char*) {}

void facade::RKN_dragging_option_string(int, char*) {}

void facade::RKN_evaluation_type_string(int, char*) {}

void facade::RKN_logical_string(int, char*) {}

void facade::RKN_m_and_e_outcome_string(int, char*) {}

void facade::RKN_solving_mode_string(int, char*) {}

void facade::RKN_undo_mode_string(int, char*) {}

void facade::Trace(int, char*) {}

void facade::d_node_status_string(int, char*) {}

void facade::g_node_status_string(int, char*) {}
