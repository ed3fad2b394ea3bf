// The built-in engine's API object. Each method makes its model current, journals the call and runs its body
// in the core. <rkn/facade.h> says what the calls mean.
#pragma once

#include <rkn/frustum.h>
#include <rkn/handles.h>
#include <rkn/spline_data.h>

#include <memory>

namespace rkn {

class direct_interface_base;
class engine_core;

class dimension_system {
public:
    dimension_system(double res_linear, double res_size, void* application);
    ~dimension_system();

    // ---- Setting up ----

    int register_frustum_functions(RKN_frustum_functions* table);
    void enquire_frustum_functions(RKN_frustum_functions* table);
    void set_option(RKN_option option);
    void set_non_algebraic(int on);

    // ---- Building ----

    g_node* add_g(void* item);
    g_node* add_offset_g(void* item, g_node* base);
    g_node* add_pattern(void* item, g_node* reference);
    g_node* add_spline_g(void* item, RKN_bs_data* data, RKN_bs_status* status);
    d_node* add_d(void* item, g_node* first, g_node* second);
    d_node* add_d3(void* item, g_node* first, g_node* second, g_node* third);
    d_node* add_d4(void* item, g_node* first, g_node* second, g_node* third, g_node* fourth);
    d_node* add_dv(void* item, g_node* g, v_node* v);
    d_node* add_dp(void* item, p_node* first, p_node* second);
    r_node* add_r(void* item, g_node* g);
    v_node* add_v(void* item);
    v_node* add_vd(void* item, d_node* d);
    v_node* add_vr(void* item, r_node* r);
    e_node* add_e(void* item);
    e_node* add_e_value(double constant);
    e_node* add_e_pointer_value(void* item, double constant);
    p_node* parameter_node(void* item, g_node* curve, d_node* d);
    int add_v_to_e(void* term, e_node* e, v_node* v);
    int add_v_to_e_value(double coefficient, e_node* e, v_node* v);
    int add_g_to_e(void* term, e_node* e, g_node* g);
    int add_p_to_e(void* term, e_node* e, p_node* p);
    int move_to_set(g_node* g, g_node* set);

    // ---- Editing ----

    void erase_g(g_node* g);
    void erase_d(d_node* d);
    void erase_r(r_node* r);
    void erase_v(v_node* v);
    void erase_e(e_node* e);
    void erase_p(p_node* p);
    void fix(g_node* g);
    void fix_p(p_node* p);
    void freeze(g_node* g);
    void changed_g(g_node* g, RKN_changed_longevity longevity);
    void changed_d(d_node* d, RKN_changed_longevity longevity);
    void changed_r(r_node* r, RKN_changed_longevity longevity);
    void changed_e(e_node* e, RKN_changed_longevity longevity);
    void change_g_pointer(g_node* g, void* item);
    void change_d_pointer(d_node* d, void* item);
    void change_r_pointer(r_node* r, void* item);
    void change_v_pointer(v_node* v, void* item);
    void change_e_pointer(e_node* e, void* item);
    void change_p_pointer(p_node* p, void* item);
    void reset(int forget_chirality);
    void reset_g(g_node* g);
    void reset_d(d_node* d);
    void reset_r(r_node* r);
    void reset_v(v_node* v);
    void reset_e(e_node* e);
    void reset_p(p_node* p);
    RKN_chirality_status change_chirality(d_node* d, g_node* first, g_node* second);

    // ---- Evaluating ----

    RKN_evaluation_type evaluate(int n, g_node** nodes, RKN_solving_mode mode);
    RKN_evaluation_type re_evaluate(int n, g_node** nodes, int statuses, RKN_solving_mode mode);
    RKN_evaluation_type dynamic_evaluateg(int n, g_node** nodes, double (**matrices)[3], double* values,
                                          RKN_dragging_transformation* kinds, RKN_dragging_result* result,
                                          RKN_dragging_option option, RKN_solving_mode mode);
    RKN_m_and_e_outcome move_and_evaluate(int n, g_node** nodes, double (**matrices)[3], double* first_values,
                                          double* second_values, RKN_solving_mode mode);
    void undo_evaluation(RKN_undo_mode mode);
    int old_re_evaluate(int n, g_node** nodes, int statuses, RKN_solving_mode mode);
    int old_transform_and_evaluate3(int n, g_node** nodes, double (**matrices)[3], double* values,
                                    RKN_dragging_transformation* kinds, RKN_dragging_option option,
                                    RKN_dragging_result* result, RKN_solving_mode mode);
    int old_transform_and_evaluate2(int n, g_node** nodes, double (**matrices)[3], double* values,
                                    RKN_dragging_option option, RKN_dragging_result* result,
                                    RKN_solving_mode mode);
    int old_transform_and_evaluate_mode(int n, g_node** nodes, double (*matrix)[3], double* values,
                                        RKN_dragging_option option, RKN_dragging_result* result,
                                        RKN_solving_mode mode);

    // ---- Asking ----

