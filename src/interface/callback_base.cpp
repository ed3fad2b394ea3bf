#include <rkn/callback_base.h>

using base = ZELSolverPlugCallBackBase;

base* base::_pBridge = nullptr;

base::~ZELSolverPlugCallBackBase() {
    if (_pBridge == this) _pBridge = nullptr;
}

void base::_RKN_dimension_parameters(void*, double parameters[2]) { parameters[0] = parameters[1] = 0; }
void base::_RKN_dimension_parameters_update(void*, const double[2]) {}
SOLVER_alignment base::_dimension_align(void*) { return {}; }
SOLVER_half_space base::_dimension_half_space(void*, void*) { return {}; }
double base::_evaluate_length(void*, double, double) { return 0; }
char* base::_application_name(void*) { return nullptr; }
RKN_curve_type base::_RKN_get_curve_type(void*) { return {}; }

RKN_g_type base::RKN_g_identify(void* g) { return _pBridge ? _pBridge->_RKN_g_identify(g) : RKN_g_type(-1); }

void base::RKN_point_point(double point[2], void* g) {
    if (_pBridge) _pBridge->_RKN_point_point(point, g);
}

void base::RKN_line_point(double point[2], void* g) {
    if (_pBridge) _pBridge->_RKN_line_point(point, g);
}

void base::RKN_line_direction(double direction[2], void* g) {
    if (_pBridge) _pBridge->_RKN_line_direction(direction, g);
}

void base::RKN_circle_center(double point[2], void* g) {
    if (_pBridge) _pBridge->_RKN_circle_center(point, g);
}

double base::RKN_circle_radius(void* g) { return _pBridge ? _pBridge->_RKN_circle_radius(g) : 0; }

void base::RKN_set_radius(double radius, void* g) {
    if (_pBridge) _pBridge->_RKN_set_radius(radius, g);
}

void base::RKN_ellipse_center(double point[2], void* g) {
    if (_pBridge) _pBridge->_RKN_ellipse_center(point, g);
}

void base::RKN_ellipse_direction(double direction[2], void* g) {
    if (_pBridge) _pBridge->_RKN_ellipse_direction(direction, g);
}

double base::RKN_ellipse_major_radius(void* g) {
    return _pBridge ? _pBridge->_RKN_ellipse_major_radius(g) : 0;
}

double base::RKN_ellipse_minor_radius(void* g) {
    return _pBridge ? _pBridge->_RKN_ellipse_minor_radius(g) : 0;
}

void base::RKN_set_major_radius(double radius, void* g) {
    if (_pBridge) _pBridge->_RKN_set_major_radius(radius, g);
}

void base::RKN_set_minor_radius(double radius, void* g) {
    if (_pBridge) _pBridge->_RKN_set_minor_radius(radius, g);
}

void base::RKN_transform(const double matrix[3][3], void* g) {
    if (_pBridge) _pBridge->_RKN_transform(matrix, g);
}

RKN_d_type base::RKN_dimension_type(void* d) {
    return _pBridge ? _pBridge->_RKN_dimension_type(d) : RKN_d_type(-1);
}

double base::RKN_dimension_value(void* d) { return _pBridge ? _pBridge->_RKN_dimension_value(d) : 0; }

RKN_directed_type base::RKN_directed_distance(void* d, double direction[2], void** line) {
    return _pBridge ? _pBridge->_RKN_directed_distance(d, direction, line) : RKN_directed_type();
}

int base::RKN_dimension_point(double point[2], void* d, void* g) {
    return _pBridge ? _pBridge->_RKN_dimension_point(point, d, g) : 0;
}

void base::RKN_dimension_point_update(const double point[2], void* d, void* g) {
    if (_pBridge) _pBridge->_RKN_dimension_point_update(point, d, g);
}

int base::RKN_pattern_multiplier(void* d, void* first, void* second) {
    return _pBridge ? _pBridge->_RKN_pattern_multiplier(d, first, second) : 0;
}

int base::RKN_parametric_limits(double* lower, double* upper, void* g) {
    return _pBridge ? _pBridge->_RKN_parametric_limits(lower, upper, g) : 0;
}

double base::RKN_parametric_period(void* g) { return _pBridge ? _pBridge->_RKN_parametric_period(g) : 0; }

void base::RKN_parametric_evaluator(double point[2], double first[2], double second[2], void* g,
                                    double parameter) {
    if (_pBridge) _pBridge->_RKN_parametric_evaluator(point, first, second, g, parameter);
}

void base::RKN_parametric_direction(double direction[2], void* g) {
    if (_pBridge) _pBridge->_RKN_parametric_direction(direction, g);
}

void base::RKN_parametric_regenerate(void* g) {
    if (_pBridge) _pBridge->_RKN_parametric_regenerate(g);
}

long base::RKN_parametric_regenerate_rc(void* g) {
    return _pBridge ? _pBridge->_RKN_parametric_regenerate_rc(g) : ZEL_FAILED;
}

double base::RKN_dimension_parameter(void* d, void* g) {
    return _pBridge ? _pBridge->_RKN_dimension_parameter(d, g) : 0;
}

