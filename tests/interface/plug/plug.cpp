// An external solver that solves nothing. It counts calls in the application's record, and `reset` withdraws
// it.
#include "plug_calls.h"

#include <rkn/solver_bridge.h>

namespace {

plug_calls& calls(ZELIKRTAdvanced* solver) { return *reinterpret_cast<plug_calls*>(solver); }

class bridge final : public ZELDimensionSystemKRTPlug {
public:
    bridge() { _pBridge = this; }

private:
    ZELIKRTAdvanced* _Create(ZELSoftwareConfiguration*, double, double, void* application) override {
        return reinterpret_cast<ZELIKRTAdvanced*>(application);
    }
    void _Delete(ZELIKRTAdvanced* solver) override { ++calls(solver).deleted; }
    void _CheckEnv() override { _Env = 1; }
    void _CheckNoEnv() override { _Env = 0; }
    void _SetStreamTool(ZELIKRTAdvanced*, void*) override {}
    void _SetOption(ZELIKRTAdvanced*, RKN_option) override {}
    void _ForceKRTModificationToLatestLevel(ZELSoftwareConfiguration*) override {}
    g_node* _add_g(ZELIKRTAdvanced* solver, void* item) override {
        ++calls(solver).added;
        return static_cast<g_node*>(item);
    }
    r_node* _add_r(ZELIKRTAdvanced*, void*, g_node*) override { return {}; }
    d_node* _add_d(ZELIKRTAdvanced*, void*, g_node*, g_node*, g_node*, g_node*) override { return {}; }
    d_node* _add_d(ZELIKRTAdvanced*, void*, g_node*, g_node*, g_node*) override { return {}; }
    d_node* _add_d(ZELIKRTAdvanced*, void*, g_node*, g_node*) override { return {}; }
    void _fix(ZELIKRTAdvanced*, g_node*) override {}
    int _move_to_set(ZELIKRTAdvanced*, g_node*, g_node*) override { return {}; }
    void _erase(ZELIKRTAdvanced*, v_node*) override {}
    void _erase(ZELIKRTAdvanced*, r_node*) override {}
    void _erase(ZELIKRTAdvanced*, d_node*) override {}
    void _erase(ZELIKRTAdvanced*, g_node*) override {}
    d_node_status _status(ZELIKRTAdvanced*, r_node*) override { return {}; }
    d_node_status _status(ZELIKRTAdvanced*, d_node*) override { return {}; }
    g_node_status _status(ZELIKRTAdvanced*, g_node*) override { return {}; }
    int _underdefined_status(ZELIKRTAdvanced*, g_node*) override { return {}; }
    int _transform(ZELIKRTAdvanced*, g_node*, double (*const)[3], double*, double*, double*) override {
        return {};
    }
    void _help_point(ZELIKRTAdvanced*, g_node*, d_node*, double*) override {}
    double _help_parameter(ZELIKRTAdvanced*, g_node*, d_node*) override { return {}; }
    RKN_evaluation_type _evaluate(ZELIKRTAdvanced*, int, g_node**, RKN_solving_mode) override {
        return RKN_FULLY_INCREMENTAL_EVAL;
    }
    RKN_evaluation_type _re_evaluate(ZELIKRTAdvanced*, int, g_node**, int, RKN_solving_mode) override {
        return {};
    }
    RKN_m_and_e_outcome _move_and_evaluate(ZELIKRTAdvanced*, int, g_node**, double (**)[3], double*, double*,
                                           RKN_solving_mode) override {
        return {};
    }
    void _reset(ZELIKRTAdvanced*, int) override { _pBridge = nullptr; }
    RKN_chirality_status _change_chirality(ZELIKRTAdvanced*, d_node*, g_node*, g_node*) override {
        return {};
    }
    void _undo_evaluation(ZELIKRTAdvanced*, RKN_undo_mode) override {}
    RKN_evaluation_type _dynamic_evaluate(ZELIKRTAdvanced*, int, g_node**, double (**)[3], double*,
                                          RKN_dragging_transformation*, RKN_dragging_result*,
                                          RKN_dragging_option, RKN_solving_mode) override {
        return {};
    }
    RKN_autodim_status _autodimension(ZELIKRTAdvanced*) override { return {}; }
    void _add_autodimension_mask(ZELIKRTAdvanced*, RKN_autodim_g_type, RKN_autodim_g_type, RKN_autodim_d_type,
                                 RKN_autodim_mask_option, int, g_node**, g_node**, double*,
                                 g_node*) override {}
    int _deduce_constraints(ZELIKRTAdvanced*, double, double, RKN_d_type, g_node*, g_node*,
                            g_node*) override {
        return {};
    }
    int _deduce_constraints(ZELIKRTAdvanced*, double, double, RKN_d_type, g_node*, g_node*) override {
        return {};
    }
    long _get_alignment(ZELIKRTAdvanced*, d_node*, SOLVER_alignment&) override { return {}; }
    long _get_half_space(ZELIKRTAdvanced*, d_node*, g_node*, SOLVER_half_space&) override { return {}; }
    long _get_connex_component(ZELIKRTAdvanced*, int, g_node**, ZELRawCollPV&, ZELRawCollPV&) override {
        return {};
    }
    v_node* _add_distance_equality(ZELIKRTAdvanced*, void*, int, d_node**, int, r_node**) override {
        return {};
    }
    double _value(ZELIKRTAdvanced*, v_node*) override { return {}; }
    void* _application_pointer(ZELIKRTAdvanced*, g_node*) override { return {}; }
    void _set_application_pointer(ZELIKRTEntity*, void*) override {}
    long _preevaluate(ZELIKRTAdvanced*) override { return {}; }
};

} // namespace

extern "C" RKN_API void ZELDimensionSystemKRTSolver_INIT() { static bridge installed; }