    g_node_status status_g(g_node* g);
    g_node_status status_v(v_node* v);
    g_node_status status_p(p_node* p);
    d_node_status status_d(d_node* d);
    d_node_status status_r(r_node* r);
    d_node_status status_e(e_node* e);
    int underdefined_status(g_node* g);
    RKN_evaluation_type last_evaluation_type();
    RKN_evaluation_type last_evaluation_type_g(g_node* g);
    RKN_evaluation_type last_evaluation_type_d(d_node* d);
    RKN_evaluation_type last_evaluation_type_r(r_node* r);
    RKN_evaluation_type last_evaluation_type_v(v_node* v);
    RKN_evaluation_type last_evaluation_type_e(e_node* e);
    RKN_evaluation_type last_evaluation_type_p(p_node* p);
    double value(v_node* v);
    int enquire_transform(g_node* g, double (*matrix)[3], double* radius_change, double* minor_radius_change,
                          double* scale);
    int enquire_transform_from_initial(g_node* g, double (*matrix)[3], double* radius_change,
                                       double* minor_radius_change, double* scale);
    void help_point(g_node* g, d_node* d, double* point);
    double help_parameter(g_node* g, d_node* d);
    void* application_pointer_g(g_node* g);
    void* application_pointer_d(d_node* d);
    void* application_pointer_r(r_node* r);
    void* application_pointer_v(v_node* v);
    void* application_pointer_e(e_node* e);
    void* application_pointer_p(p_node* p);
    RKN_consbal_result constraint_balance(int* freedoms, int* removed, int* rigid);
    int get_d_of_g(g_node* g, int size, d_node** nodes, void** items);
    int get_d_of_p(p_node* p, int size, d_node** nodes, void** items);
    int get_d_of_v(v_node* v, int size, d_node** nodes, void** items);
    int get_e_of_g(g_node* g, int size, e_node** nodes, void** items);
    int get_e_of_p(p_node* p, int size, e_node** nodes, void** items);
    int get_e_of_v(v_node* v, int size, e_node** nodes, void** items);
    int get_g_of_d(d_node* d, int size, g_node** nodes, void** items);
    int get_g_of_e(e_node* e, int size, g_node** nodes, void** items);
    int get_g_of_g(g_node* g, int size, g_node** nodes, void** items);
    int get_p_of_d(d_node* d, int size, p_node** nodes, void** items);
    int get_p_of_e(e_node* e, int size, p_node** nodes, void** items);
    int get_p_of_g(g_node* g, int size, p_node** nodes, void** items);
    int get_r_of_g(g_node* g, int size, r_node** nodes, void** items);
    int get_v_of_e(e_node* e, int size, v_node** nodes, void** items);
    int get_g_of_p(p_node* p, g_node** node, void** item);
    int get_g_of_r(r_node* r, g_node** node, void** item);
    int get_r_of_v(v_node* v, r_node** node, void** item);
    int get_s_of_g(g_node* g, g_node** node, void** item);
    int get_v_of_d(d_node* d, v_node** node, void** item);
    int get_v_of_r(r_node* r, v_node** node, void** item);
    int list_g_nodes(int size, g_node** nodes, void** items);
    int list_v_nodes(int size, v_node** nodes, void** items);
    int list_e_nodes(int size, e_node** nodes, void** items);
    int list_p_nodes(int size, p_node** nodes, void** items);
    int list_d_nodes(int size, d_node** nodes, v_node** variables, void** items);
    int list_r_nodes(int size, r_node** nodes, v_node** variables, void** items);

    // ---- Splines ----

    RKN_bs_status enquire_spline(g_node* g, RKN_bs_data* data);
    RKN_bs_status update_spline(g_node* g, RKN_bs_data* data);
    RKN_bs_status transform_spline(g_node* g, double (*matrix)[3]);
    RKN_bs_status spline_discontinuities(g_node* g, int derivative, int* count, double* parameters);
    RKN_bs_status spline_evaluator(g_node* g, double parameter, int derivatives, RKN_discontinuity_side side,
                                   double* values);
    RKN_bs_status spline_parameter_limits(g_node* g, double* lower, double* upper);

    // ---- Automatic operations and checks ----

    RKN_autodim_status autodimension();
    void add_autodimension_mask(RKN_autodim_g_type first_type, RKN_autodim_g_type second_type,
                                RKN_autodim_d_type type, RKN_autodim_mask_option option, int n,
                                g_node** first, g_node** second, double* direction, g_node* line);
    RKN_autocon_result autoconstrain(double linear, double angular, int classes, g_node** list1, int n1,
                                     g_node** list2, int n2, g_node** list3, int n3, g_node** list4, int n4,
                                     g_node** list5, int n5, g_node** list6, int n6);
    int deduce_constraints0(double linear, double angular, RKN_d_type type);
    int deduce_constraints1(double linear, double angular, RKN_d_type type, g_node* first);
    int deduce_constraints2(double linear, double angular, RKN_d_type type, g_node* first, g_node* second);
    int deduce_constraints3(double linear, double angular, RKN_d_type type, g_node* first, g_node* second,
                            g_node* third);
    int deduce_constraints4(double linear, double angular, RKN_d_type type, g_node* first, g_node* second,
                            g_node* third, g_node* fourth);
    RKN_check_result check_type(RKN_d_type type, g_node* first, g_node* second, g_node* third,
                                g_node* fourth);
    RKN_check_result check_dimension(void* item, g_node* first, g_node* second, g_node* third,
                                     g_node* fourth);
    RKN_check_result check_directed(g_node* first, g_node* second, double* direction);

    // ---- Diagnostics ----

    int journal(const char* file_name);
    int journal_by_name(const char* file_name, unsigned options, int samples);
    int debug_xmit(const char* file_name, int samples);

    // ---- The direct interface, which journals nothing ----

    direct_interface_base* get_direct_interface();

private:
    // The frame of every call; see "interface/call_frame.h".
    template <class Body, class... Forms>
    auto call(const char* tag, Body&& body, const Forms&... arguments);
    bool start_journal(const char* file_name, bool with_dump);
    void stop_journal();

    std::unique_ptr<engine_core> core_;
};

} // namespace rkn
