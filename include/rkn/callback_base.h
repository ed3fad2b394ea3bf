// Turns plain callbacks into calls on one object, for hosts that use an external solver. The host derives a
// class from this one and stores its object in `_pBridge`.
#pragma once

#include <rkn/enums.h>
#include <rkn/export.h>
#include <rkn/external_types.h>

class RKN_API ZELSolverPlugCallBackBase {
public:
    // Unregisters the object.
    virtual ~ZELSolverPlugCallBackBase();

    // Each calls the registered object's operation of its name. Those that <rkn/frustum.h> has mean what it
    // says; the others are the external solver's. With no object they do nothing and answer 0 or null, a
    // kind, side or sign -1, and a result code ZEL_FAILED.
    static RKN_g_type RKN_g_identify(void* g);
    static void RKN_point_point(double point[2], void* g);
    static void RKN_line_point(double point[2], void* g);
    static void RKN_line_direction(double direction[2], void* g);
    static void RKN_circle_center(double point[2], void* g);
    static double RKN_circle_radius(void* g);
    static void RKN_set_radius(double radius, void* g);
    static void RKN_ellipse_center(double point[2], void* g);
    static void RKN_ellipse_direction(double direction[2], void* g);
    static double RKN_ellipse_major_radius(void* g);
    static double RKN_ellipse_minor_radius(void* g);
    static void RKN_set_major_radius(double radius, void* g);
    static void RKN_set_minor_radius(double radius, void* g);
    static void RKN_transform(const double matrix[3][3], void* g);
    static RKN_d_type RKN_dimension_type(void* d);
    static double RKN_dimension_value(void* d);
    static RKN_directed_type RKN_directed_distance(void* d, double direction[2], void** line);
    static int RKN_dimension_point(double point[2], void* d, void* g);
    static void RKN_dimension_point_update(const double point[2], void* d, void* g);
    static int RKN_pattern_multiplier(void* d, void* first, void* second);
    static int RKN_parametric_limits(double* lower, double* upper, void* g);
    static double RKN_parametric_period(void* g);
    static void RKN_parametric_evaluator(double point[2], double first[2], double second[2], void* g,
                                         double parameter);
    static void RKN_parametric_direction(double direction[2], void* g);
    static void RKN_parametric_regenerate(void* g);
    static long RKN_parametric_regenerate_rc(void* g);
    static double RKN_dimension_parameter(void* d, void* g);
    static void RKN_dimension_parameter_update(double parameter, void* d, void* g);
    static void RKN_dimension_parameters(void* d, double parameters[2]);
    static void RKN_dimension_parameters_update(void* d, const double parameters[2]);
    static int RKN_parametric_n_discons(void* g);
    static void RKN_parametric_discon_data(double* parameter, double point[2], double first[2],
                                           double second[2], void* g, int index, RKN_discontinuity_side side);
    static RKN_offset_side RKN_offset_orientation(void* offset, void* base);
    static double RKN_offset_distance(void* offset, void* base);
    static void RKN_update_offset_data(void* offset, void* base, RKN_offset_side side, double distance,
                                       int flag);
    static void RKN_spline_changed(void* g);
    static double RKN_variable_start_value(void* v);
    static RKN_var_dist_sign RKN_variable_dist_start_sign(void* v);
    static void RKN_variable_new_value(double value, void* v);
    static RKN_e_type RKN_equation_type(void* e);
    static double RKN_equation_constant_value(void* e);
    static double RKN_equation_coefficient_value(void* e, void* v, void* term);
    static RKN_equation_status RKN_equation_derivative_value(void* e, void* v, void* term,
                                                             double* derivative);
    static RKN_equation_status RKN_equation_p_node_derivative_value(void* e, void* p, void* term,
                                                                    double* derivative);
    static RKN_equation_status RKN_equation_residual(void* e, double* residual);
    static int RKN_inequality_minimum(double* minimum, void* e);
    static int RKN_inequality_maximum(double* maximum, void* e);
    static void RKN_g_status(g_node_status old_status, g_node_status new_status, void* g);
    static void RKN_new_underdefined_status(int old_code, int new_code, void* g);
    static void RKN_v_status(g_node_status old_status, g_node_status new_status, void* v);
    static void RKN_d_status(d_node_status old_status, d_node_status new_status, void* d);
    static void RKN_e_status(d_node_status old_status, d_node_status new_status, void* e);
    static void RKN_p_status(g_node_status old_status, g_node_status new_status, void* p);
    static int RKN_abort();
    static RKN_diamond_type RKN_resolve_zero_diamond(void* g1, void* g2, void* g3, void* g4,
                                                     RKN_diamond_type proposal);
    static double RKN_autodim_weight(RKN_d_type type, double value, void* g1, void* g2, const double help1[2],
                                     const double help2[2], double parameter1, double parameter2);
    static double RKN_autodim_dir_weight(RKN_directed_type type, double value, void* g1, void* g2,
                                         const double direction[2], void* line, const double help1[2],
                                         const double help2[2], double parameter1, double parameter2);
    static void RKN_automatic_dimension(RKN_d_type type, double value, void* node1, void* node2, void* g1,
                                        void* g2, const double help1[2], const double help2[2],
                                        double parameter1, double parameter2);
    static void RKN_automatic_dir_dimension(RKN_directed_type type, double value, void* node1, void* node2,
                                            void* g1, void* g2, const double direction[2], void* line_node,
                                            void* line, const double help1[2], const double help2[2],
                                            double parameter1, double parameter2);
    static void RKN_automatic_class(RKN_d_type type, int count, void** nodes, void** geometries);
    static void RKN_automatic_constraint(RKN_d_type type, void* node1, void* node2, void* g1, void* g2,
                                         const double help1[2], const double help2[2], double parameter1,
                                         double parameter2);
    static void RKN_automatic_constraint3(RKN_d_type type, void* node1, void* node2, void* node3, void* g1,
                                          void* g2, void* g3);
    static void RKN_deduced_class(RKN_d_type type, int count, void** nodes, void** geometries);
    static void RKN_deduced_constraint(RKN_d_type type, void* node1, void* node2, void* node3, void* g1,
                                       void* g2, void* g3, const double help1[2], const double help2[2],
                                       double parameter1, double parameter2);
    static void RKN_deduced_constraint4(RKN_d_type type, void* node1, void* node2, void* node3, void* node4,
                                        void* g1, void* g2, void* g3, void* g4);
    static void RKN_erased_node(RKN_node_type type, void* node, void* item);
    static void RKN_scale_transform(double scale, void* g);
    static void RKN_spline_status(void* g);
    static void RKN_spline_update(void* g, unsigned fields);
    static void RKN_debug_message(RKN_debug_message_type type, const char* text, const char* detail);
    static SOLVER_alignment dimension_align(void* d);
    static SOLVER_half_space dimension_half_space(void* d, void* g);
    static double evaluate_length(void* g, double from, double to);
    static char* application_name(void* item);
    static RKN_curve_type RKN_get_curve_type(void* g);

protected:
    virtual RKN_g_type _RKN_g_identify(void* g) = 0;
    virtual void _RKN_point_point(double point[2], void* g) = 0;
    virtual void _RKN_line_point(double point[2], void* g) = 0;
    virtual void _RKN_line_direction(double direction[2], void* g) = 0;
    virtual void _RKN_circle_center(double point[2], void* g) = 0;
    virtual double _RKN_circle_radius(void* g) = 0;
    virtual void _RKN_set_radius(double radius, void* g) = 0;
    virtual void _RKN_ellipse_center(double point[2], void* g) = 0;
    virtual void _RKN_ellipse_direction(double direction[2], void* g) = 0;
    virtual double _RKN_ellipse_major_radius(void* g) = 0;
    virtual double _RKN_ellipse_minor_radius(void* g) = 0;
    virtual void _RKN_set_major_radius(double radius, void* g) = 0;
    virtual void _RKN_set_minor_radius(double radius, void* g) = 0;
    virtual void _RKN_transform(const double matrix[3][3], void* g) = 0;
    virtual RKN_d_type _RKN_dimension_type(void* d) = 0;
    virtual double _RKN_dimension_value(void* d) = 0;
    virtual RKN_directed_type _RKN_directed_distance(void* d, double direction[2], void** line) = 0;
    virtual int _RKN_dimension_point(double point[2], void* d, void* g) = 0;
    virtual void _RKN_dimension_point_update(const double point[2], void* d, void* g) = 0;
    virtual int _RKN_pattern_multiplier(void* d, void* first, void* second) = 0;
    virtual int _RKN_parametric_limits(double* lower, double* upper, void* g) = 0;
    virtual double _RKN_parametric_period(void* g) = 0;
    virtual void _RKN_parametric_evaluator(double point[2], double first[2], double second[2], void* g,
                                           double parameter) = 0;
    virtual void _RKN_parametric_direction(double direction[2], void* g) = 0;
    virtual void _RKN_parametric_regenerate(void* g) = 0;
    virtual long _RKN_parametric_regenerate_rc(void* g) = 0;
    virtual double _RKN_dimension_parameter(void* d, void* g) = 0;
    virtual void _RKN_dimension_parameter_update(double parameter, void* d, void* g) = 0;
    virtual void _RKN_dimension_parameters(void* d, double parameters[2]);
    virtual void _RKN_dimension_parameters_update(void* d, const double parameters[2]);
    virtual int _RKN_parametric_n_discons(void* g) = 0;
    virtual void _RKN_parametric_discon_data(double* parameter, double point[2], double first[2],
                                             double second[2], void* g, int index,
                                             RKN_discontinuity_side side) = 0;
    virtual RKN_offset_side _RKN_offset_orientation(void* offset, void* base) = 0;
    virtual double _RKN_offset_distance(void* offset, void* base) = 0;
    virtual void _RKN_update_offset_data(void* offset, void* base, RKN_offset_side side, double distance,
                                         int flag) = 0;
    virtual void _RKN_spline_changed(void* g) = 0;
    virtual double _RKN_variable_start_value(void* v) = 0;
    virtual RKN_var_dist_sign _RKN_variable_dist_start_sign(void* v) = 0;
    virtual void _RKN_variable_new_value(double value, void* v) = 0;
    virtual RKN_e_type _RKN_equation_type(void* e) = 0;
    virtual double _RKN_equation_constant_value(void* e) = 0;
    virtual double _RKN_equation_coefficient_value(void* e, void* v, void* term) = 0;
    virtual RKN_equation_status _RKN_equation_derivative_value(void* e, void* v, void* term,
                                                               double* derivative) = 0;
    virtual RKN_equation_status _RKN_equation_p_node_derivative_value(void* e, void* p, void* term,
                                                                      double* derivative) = 0;
    virtual RKN_equation_status _RKN_equation_residual(void* e, double* residual) = 0;
    virtual int _RKN_inequality_minimum(double* minimum, void* e) = 0;
    virtual int _RKN_inequality_maximum(double* maximum, void* e) = 0;
    virtual void _RKN_g_status(g_node_status old_status, g_node_status new_status, void* g) = 0;
    virtual void _RKN_new_underdefined_status(int old_code, int new_code, void* g) = 0;
    virtual void _RKN_v_status(g_node_status old_status, g_node_status new_status, void* v) = 0;
    virtual void _RKN_d_status(d_node_status old_status, d_node_status new_status, void* d) = 0;
    virtual void _RKN_e_status(d_node_status old_status, d_node_status new_status, void* e) = 0;
    virtual void _RKN_p_status(g_node_status old_status, g_node_status new_status, void* p) = 0;
    virtual int _RKN_abort() = 0;
    virtual RKN_diamond_type _RKN_resolve_zero_diamond(void* g1, void* g2, void* g3, void* g4,
                                                       RKN_diamond_type proposal) = 0;
    virtual double _RKN_autodim_weight(RKN_d_type type, double value, void* g1, void* g2,
                                       const double help1[2], const double help2[2], double parameter1,
                                       double parameter2) = 0;
    virtual double _RKN_autodim_dir_weight(RKN_directed_type type, double value, void* g1, void* g2,
                                           const double direction[2], void* line, const double help1[2],
                                           const double help2[2], double parameter1, double parameter2) = 0;
    virtual void _RKN_automatic_dimension(RKN_d_type type, double value, void* node1, void* node2, void* g1,
                                          void* g2, const double help1[2], const double help2[2],
                                          double parameter1, double parameter2) = 0;
    virtual void _RKN_automatic_dir_dimension(RKN_directed_type type, double value, void* node1, void* node2,
                                              void* g1, void* g2, const double direction[2], void* line_node,
                                              void* line, const double help1[2], const double help2[2],
                                              double parameter1, double parameter2) = 0;
    virtual void _RKN_automatic_class(RKN_d_type type, int count, void** nodes, void** geometries) = 0;
    virtual void _RKN_automatic_constraint(RKN_d_type type, void* node1, void* node2, void* g1, void* g2,
                                           const double help1[2], const double help2[2], double parameter1,
                                           double parameter2) = 0;
    virtual void _RKN_automatic_constraint3(RKN_d_type type, void* node1, void* node2, void* node3, void* g1,
                                            void* g2, void* g3) = 0;
    virtual void _RKN_deduced_class(RKN_d_type type, int count, void** nodes, void** geometries) = 0;
    virtual void _RKN_deduced_constraint(RKN_d_type type, void* node1, void* node2, void* node3, void* g1,
                                         void* g2, void* g3, const double help1[2], const double help2[2],
                                         double parameter1, double parameter2) = 0;
    virtual void _RKN_deduced_constraint4(RKN_d_type type, void* node1, void* node2, void* node3, void* node4,
                                          void* g1, void* g2, void* g3, void* g4) = 0;
    virtual void _RKN_erased_node(RKN_node_type type, void* node, void* item) = 0;
    virtual void _RKN_scale_transform(double scale, void* g) = 0;
    virtual void _RKN_spline_status(void* g) = 0;
    virtual void _RKN_spline_update(void* g, unsigned fields) = 0;
    virtual void _RKN_debug_message(RKN_debug_message_type type, const char* text, const char* detail) = 0;
    virtual SOLVER_alignment _dimension_align(void* d);
    virtual SOLVER_half_space _dimension_half_space(void* d, void* g);
    virtual double _evaluate_length(void* g, double from, double to);
    virtual char* _application_name(void* item);
    virtual RKN_curve_type _RKN_get_curve_type(void* g);

    static ZELSolverPlugCallBackBase* _pBridge;
};
