// The enumerations of the public interface. Their values are stable: journals and dumps hold them.
#pragma once

// ---- Kinds of node ----

// Which kind of handle `erased_node` reports.
enum RKN_node_type : int {
    RKN_G_NODE = 0,
    RKN_D_NODE = 1,
    RKN_R_NODE = 2,
    RKN_E_NODE = 3,
    RKN_V_NODE = 4,
    RKN_P_NODE = 5,
};

// Kinds of geometry. A line is unbounded. A set moves as one rigid body; a scalable set may also grow.
enum RKN_g_type : int {
    RKN_POINT = 0,
    RKN_LINE = 1,
    RKN_CIRCLE = 2,
    RKN_ELLIPSE = 3,
    RKN_PARAMETRIC = 4,
    RKN_SPLINE = 5,
    RKN_SCALABLE_SET = 6,
    RKN_SET = 7,
};

// Kinds of dimension (which have a value: a length, or an angle in radians) and of logical constraint.
enum RKN_d_type : int {
    RKN_DISTANCE = 0,
    RKN_ANGLE = 1, // counter-clockwise, from the first direction to the second
    RKN_CONCENTRIC = 2,
    RKN_RADIUS = 3,
    RKN_PARALLEL = 4,
    RKN_PERPENDICULAR = 5,
    RKN_COINCIDENT = 6,
    RKN_TANGENT = 7,
    RKN_IDENTICAL = 8, // the same geometry, in position and size
    RKN_SYMMETRIC = 9, // two geometries and the axis
    RKN_MAJOR_RADIUS = 10,
    RKN_MINOR_RADIUS = 11,
    RKN_EQUAL_RADIUS = 12,
    RKN_EQUAL_DISTANCE = 13, // two pairs of geometry
    RKN_MIDPOINT = 14,       // the third geometry is equally far from the first two
    RKN_DEPENDENCE = 15,     // a curve that the host regenerates from other geometry
    RKN_PATTERNED = 16,      // two geometries and the pattern
    RKN_EQUAL_PARAMETER = 17,
    RKN_NORMAL = 18,
    RKN_EQUAL_DIRECTION = 19,
    RKN_EQUAL_CURVATURE = 20,
    RKN_EQUAL_FIRST_DERIVATIVE = 21,
    RKN_EQUAL_SECOND_DERIVATIVE = 22,
    RKN_SIMPLE_DEPENDENCE = 24,
    RKN_CURVE_LENGTH = 25,
};

// Kinds of equation: a constant plus multiples of variables, a residual that the host computes, or bounds
// on a variable.
enum RKN_e_type : int {
    RKN_LINEAR_EQUATION = 0,
    RKN_NON_LINEAR_EQUATION = 1,
    RKN_INEQUALITY = 2,
};

// Along what a distance is measured, when it is not the shortest way.
enum RKN_directed_type : int {
    RKN_NOT_DIRECTED = 0,
    RKN_FIXED_DIRECTION = 1,
    RKN_PERPENDICULAR_TO_LINE = 2,
    RKN_PARALLEL_TO_LINE = 3,
};

// On which side of its base an offset lies: left or right of a curve, inside or outside an ellipse.
enum RKN_offset_side : int {
    RKN_OFFSET_LEFT = 0,
    RKN_OFFSET_RIGHT = 1,
    RKN_OFFSET_INSIDE = 2,
    RKN_OFFSET_OUTSIDE = 3,
};

// ---- Statuses and results ----

// What the last evaluation found for a geometry, variable or parameter node.
enum g_node_status : int {
    G_UNKNOWN = 0, // not evaluated yet
    G_FIXED = 1,
    G_FROZEN = 2,
    G_OVER_DEFINED = 3,              // part of a group with too many constraints
    G_NON_ALGEBRAIC = 4,             // needs the numeric solve, which is off or could not take it
    G_NOT_CONSISTENT = 5,            // the three below, under RKN_OP_STATUS_400
    G_NOT_CONSISTENT_DIMENSIONS = 6, // no position fits the values of its dimensions
    G_NOT_CONSISTENT_OTHER = 7,      // no position fits, for where other geometry lies
    G_NOT_CONSISTENT_UNKNOWN = 8,
    G_NOT_CHANGED = 9,    // left alone because something else failed
    G_WELL_DEFINED = 10,  // held in place by its constraints
    G_UNDER_DEFINED = 11, // solved, and still free to move
};

