/*
 * Turns two composite arguments into journal text: the table of callbacks, as pairs of slot name
 * and address, and a spline record, as its field mask followed by the fields whose bits are set.
 * Spline fields are written without names, so the mask and the fixed order of writing are what
 * tell them apart. The arrays carry no lengths, so the sizes are settled first, from the record
 * itself and from facts passed along with it, and each array is then written with a count derived
 * from them. A record can also be written with addresses in place of array contents.
 */
#include "host/journal/composite_forms.h"

#include "foundation/resolutions.h"

#include <cmath>

namespace rkn::form {
namespace {

// name points at a string literal made by SLOT, so it needs no owner.
struct slot_entry {
    const char* name;
    const void* function;
};

// Conditions at one parameter share control points: two halves, such as a direction and a length, make one.
int derived_control_point_count(const RKN_bs_data& data, const spline_facts& sizes) {
    // With no conditions the answer is zero even for a periodic spline, which would otherwise
    // start from its degree.
    if (data.interp_n < 1) return 0;
    // Types count only if the mask announces them and the array is there. Otherwise each condition
    // is taken as RKN_BS_ITYPE_COI, worth two halves.
    const bool typed = (data.mask & RKN_BS_INTERP_TYPES) && data.interp_types;
    const auto halves_of = [&](int i) {
        const RKN_bs_itype type = typed ? data.interp_types[i] : RKN_BS_ITYPE_COI;
        // Depends on the numeric order of the enum: up to DERIV2 a whole condition, from there to
        // DERIV1_LEN a half, outside that range nothing. A new enumerator placed in between
        // changes the counts.
        return type < RKN_BS_ITYPE_COI || type > RKN_BS_ITYPE_DERIV1_LEN ? 0
               : type <= RKN_BS_ITYPE_DERIV2                             ? 2
                                                                         : 1;
    };
    // A periodic spline gets degree extra control points: degree 3 with four separate points gives
    // 3 + 4 = 7.
    int count = sizes.periodic ? sizes.degree : 0;
    for (int i = 0; i < data.interp_n;) {
        // Each group is measured from its first parameter, not from the previous one, so a chain
        // of close values cannot drift on. The parameters are expected in ascending order, since a
        // smaller later value also passes the test. The tolerance grows with size: res_epsilon at
        // 0, a hundred times that at 99.
        const double start = data.interp_parameters[i];
        int halves = halves_of(i++);
        while (i < data.interp_n && data.interp_parameters[i] - start <= (std::abs(start) + 1) * res_epsilon)
            halves += halves_of(i++);
        // Rounds up, so a lone half still takes a control point. A direction with a length is 2
        // halves and gives 1; a point with a lone half is 3 and gives 2.
        count += (halves + 1) / 2;
    }
    return count;
}

// Starts from the known facts and lets each field present in the record override them. Degree and
// periodicity must be settled before the control points, because the derived count reads both.
spline_facts sizes_of(const RKN_bs_data& data, const std::optional<spline_facts>& facts) {
    spline_facts sizes = facts.value_or(spline_facts{});
    if (data.mask & RKN_BS_DEGREE) sizes.degree = data.degree;
    if (data.mask & RKN_BS_PERIODICITY) sizes.periodic = data.periodicity == RKN_BS_PERIODICITY_PER;
    if (data.mask & RKN_BS_INTERP_N) sizes.conditions = data.interp_n;
    // An explicit count wins. Deriving one is the last resort, used only without facts and when
    // the parameters can be read; with facts, their count stands.
    if (data.mask & RKN_BS_CP_N)
        sizes.control_points = data.cp_n;
    else if (!facts && (data.mask & RKN_BS_INTERP_N) && (data.mask & RKN_BS_INTERP_PARAMETERS) &&
             data.interp_parameters)
        sizes.control_points = derived_control_point_count(data, sizes);
    return sizes;
}

// Only conditions that pass through a node have one; the other entries may be unset.
void write_condition_nodes(journal_writer& out, const RKN_bs_data& data, int count) {
    // Both arrays are read without a null test, so the caller checks them first. Conditions
    // without a node are written as null, which keeps every entry at its own index.
    out.word("[");
    for (int i = 0; i < count; ++i)
        write(out, data.interp_types[i] == RKN_BS_ITYPE_G_COI ? data.interp_g_nodes[i] : nullptr);
    out.word("]");
}

void write_fields(journal_writer& out, const RKN_bs_data& data, const spline_record& record) {
    // At address detail the scalars are left out and arrays appear as bare pointers, though the
    // mask written earlier still lists every set bit.
    const bool values = record.detail != spline_detail::addresses;
    const auto scalar = [&](RKN_bs_field field, const auto& value) {
        if (values && (data.mask & field)) write(out, value);
    };
    const auto items = [&](RKN_bs_field field, auto* const& first, int count) {
        if (data.mask & field)
            values ? write(out, array{first, count}) : write(out, static_cast<const void*>(first));
    };
    // Binds by position: n is the number of control points, m of conditions. Reordering the
    // members of spline_facts would silently give arrays the wrong lengths. At address detail the
    // counts go unused, so defaults will do.
    const auto [degree, periodic, n, m] = values ? sizes_of(data, record.facts) : spline_facts{};

    scalar(RKN_BS_RIGIDITY, data.rigidity);
    scalar(RKN_BS_PERIODICITY, data.periodicity);
    scalar(RKN_BS_RATIONALITY, data.rationality);
    scalar(RKN_BS_DEPENDENCE, data.dependence);
    scalar(RKN_BS_SOLVING_MODE, data.solving_mode);
    scalar(RKN_BS_PARAMETERISATION, data.parameterisation);
    scalar(RKN_BS_DEGREE, data.degree);
    // A knot vector has control points + degree + 1 entries: 7 points of degree 3 give 11.
    items(RKN_BS_KNOT_VECTOR, data.knot_vector, n + degree + 1);
    scalar(RKN_BS_CP_N, n);
    items(RKN_BS_CP_G_NODES, data.cp_g_nodes, n);
    // The count is in doubles, two to a vector, so 7 control points give 14 numbers.
    items(RKN_BS_CP_VECTORS, data.cp_vectors, 2 * n);
    items(RKN_BS_CP_WEIGHTS, data.cp_weights, n);
    items(RKN_BS_CP_FREEDOMS, data.cp_freedoms, n);
    scalar(RKN_BS_INTERP_N, m);
    // The types are needed to know which node entries may be read. Without them, or at address
    // detail, the plain array form below is used.
    if (values && (data.mask & RKN_BS_INTERP_G_NODES) && (data.mask & RKN_BS_INTERP_TYPES) &&
        data.interp_g_nodes && data.interp_types)
        write_condition_nodes(out, data, m);
    else
        items(RKN_BS_INTERP_G_NODES, data.interp_g_nodes, m);
    items(RKN_BS_INTERP_V_NODES, data.interp_v_nodes, 2 * m);
    items(RKN_BS_INTERP_VECTORS, data.interp_vectors, 2 * m);
    // periodic adds as 0 or 1: a periodic spline with 4 conditions has 5 parameters.
    items(RKN_BS_INTERP_PARAMETERS, data.interp_parameters, m + periodic);
    items(RKN_BS_INTERP_TYPES, data.interp_types, m);
    items(RKN_BS_INTERP_WEIGHTS, data.interp_weights, m);
    items(RKN_BS_INTERP_DURATIONS, data.interp_durations, m);
    items(RKN_BS_INTERP_STATUSES, data.interp_statuses, m);
    scalar(RKN_BS_INTERP_CON_BAL, data.interp_con_bal);
    items(RKN_BS_INTERP_D_STATUSES, data.interp_d_statuses, m);
}

} // namespace

void write(journal_writer& out, frustum_table value) {
    if (!value.table) return out.word("NULL");
// One token yields both the text and the member access, so a written name cannot disagree with the
// slot it was read from.
#define SLOT(name)                                                                                           \
    { #name, reinterpret_cast < const void*>(value.table->name) }
    // This order is the order in the journal, and a slot left out of the list is not journaled.
    const slot_entry slots[] = {SLOT(g_identify),
                                SLOT(point_point),
                                SLOT(line_point),
                                SLOT(line_direction),
                                SLOT(circle_center),
                                SLOT(circle_radius),
                                SLOT(set_radius),
                                SLOT(ellipse_center),
                                SLOT(ellipse_direction),
                                SLOT(ellipse_major_radius),
                                SLOT(ellipse_minor_radius),
                                SLOT(set_major_radius),
                                SLOT(set_minor_radius),
                                SLOT(circle_allow_zero_radius),
                                SLOT(circle_allow_inversion),
                                SLOT(transform),
                                SLOT(scale_transform),
                                SLOT(dimension_type),
                                SLOT(dimension_value),
                                SLOT(directed_distance),
                                SLOT(dimension_point),
                                SLOT(dimension_point_update),
                                SLOT(equal_distance_dimension_point),
                                SLOT(equal_distance_dimension_point_update),
                                SLOT(pattern_multiplier),
                                SLOT(circle_inverted),
                                SLOT(parametric_limits),
                                SLOT(parametric_period),
                                SLOT(parametric_evaluator),
                                SLOT(parametric_direction),
                                SLOT(parametric_regenerate),
                                SLOT(parametric_undo_regenerate),
                                SLOT(parametric_n_discons),
                                SLOT(parametric_discon_data),
                                SLOT(p_node_discon_side),
                                SLOT(parametric_extension_data),
                                SLOT(parametric_extension_parameters),
                                SLOT(parametric_extension_evaluator),
                                SLOT(dimension_parameter),
                                SLOT(dimension_parameters),
                                SLOT(dimension_parameter_update),
                                SLOT(dimension_parameters_update),
                                SLOT(ellipse_dimension_parameter),
                                SLOT(offset_orientation),
                                SLOT(offset_distance),
                                SLOT(update_offset_data),
                                SLOT(spline_update),
                                SLOT(spline_changed),
                                SLOT(spline_status),
                                SLOT(variable_start_value),
                                SLOT(variable_new_value),
                                SLOT(variable_dist_start_sign),
                                SLOT(variable_angle_value),
                                SLOT(equation_type),
                                SLOT(equation_constant_value),
                                SLOT(equation_coefficient_value),
                                SLOT(equation_derivative_value),
                                SLOT(equation_p_node_derivative_value),
                                SLOT(equation_residual),
                                SLOT(inequality_minimum),
                                SLOT(inequality_maximum),
                                SLOT(g_status),
                                SLOT(new_underdefined_status),
                                SLOT(v_status),
                                SLOT(d_status),
                                SLOT(e_status),
                                SLOT(p_status),
                                SLOT(abort),
                                SLOT(resolve_zero_diamond),
                                SLOT(equal_derivative_alignment),
                                SLOT(tangent_alignment),
                                SLOT(dimension_rigid),
                                SLOT(g_transform_bias),
                                SLOT(autodim_weight),
                                SLOT(autodim_dir_weight),
                                SLOT(automatic_dimension),
                                SLOT(automatic_dir_dimension),
                                SLOT(autocon_weight),
                                SLOT(autocon_weight3),
                                SLOT(automatic_class),
                                SLOT(automatic_constraint),
                                SLOT(automatic_constraint3),
                                SLOT(deduced_class),
                                SLOT(deduced_constraint),
                                SLOT(deduced_constraint4),
                                SLOT(erased_node),
                                SLOT(debug_message)};
#undef SLOT
    out.word("&{");
    for (const slot_entry& slot : slots) {
        out.word("{");
        // The text wrapper marks the name as a string; a bare const char* would also convert to
        // const void*, the form used for the address next to it.
        write(out, text{slot.name});
        write(out, slot.function);
        out.word("}");
    }
    out.word("}");
}

void write(journal_writer& out, const spline_record& value) {
    out.word("&(");
    // The mask goes first because it says which fields follow. Without data it is written as zero
    // and no fields come after it.
    write(out, spline_fields{value.data ? value.data->mask : 0});
    if (value.detail == spline_detail::values_and_errors)
        write(out, spline_fields{value.data ? value.data->error_mask : 0});
    if (value.data) write_fields(out, *value.data, value);
    out.word(")");
}

} // namespace rkn::form
