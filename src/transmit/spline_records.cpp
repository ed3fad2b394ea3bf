/*
 * Writes a spline as a run of records: its geometry, one record for each condition the host gave,
 * the main record with status and tags, and then records for control point weights and fixed
 * control points. write_spline_records drives the rest and builds the list of conditions once, so
 * that the lists, the records and the tags agree in count and order. The record numbers are
 * consecutive, and the main record relies on that when it names the condition records.
 */
#include "transmit/geometry_records.h"

#include "geometry/curved/spline_geometry.h"
#include "graph/unknowns/v_node.h"
#include "kinds/splines/spline_node.h"

namespace rkn {
namespace {

using condition_list = std::vector<const interpolation_condition*>;

condition_list written_conditions(const spline_g_node& spline) {
    condition_list conditions;
    for (const interpolation_condition* condition : spline.conditions())
        if (!condition->added_by_engine) conditions.push_back(condition);
    return conditions;
}

std::string mask_text(unsigned mask) {
    std::string text;
    std::size_t column = 0;
    // Runs through single bits up to and including the last field, so names appear in rising bit
    // order and higher bits are left out.
    for (unsigned bit = 1; bit <= RKN_BS_INTERP_D_STATUSES; bit *= 2) {
        if (!(mask & bit)) continue;
        const std::string_view name = name_of(static_cast<RKN_bs_field>(bit));
        if (!text.empty()) text += '|', ++column;
        // The bar stays at the end of the old line and the new one starts with a blank, hence
        // column 1. At column 70 a name of 12 letters would reach 82, so it goes to the next line
        // and leaves the column at 13.
        if (column + name.size() >= 80) text += "\n ", column = 1;
        text += name;
        column += name.size();
    }
    return text;
}

// The list may be shorter than the control polygon; points beyond its end count as free.
RKN_bs_cp_freedom freedom_of(const spline_g_node& spline, int index) {
    return index < static_cast<int>(spline.control_point_freedoms.size())
               ? spline.control_point_freedoms[index]
               : RKN_BS_CP_FREEDOM_FREE;
}

// Null unless the control point is a point of the host's.
const g_node* host_vertex(const spline_g_node& spline, int index) {
    const g_node* node = spline.control_point_node(index);
    return node && !node->original_node().geometry().is_unflagged() ? &node->original_node() : nullptr;
}

void write_settings(transmit_writer& out, const spline_g_node& spline) {
    out.put("FIS_PERIODIC", spline.is_periodic());
    out.put("MASK", mask_text(spline.given_mask));
    // Tested for a name first, since put would otherwise print the bare number.
    if (name_of(spline.rigidity)) out.put("RIGIDITY", spline.rigidity);
    out.put("PERIODICITY", spline.is_periodic() ? RKN_BS_PERIODICITY_PER : RKN_BS_PERIODICITY_NON_PER);
    // The mask decides only whether the line appears; its value comes from the curve as it is now.
    if (spline.was_given(RKN_BS_RATIONALITY))
        out.put("RATIONALITY",
                spline.curve().is_rational() ? RKN_BS_RATIONALITY_RAT : RKN_BS_RATIONALITY_NON_RAT);
    if (spline.was_given(RKN_BS_DEPENDENCE)) out.put("DEPENDENCE", spline.dependence);
    if (spline.was_given(RKN_BS_SOLVING_MODE)) out.put("SOLVING_MODE", spline.solving_mode);
    if (spline.was_given(RKN_BS_PARAMETERISATION)) out.put("PARAMETERIZATION", spline.parameterisation);
}

void write_control_polygon(transmit_writer& out, const spline_g_node& spline) {
    const spline_geometry& curve = spline.curve();
    const int count = curve.control_point_count();
    out.put("DEGREE", curve.order() - 1);
    out.list("KNOT_VECTOR", curve.knot_count(), [&](int i) { return curve.knot(i); });
    out.put("N_CPOINTS", count);
    out.begin_list("CP_VECTORS");
    for (int i = 0; i < count; ++i) out.row(curve.control_point(i));
    out.list("CP_WEIGHTS", count, [&](int i) { return curve.weight(i); });
    out.list("CP_FREEDOMS", count, [&](int i) { return freedom_of(spline, i); });
}

void write_condition_lists(transmit_writer& out, const spline_g_node& spline,
                           const condition_list& conditions) {
    const int count = static_cast<int>(conditions.size());
    out.put("N_IPOINTS", count);
    if (count == 0) return;
    out.begin_list("INTERP_VECTORS");
    // A creation-only condition is written with its value on the curve, the others with the vector
    // they hold now.
    for (const interpolation_condition* condition : conditions)
        out.row(condition->duration == condition_duration::creation_only ? condition->value_on_curve()
                                                                         : condition->current_vector());
    // An unbounded spline has one parameter more than it has conditions, the end of its period: 4
    // conditions give 5 parameters. The other lists keep to the count.
    out.list("INTERP_PARAMETERS", count + !spline.geometry().is_bounded(),
             [&](int i) { return i < count ? conditions[i]->parameter : spline.period_end_parameter(); });
    out.list("INTERP_TYPES", count, [&](int i) { return static_cast<RKN_bs_itype>(conditions[i]->type); });
    out.list("INTERP_WEIGHTS", count, [&](int i) { return conditions[i]->weight; });
    out.list("INTERP_DURATIONS", count,
             [&](int i) { return static_cast<RKN_bs_iduration>(conditions[i]->duration); });
    out.list("INTERP_STATUSES", count,
             [&](int i) { return static_cast<RKN_bs_istatus>(conditions[i]->status); });
    out.list("INTERP_D_STATUSES", count, [&](int i) { return conditions[i]->d_status; });
}

void write_condition(transmit_writer& out, const interpolation_condition& condition) {
    // Indexed by the condition's type, so the entries must follow the order of that enum, and its
    // values must lie in 0 to 6.
    constexpr const char* class_by_type[] = {"SPLINE_COINCIDENT",       "SPLINE_COINCIDENT", "SPLINE_DERIV1",
                                             "SPLINE_DERIV2",           "SPLINE_CURVATURE",  "SPLINE_TANGENT",
                                             "SPLINE_TANGENT_MAGNITUDE"};
    out.begin_record(class_by_type[static_cast<int>(condition.type)]);
    out.display_lines();
    if (condition.point) out.put("GEOMETRY_TAG", out.number_of(condition.point));
    if (condition.host_variable_a) out.put("VARIABLE1_TAG", out.number_of(condition.host_variable_a));
    if (condition.host_variable_b) out.put("VARIABLE2_TAG", out.number_of(condition.host_variable_b));
    out.end_record();
}

void write_weight(transmit_writer& out, const spline_g_node& spline, int index) {
    out.begin_record("SPLINE_WEIGHT");
    out.display_lines();
    out.put("WEIGHT", spline.curve().weight(index));
    out.put("MY CONTROL VERTEX TAG", out.number_of(host_vertex(spline, index)));
    // The spline's number exists only once its main record has begun, so these records must come
    // after it.
    out.put("MY SPLINE TAG", out.number_of(&spline));
    out.line("OFFSET 0 -10");
    out.end_record();
}

void write_freedom(transmit_writer& out, const spline_g_node& spline, int index) {
    out.begin_record("SPLINE_FREEDOM");
    out.display_lines();
    out.put("FREEDOM", RKN_BS_CP_FREEDOM_FIXED);
    out.put("VERTEX_TAG", out.number_of(host_vertex(spline, index)));
    out.put("SPLINE_TAG", out.number_of(&spline));
    out.end_record();
}

} // namespace

// With the pair from write_spline_records, attributes equals values + 1 + this count.
int written_condition_count(const spline_g_node& spline) {
    return static_cast<int>(written_conditions(spline).size());
}

record_pair write_spline_records(transmit_writer& out, spline_g_node& spline) {
    const condition_list conditions = written_conditions(spline);
    const int values = out.begin_record("SPLINE_GEOMETRY");
    write_settings(out, spline);
    write_control_polygon(out, spline);
    write_condition_lists(out, spline, conditions);
    write_curve_extensions(out, spline.geometry());
    out.end_record();
    // These must directly follow the geometry record, with no other record between: with values 20
    // and 3 conditions they get 21, 22 and 23, which SPLINE_CONSTRAINTS works out as values + 1 +
    // i, and the main record gets 24.
    for (const interpolation_condition* condition : conditions) write_condition(out, *condition);

    const int points = spline.control_point_count();
    const int attributes = begin_attribute_record(out, "BOUNDED_SPLINE", spline);
    out.put("FPARAMETRIC TAG", values);
    out.put("FREGENERATED", 1);
    out.put("FADD_CONSTRAINTS", 0);
    // A control point without a host vertex prints 0 and so keeps its place in the list.
    if (spline.was_given(RKN_BS_CP_G_NODES))
        out.list("CONTROL VERTICES", points, [&](int i) { return out.number_of(host_vertex(spline, i)); });
    if (!conditions.empty())
        out.list("SPLINE_CONSTRAINTS", static_cast<int>(conditions.size()),
                 [&](int i) { return values + 1 + i; });
    out.end_node_record(spline);

    for (int i = 0; i < points; ++i)
        if (spline.curve().is_rational() && host_vertex(spline, i)) write_weight(out, spline, i);
    for (int i = 0; i < points; ++i)
        if (freedom_of(spline, i) == RKN_BS_CP_FREEDOM_FIXED && host_vertex(spline, i))
            write_freedom(out, spline, i);
    return {values, attributes};
}

} // namespace rkn