// What the last evaluation found for a constraint, radius or equation. Only D_SOLVED says that it holds.
enum d_node_status : int {
    D_UNKNOWN = 0,             // not evaluated yet
    D_BETWEEN_FIXED = 1,       // nothing it joins may move; it is not checked
    D_BETWEEN_SET_MEMBERS = 2, // likewise, within one set
    D_OVER_DEFINED = 3,
    D_NON_ALGEBRAIC = 4,
    D_NOT_CONSISTENT = 5,
    D_NOT_CONSISTENT_DIMENSIONS = 6,
    D_NOT_CONSISTENT_OTHER = 7,
    D_NOT_CONSISTENT_UNKNOWN = 8,
    D_NOT_SOLVED = 9,
    D_NOT_CHANGED = 10, // left alone because something else failed
    D_SOLVED = 11,
};

// How much of the earlier analysis an evaluation could reuse, or that it did not finish. It says nothing on
// whether the constraints hold: the statuses do.
enum RKN_evaluation_type : int {
    RKN_FULL_EVAL = 0,
    RKN_PARTIALLY_INCREMENTAL_EVAL = 1,
    RKN_FULLY_INCREMENTAL_EVAL = 2,
    RKN_EVAL_ABORTED = 3,
    RKN_NOT_EVAL = 4,
};

// The result of `move_and_evaluate`. Exactly: the geometry is where it was asked to go.
enum RKN_m_and_e_outcome : int {
    RKN_M_AND_E_SOLVED = 0,
    RKN_M_AND_E_SOLVED_EXACTLY = 1,
    RKN_M_AND_E_FAILED = 2,
    RKN_M_AND_E_ABORTED = 3,
};

// Whether a drag found a solution.
enum RKN_dragging_result : int {
    RKN_DRAG_SUCCEEDED = 0,
    RKN_DRAG_FAILED = 1,
};

// Whether `change_chirality` will make the next evaluation choose another solution.
enum RKN_chirality_status : int {
    RKN_CHIRALITY_UNKNOWN = 0,
    RKN_CHIRALITY_NO_CHANGE = 1,
    RKN_CHIRALITY_CHANGE = 2,
};

// Whether a dimension or constraint could be added without over-defining the model.
enum RKN_check_result : int {
    RKN_CHECK_POSSIBLE = 0,
    RKN_CHECK_UNKNOWN = 1,
    RKN_CHECK_NOT_POSSIBLE = 2,
    RKN_CHECK_NOT_EVALUATED = 3,
};

// The result of `autodimension`, which needs an evaluated model.
enum RKN_autodim_status : int {
    RKN_AUTODIM_NOT_EVALUATED = 0,
    RKN_AUTODIM_ABORTED = 1,
    RKN_AUTODIM_COMPLETED = 2,
};

// The result of `autoconstrain`, as the journal shows it.
enum RKN_autocon_result : int {
    RKN_AUTOCON_SUCCEEDED = 0,
    RKN_AUTOCON_FAILED_BXR = 1,
    RKN_AUTOCON_ABORTED = 2,
};

// The result of `constraint_balance`, as the journal shows it.
enum RKN_consbal_result : int {
    RKN_CONSBAL_SUCCEEDED = 0,
    RKN_CONSBAL_FAILED_BXR = 1,
    RKN_CONSBAL_ABORTED = 2,
};

// ---- Controlling an evaluation ----

// What an evaluation prefers to move where the model leaves it a choice: as little as it can, as few
// geometries as it can (standard), all of them a little (relaxation), or as standard with the listed
// geometry held back (weighted).
enum RKN_solving_mode : int {
    RKN_MINIMUM_MOVE_SOLVE = 0,
    RKN_STANDARD_SOLVE = 1,
    RKN_RELAXATION_SOLVE = 2,
    RKN_WEIGHTED_STANDARD_SOLVE = 3,
};

