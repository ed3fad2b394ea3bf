#include <rkn/solver_bridge.h>

#include "host/platform.h"

using plug = ZELDimensionSystemKRTPlug;

plug* plug::_pBridge = nullptr;
unsigned char plug::_Once = 0;
unsigned char plug::_Env = 0;
unsigned char plug::_EnvOnce = 0;

plug::~ZELDimensionSystemKRTPlug() = default;

void plug::GetBridgeOnce() {
    if (_Once) return;
    _Once = 1;
    if (const rkn::entry_point start =
            rkn::find_entry_point("ZELHWBWynData", "ZELDimensionSystemKRTSolver_INIT"))
        start();
}

bool plug::IsAvailable() {
    GetBridgeOnce();
    return _pBridge != nullptr;
}

bool plug::IsAvailableAndEnv() {
    static const bool activated = rkn::environment_value("ZELHWBWynDataAct") != nullptr;
    if (!activated || !IsAvailable()) return false;
    if (!_EnvOnce) _pBridge->_CheckEnv();
    return _Env != 0;
}

bool plug::IsAvailableAndNoEnv() {
    static const bool deactivated = rkn::environment_value("ZELHWBWynDataNoAct") != nullptr;
    _Env = 1;
    if (!deactivated && IsAvailable() && !_EnvOnce) _pBridge->_CheckNoEnv();
    return _Env == 0;
}

ZELIKRTAdvanced* plug::Create(ZELSoftwareConfiguration* configuration, double res_linear, double res_size,
                              void* application) {
    return _pBridge ? _pBridge->_Create(configuration, res_linear, res_size, application) : nullptr;
}

void plug::Delete(ZELIKRTAdvanced* solver) {
    if (_pBridge) _pBridge->_Delete(solver);
}

void plug::SetStreamTool(ZELIKRTAdvanced* solver, void* tool) {
    if (_pBridge) _pBridge->_SetStreamTool(solver, tool);
}

void plug::SetOption(ZELIKRTAdvanced* solver, RKN_option option) {
    if (_pBridge) _pBridge->_SetOption(solver, option);
}

void plug::ForceKRTModificationToLatestLevel(ZELSoftwareConfiguration* configuration) {
    if (_pBridge) _pBridge->_ForceKRTModificationToLatestLevel(configuration);
}

g_node* plug::add_g(ZELIKRTAdvanced* solver, void* item) {
    return _pBridge ? _pBridge->_add_g(solver, item) : nullptr;
}

r_node* plug::add_r(ZELIKRTAdvanced* solver, void* item, g_node* g) {
    return _pBridge ? _pBridge->_add_r(solver, item, g) : nullptr;
}

d_node* plug::add_d(ZELIKRTAdvanced* solver, void* item, g_node* first, g_node* second, g_node* third,
                    g_node* fourth) {
    return _pBridge ? _pBridge->_add_d(solver, item, first, second, third, fourth) : nullptr;
}

d_node* plug::add_d(ZELIKRTAdvanced* solver, void* item, g_node* first, g_node* second, g_node* third) {
    return _pBridge ? _pBridge->_add_d(solver, item, first, second, third) : nullptr;
}

d_node* plug::add_d(ZELIKRTAdvanced* solver, void* item, g_node* first, g_node* second) {
    return _pBridge ? _pBridge->_add_d(solver, item, first, second) : nullptr;
}

void plug::fix(ZELIKRTAdvanced* solver, g_node* g) {
    if (_pBridge) _pBridge->_fix(solver, g);
}

int plug::move_to_set(ZELIKRTAdvanced* solver, g_node* g, g_node* set) {
    return _pBridge ? _pBridge->_move_to_set(solver, g, set) : 0;
}

void plug::erase(ZELIKRTAdvanced* solver, v_node* v) {
    if (_pBridge) _pBridge->_erase(solver, v);
}

void plug::erase(ZELIKRTAdvanced* solver, r_node* r) {
    if (_pBridge) _pBridge->_erase(solver, r);
}

void plug::erase(ZELIKRTAdvanced* solver, d_node* d) {
    if (_pBridge) _pBridge->_erase(solver, d);
}

void plug::erase(ZELIKRTAdvanced* solver, g_node* g) {
    if (_pBridge) _pBridge->_erase(solver, g);
}

d_node_status plug::status(ZELIKRTAdvanced* solver, r_node* r) {
    return _pBridge ? _pBridge->_status(solver, r) : d_node_status();
}

d_node_status plug::status(ZELIKRTAdvanced* solver, d_node* d) {
    return _pBridge ? _pBridge->_status(solver, d) : d_node_status();
}

g_node_status plug::status(ZELIKRTAdvanced* solver, g_node* g) {
    return _pBridge ? _pBridge->_status(solver, g) : g_node_status();
}

int plug::underdefined_status(ZELIKRTAdvanced* solver, g_node* g) {
    return _pBridge ? _pBridge->_underdefined_status(solver, g) : 0;
}

int plug::transform(ZELIKRTAdvanced* solver, g_node* g, double (*const matrix)[3], double* radius_change,
                    double* minor_radius_change, double* scale) {
    return _pBridge ? _pBridge->_transform(solver, g, matrix, radius_change, minor_radius_change, scale) : 0;
}

void plug::help_point(ZELIKRTAdvanced* solver, g_node* g, d_node* d, double* point) {
    if (_pBridge) _pBridge->_help_point(solver, g, d, point);
}

