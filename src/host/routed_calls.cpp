/*
 * Carries questions and notices about an item either to the extension or to the host's frustum
 * functions. An item can hold a handle for both: ownership sends a call to the extension for items
 * of its own, while a mere handle also lets it advise on items of the host. Calls with the same
 * signature on both sides go through one template; others are written out because the two sides
 * take or return their values differently. The extension is read from the current context at the
 * time of the call, so that context must be set first.
 */
#include "host/routed_calls.h"

#include "host/context.h"
#include <rkn/extension.h>

namespace rkn {
namespace {

// The extension, when the item is its own.
extension* owner_of(item_ref item) { return item.extension_owned ? current_context->extension : nullptr; }

// The extension, when it has a handle of its own for the item.
extension* acquainted_with(item_ref item) { return item.extension ? current_context->extension : nullptr; }

// Null also when the extension owns the curve but reports no extension at this end; the callers
// then ask the frustum with the host's handle.
extension* owner_of_curve_end(item_ref g, RKN_para_ext_end which) {
    extension* owner = owner_of(g);
    return owner && owner->has_parametric_extension(g.extension, which) ? owner : nullptr;
}

vec2 read_vector(item_ref g, void (extension::*from_extension)(double*, void*), vec2 (*from_host)(void*)) {
    extension* owner = owner_of(g);
    if (!owner) return from_host(g.host);
    vec2 v;
    (owner->*from_extension)(coordinates(&v), g.extension);
    return v;
}

// Sends a call whose last argument is the item.
template <class Result, class... Parameters, class... Leading>
Result route(item_ref item, Result (extension::*to_extension)(Parameters...),
             Result (*to_host)(Parameters...), Leading... leading) {
    // The parameter list is deduced from both functions, so a pair whose types differ does not
    // compile. For a radius the call becomes set_radius(radius, g.extension) or
    // frustum_set_radius(radius, g.host).
    extension* owner = owner_of(item);
    return owner ? (owner->*to_extension)(leading..., item.extension) : to_host(leading..., item.host);
}

// The answer to a question with the values on, off and default, when the host has no say in it.
template <class Answer>
std::optional<Answer> settled_switch(item_ref g, Answer (extension::*question)(void*), Answer by_default) {
    extension* adviser = acquainted_with(g);
    if (!adviser) return std::nullopt;
    const Answer answer = (adviser->*question)(g.extension);
    // Relies on the real answers being numbered from 0 to just below the default. With a default
    // of 2, the answers 0 and 1 are final, while 2, -1 or anything higher leaves the matter open.
    if (answer >= 0 && answer < by_default) return answer;
    // An open question goes to the host if it has the item. Without a host handle there is nobody
    // left to ask, so the default itself is the settled answer.
    return g.host ? std::nullopt : std::optional(by_default);
}

auto settled_zero_radius(item_ref g) {
    return settled_switch(g, &extension::circle_allow_zero_radius, RKN_ALLOW_ZERO_RADIUS_DEFAULT);
}
auto settled_inversion(item_ref g) {
    return settled_switch(g, &extension::circle_allow_inversion, RKN_ALLOW_CIRCLE_INVERSION_DEFAULT);
}

RKN_transform_bias extension_bias(item_ref g) {
    extension* adviser = acquainted_with(g);
    const RKN_transform_bias bias =
        adviser ? adviser->g_transform_bias(g.extension) : RKN_TRANSFORM_BIAS_NONE;
    // Any other value, even an unknown one, counts as no opinion, so callers need to test for NONE
    // only.
    return bias == RKN_TRANSFORM_BIAS_CHANGE || bias == RKN_TRANSFORM_BIAS_DONT_CHANGE
               ? bias
               : RKN_TRANSFORM_BIAS_NONE;
}

template <class Status>
Status for_host(Status status) {
    return current_options().for_host(status);
}

} // namespace

RKN_g_type routed_g_identify(item_ref g) { return route(g, &extension::g_identify, frustum_g_identify); }
vec2 routed_point_point(item_ref g) { return read_vector(g, &extension::point_point, frustum_point_point); }
vec2 routed_line_point(item_ref g) { return read_vector(g, &extension::line_point, frustum_line_point); }
vec2 routed_line_direction(item_ref g) {
    return read_vector(g, &extension::line_direction, frustum_line_direction);
}
vec2 routed_circle_center(item_ref g) {
    return read_vector(g, &extension::circle_center, frustum_circle_center);
}
double routed_circle_radius(item_ref g) { return route(g, &extension::circle_radius, frustum_circle_radius); }

RKN_allow_zero_radius routed_circle_allow_zero_radius(item_ref g) {
    const auto settled = settled_zero_radius(g);
    return settled ? *settled : frustum_circle_allow_zero_radius(g.host);
}

RKN_allow_circle_inversion routed_circle_allow_inversion(item_ref g) {
    const auto settled = settled_inversion(g);
    return settled ? *settled : frustum_circle_allow_inversion(g.host);
}

bias_answer routed_g_transform_bias(item_ref g) {
    const RKN_transform_bias bias = extension_bias(g);
    // The extension's opinion wins over the host's. With no opinion and no host handle the answer
    // is NONE.
    return bias == RKN_TRANSFORM_BIAS_NONE && g.host ? frustum_g_transform_bias(g.host) : bias_answer{bias};
}

RKN_diamond_type routed_resolve_zero_diamond(item_ref g1, item_ref g2, item_ref g3, item_ref g4,
                                             RKN_diamond_type proposal) {
    // The extension is asked about its own handles, so one missing handle among the four passes
    // the question on to the host.
    if (extension* adviser = acquainted_with(g1); adviser && g2.extension && g3.extension && g4.extension) {
        const int verdict =
            adviser->resolve_zero_diamond(g1.extension, g2.extension, g3.extension, g4.extension, proposal);
        // 0 means lines and 1 means points; another verdict is no decision, and the host is asked
        // with the same proposal.
        if (verdict == 0 || verdict == 1) return verdict == 0 ? RKN_ZD_LINES : RKN_ZD_POINTS;
    }
    if (!g1.host || !g2.host || !g3.host || !g4.host) return RKN_ZD_DEFAULT;
    return frustum_resolve_zero_diamond(g1.host, g2.host, g3.host, g4.host, proposal);
}

bool circle_allow_zero_radius_is_settled(item_ref g) { return settled_zero_radius(g).has_value(); }
bool circle_allow_inversion_is_settled(item_ref g) { return settled_inversion(g).has_value(); }
// Unlike the two circle questions, this one stays unsettled when the extension knows the item but
// has no opinion and the host has no handle.
bool transform_bias_is_settled(item_ref g) { return extension_bias(g) != RKN_TRANSFORM_BIAS_NONE; }

void routed_transform(const transform& movement, item_ref g) {
    extension* owner = owner_of(g);
    if (!owner) return frustum_transform(movement, g.host);
    // The extension takes a plain 3 by 3 matrix instead of a transform, so the common route cannot
    // serve here.
    double matrix[3][3];
    movement.to_matrix(matrix);
    owner->transform(matrix, g.extension);
}

void routed_scale_transform(double scale, item_ref g) {
    route(g, &extension::scale_transform, frustum_scale_transform, scale);
}
void routed_set_radius(double radius, item_ref g) {
    route(g, &extension::set_radius, frustum_set_radius, radius);
}
void routed_set_major_radius(double radius, item_ref g) {
    route(g, &extension::set_major_radius, frustum_set_major_radius, radius);
}
void routed_set_minor_radius(double radius, item_ref g) {
    route(g, &extension::set_minor_radius, frustum_set_minor_radius, radius);
}
void routed_circle_inverted(item_ref g) {
    if (!current_context->suppress_inverted_notice)
        route(g, &extension::circle_inverted, frustum_circle_inverted);
}

RKN_d_type routed_dimension_type(item_ref d) {
    return route(d, &extension::dimension_type, frustum_dimension_type);
}

std::optional<double> routed_dimension_value(item_ref d) {
    extension* owner = owner_of(d);
    if (!owner) return frustum_dimension_value(d.host);
    // When the extension returns false, the 0 set here is dropped and the result is empty, so a
    // missing value is not mistaken for a dimension of zero.
    double value = 0;
    return owner->dimension_value(d.extension, &value) ? std::optional(value) : std::nullopt;
}

bool routed_dimension_rigid(item_ref d) {
    // Ownership is tested first, so a dimension of the extension counts as not rigid without
    // asking anyone.
    return !d.extension_owned && frustum_dimension_rigid(d.host) == RKN_DIMENSION_RIGID;
}

std::optional<vec2> routed_dimension_point(item_ref d, item_ref g) {
    // The owner of the dimension decides, not the owner of the geometry. Both are then named by
    // handles of that same side, so g needs a handle there even when the other side owns it.
    extension* owner = owner_of(d);
    if (!owner) return frustum_dimension_point(d.host, g.host);
    vec2 point;
    return owner->dimension_point(coordinates(&point), d.extension, g.extension) ? std::optional(point)
                                                                                 : std::nullopt;
}

void routed_dimension_point_update(vec2 point, item_ref d, item_ref g) {
    if (extension* owner = owner_of(d))
        return owner->dimension_point_update(coordinates(&point), d.extension, g.extension);
    frustum_dimension_point_update(point, d.host, g.host);
}

std::optional<vec2> routed_equal_distance_dimension_point(item_ref d, item_ref g, item_ref other) {
    extension* owner = owner_of(d);
    if (!owner) return frustum_equal_distance_dimension_point(d.host, g.host, other.host);
    vec2 point;
    const bool given =
        owner->equal_distance_dimension_point(coordinates(&point), d.extension, g.extension, other.extension);
    return given ? std::optional(point) : std::nullopt;
}

void routed_equal_distance_dimension_point_update(vec2 point, item_ref d, item_ref g, item_ref other) {
    if (extension* owner = owner_of(d))
        return owner->equal_distance_dimension_point_update(coordinates(&point), d.extension, g.extension,
                                                            other.extension);
    frustum_equal_distance_dimension_point_update(point, d.host, g.host, other.host);
}

double routed_dimension_parameter(item_ref d, item_ref g) {
    extension* owner = owner_of(d);
    // Whichever side answers, the parameter is mapped back if the extension has a handle for g.
    // This is the counterpart of the mapping in the update, so the two must change together.
    return hook_help_parameter_back(g, owner ? owner->dimension_parameter(d.extension, g.extension, true)
                                             : frustum_dimension_parameter(d.host, g.host));
}

void routed_dimension_parameter_update(double parameter, item_ref d, item_ref g) {
    // Mapped before the owner is looked up, so the host too receives the exported value.
    parameter = hook_help_parameter(g, parameter);
    if (extension* owner = owner_of(d))
        return owner->dimension_parameter_update(parameter, d.extension, g.extension, true);
    frustum_dimension_parameter_update(parameter, d.host, g.host);
}

parameter_pair routed_dimension_parameters(item_ref d, item_ref g) {
    // The extension is not asked for a pair: its dimensions start from the default pair, which
    // still passes through the mapping below.
    const parameter_pair given = d.extension_owned ? parameter_pair{} : frustum_dimension_parameters(d.host);
    return {hook_help_parameter_back(g, given.first), hook_help_parameter_back(g, given.second)};
}

void routed_dimension_parameters_update(parameter_pair parameters, item_ref d, item_ref g) {
    // Braces fix the order of evaluation: the first parameter is exported before the second. Both
    // are exported even for a dimension of the extension, where the result is then not sent.
    const parameter_pair exported{hook_help_parameter(g, parameters.first),
                                  hook_help_parameter(g, parameters.second)};
    if (!d.extension_owned) frustum_dimension_parameters_update(d.host, exported);
}

std::optional<double> routed_ellipse_dimension_parameter(item_ref d, item_ref g) {
    extension* owner = owner_of(d);
    if (!owner) return frustum_ellipse_dimension_parameter(d.host, g.host);
    double parameter = 0;
    const RKN_ellipse_parameter given =
        owner->ellipse_dimension_parameter(d.extension, g.extension, &parameter);
    // Other answers give an empty result. The parameter is handed on as it is, without the mapping
    // of help parameters.
    return given == RKN_ELLIPSE_PARAMETER_PARAMETER ? std::optional(parameter) : std::nullopt;
}

double hook_help_parameter(item_ref g, double parameter) {
    // Depends on the handle and not on ownership, so parameters on a host's curve are mapped as
    // well. Without a handle the number comes back unchanged.
    extension* mapper = acquainted_with(g);
    return mapper ? mapper->export_parameter(g.extension, parameter) : parameter;
}

double hook_help_parameter_back(item_ref g, double parameter) {
    extension* mapper = acquainted_with(g);
    return mapper ? mapper->import_parameter(g.extension, parameter) : parameter;
}

void routed_g_status(g_node_status old_status, g_node_status new_status, item_ref g) {
    // Both statuses are translated, for the extension as well as for the host. Under version 400 a
    // change from G_NOT_CONSISTENT_DIMENSIONS to G_NOT_CONSISTENT_UNKNOWN thus arrives as
    // G_NOT_CONSISTENT twice; the call is still made.
    route(g, &extension::g_status, frustum_g_status, for_host(old_status), for_host(new_status));
}
void routed_v_status(g_node_status old_status, g_node_status new_status, item_ref v) {
    route(v, &extension::v_status, frustum_v_status, for_host(old_status), for_host(new_status));
}
void routed_d_status(d_node_status old_status, d_node_status new_status, item_ref d) {
    route(d, &extension::d_status, frustum_d_status, for_host(old_status), for_host(new_status));
}
void routed_p_status(g_node_status old_status, g_node_status new_status, void* p) {
    frustum_p_status(for_host(old_status), for_host(new_status), p);
}

void routed_e_status(d_node_status old_status, d_node_status new_status, item_ref e) {
    if (!e.extension_owned) frustum_e_status(for_host(old_status), for_host(new_status), e.host);
}

void routed_new_underdefined_status(int old_code, int new_code, item_ref g) {
    route(g, &extension::new_underdefined_status, frustum_new_underdefined_status, old_code, new_code);
}
void routed_erased_node(RKN_node_type type, void* node, item_ref item) {
    route(item, &extension::erased_node, frustum_erased_node, type, node);
}

RKN_e_type routed_equation_type(item_ref e) {
    // The extension is not asked: its equations count as linear, and below as having a residual of
    // zero, which is a value and not an empty answer.
    return e.extension_owned ? RKN_LINEAR_EQUATION : frustum_equation_type(e.host);
}
std::optional<double> routed_equation_residual(item_ref e) {
    return e.extension_owned ? 0.0 : frustum_equation_residual(e.host);
}

std::optional<parameter_range> routed_parametric_limits(item_ref g) {
    extension* owner = owner_of(g);
    if (!owner) return frustum_parametric_limits(g.host);
    parameter_range range;
    return owner->parametric_limits(&range.lower, &range.upper, g.extension) ? std::optional(range)
                                                                             : std::nullopt;
}

double routed_parametric_period(item_ref g) {
    return route(g, &extension::parametric_period, frustum_parametric_period);
}
vec2 routed_parametric_direction(item_ref g) {
    return read_vector(g, &extension::parametric_direction, frustum_parametric_direction);
}
int routed_parametric_n_discons(item_ref g) {
    return route(g, &extension::parametric_n_discons, frustum_parametric_n_discons);
}

void routed_parametric_evaluator(curve_outputs outputs, item_ref g, double parameter) {
    extension* owner = owner_of(g);
    if (!owner) return frustum_parametric_evaluator(outputs, g.host, parameter);
    owner->parametric_evaluator(coordinates(outputs.point), coordinates(outputs.first),
                                coordinates(outputs.second), g.extension, parameter);
}

void routed_parametric_regenerate(item_ref g) {
    // Only the extension is told whether regeneration is suspended; the frustum is called either
    // way.
    if (extension* owner = owner_of(g))
        return owner->parametric_regenerate(g.extension, !current_context->regeneration_suspended);
    frustum_parametric_regenerate(g.host);
}

bool routed_parametric_undo_regenerate(item_ref g) {
    // For a curve of the extension the answer is false and the frustum is not called.
    return !owner_of(g) && frustum_parametric_undo_regenerate(g.host);
}

double routed_parametric_discon_data(curve_outputs outputs, item_ref g, int index,
                                     RKN_discontinuity_side side) {
    extension* owner = owner_of(g);
    if (!owner) return frustum_parametric_discon_data(outputs, g.host, index, side);
    double parameter = 0;
    owner->parametric_discon_data(&parameter, coordinates(outputs.point), coordinates(outputs.first),
                                  coordinates(outputs.second), g.extension, index, side);
    return parameter;
}

std::optional<curve_extension_data> routed_parametric_extension_data(item_ref g, RKN_para_ext_end which) {
    extension* owner = owner_of_curve_end(g, which);
    if (!owner) return frustum_parametric_extension_data(g.host, which);
    curve_extension_data data;
    const RKN_para_ext extended =
        owner->parametric_extension_data(&data.type, &data.start_type, &data.end_type, g.extension, which);
    return extended != RKN_PARA_EXT_NONE ? std::optional(data) : std::nullopt;
}

parameter_pair routed_parametric_extension_parameters(item_ref g, RKN_para_ext_end which) {
    extension* owner = owner_of_curve_end(g, which);
    if (!owner) return frustum_parametric_extension_parameters(g.host, which);
    parameter_pair ends;
    owner->parametric_extension_parameters(&ends.first, &ends.second, g.extension, which);
    return ends;
}

void routed_parametric_extension_evaluator(curve_outputs outputs, item_ref g, double parameter,
                                           RKN_para_ext_end which) {
    extension* owner = owner_of_curve_end(g, which);
    if (!owner) return frustum_parametric_extension_evaluator(outputs, g.host, parameter, which);
    owner->parametric_extension_evaluator(coordinates(outputs.point), coordinates(outputs.first),
                                          coordinates(outputs.second), g.extension, parameter, which);
}

bool offset_is_settled(item_ref offset, item_ref base) {
    extension* owner = acquainted_with(offset);
    // Both handles are needed because the extension is asked about the pair. Who owns the curves
    // plays no part, so it can settle an offset between two of the host's.
    return owner && base.extension && owner->owns_offset_pair(offset.extension, base.extension);
}

double routed_offset_distance(item_ref offset, item_ref base) {
    // A true answer implies that the context has an extension, so the pointer needs no test of its
    // own.
    if (offset_is_settled(offset, base))
        return current_context->extension->offset_distance(offset.extension, base.extension);
    return frustum_offset_distance(offset.host, base.host);
}

RKN_offset_side routed_offset_orientation(item_ref offset, item_ref base) {
    if (offset_is_settled(offset, base))
        return current_context->extension->offset_orientation(offset.extension, base.extension);
    return frustum_offset_orientation(offset.host, base.host);
}

void routed_update_offset_data(item_ref offset, item_ref base, RKN_offset_side side, double distance,
                               int flag) {
    // Updates follow the ownership of the offset curve, while distance and side are read by the
    // ownership of the pair. For a host's curve in a settled pair the update therefore goes to the
    // frustum.
    extension* owner = owner_of(offset);
    if (!owner) return frustum_update_offset_data(offset.host, base.host, side, distance, flag);
    // If either curve has no handle in the extension, the update is dropped and the host does not
    // hear of it either.
    if (offset.extension && base.extension)
        owner->update_offset_data(offset.extension, base.extension, side, distance, flag);
}

} // namespace rkn
