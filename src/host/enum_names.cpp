/*
 * Turns enumeration values into text: each `name_of` overload hands its value and a table of
 * enumerators with their spellings to `look_up`. The search compares values one by one, so the
 * order of a table is free and the enumerators may have gaps or arbitrary numbers. A value that is
 * not in the table gives null, except in the `RKN_bs_field` overload. Nothing checks that a table
 * is complete, so a new enumerator has to be entered here by hand or it prints without a name.
 */
#include "host/enum_names.h"

#include <initializer_list>

namespace rkn {
namespace {

// One table entry. `name` points to a string literal, so a returned name outlives the table, which
// is a temporary of the calling expression.
template <class Enum>
struct named {
    Enum value;
    const char* name;
};

// `Enum` is deduced from `value` alone, as the nested braces of a table take no part in deduction;
// an enumerator of another enumeration in the table therefore does not compile. If two entries had
// equal values, the first would win. The cost grows with the table, up to 42 comparisons for
// `RKN_option`.
template <class Enum>
const char* look_up(Enum value, std::initializer_list<named<Enum>> names, const char* otherwise = nullptr) {
    for (const named<Enum>& entry : names)
        if (entry.value == value) return entry.name;
    // Reached when the value matches no entry, for instance a number that was cast to the
    // enumeration. The answer is null unless the caller gave a fallback.
    return otherwise;
}

} // namespace

// Takes the text from the same token as the value, so the two cannot drift apart:
// `NAMED(RKN_POINT)` becomes the entry `{ RKN_POINT, "RKN_POINT" }`. The braces belong to the
// macro, so a table lists its uses with commas and nothing else.
#define NAMED(value)                                                                                         \
    { value, #value }

// DEFAULT is a third value beside ON and OFF, and the one that `frustum_circle_allow_inversion`
// answers for an empty slot.
const char* name_of(RKN_allow_circle_inversion value) {
    return look_up(value, {NAMED(RKN_ALLOW_CIRCLE_INVERSION_ON), NAMED(RKN_ALLOW_CIRCLE_INVERSION_OFF),
                           NAMED(RKN_ALLOW_CIRCLE_INVERSION_DEFAULT)});
}

// As for circle inversion, DEFAULT needs its entry because it is the answer of an empty slot.
const char* name_of(RKN_allow_zero_radius value) {
    return look_up(value, {NAMED(RKN_ALLOW_ZERO_RADIUS_ON), NAMED(RKN_ALLOW_ZERO_RADIUS_OFF),
                           NAMED(RKN_ALLOW_ZERO_RADIUS_DEFAULT)});
}

const char* name_of(RKN_autocon_result value) {
    return look_up(value,
                   {NAMED(RKN_AUTOCON_SUCCEEDED), NAMED(RKN_AUTOCON_FAILED_BXR), NAMED(RKN_AUTOCON_ABORTED)});
}

// A separate enumeration from `RKN_d_type`, although many of the words agree: a distance is
// `RKN_ADD_DISTANCE` here and `RKN_DISTANCE` there, so the printed text tells which of the two was
// meant.
const char* name_of(RKN_autodim_d_type value) {
    return look_up(value, {NAMED(RKN_ADD_DISTANCE), NAMED(RKN_ADD_ANGLE), NAMED(RKN_ADD_RADIUS),
                           NAMED(RKN_ADD_MAJOR_RADIUS), NAMED(RKN_ADD_MINOR_RADIUS), NAMED(RKN_ADD_RADII),
                           NAMED(RKN_ADD_DIRECTED_PARALLEL), NAMED(RKN_ADD_DIRECTED_PERPENDICULAR),
                           NAMED(RKN_ADD_ALL)});
}

// Differs from `RKN_g_type` in the same way, and has an ALL entry that the geometry types lack.
const char* name_of(RKN_autodim_g_type value) {
    return look_up(value, {NAMED(RKN_ADG_POINT), NAMED(RKN_ADG_LINE), NAMED(RKN_ADG_CIRCLE),
                           NAMED(RKN_ADG_ELLIPSE), NAMED(RKN_ADG_PARAMETRIC), NAMED(RKN_ADG_ALL)});
}

const char* name_of(RKN_autodim_mask_option value) {
    return look_up(value,
                   {NAMED(RKN_ADM_ALL), NAMED(RKN_ADM_SYMMETRIC_PAIRS), NAMED(RKN_ADM_FROM_G),
                    NAMED(RKN_ADM_INTER_G), NAMED(RKN_ADM_FROM_SYMMETRY_AXES), NAMED(RKN_ADM_BETWEEN_PAIRS)});
}

const char* name_of(RKN_autodim_status value) {
    return look_up(
        value, {NAMED(RKN_AUTODIM_NOT_EVALUATED), NAMED(RKN_AUTODIM_ABORTED), NAMED(RKN_AUTODIM_COMPLETED)});
}

const char* name_of(RKN_bs_cp_freedom value) {
    return look_up(value, {NAMED(RKN_BS_CP_FREEDOM_FREE), NAMED(RKN_BS_CP_FREEDOM_FIXED)});
}

// Gives one name for one listed field. Any other number, such as one that stands for several
// fields together, falls through to the fallback text at the end of the call.
const char* name_of(RKN_bs_field value) {
    return look_up(
        value, {NAMED(RKN_BS_RIGIDITY),        NAMED(RKN_BS_PERIODICITY),    NAMED(RKN_BS_RATIONALITY),
                NAMED(RKN_BS_DEPENDENCE),      NAMED(RKN_BS_SOLVING_MODE),   NAMED(RKN_BS_PARAMETERISATION),
                NAMED(RKN_BS_DEGREE),          NAMED(RKN_BS_KNOT_VECTOR),    NAMED(RKN_BS_CP_N),
                NAMED(RKN_BS_CP_G_NODES),      NAMED(RKN_BS_CP_VECTORS),     NAMED(RKN_BS_CP_WEIGHTS),
                NAMED(RKN_BS_CP_FREEDOMS),     NAMED(RKN_BS_INTERP_N),       NAMED(RKN_BS_INTERP_G_NODES),
                NAMED(RKN_BS_INTERP_V_NODES),  NAMED(RKN_BS_INTERP_VECTORS), NAMED(RKN_BS_INTERP_PARAMETERS),
                NAMED(RKN_BS_INTERP_TYPES),    NAMED(RKN_BS_INTERP_WEIGHTS), NAMED(RKN_BS_INTERP_DURATIONS),
                NAMED(RKN_BS_INTERP_STATUSES), NAMED(RKN_BS_INTERP_CON_BAL), NAMED(RKN_BS_INTERP_D_STATUSES)},
        "(unknown)");
}

const char* name_of(RKN_bs_dependence value) {
    return look_up(value, {NAMED(RKN_BS_DEPENDENCE_CP), NAMED(RKN_BS_DEPENDENCE_INTERP)});
}

const char* name_of(RKN_bs_iduration value) {
    return look_up(value, {NAMED(RKN_BS_IDURATION_REFRESH_ONLY), NAMED(RKN_BS_IDURATION_ALWAYS),
                           NAMED(RKN_BS_IDURATION_CREATION_ONLY)});
}

const char* name_of(RKN_bs_istatus value) {
    return look_up(value, {NAMED(RKN_BS_ISTATUS_SOLVED), NAMED(RKN_BS_ISTATUS_REMOVED),
                           NAMED(RKN_BS_ISTATUS_OVER_DEFINED), NAMED(RKN_BS_ISTATUS_NOT_SOLVED)});
}

const char* name_of(RKN_bs_itype value) {
    return look_up(value, {NAMED(RKN_BS_ITYPE_COI), NAMED(RKN_BS_ITYPE_G_COI), NAMED(RKN_BS_ITYPE_DERIV1),
                           NAMED(RKN_BS_ITYPE_DERIV2), NAMED(RKN_BS_ITYPE_CURVATURE),
                           NAMED(RKN_BS_ITYPE_DERIV1_DIR), NAMED(RKN_BS_ITYPE_DERIV1_LEN)});
}

const char* name_of(RKN_bs_parameterisation value) {
    return look_up(value, {NAMED(RKN_BS_PARAMETERISATION_FIXED), NAMED(RKN_BS_PARAMETERISATION_VARIABLE)});
}

const char* name_of(RKN_bs_periodicity value) {
    return look_up(value, {NAMED(RKN_BS_PERIODICITY_NON_PER), NAMED(RKN_BS_PERIODICITY_PER)});
}

const char* name_of(RKN_bs_rationality value) {
    return look_up(value, {NAMED(RKN_BS_RATIONALITY_NON_RAT), NAMED(RKN_BS_RATIONALITY_RAT)});
}

const char* name_of(RKN_bs_rigidity value) {
    return look_up(value, {NAMED(RKN_BS_RIGIDITY_RIGID), NAMED(RKN_BS_RIGIDITY_SCALABLE),
                           NAMED(RKN_BS_RIGIDITY_FLEXIBLE)});
}

const char* name_of(RKN_bs_solving_mode value) {
    return look_up(value, {NAMED(RKN_BS_SOLVING_MODE_STANDARD), NAMED(RKN_BS_SOLVING_MODE_LOCAL)});
}

// The bad data entry has its words in another order than its neighbours. The text follows the
// enumerator, so renaming one changes what is printed.
const char* name_of(RKN_bs_status value) {
    return look_up(value,
                   {NAMED(RKN_BS_STATUS_OK), NAMED(RKN_BS_STATUS_NOT_A_SPLINE), NAMED(RKN_STATUS_BS_BAD_DATA),
                    NAMED(RKN_BS_STATUS_OVER_DEFINED), NAMED(RKN_BS_STATUS_NOT_SOLVED)});
}

// These enumerators have no `RKN_` prefix, and the text shows them just as they are declared.
const char* name_of(RKN_changed_longevity value) {
    return look_up(value, {NAMED(CHANGED_UNTIL_RE_EVALUATE), NAMED(CHANGED_UNTIL_EVALUATE)});
}

const char* name_of(RKN_check_result value) {
    return look_up(value, {NAMED(RKN_CHECK_POSSIBLE), NAMED(RKN_CHECK_UNKNOWN), NAMED(RKN_CHECK_NOT_POSSIBLE),
                           NAMED(RKN_CHECK_NOT_EVALUATED)});
}

const char* name_of(RKN_chirality_status value) {
    return look_up(
        value, {NAMED(RKN_CHIRALITY_UNKNOWN), NAMED(RKN_CHIRALITY_NO_CHANGE), NAMED(RKN_CHIRALITY_CHANGE)});
}

const char* name_of(RKN_consbal_result value) {
    return look_up(value,
                   {NAMED(RKN_CONSBAL_SUCCEEDED), NAMED(RKN_CONSBAL_FAILED_BXR), NAMED(RKN_CONSBAL_ABORTED)});
}

const char* name_of(RKN_dimension_rigidity value) {
    return look_up(value, {NAMED(RKN_DIMENSION_NON_RIGID), NAMED(RKN_DIMENSION_RIGID)});
}

// Used for the type that the host answers in `frustum_dimension_type` and for those that the
// engine proposes, as in `frustum_autocon_weight`. An empty `dimension_type` slot answers the
// number zero, which prints under whichever enumerator has that value, or as null if none has.
const char* name_of(RKN_d_type value) {
    return look_up(value, {NAMED(RKN_DISTANCE),
                           NAMED(RKN_ANGLE),
                           NAMED(RKN_CONCENTRIC),
                           NAMED(RKN_RADIUS),
                           NAMED(RKN_PARALLEL),
                           NAMED(RKN_PERPENDICULAR),
                           NAMED(RKN_COINCIDENT),
                           NAMED(RKN_TANGENT),
                           NAMED(RKN_IDENTICAL),
                           NAMED(RKN_SYMMETRIC),
                           NAMED(RKN_MAJOR_RADIUS),
                           NAMED(RKN_MINOR_RADIUS),
                           NAMED(RKN_EQUAL_RADIUS),
                           NAMED(RKN_EQUAL_DISTANCE),
                           NAMED(RKN_MIDPOINT),
                           NAMED(RKN_DEPENDENCE),
                           NAMED(RKN_PATTERNED),
                           NAMED(RKN_EQUAL_PARAMETER),
                           NAMED(RKN_NORMAL),
                           NAMED(RKN_EQUAL_DIRECTION),
                           NAMED(RKN_EQUAL_CURVATURE),
                           NAMED(RKN_EQUAL_FIRST_DERIVATIVE),
                           NAMED(RKN_EQUAL_SECOND_DERIVATIVE),
                           NAMED(RKN_SIMPLE_DEPENDENCE),
                           NAMED(RKN_CURVE_LENGTH)});
}

// The single type in use: both the report of an empty required slot and the warning of
// `frustum_parametric_undo_regenerate` pass it.
const char* name_of(RKN_debug_message_type value) {
    return look_up(value, {NAMED(RKN_DEBUG_MESSAGE_UNREGISTERED_FRUSTUM_FUNCTION)});
}

// In `frustum_resolve_zero_diamond` this type is both the last argument and the result, so one
// call can show two of these names.
const char* name_of(RKN_diamond_type value) {
    return look_up(value, {NAMED(RKN_ZD_DEFAULT), NAMED(RKN_ZD_LINES), NAMED(RKN_ZD_POINTS)});
}

// The value decides which output of `frustum_directed_distance` counts: the direction for
// `RKN_FIXED_DIRECTION`, the line for the perpendicular and parallel types, neither for
// `RKN_NOT_DIRECTED`.
const char* name_of(RKN_directed_type value) {
    return look_up(value, {NAMED(RKN_NOT_DIRECTED), NAMED(RKN_FIXED_DIRECTION),
                           NAMED(RKN_PERPENDICULAR_TO_LINE), NAMED(RKN_PARALLEL_TO_LINE)});
}

// Has no default entry, unlike `RKN_pn`: the engine chooses the side itself when it calls
// `frustum_parametric_discon_data`.
const char* name_of(RKN_discontinuity_side value) {
    return look_up(value, {NAMED(RKN_DS_LOWER), NAMED(RKN_DS_UPPER)});
}

const char* name_of(RKN_dragging_option value) {
    return look_up(value, {NAMED(RKN_DRAG_POSSIBLE), NAMED(RKN_DRAG_SPECIFIC)});
}

const char* name_of(RKN_dragging_result value) {
    return look_up(value, {NAMED(RKN_DRAG_SUCCEEDED), NAMED(RKN_DRAG_FAILED)});
}

const char* name_of(RKN_dragging_transformation value) {
    return look_up(value,
                   {NAMED(RKN_DT_GENERAL), NAMED(RKN_DT_TRANSLATION), NAMED(RKN_DT_RADIUS),
                    NAMED(RKN_DT_MAJOR_RADIUS), NAMED(RKN_DT_MINOR_RADIUS), NAMED(RKN_DT_OFFSET_DISTANCE)});
}

const char* name_of(RKN_e_type value) {
    return look_up(value,
                   {NAMED(RKN_LINEAR_EQUATION), NAMED(RKN_NON_LINEAR_EQUATION), NAMED(RKN_INEQUALITY)});
}

// CURRENT is what an empty slot answers. There is no FREE here, as there is for tangents.
const char* name_of(RKN_ed_alignment value) {
    return look_up(value, {NAMED(RKN_ED_ALIGNMENT_EQUAL), NAMED(RKN_ED_ALIGNMENT_OPPOSITE),
                           NAMED(RKN_ED_ALIGNMENT_CURRENT)});
}

// Tells how a host answered `frustum_ellipse_dimension_parameter`: only with
// `RKN_ELLIPSE_PARAMETER_PARAMETER` is the number it wrote used. VECTOR is also the answer of an
// empty slot.
const char* name_of(RKN_ellipse_parameter value) {
    return look_up(value, {NAMED(RKN_ELLIPSE_PARAMETER_PARAMETER), NAMED(RKN_ELLIPSE_PARAMETER_VECTOR)});
}

// Only `RKN_EQUATION_OK` makes the computed number count; `compute` takes FAIL for an empty slot.
const char* name_of(RKN_equation_status value) {
    return look_up(value, {NAMED(RKN_EQUATION_OK), NAMED(RKN_EQUATION_FAIL)});
}

const char* name_of(RKN_evaluation_type value) {
    return look_up(value, {NAMED(RKN_FULL_EVAL), NAMED(RKN_PARTIALLY_INCREMENTAL_EVAL),
                           NAMED(RKN_FULLY_INCREMENTAL_EVAL), NAMED(RKN_EVAL_ABORTED), NAMED(RKN_NOT_EVAL)});
}

const char* name_of(RKN_g_type value) {
    return look_up(value,
                   {NAMED(RKN_POINT), NAMED(RKN_LINE), NAMED(RKN_CIRCLE), NAMED(RKN_ELLIPSE),
                    NAMED(RKN_PARAMETRIC), NAMED(RKN_SPLINE), NAMED(RKN_SCALABLE_SET), NAMED(RKN_SET)});
}

// The options are looked up as single values. A number that combined several of them would match
// only if it equalled a listed one.
const char* name_of(RKN_journal_option value) {
    return look_up(value,
                   {NAMED(RKN_JOU_OPT_OFF), NAMED(RKN_JOU_OPT_ON), NAMED(RKN_JOU_OPT_XMIT),
                    NAMED(RKN_JOU_OPT_XMIT_INC), NAMED(RKN_JOU_OPT_XMIT_START), NAMED(RKN_JOU_OPT_FRU_OFF)});
}

const char* name_of(RKN_m_and_e_outcome value) {
    return look_up(value, {NAMED(RKN_M_AND_E_SOLVED), NAMED(RKN_M_AND_E_SOLVED_EXACTLY),
                           NAMED(RKN_M_AND_E_FAILED), NAMED(RKN_M_AND_E_ABORTED)});
}

// Names the first argument of `frustum_erased_node`, which tells the host what kind of node has
// gone.
const char* name_of(RKN_node_type value) {
    return look_up(value, {NAMED(RKN_G_NODE), NAMED(RKN_D_NODE), NAMED(RKN_R_NODE), NAMED(RKN_E_NODE),
                           NAMED(RKN_V_NODE), NAMED(RKN_P_NODE)});
}

const char* name_of(RKN_offset_side value) {
    return look_up(value, {NAMED(RKN_OFFSET_LEFT), NAMED(RKN_OFFSET_RIGHT), NAMED(RKN_OFFSET_INSIDE),
                           NAMED(RKN_OFFSET_OUTSIDE)});
}

// ON and OFF of one setting are separate entries, and their order varies from pair to pair; that
// is harmless, as the search goes by value. When a setting is added, both of its values need an
// entry.
const char* name_of(RKN_option value) {
    return look_up(value, {NAMED(RKN_OP_CACHE_FRUSTUM_OFF),
                           NAMED(RKN_OP_CACHE_FRUSTUM_ON),
                           NAMED(RKN_OP_ANALYSE_UNSOLVED_OFF),
                           NAMED(RKN_OP_ANALYSE_UNSOLVED_ON),
                           NAMED(RKN_OP_ANALYSE_OVERDEFINED_OFF),
                           NAMED(RKN_OP_ANALYSE_OVERDEFINED_ON),
                           NAMED(RKN_OP_SOLVE_NON_ALGEBRAIC_OFF),
                           NAMED(RKN_OP_SOLVE_NON_ALGEBRAIC_ON),
                           NAMED(RKN_OP_ABORT_ON),
                           NAMED(RKN_OP_ABORT_OFF),
                           NAMED(RKN_OP_ALLOW_ZERO_RADIUS_OFF),
                           NAMED(RKN_OP_ALLOW_ZERO_RADIUS_ON),
                           NAMED(RKN_OP_STATUS_400),
                           NAMED(RKN_OP_STATUS_410),
                           NAMED(RKN_OP_STATUS_420),
                           NAMED(RKN_OP_STATUS_CURRENT),
                           NAMED(RKN_OP_EVAL_RESOLVE_NOT_CONSISTENT_OFF),
                           NAMED(RKN_OP_EVAL_RESOLVE_NOT_CONSISTENT_ON),
                           NAMED(RKN_OP_DRAG_RESOLVE_NOT_CONSISTENT_OFF),
                           NAMED(RKN_OP_DRAG_RESOLVE_NOT_CONSISTENT_ON),
                           NAMED(RKN_OP_AUTOCON_HELP_POINTS_OFF),
                           NAMED(RKN_OP_AUTOCON_HELP_POINTS_ON),
                           NAMED(RKN_OP_AUTOCON_MIN_CONSTRAINTS),
                           NAMED(RKN_OP_AUTOCON_MAX_CONSTRAINTS),
                           NAMED(RKN_OP_AUTOCON_V49_OFF),
                           NAMED(RKN_OP_AUTOCON_V49_ON),
                           NAMED(RKN_OP_MINIMIZE_HELP_PARAMETER_CHANGE_OFF),
                           NAMED(RKN_OP_MINIMIZE_HELP_PARAMETER_CHANGE_ON),
                           NAMED(RKN_OP_ALLOW_CIRCLE_INVERSION_OFF),
                           NAMED(RKN_OP_ALLOW_CIRCLE_INVERSION_ON),
                           NAMED(RKN_OP_INCREMENTAL_HELP_POINT_UPDATE_ON),
                           NAMED(RKN_OP_INCREMENTAL_HELP_POINT_UPDATE_OFF),
                           NAMED(RKN_OP_CHIRALITY_STRICT_ON),
                           NAMED(RKN_OP_CHIRALITY_STRICT_OFF),
                           NAMED(RKN_OP_DRAG_CONSISTENT_BEHAVIOUR_OFF),
                           NAMED(RKN_OP_DRAG_CONSISTENT_BEHAVIOUR_ON),
                           NAMED(RKN_OP_SOLVE_ALL_OVER_RIGID_OFF),
                           NAMED(RKN_OP_SOLVE_ALL_OVER_RIGID_ON),
                           NAMED(RKN_OP_CHAIN_SOLVING_OFF),
                           NAMED(RKN_OP_CHAIN_SOLVING_ON),
                           NAMED(RKN_OP_MANAGE_CHANGING_SOFT_REFERENCES_OFF),
                           NAMED(RKN_OP_MANAGE_CHANGING_SOFT_REFERENCES_ON)});
}

// With `RKN_PARA_EXT_NONE` the types that the host was asked for mean nothing, and
// `frustum_parametric_extension_data` drops them.
const char* name_of(RKN_para_ext value) {
    return look_up(value, {NAMED(RKN_PARA_EXT_NONE), NAMED(RKN_PARA_EXT_EXTENDED)});
}

// Which end of the curve is meant; the engine passes it in. The next two overloads name what the
// host answers about an extension.
const char* name_of(RKN_para_ext_end value) {
    return look_up(value, {NAMED(RKN_PARA_EXT_END_MIN), NAMED(RKN_PARA_EXT_END_MAX)});
}

const char* name_of(RKN_para_ext_end_type value) {
    return look_up(value, {NAMED(RKN_PARA_EXT_END_TYPE_FIXED), NAMED(RKN_PARA_EXT_END_TYPE_VARIABLE)});
}

// Has the FIXED and VARIABLE entries of the end type, with END in addition, so the two
// enumerations cannot share one table.
const char* name_of(RKN_para_ext_start_type value) {
    return look_up(value, {NAMED(RKN_PARA_EXT_START_TYPE_END), NAMED(RKN_PARA_EXT_START_TYPE_FIXED),
                           NAMED(RKN_PARA_EXT_START_TYPE_VARIABLE)});
}

const char* name_of(RKN_para_ext_type value) {
    return look_up(value, {NAMED(RKN_PARA_EXT_TYPE_CUSTOM), NAMED(RKN_PARA_EXT_TYPE_LINEAR)});
}

// DEFAULT is the answer of an empty `p_node_discon_side` slot, though that slot is also reported
// as unregistered.
const char* name_of(RKN_pn value) {
    return look_up(value, {NAMED(RKN_PN_UPPER), NAMED(RKN_PN_LOWER), NAMED(RKN_PN_DEFAULT)});
}

const char* name_of(RKN_solving_mode value) {
    return look_up(value, {NAMED(RKN_MINIMUM_MOVE_SOLVE), NAMED(RKN_STANDARD_SOLVE),
                           NAMED(RKN_RELAXATION_SOLVE), NAMED(RKN_WEIGHTED_STANDARD_SOLVE)});
}

// FREE, not CURRENT, is the answer of an empty slot in `frustum_tangent_alignment`.
const char* name_of(RKN_tan_alignment value) {
    return look_up(value, {NAMED(RKN_TAN_ALIGNMENT_EQUAL), NAMED(RKN_TAN_ALIGNMENT_OPPOSITE),
                           NAMED(RKN_TAN_ALIGNMENT_CURRENT), NAMED(RKN_TAN_ALIGNMENT_FREE)});
}

const char* name_of(RKN_transform_bias value) {
    return look_up(value, {NAMED(RKN_TRANSFORM_BIAS_NONE), NAMED(RKN_TRANSFORM_BIAS_CHANGE),
                           NAMED(RKN_TRANSFORM_BIAS_DONT_CHANGE)});
}

const char* name_of(RKN_undo_mode value) {
    return look_up(value, {NAMED(RKN_UNDO_TO_INITIAL), NAMED(RKN_UNDO_TO_PREVIOUS)});
}

// KEEP is the answer of an empty slot in `frustum_variable_dist_start_sign`.
const char* name_of(RKN_var_dist_sign value) {
    return look_up(value, {NAMED(RKN_VDIST_POSITIVE), NAMED(RKN_VDIST_NEGATIVE), NAMED(RKN_VDIST_KEEP)});
}

// `frustum_variable_angle_value` returns the host's number for `RKN_VARIABLE_ANGLE_VALUE` alone;
// any other answer gives no number.
const char* name_of(RKN_variable_angle value) {
    return look_up(value, {NAMED(RKN_VARIABLE_ANGLE_KEEP), NAMED(RKN_VARIABLE_ANGLE_VALUE)});
}

// Shares many words with the geometry statuses. The prefix `D_` or `G_` is what tells a printed
// `D_NOT_CHANGED` from a `G_NOT_CHANGED`.
const char* name_of(d_node_status value) {
    return look_up(value, {NAMED(D_UNKNOWN), NAMED(D_BETWEEN_FIXED), NAMED(D_BETWEEN_SET_MEMBERS),
                           NAMED(D_OVER_DEFINED), NAMED(D_NON_ALGEBRAIC), NAMED(D_NOT_CONSISTENT),
                           NAMED(D_NOT_CONSISTENT_DIMENSIONS), NAMED(D_NOT_CONSISTENT_OTHER),
                           NAMED(D_NOT_CONSISTENT_UNKNOWN), NAMED(D_NOT_SOLVED), NAMED(D_NOT_CHANGED),
                           NAMED(D_SOLVED)});
}

// `short_name_of` falls back on this table, so a status entered here appears under both functions.
const char* name_of(g_node_status value) {
    return look_up(value,
                   {NAMED(G_UNKNOWN), NAMED(G_FIXED), NAMED(G_FROZEN), NAMED(G_OVER_DEFINED),
                    NAMED(G_NON_ALGEBRAIC), NAMED(G_NOT_CONSISTENT), NAMED(G_NOT_CONSISTENT_DIMENSIONS),
                    NAMED(G_NOT_CONSISTENT_OTHER), NAMED(G_NOT_CONSISTENT_UNKNOWN), NAMED(G_NOT_CHANGED),
                    NAMED(G_WELL_DEFINED), NAMED(G_UNDER_DEFINED)});
}

// The full name is looked up first, as the fallback argument, and then replaced for the two listed
// values. `G_FIXED` gives "G_FIXD", `G_OVER_DEFINED` matches neither entry and keeps its full
// name, and a value without a name stays null.
const char* short_name_of(g_node_status value) {
    return look_up(value, {{G_FIXED, "G_FIXD"}, {G_FROZEN, "G_FRZN"}}, name_of(value));
}

} // namespace rkn