// Whether a drag goes as near to the given movement as it can, or makes exactly that movement or fails.
enum RKN_dragging_option : int {
    RKN_DRAG_POSSIBLE = 0,
    RKN_DRAG_SPECIFIC = 1,
};

// What a drag changes of one geometry: its position by any matrix or by a translation, or a size by a
// value.
enum RKN_dragging_transformation : int {
    RKN_DT_GENERAL = 0,
    RKN_DT_TRANSLATION = 1,
    RKN_DT_RADIUS = 2,
    RKN_DT_MAJOR_RADIUS = 3,
    RKN_DT_MINOR_RADIUS = 4,
    RKN_DT_OFFSET_DISTANCE = 5,
};

// Back to before the first of a run of incremental evaluations, or to before the last one.
enum RKN_undo_mode : int {
    RKN_UNDO_TO_INITIAL = 0,
    RKN_UNDO_TO_PREVIOUS = 1,
};

// For how long `changed` marks a node as one that the host keeps changing.
enum RKN_changed_longevity : int {
    CHANGED_UNTIL_RE_EVALUATE = 0,
    CHANGED_UNTIL_EVALUATE = 1,
};

// Arguments of `set_option`. Each replaces the other values of its family.
enum RKN_option : int {
    RKN_OP_CACHE_FRUSTUM_OFF = 0,
    RKN_OP_CACHE_FRUSTUM_ON = 1, // default
    RKN_OP_ANALYSE_UNSOLVED_OFF = 2,
    RKN_OP_ANALYSE_UNSOLVED_ON = 3, // default
    RKN_OP_ANALYSE_OVERDEFINED_OFF = 4,
    RKN_OP_ANALYSE_OVERDEFINED_ON = 5, // default
    RKN_OP_SOLVE_NON_ALGEBRAIC_OFF = 6,
    RKN_OP_SOLVE_NON_ALGEBRAIC_ON = 7, // default
    RKN_OP_ABORT_ON = 8,
    RKN_OP_ABORT_OFF = 9, // default
    RKN_OP_ALLOW_ZERO_RADIUS_OFF = 10,
    RKN_OP_ALLOW_ZERO_RADIUS_ON = 11, // default
    RKN_OP_STATUS_400 = 12,
    RKN_OP_STATUS_410 = 13,
    RKN_OP_STATUS_420 = 14, // default
    RKN_OP_STATUS_CURRENT = 15,
    RKN_OP_EVAL_RESOLVE_NOT_CONSISTENT_OFF = 16,
    RKN_OP_EVAL_RESOLVE_NOT_CONSISTENT_ON = 17,  // default
    RKN_OP_DRAG_RESOLVE_NOT_CONSISTENT_OFF = 18, // default
    RKN_OP_DRAG_RESOLVE_NOT_CONSISTENT_ON = 19,
    RKN_OP_AUTOCON_HELP_POINTS_OFF = 20,
    RKN_OP_AUTOCON_HELP_POINTS_ON = 21,  // default
    RKN_OP_AUTOCON_MIN_CONSTRAINTS = 22, // default
    RKN_OP_AUTOCON_MAX_CONSTRAINTS = 23,
    RKN_OP_AUTOCON_V49_OFF = 24, // default
    RKN_OP_AUTOCON_V49_ON = 25,
    RKN_OP_MINIMIZE_HELP_PARAMETER_CHANGE_OFF = 26, // default
    RKN_OP_MINIMIZE_HELP_PARAMETER_CHANGE_ON = 27,
    RKN_OP_ALLOW_CIRCLE_INVERSION_OFF = 28, // default
    RKN_OP_ALLOW_CIRCLE_INVERSION_ON = 29,
    RKN_OP_INCREMENTAL_HELP_POINT_UPDATE_ON = 30, // default
    RKN_OP_INCREMENTAL_HELP_POINT_UPDATE_OFF = 31,
    RKN_OP_CHIRALITY_STRICT_ON = 32, // default
    RKN_OP_CHIRALITY_STRICT_OFF = 33,
    RKN_OP_DRAG_CONSISTENT_BEHAVIOUR_OFF = 34,
    RKN_OP_DRAG_CONSISTENT_BEHAVIOUR_ON = 35, // default
    RKN_OP_SOLVE_ALL_OVER_RIGID_OFF = 36,
    RKN_OP_SOLVE_ALL_OVER_RIGID_ON = 37, // default
    RKN_OP_CHAIN_SOLVING_OFF = 38,       // default
    RKN_OP_CHAIN_SOLVING_ON = 39,
    RKN_OP_MANAGE_CHANGING_SOFT_REFERENCES_OFF = 40, // default
    RKN_OP_MANAGE_CHANGING_SOFT_REFERENCES_ON = 41,
};

