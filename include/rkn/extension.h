// The object through which the user of the direct interface (<rkn/direct.h>) takes part in the engine's work.
// It answers for the items that it owns where the host's callbacks otherwise would, may run evaluations
// itself, and writes sections of its own into journals and dumps. The engine never deletes it: it calls
// `release` when the model goes.
//
// The order of the operations is part of the calling interface. The `unused_` entries keep their places and
// are never called.
#pragma once

#include <rkn/enums.h>
#include <rkn/handles.h>

#include <cstdio>

namespace rkn {

enum class guarded_operation { autoconstrain, constraint_balance };

// Where in a dump the extension may write.
enum class extension_section { before_geometry = 64, before_constraints = 768, after_equations = 1024 };

// The running numbers of a dump.
struct transmit_counters {
    int lines = 0;
    int next_position = 1;
    int next_picking_tag = 1;
    int next_object = 1;
};

// An operation named like a callback of `RKN_frustum_functions` has its meaning, with the extension's own
// items.
class extension {
public:
    virtual void unused_1() {}
    virtual void version_text(char* buffer, int capacity) = 0;
    // The model is being destroyed.
    virtual void release() = 0;
    virtual void unused_4() {}
    virtual bool is_active() = 0;
    virtual bool allows(guarded_operation operation) = 0;
    virtual RKN_evaluation_type evaluate(int n, g_node** nodes, RKN_solving_mode mode) = 0;
    virtual int old_re_evaluate(int n, g_node** nodes, int statuses, RKN_solving_mode mode) = 0;
    virtual RKN_evaluation_type re_evaluate(int n, g_node** nodes, int statuses, RKN_solving_mode mode) = 0;
    virtual int old_transform_and_evaluate3(int n, g_node** nodes, double (**matrices)[3], double* values,
                                            RKN_dragging_transformation* kinds, RKN_dragging_option option,
                                            RKN_dragging_result* result, RKN_solving_mode mode) = 0;
    virtual int old_transform_and_evaluate2(int n, g_node** nodes, double (**matrices)[3], double* values,
                                            RKN_dragging_option option, RKN_dragging_result* result,
                                            RKN_solving_mode mode) = 0;
    virtual int old_transform_and_evaluate_mode(int n, g_node** nodes, double (*matrix)[3], double* values,
                                                RKN_dragging_option option, RKN_dragging_result* result,
                                                RKN_solving_mode mode) = 0;
    virtual RKN_evaluation_type dynamic_evaluate(int n, g_node** nodes, double (**matrices)[3],
                                                 double* values, RKN_dragging_transformation* kinds,
                                                 RKN_dragging_result* result, RKN_dragging_option option,
                                                 RKN_solving_mode mode) = 0;
    virtual RKN_m_and_e_outcome move_and_evaluate(int n, g_node** nodes, double (**matrices)[3],
                                                  double* first_values, double* second_values,
                                                  RKN_solving_mode mode) = 0;
    virtual bool begin_values() = 0;
    virtual bool end_values() = 0;
    virtual void unused_17() {}
    virtual bool accept_evaluation() = 0;
    virtual unsigned evaluation_kind() = 0;
    virtual int evaluation_state(bool flag) = 0;
    virtual void profile_entry_reversed(void* entry, bool reversed) = 0;
    virtual void undo_evaluation(RKN_undo_mode mode) = 0;
    virtual void saved_state_entered(int which) = 0;
    virtual void saved_state_left() = 0;
    virtual void erased_node(RKN_node_type type, void* node, void* item) = 0;
    virtual void set_radius(double radius, void* g) = 0;
    virtual void set_major_radius(double radius, void* g) = 0;
    virtual void set_minor_radius(double radius, void* g) = 0;
    virtual void scale_transform(double scale, void* g) = 0;
    virtual void transform(const double (*matrix)[3], void* g) = 0;
    virtual bool parametric_limits(double* lower, double* upper, void* g) = 0;
    virtual double parametric_period(void* g) = 0;
    virtual void parametric_evaluator(double* point, double* first, double* second, void* g,
                                      double parameter) = 0;
    virtual void parametric_direction(double* direction, void* g) = 0;
    virtual void parametric_regenerate(void* g, bool regenerate) = 0;
    virtual int parametric_n_discons(void* g) = 0;
    virtual void parametric_discon_data(double* parameter, double* point, double* first, double* second,
                                        void* g, int index, RKN_discontinuity_side side) = 0;
    virtual bool is_fixed_curve(void* g) = 0;
    virtual bool help_parameter_notice(void* g, double first, double second) = 0;
    virtual bool accepts_parameter(void* other, void* curve, double parameter) = 0;
    virtual bool has_parametric_extension(void* g, RKN_para_ext_end which) = 0;
    virtual RKN_para_ext parametric_extension_data(RKN_para_ext_type* type,
                                                   RKN_para_ext_start_type* start_type,
                                                   RKN_para_ext_end_type* end_type, void* g,
                                                   RKN_para_ext_end which) = 0;
    virtual void parametric_extension_parameters(double* start, double* end, void* g,
                                                 RKN_para_ext_end which) = 0;
    virtual void parametric_extension_evaluator(double* point, double* first, double* second, void* g,
                                                double parameter, RKN_para_ext_end which) = 0;
    virtual void new_underdefined_status(int old_code, int new_code, void* g) = 0;
    virtual void g_status(g_node_status old_status, g_node_status new_status, void* g) = 0;
    virtual void v_status(g_node_status old_status, g_node_status new_status, void* v) = 0;
    virtual void d_status(d_node_status old_status, d_node_status new_status, void* d) = 0;
    virtual RKN_g_type g_identify(void* g) = 0;
    virtual void point_point(double* point, void* g) = 0;
    virtual void line_point(double* point, void* g) = 0;
    virtual void line_direction(double* direction, void* g) = 0;
    virtual void circle_center(double* point, void* g) = 0;
    virtual double circle_radius(void* g) = 0;
    virtual bool owns_item(void* item) = 0;
    virtual RKN_allow_zero_radius circle_allow_zero_radius(void* g) = 0;
    // 0: the lines are one; 1: the points are one; anything else leaves it to the host.
    virtual int resolve_zero_diamond(void* g1, void* g2, void* g3, void* g4, RKN_diamond_type proposal) = 0;
    virtual RKN_transform_bias g_transform_bias(void* g) = 0;
    virtual RKN_allow_circle_inversion circle_allow_inversion(void* g) = 0;
    virtual void circle_inverted(void* g) = 0;
    virtual RKN_d_type dimension_type(void* d) = 0;
    // False when the dimension has no value.
    virtual bool dimension_value(void* d, double* value) = 0;
    virtual bool dimension_point(double* point, void* d, void* g) = 0;
    virtual void dimension_point_update(const double* point, void* d, void* g) = 0;
    virtual bool equal_distance_dimension_point(double* point, void* d, void* g, void* other) = 0;
    virtual void equal_distance_dimension_point_update(const double* point, void* d, void* g,
                                                       void* other) = 0;
    virtual double dimension_parameter(void* d, void* g, bool from_engine) = 0;
    virtual void unused_68() {}
    virtual void dimension_parameter_update(double parameter, void* d, void* g, bool from_engine) = 0;
    virtual void unused_70() {}
    virtual RKN_ellipse_parameter ellipse_dimension_parameter(void* d, void* g, double* parameter) = 0;
    // From the engine's parameter on a curve to the extension's, and back.
    virtual double export_parameter(void* g, double parameter) = 0;
    virtual double import_parameter(void* g, double parameter) = 0;
    virtual RKN_offset_side offset_orientation(void* offset, void* base) = 0;
    virtual double offset_distance(void* offset, void* base) = 0;
    virtual void update_offset_data(void* offset, void* base, RKN_offset_side side, double distance,
                                    int flag) = 0;
    virtual bool owns_offset_pair(void* offset, void* base) = 0;
    virtual double profile_value(void* profile) = 0;
    virtual double profile_entry_value(void* entry) = 0;
    // The item with which the host is asked for the value of one of the extension's constraints.
    virtual void* constraint_answer(void* d) = 0;
    virtual void unused_81() {}
    virtual void constraint_pointer_changed(void* d, void* application, d_node* constraint) = 0;
    virtual void geometry_pointer_changed(void* g, void* application) = 0;
    virtual void unused_84() {}
    virtual void journal_opened(const char* name) = 0;
    virtual void journal_started() = 0;
    virtual void journal_closing() = 0;
    virtual void transmit_opened(std::FILE* file, bool flag) = 0;
    virtual void transmit_closing() = 0;
    virtual bool write_transmit_section(extension_section section, const transmit_counters& before,
                                        transmit_counters& after) = 0;
    virtual void unused_91() {}
    virtual bool write_transmit_geometry(void* g, const transmit_counters& before, transmit_counters& after,
                                         bool include) = 0;

protected:
    ~extension() = default;
};

} // namespace rkn