void base::RKN_dimension_parameter_update(double parameter, void* d, void* g) {
    if (_pBridge) _pBridge->_RKN_dimension_parameter_update(parameter, d, g);
}

void base::RKN_dimension_parameters(void* d, double parameters[2]) {
    if (_pBridge) _pBridge->_RKN_dimension_parameters(d, parameters);
}

void base::RKN_dimension_parameters_update(void* d, const double parameters[2]) {
    if (_pBridge) _pBridge->_RKN_dimension_parameters_update(d, parameters);
}

int base::RKN_parametric_n_discons(void* g) { return _pBridge ? _pBridge->_RKN_parametric_n_discons(g) : 0; }

void base::RKN_parametric_discon_data(double* parameter, double point[2], double first[2], double second[2],
                                      void* g, int index, RKN_discontinuity_side side) {
    if (_pBridge) _pBridge->_RKN_parametric_discon_data(parameter, point, first, second, g, index, side);
}

RKN_offset_side base::RKN_offset_orientation(void* offset, void* base) {
    return _pBridge ? _pBridge->_RKN_offset_orientation(offset, base) : RKN_offset_side(-1);
}

double base::RKN_offset_distance(void* offset, void* base) {
    return _pBridge ? _pBridge->_RKN_offset_distance(offset, base) : 0;
}

void base::RKN_update_offset_data(void* offset, void* base, RKN_offset_side side, double distance, int flag) {
    if (_pBridge) _pBridge->_RKN_update_offset_data(offset, base, side, distance, flag);
}

void base::RKN_spline_changed(void* g) {
    if (_pBridge) _pBridge->_RKN_spline_changed(g);
}

double base::RKN_variable_start_value(void* v) {
    return _pBridge ? _pBridge->_RKN_variable_start_value(v) : 0;
}

RKN_var_dist_sign base::RKN_variable_dist_start_sign(void* v) {
    return _pBridge ? _pBridge->_RKN_variable_dist_start_sign(v) : RKN_var_dist_sign(-1);
}

void base::RKN_variable_new_value(double value, void* v) {
    if (_pBridge) _pBridge->_RKN_variable_new_value(value, v);
}

RKN_e_type base::RKN_equation_type(void* e) {
    return _pBridge ? _pBridge->_RKN_equation_type(e) : RKN_e_type(-1);
}

double base::RKN_equation_constant_value(void* e) {
    return _pBridge ? _pBridge->_RKN_equation_constant_value(e) : 0;
}

double base::RKN_equation_coefficient_value(void* e, void* v, void* term) {
    return _pBridge ? _pBridge->_RKN_equation_coefficient_value(e, v, term) : 0;
}

RKN_equation_status base::RKN_equation_derivative_value(void* e, void* v, void* term, double* derivative) {
    return _pBridge ? _pBridge->_RKN_equation_derivative_value(e, v, term, derivative)
                    : RKN_equation_status();
}

RKN_equation_status base::RKN_equation_p_node_derivative_value(void* e, void* p, void* term,
                                                               double* derivative) {
    return _pBridge ? _pBridge->_RKN_equation_p_node_derivative_value(e, p, term, derivative)
                    : RKN_equation_status();
}

RKN_equation_status base::RKN_equation_residual(void* e, double* residual) {
    return _pBridge ? _pBridge->_RKN_equation_residual(e, residual) : RKN_equation_status();
}

int base::RKN_inequality_minimum(double* minimum, void* e) {
    return _pBridge ? _pBridge->_RKN_inequality_minimum(minimum, e) : 0;
}

int base::RKN_inequality_maximum(double* maximum, void* e) {
    return _pBridge ? _pBridge->_RKN_inequality_maximum(maximum, e) : 0;
}

void base::RKN_g_status(g_node_status old_status, g_node_status new_status, void* g) {
    if (_pBridge) _pBridge->_RKN_g_status(old_status, new_status, g);
}

void base::RKN_new_underdefined_status(int old_code, int new_code, void* g) {
    if (_pBridge) _pBridge->_RKN_new_underdefined_status(old_code, new_code, g);
}

void base::RKN_v_status(g_node_status old_status, g_node_status new_status, void* v) {
    if (_pBridge) _pBridge->_RKN_v_status(old_status, new_status, v);
}

void base::RKN_d_status(d_node_status old_status, d_node_status new_status, void* d) {
    if (_pBridge) _pBridge->_RKN_d_status(old_status, new_status, d);
}

void base::RKN_e_status(d_node_status old_status, d_node_status new_status, void* e) {
    if (_pBridge) _pBridge->_RKN_e_status(old_status, new_status, e);
}

void base::RKN_p_status(g_node_status old_status, g_node_status new_status, void* p) {
    if (_pBridge) _pBridge->_RKN_p_status(old_status, new_status, p);
}

int base::RKN_abort() { return _pBridge ? _pBridge->_RKN_abort() : 0; }

RKN_diamond_type base::RKN_resolve_zero_diamond(void* g1, void* g2, void* g3, void* g4,
                                                RKN_diamond_type proposal) {
    return _pBridge ? _pBridge->_RKN_resolve_zero_diamond(g1, g2, g3, g4, proposal) : RKN_diamond_type();
}

