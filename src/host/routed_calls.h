// Questions about an item, and results for it, sent to whoever owns it: the extension, if one is installed
// and the item is its own, or else the host. Statuses are converted to the host's status version on the way.
#pragma once

#include "host/frustum_calls.h"

namespace rkn {

// A geometry, dimension, variable or equation as the outside knows it.
struct item_ref {
    void* host = nullptr;      // the host's pointer
    void* extension = nullptr; // the extension's handle; a geometry may have both
    bool extension_owned = false;

    // An item known by one pointer, which is the extension's or the host's.
    static item_ref of(void* item, bool extension_owned = false) {
        return {item, extension_owned ? item : nullptr, extension_owned};
    }
};

RKN_g_type routed_g_identify(item_ref g);
vec2 routed_point_point(item_ref g);
vec2 routed_line_point(item_ref g);
vec2 routed_line_direction(item_ref g);
vec2 routed_circle_center(item_ref g);
double routed_circle_radius(item_ref g);

// For these the extension is asked whenever it has a handle, and the host when that leaves the question open.
RKN_allow_zero_radius routed_circle_allow_zero_radius(item_ref g);
RKN_allow_circle_inversion routed_circle_allow_inversion(item_ref g);
bias_answer routed_g_transform_bias(item_ref g);
RKN_diamond_type routed_resolve_zero_diamond(item_ref g1, item_ref g2, item_ref g3, item_ref g4,
                                             RKN_diamond_type proposal);
// Whether the host has no say in the answer.
bool circle_allow_zero_radius_is_settled(item_ref g);
bool circle_allow_inversion_is_settled(item_ref g);
bool transform_bias_is_settled(item_ref g);

void routed_transform(const transform& movement, item_ref g);
void routed_scale_transform(double scale, item_ref g);
void routed_set_radius(double radius, item_ref g);
void routed_set_major_radius(double radius, item_ref g);
void routed_set_minor_radius(double radius, item_ref g);
void routed_circle_inverted(item_ref g);

RKN_d_type routed_dimension_type(item_ref d);
// Nothing when the extension says that the dimension has no value.
std::optional<double> routed_dimension_value(item_ref d);
bool routed_dimension_rigid(item_ref d);
std::optional<vec2> routed_dimension_point(item_ref d, item_ref g);
void routed_dimension_point_update(vec2 point, item_ref d, item_ref g);
std::optional<vec2> routed_equal_distance_dimension_point(item_ref d, item_ref g, item_ref other);
void routed_equal_distance_dimension_point_update(vec2 point, item_ref d, item_ref g, item_ref other);
double routed_dimension_parameter(item_ref d, item_ref g);
void routed_dimension_parameter_update(double parameter, item_ref d, item_ref g);
parameter_pair routed_dimension_parameters(item_ref d, item_ref g);
void routed_dimension_parameters_update(parameter_pair parameters, item_ref d, item_ref g);
std::optional<double> routed_ellipse_dimension_parameter(item_ref d, item_ref g);

// A parameter of the engine's as the outside counts it on that curve, and the reverse.
double hook_help_parameter(item_ref g, double parameter);
double hook_help_parameter_back(item_ref g, double parameter);

void routed_g_status(g_node_status old_status, g_node_status new_status, item_ref g);
void routed_v_status(g_node_status old_status, g_node_status new_status, item_ref v);
void routed_p_status(g_node_status old_status, g_node_status new_status, void* p);
void routed_d_status(d_node_status old_status, d_node_status new_status, item_ref d);
void routed_e_status(d_node_status old_status, d_node_status new_status, item_ref e);
void routed_new_underdefined_status(int old_code, int new_code, item_ref g);
void routed_erased_node(RKN_node_type type, void* node, item_ref item);

// The extension is not asked about equations: one of its own counts as linear, with residual 0.
RKN_e_type routed_equation_type(item_ref e);
std::optional<double> routed_equation_residual(item_ref e);

// Here `extension_owned` says that the extension evaluates the curve.
std::optional<parameter_range> routed_parametric_limits(item_ref g);
double routed_parametric_period(item_ref g);
vec2 routed_parametric_direction(item_ref g);
void routed_parametric_evaluator(curve_outputs outputs, item_ref g, double parameter);
void routed_parametric_regenerate(item_ref g);
bool routed_parametric_undo_regenerate(item_ref g);
int routed_parametric_n_discons(item_ref g);
double routed_parametric_discon_data(curve_outputs outputs, item_ref g, int index,
                                     RKN_discontinuity_side side);
std::optional<curve_extension_data> routed_parametric_extension_data(item_ref g, RKN_para_ext_end which);
parameter_pair routed_parametric_extension_parameters(item_ref g, RKN_para_ext_end which);
void routed_parametric_extension_evaluator(curve_outputs outputs, item_ref g, double parameter,
                                           RKN_para_ext_end which);

// Whether the extension answers for an offset and its base.
bool offset_is_settled(item_ref offset, item_ref base);
double routed_offset_distance(item_ref offset, item_ref base);
RKN_offset_side routed_offset_orientation(item_ref offset, item_ref base);
void routed_update_offset_data(item_ref offset, item_ref base, RKN_offset_side side, double distance,
                               int flag);

} // namespace rkn