// Bits of the options of `journal_by_name`: journal at all; embed a dump of the model around full
// evaluations, around incremental ones too, at the start; leave callbacks out.
enum RKN_journal_option : unsigned {
    RKN_JOU_OPT_OFF = 0x0,
    RKN_JOU_OPT_ON = 0x1,
    RKN_JOU_OPT_XMIT = 0x2,
    RKN_JOU_OPT_XMIT_INC = 0x4,
    RKN_JOU_OPT_XMIT_START = 0x8,
    RKN_JOU_OPT_FRU_OFF = 0x10,
};

// ---- Answers of the callbacks ----

// Whether a circle may shrink to a point. Default: as the model's option says.
enum RKN_allow_zero_radius : int {
    RKN_ALLOW_ZERO_RADIUS_ON = 0,
    RKN_ALLOW_ZERO_RADIUS_OFF = 1,
    RKN_ALLOW_ZERO_RADIUS_DEFAULT = 2,
};

// Whether a circle may pass through zero radius. Default: as the model's option says.
enum RKN_allow_circle_inversion : int {
    RKN_ALLOW_CIRCLE_INVERSION_ON = 0,
    RKN_ALLOW_CIRCLE_INVERSION_OFF = 1,
    RKN_ALLOW_CIRCLE_INVERSION_DEFAULT = 2,
};

// Whether a geometry had rather be moved or left alone.
enum RKN_transform_bias : int {
    RKN_TRANSFORM_BIAS_NONE = 0,
    RKN_TRANSFORM_BIAS_CHANGE = 1,
    RKN_TRANSFORM_BIAS_DONT_CHANGE = 2,
};

// Two points lie on the same two lines: either the lines are one line or the points are one point.
enum RKN_diamond_type : int {
    RKN_ZD_DEFAULT = 0,
    RKN_ZD_LINES = 1,
    RKN_ZD_POINTS = 2,
};

// Whether equal derivatives point the same way, opposite ways, or as they do now.
enum RKN_ed_alignment : int {
    RKN_ED_ALIGNMENT_EQUAL = 0,
    RKN_ED_ALIGNMENT_OPPOSITE = 1,
    RKN_ED_ALIGNMENT_CURRENT = 2,
};

// Whether tangent geometries run the same way, opposite ways, as they do now, or either.
enum RKN_tan_alignment : int {
    RKN_TAN_ALIGNMENT_EQUAL = 0,
    RKN_TAN_ALIGNMENT_OPPOSITE = 1,
    RKN_TAN_ALIGNMENT_CURRENT = 2,
    RKN_TAN_ALIGNMENT_FREE = 3,
};

// A rigid dimension is solved before the others, as if it made its geometry one body.
enum RKN_dimension_rigidity : int {
    RKN_DIMENSION_NON_RIGID = 0,
    RKN_DIMENSION_RIGID = 1,
};

// Whether the host gives a help position on an ellipse as a parameter or as a point.
enum RKN_ellipse_parameter : int {
    RKN_ELLIPSE_PARAMETER_PARAMETER = 0,
    RKN_ELLIPSE_PARAMETER_VECTOR = 1,
};

