// The names under which the journal and the model dump print enumeration values; null for a value without
// one.
#pragma once

#include <rkn/enums.h>
#include <rkn/spline_data.h>

namespace rkn {

// The static type of the argument picks the overload, so a plain integer must be cast to its
// enumeration first. The answer points to a string literal: it is not to be freed, and it stays
// valid for the whole run.
const char* name_of(RKN_allow_circle_inversion value);
const char* name_of(RKN_allow_zero_radius value);
const char* name_of(RKN_autocon_result value);
const char* name_of(RKN_autodim_d_type value);
const char* name_of(RKN_autodim_g_type value);
const char* name_of(RKN_autodim_mask_option value);
const char* name_of(RKN_autodim_status value);
const char* name_of(RKN_bs_cp_freedom value);
// The exception to the null answer: a value without a name gives "(unknown)", so this result can
// be printed without a check.
const char* name_of(RKN_bs_field value);
const char* name_of(RKN_bs_dependence value);
const char* name_of(RKN_bs_iduration value);
const char* name_of(RKN_bs_istatus value);
const char* name_of(RKN_bs_itype value);
const char* name_of(RKN_bs_parameterisation value);
const char* name_of(RKN_bs_periodicity value);
const char* name_of(RKN_bs_rationality value);
const char* name_of(RKN_bs_rigidity value);
const char* name_of(RKN_bs_solving_mode value);
const char* name_of(RKN_bs_status value);
// The names have no `RKN_` prefix, here and for the two node statuses below.
const char* name_of(RKN_changed_longevity value);
const char* name_of(RKN_check_result value);
const char* name_of(RKN_chirality_status value);
const char* name_of(RKN_consbal_result value);
const char* name_of(RKN_dimension_rigidity value);
const char* name_of(RKN_d_type value);
const char* name_of(RKN_debug_message_type value);
const char* name_of(RKN_diamond_type value);
const char* name_of(RKN_directed_type value);
const char* name_of(RKN_discontinuity_side value);
const char* name_of(RKN_dragging_option value);
const char* name_of(RKN_dragging_result value);
const char* name_of(RKN_dragging_transformation value);
const char* name_of(RKN_e_type value);
const char* name_of(RKN_ed_alignment value);
const char* name_of(RKN_ellipse_parameter value);
const char* name_of(RKN_equation_status value);
const char* name_of(RKN_evaluation_type value);
const char* name_of(RKN_g_type value);
const char* name_of(RKN_journal_option value);
const char* name_of(RKN_m_and_e_outcome value);
const char* name_of(RKN_node_type value);
const char* name_of(RKN_offset_side value);
// The ON and OFF settings of an option are values of their own, so one name tells both the option
// and its setting.
const char* name_of(RKN_option value);
const char* name_of(RKN_para_ext value);
const char* name_of(RKN_para_ext_end value);
const char* name_of(RKN_para_ext_end_type value);
const char* name_of(RKN_para_ext_start_type value);
const char* name_of(RKN_para_ext_type value);
const char* name_of(RKN_pn value);
const char* name_of(RKN_solving_mode value);
const char* name_of(RKN_tan_alignment value);
const char* name_of(RKN_transform_bias value);
const char* name_of(RKN_undo_mode value);
const char* name_of(RKN_var_dist_sign value);
const char* name_of(RKN_variable_angle value);
// Serves dimensions and equations alike: `frustum_d_status` and `frustum_e_status` both take it.
const char* name_of(d_node_status value);
// Also the status type that `frustum_p_status` and `frustum_v_status` pass.
const char* name_of(g_node_status value);

// As `name_of`, with the dump's short names for fixed and frozen.
const char* short_name_of(g_node_status value);

} // namespace rkn