double plug::help_parameter(ZELIKRTAdvanced* solver, g_node* g, d_node* d) {
    return _pBridge ? _pBridge->_help_parameter(solver, g, d) : 0;
}

RKN_evaluation_type plug::evaluate(ZELIKRTAdvanced* solver, int n, g_node** nodes, RKN_solving_mode mode) {
    return _pBridge ? _pBridge->_evaluate(solver, n, nodes, mode) : RKN_NOT_EVAL;
}

RKN_evaluation_type plug::re_evaluate(ZELIKRTAdvanced* solver, int n, g_node** nodes, int statuses,
                                      RKN_solving_mode mode) {
    return _pBridge ? _pBridge->_re_evaluate(solver, n, nodes, statuses, mode) : RKN_NOT_EVAL;
}

RKN_m_and_e_outcome plug::move_and_evaluate(ZELIKRTAdvanced* solver, int n, g_node** nodes,
                                            double (**matrices)[3], double* first_values,
                                            double* second_values, RKN_solving_mode mode) {
    return _pBridge
               ? _pBridge->_move_and_evaluate(solver, n, nodes, matrices, first_values, second_values, mode)
               : RKN_M_AND_E_FAILED;
}

void plug::reset(ZELIKRTAdvanced* solver, int forget_changes) {
    if (_pBridge) _pBridge->_reset(solver, forget_changes);
}

RKN_chirality_status plug::change_chirality(ZELIKRTAdvanced* solver, d_node* d, g_node* first,
                                            g_node* second) {
    return _pBridge ? _pBridge->_change_chirality(solver, d, first, second) : RKN_chirality_status();
}

void plug::undo_evaluation(ZELIKRTAdvanced* solver, RKN_undo_mode mode) {
    if (_pBridge) _pBridge->_undo_evaluation(solver, mode);
}

RKN_evaluation_type plug::dynamic_evaluate(ZELIKRTAdvanced* solver, int n, g_node** nodes,
                                           double (**matrices)[3], double* values,
                                           RKN_dragging_transformation* kinds, RKN_dragging_result* result,
                                           RKN_dragging_option option, RKN_solving_mode mode) {
    return _pBridge
               ? _pBridge->_dynamic_evaluate(solver, n, nodes, matrices, values, kinds, result, option, mode)
               : RKN_NOT_EVAL;
}

RKN_autodim_status plug::autodimension(ZELIKRTAdvanced* solver) {
    return _pBridge ? _pBridge->_autodimension(solver) : RKN_autodim_status();
}

void plug::add_autodimension_mask(ZELIKRTAdvanced* solver, RKN_autodim_g_type first_type,
                                  RKN_autodim_g_type second_type, RKN_autodim_d_type type,
                                  RKN_autodim_mask_option option, int n, g_node** first, g_node** second,
                                  double* direction, g_node* line) {
    if (_pBridge)
        _pBridge->_add_autodimension_mask(solver, first_type, second_type, type, option, n, first, second,
                                          direction, line);
}

int plug::deduce_constraints(ZELIKRTAdvanced* solver, double linear, double angular, RKN_d_type type,
                             g_node* first, g_node* second, g_node* third) {
    return _pBridge ? _pBridge->_deduce_constraints(solver, linear, angular, type, first, second, third) : 0;
}

int plug::deduce_constraints(ZELIKRTAdvanced* solver, double linear, double angular, RKN_d_type type,
                             g_node* first, g_node* second) {
    return _pBridge ? _pBridge->_deduce_constraints(solver, linear, angular, type, first, second) : 0;
}

long plug::get_alignment(ZELIKRTAdvanced* solver, d_node* d, SOLVER_alignment& alignment) {
    return _pBridge ? _pBridge->_get_alignment(solver, d, alignment) : 0;
}

long plug::get_half_space(ZELIKRTAdvanced* solver, d_node* d, g_node* g, SOLVER_half_space& half_space) {
    return _pBridge ? _pBridge->_get_half_space(solver, d, g, half_space) : 0;
}

long plug::get_connex_component(ZELIKRTAdvanced* solver, int n, g_node** nodes, ZELRawCollPV& geometry,
                                ZELRawCollPV& constraints) {
    return _pBridge ? _pBridge->_get_connex_component(solver, n, nodes, geometry, constraints) : ZEL_FAILED;
}

v_node* plug::add_distance_equality(ZELIKRTAdvanced* solver, void* item, int d_count, d_node** distances,
                                    int r_count, r_node** radii) {
    return _pBridge ? _pBridge->_add_distance_equality(solver, item, d_count, distances, r_count, radii)
                    : nullptr;
}

double plug::value(ZELIKRTAdvanced* solver, v_node* v) { return _pBridge ? _pBridge->_value(solver, v) : 0; }

void* plug::application_pointer(ZELIKRTAdvanced* solver, g_node* g) {
    return _pBridge ? _pBridge->_application_pointer(solver, g) : nullptr;
}

void plug::set_application_pointer(ZELIKRTEntity* entity, void* item) {
    if (_pBridge) _pBridge->_set_application_pointer(entity, item);
}

long plug::preevaluate(ZELIKRTAdvanced* solver) {
    return _pBridge ? _pBridge->_preevaluate(solver) : ZEL_FAILED;
}