double base::RKN_autodim_weight(RKN_d_type type, double value, void* g1, void* g2, const double help1[2],
                                const double help2[2], double parameter1, double parameter2) {
    return _pBridge ? _pBridge->_RKN_autodim_weight(type, value, g1, g2, help1, help2, parameter1, parameter2)
                    : 0;
}

double base::RKN_autodim_dir_weight(RKN_directed_type type, double value, void* g1, void* g2,
                                    const double direction[2], void* line, const double help1[2],
                                    const double help2[2], double parameter1, double parameter2) {
    return _pBridge ? _pBridge->_RKN_autodim_dir_weight(type, value, g1, g2, direction, line, help1, help2,
                                                        parameter1, parameter2)
                    : 0;
}

void base::RKN_automatic_dimension(RKN_d_type type, double value, void* node1, void* node2, void* g1,
                                   void* g2, const double help1[2], const double help2[2], double parameter1,
                                   double parameter2) {
    if (_pBridge)
        _pBridge->_RKN_automatic_dimension(type, value, node1, node2, g1, g2, help1, help2, parameter1,
                                           parameter2);
}

void base::RKN_automatic_dir_dimension(RKN_directed_type type, double value, void* node1, void* node2,
                                       void* g1, void* g2, const double direction[2], void* line_node,
                                       void* line, const double help1[2], const double help2[2],
                                       double parameter1, double parameter2) {
    if (_pBridge)
        _pBridge->_RKN_automatic_dir_dimension(type, value, node1, node2, g1, g2, direction, line_node, line,
                                               help1, help2, parameter1, parameter2);
}

void base::RKN_automatic_class(RKN_d_type type, int count, void** nodes, void** geometries) {
    if (_pBridge) _pBridge->_RKN_automatic_class(type, count, nodes, geometries);
}

void base::RKN_automatic_constraint(RKN_d_type type, void* node1, void* node2, void* g1, void* g2,
                                    const double help1[2], const double help2[2], double parameter1,
                                    double parameter2) {
    if (_pBridge)
        _pBridge->_RKN_automatic_constraint(type, node1, node2, g1, g2, help1, help2, parameter1, parameter2);
}

void base::RKN_automatic_constraint3(RKN_d_type type, void* node1, void* node2, void* node3, void* g1,
                                     void* g2, void* g3) {
    if (_pBridge) _pBridge->_RKN_automatic_constraint3(type, node1, node2, node3, g1, g2, g3);
}

void base::RKN_deduced_class(RKN_d_type type, int count, void** nodes, void** geometries) {
    if (_pBridge) _pBridge->_RKN_deduced_class(type, count, nodes, geometries);
}

void base::RKN_deduced_constraint(RKN_d_type type, void* node1, void* node2, void* node3, void* g1, void* g2,
                                  void* g3, const double help1[2], const double help2[2], double parameter1,
                                  double parameter2) {
    if (_pBridge)
        _pBridge->_RKN_deduced_constraint(type, node1, node2, node3, g1, g2, g3, help1, help2, parameter1,
                                          parameter2);
}

void base::RKN_deduced_constraint4(RKN_d_type type, void* node1, void* node2, void* node3, void* node4,
                                   void* g1, void* g2, void* g3, void* g4) {
    if (_pBridge) _pBridge->_RKN_deduced_constraint4(type, node1, node2, node3, node4, g1, g2, g3, g4);
}

void base::RKN_erased_node(RKN_node_type type, void* node, void* item) {
    if (_pBridge) _pBridge->_RKN_erased_node(type, node, item);
}

void base::RKN_scale_transform(double scale, void* g) {
    if (_pBridge) _pBridge->_RKN_scale_transform(scale, g);
}

void base::RKN_spline_status(void* g) {
    if (_pBridge) _pBridge->_RKN_spline_status(g);
}

void base::RKN_spline_update(void* g, unsigned fields) {
    if (_pBridge) _pBridge->_RKN_spline_update(g, fields);
}

void base::RKN_debug_message(RKN_debug_message_type, const char* text, const char* detail) {
    if (_pBridge) _pBridge->_RKN_debug_message(RKN_DEBUG_MESSAGE_UNREGISTERED_FRUSTUM_FUNCTION, text, detail);
}

SOLVER_alignment base::dimension_align(void* d) {
    return _pBridge ? _pBridge->_dimension_align(d) : SOLVER_alignment();
}

SOLVER_half_space base::dimension_half_space(void* d, void* g) {
    return _pBridge ? _pBridge->_dimension_half_space(d, g) : SOLVER_half_space();
}

double base::evaluate_length(void* g, double from, double to) {
    return _pBridge ? _pBridge->_evaluate_length(g, from, to) : 0;
}

char* base::application_name(void* item) { return _pBridge ? _pBridge->_application_name(item) : nullptr; }

RKN_curve_type base::RKN_get_curve_type(void* g) {
    return _pBridge ? _pBridge->_RKN_get_curve_type(g) : RKN_curve_type();
}
