// The only way in which the engine calls the host. Each wrapper journals the call, supplies the default of an
// empty slot, and reports an empty slot that has none. <rkn/frustum.h> says what each callback means.
//
// A question about an item that the extension may own goes through "host/routed_calls.h" instead.
#pragma once

#include "foundation/transform.h"

#include <rkn/enums.h>

#include <optional>

namespace rkn {

// A default one states no bias and a value of zero, so kind has to be read before value means
// anything.
struct bias_answer {
    RKN_transform_bias kind = RKN_TRANSFORM_BIAS_NONE;
    double value = 0;
};

// type decides which of the other two members counts: direction for a fixed direction, line for a
// reference line, and neither while type is still RKN_NOT_DIRECTED.
struct directed_distance_answer {
    RKN_directed_type type = RKN_NOT_DIRECTED;
    vec2 direction;       // of a fixed direction
    void* line = nullptr; // else the node of the reference line
};

// Two plain doubles whose order carries the meaning. For an extension they are start and end, and
// swapping them still compiles.
struct parameter_pair {
    double first = 0;
    double second = 0;
};

// Describes one end of a curve, the one named by the which argument of the call. The defaults
// describe a custom extension rather than none, so a missing answer is told by the empty optional
// around this struct, not by a value in it.
struct curve_extension_data {
    RKN_para_ext_type type = RKN_PARA_EXT_TYPE_CUSTOM;
    RKN_para_ext_start_type start_type = RKN_PARA_EXT_START_TYPE_END;
    RKN_para_ext_end_type end_type = RKN_PARA_EXT_END_TYPE_FIXED;
};

// Where the outputs of a curve evaluation go; what is null is not asked for.
struct curve_outputs {
    // Because all three default to null, curve_outputs{&p} asks for the point alone. The targets
    // belong to the caller and must outlive the call.
    vec2* point = nullptr;
    vec2* first = nullptr;
    vec2* second = nullptr;
};

// The help positions that go with a proposed or deduced constraint.
struct proposal_help {
    // The points are borrowed and may be null. The parameters are plain numbers, so a zero that
    // was set cannot be told from one left at its default.
    const vec2* point1 = nullptr;
    const vec2* point2 = nullptr;
    double parameter1 = 0;
    double parameter2 = 0;
};

// A vector as the array of two numbers that a callback takes; null for null.
inline double* coordinates(vec2* v) { return reinterpret_cast<double*>(v); }
// Both casts rely on vec2 being exactly two adjacent doubles. Another member, a virtual function
// or a different number type in vec2 would make callbacks read or write the wrong memory, with no
// compile error.
inline const double* coordinates(const vec2* v) { return reinterpret_cast<const double*>(v); }

// Items travel as void*, so the compiler accepts a dimension where a geometry is wanted. The
// caller has to keep the kinds apart.
RKN_g_type frustum_g_identify(void* g);
vec2 frustum_point_point(void* g);
vec2 frustum_line_point(void* g);
vec2 frustum_line_direction(void* g);
vec2 frustum_circle_center(void* g);
double frustum_circle_radius(void* g);
vec2 frustum_ellipse_center(void* g);
vec2 frustum_ellipse_direction(void* g);
double frustum_ellipse_major_radius(void* g);
double frustum_ellipse_minor_radius(void* g);
RKN_allow_zero_radius frustum_circle_allow_zero_radius(void* g);
RKN_allow_circle_inversion frustum_circle_allow_inversion(void* g);
bias_answer frustum_g_transform_bias(void* g);

RKN_d_type frustum_dimension_type(void* d);
double frustum_dimension_value(void* d);
// An empty result means that there is no point to use, which differs from a point at the origin.
// Test it before reading.
std::optional<vec2> frustum_dimension_point(void* d, void* g);
void frustum_dimension_point_update(vec2 point, void* d, void* g);
std::optional<vec2> frustum_equal_distance_dimension_point(void* d, void* g, void* other);
void frustum_equal_distance_dimension_point_update(vec2 point, void* d, void* g, void* other);
directed_distance_answer frustum_directed_distance(void* d);
int frustum_pattern_multiplier(void* d, void* first, void* second);
// The answer has the same type as proposal, so a proposal can be handed back unchanged.
RKN_diamond_type frustum_resolve_zero_diamond(void* g1, void* g2, void* g3, void* g4,
                                              RKN_diamond_type proposal);
RKN_ed_alignment frustum_equal_derivative_alignment(void* d);
RKN_tan_alignment frustum_tangent_alignment(void* d);
RKN_dimension_rigidity frustum_dimension_rigid(void* d);

void frustum_transform(const transform& movement, void* g);
void frustum_scale_transform(double scale, void* g);
void frustum_set_radius(double radius, void* g);
void frustum_set_major_radius(double radius, void* g);
void frustum_set_minor_radius(double radius, void* g);
// Old comes before new in each status call. Both have one type, so a swap compiles and reports the
// change backwards.
void frustum_g_status(g_node_status old_status, g_node_status new_status, void* g);
void frustum_new_underdefined_status(int old_code, int new_code, void* g);
void frustum_d_status(d_node_status old_status, d_node_status new_status, void* d);
void frustum_circle_inverted(void* g);

std::optional<parameter_range> frustum_parametric_limits(void* g);
double frustum_parametric_period(void* g);
vec2 frustum_parametric_direction(void* g);
// outputs is passed by value, but its pointers lead to the caller's storage, which is how results
// get out of a void function.
void frustum_parametric_evaluator(curve_outputs outputs, void* g, double parameter);
int frustum_parametric_n_discons(void* g);
// Answers the parameter of the discontinuity.
double frustum_parametric_discon_data(curve_outputs outputs, void* g, int index, RKN_discontinuity_side side);
RKN_pn frustum_p_node_discon_side(void* p);
std::optional<curve_extension_data> frustum_parametric_extension_data(void* g, RKN_para_ext_end which);
// Where the extension starts, then where it ends.
parameter_pair frustum_parametric_extension_parameters(void* g, RKN_para_ext_end which);
void frustum_parametric_extension_evaluator(curve_outputs outputs, void* g, double parameter,
                                            RKN_para_ext_end which);
void frustum_parametric_regenerate(void* g);
bool frustum_parametric_undo_regenerate(void* g);
double frustum_dimension_parameter(void* d, void* g);
parameter_pair frustum_dimension_parameters(void* d);
void frustum_dimension_parameter_update(double parameter, void* d, void* g);
// Takes the dimension first and the values second, the reverse of
// frustum_dimension_parameter_update above.
void frustum_dimension_parameters_update(void* d, parameter_pair parameters);
// Nothing when the host gives a help point instead.
std::optional<double> frustum_ellipse_dimension_parameter(void* d, void* g);
void frustum_p_status(g_node_status old_status, g_node_status new_status, void* p);

void frustum_spline_update(void* g, unsigned fields);
void frustum_spline_changed(void* g);
void frustum_spline_status(void* g);
RKN_offset_side frustum_offset_orientation(void* offset, void* base);
double frustum_offset_distance(void* offset, void* base);
void frustum_update_offset_data(void* offset, void* base, RKN_offset_side side, double distance, int flag);

double frustum_variable_start_value(void* v);
RKN_var_dist_sign frustum_variable_dist_start_sign(void* v);
// Nothing when the measured angle is to be kept.
std::optional<double> frustum_variable_angle_value(void* v);
void frustum_variable_new_value(double value, void* v);
RKN_e_type frustum_equation_type(void* e);
double frustum_equation_constant_value(void* e);
double frustum_equation_coefficient_value(void* e, void* v, void* term);
// Here and in the derivative calls, empty differs from zero, since zero is an ordinary residual or
// derivative.
std::optional<double> frustum_equation_residual(void* e);
std::optional<double> frustum_equation_derivative_value(void* e, void* v, void* term);
std::optional<double> frustum_equation_p_node_derivative_value(void* e, void* p, void* term);
// Each bound is asked for separately and either may be empty, so an inequality can be limited on
// one side only.
std::optional<double> frustum_inequality_minimum(void* e);
std::optional<double> frustum_inequality_maximum(void* e);
// Variables report with the node status type of geometries, equations with that of dimensions.
void frustum_v_status(g_node_status old_status, g_node_status new_status, void* v);
void frustum_e_status(d_node_status old_status, d_node_status new_status, void* e);

double frustum_autodim_weight(RKN_d_type type, double value, void* g1, void* g2, proposal_help help);
// direction and line are the two alternatives of directed_distance_answer, told apart by type.
// direction is a pointer so that it can be null.
double frustum_autodim_dir_weight(RKN_directed_type type, double value, void* g1, void* g2,
                                  const vec2* direction, void* line, proposal_help help);
// Nodes come before the geometries, and both are void*, so mixing them up compiles. The two
// autodim weight calls take geometries without nodes.
void frustum_automatic_dimension(RKN_d_type type, double value, void* node1, void* node2, void* g1, void* g2,
                                 proposal_help help);
void frustum_automatic_dir_dimension(RKN_directed_type type, double value, void* node1, void* node2, void* g1,
                                     void* g2, const vec2* direction, void* line_node, void* line,
                                     proposal_help help);
double frustum_autocon_weight(RKN_d_type type, void* node1, void* node2, void* g1, void* g2,
                              proposal_help help);
double frustum_autocon_weight3(RKN_d_type type, void* node1, void* node2, void* node3, void* g1, void* g2,
                               void* g3);
// A single count serves both arrays, so they must be equally long.
void frustum_automatic_class(RKN_d_type type, int count, void** nodes, void** geometries);
void frustum_automatic_constraint(RKN_d_type type, void* node1, void* node2, void* g1, void* g2,
                                  proposal_help help);
void frustum_automatic_constraint3(RKN_d_type type, void* node1, void* node2, void* node3, void* g1, void* g2,
                                   void* g3);
void frustum_deduced_class(RKN_d_type type, int count, void** nodes, void** geometries);
void frustum_deduced_constraint(RKN_d_type type, void* node1, void* node2, void* node3, void* g1, void* g2,
                                void* g3, proposal_help help);
// With four items there is no help argument, unlike the deduced call above, which takes up to
// three.
void frustum_deduced_constraint4(RKN_d_type type, void* node1, void* node2, void* node3, void* node4,
                                 void* g1, void* g2, void* g3, void* g4);

bool frustum_abort();
// node and item are both untyped, so type is what tells the receiver how to treat them.
void frustum_erased_node(RKN_node_type type, void* node, void* item);
void frustum_debug_message(RKN_debug_message_type type, const char* text, const char* detail);

} // namespace rkn