// The side of a corner of a curve: that of the lower or of the higher parameters.
enum RKN_discontinuity_side : int {
    RKN_DS_LOWER = 0,
    RKN_DS_UPPER = 1,
};

// The side of a corner on which a parameter node lies.
enum RKN_pn : int {
    RKN_PN_UPPER = 0,
    RKN_PN_LOWER = 1,
    RKN_PN_DEFAULT = 2,
};

// Whether a curve continues beyond one of its ends.
enum RKN_para_ext : int {
    RKN_PARA_EXT_NONE = 0,
    RKN_PARA_EXT_EXTENDED = 1,
};

// An end of a curve: that of the lowest or of the highest parameter.
enum RKN_para_ext_end : int {
    RKN_PARA_EXT_END_MIN = 0,
    RKN_PARA_EXT_END_MAX = 1,
};

// Whether the host evaluates an extension, or it runs straight along the tangent.
enum RKN_para_ext_type : int {
    RKN_PARA_EXT_TYPE_CUSTOM = 0,
    RKN_PARA_EXT_TYPE_LINEAR = 1,
};

// Where an extension leaves its curve: at the end, or at a parameter that is fixed or may change.
enum RKN_para_ext_start_type : int {
    RKN_PARA_EXT_START_TYPE_END = 0,
    RKN_PARA_EXT_START_TYPE_FIXED = 1,
    RKN_PARA_EXT_START_TYPE_VARIABLE = 2,
};

// Whether the far end of an extension may change.
enum RKN_para_ext_end_type : int {
    RKN_PARA_EXT_END_TYPE_FIXED = 0,
    RKN_PARA_EXT_END_TYPE_VARIABLE = 1,
};

// The sign with which a variable on a distance starts.
enum RKN_var_dist_sign : int {
    RKN_VDIST_POSITIVE = 0,
    RKN_VDIST_NEGATIVE = 1,
    RKN_VDIST_KEEP = 2,
};

// Whether a variable on an angle starts from the measured angle or from a value of the host's.
enum RKN_variable_angle : int {
    RKN_VARIABLE_ANGLE_KEEP = 0,
    RKN_VARIABLE_ANGLE_VALUE = 1,
};

// Whether the host could compute a residual or a derivative.
enum RKN_equation_status : int {
    RKN_EQUATION_OK = 0,
    RKN_EQUATION_FAIL = 1,
};

// What a message to `debug_message` is about.
enum RKN_debug_message_type : int {
    RKN_DEBUG_MESSAGE_UNREGISTERED_FRUSTUM_FUNCTION = 0,
};

// ---- Automatic dimensioning ----

// The kinds of geometry that a mask covers.
enum RKN_autodim_g_type : int {
    RKN_ADG_POINT = 0,
    RKN_ADG_LINE = 1,
    RKN_ADG_CIRCLE = 2,
    RKN_ADG_ELLIPSE = 3,
    RKN_ADG_PARAMETRIC = 4,
    RKN_ADG_ALL = 6,
};

// The kinds of dimension that a mask covers.
enum RKN_autodim_d_type : int {
    RKN_ADD_DISTANCE = 0,
    RKN_ADD_ANGLE = 1,
    RKN_ADD_RADIUS = 2,
    RKN_ADD_MAJOR_RADIUS = 3,
    RKN_ADD_MINOR_RADIUS = 4,
    RKN_ADD_RADII = 5,
    RKN_ADD_DIRECTED_PARALLEL = 6,
    RKN_ADD_DIRECTED_PERPENDICULAR = 7,
    RKN_ADD_ALL = 8,
};

// The pairs of geometry that a mask covers.
enum RKN_autodim_mask_option : int {
    RKN_ADM_ALL = 0,
    RKN_ADM_SYMMETRIC_PAIRS = 1,
    RKN_ADM_FROM_G = 2,
    RKN_ADM_INTER_G = 3,
    RKN_ADM_FROM_SYMMETRY_AXES = 4,
    RKN_ADM_BETWEEN_PAIRS = 5,
};
