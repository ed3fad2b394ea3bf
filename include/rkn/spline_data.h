// The record through which a host creates, changes and reads a B-spline.
#pragma once

#include <rkn/enums.h>
#include <rkn/handles.h>

// One bit for each field of `RKN_bs_data`, in its `mask` and its `error_mask`.
enum RKN_bs_field : unsigned {
    RKN_BS_RIGIDITY = 0x1,
    RKN_BS_PERIODICITY = 0x2,
    RKN_BS_RATIONALITY = 0x4,
    RKN_BS_DEPENDENCE = 0x8,
    RKN_BS_SOLVING_MODE = 0x10,
    RKN_BS_PARAMETERISATION = 0x20,
    RKN_BS_DEGREE = 0x40,
    RKN_BS_KNOT_VECTOR = 0x80,
    RKN_BS_CP_N = 0x100,
    RKN_BS_CP_G_NODES = 0x200,
    RKN_BS_CP_VECTORS = 0x400,
    RKN_BS_CP_WEIGHTS = 0x800,
    RKN_BS_CP_FREEDOMS = 0x1000,
    RKN_BS_INTERP_N = 0x2000,
    RKN_BS_INTERP_G_NODES = 0x4000,
    RKN_BS_INTERP_V_NODES = 0x8000,
    RKN_BS_INTERP_VECTORS = 0x10000,
    RKN_BS_INTERP_PARAMETERS = 0x20000,
    RKN_BS_INTERP_TYPES = 0x40000,
    RKN_BS_INTERP_WEIGHTS = 0x80000,
    RKN_BS_INTERP_DURATIONS = 0x100000,
    RKN_BS_INTERP_STATUSES = 0x200000,
    RKN_BS_INTERP_CON_BAL = 0x400000,
    RKN_BS_INTERP_D_STATUSES = 0x800000,
};

// The result of a spline call. Bad data leaves the model as it was and sets bits of `error_mask`.
enum RKN_bs_status : int {
    RKN_BS_STATUS_OK = 0,
    RKN_BS_STATUS_NOT_A_SPLINE = 1,
    RKN_STATUS_BS_BAD_DATA = 2,
    RKN_BS_STATUS_OVER_DEFINED = 3,
    RKN_BS_STATUS_NOT_SOLVED = 4,
};

// Whether a spline moves as one body, may also grow, or changes its shape.
enum RKN_bs_rigidity : int {
    RKN_BS_RIGIDITY_RIGID = 0,
    RKN_BS_RIGIDITY_SCALABLE = 1,
    RKN_BS_RIGIDITY_FLEXIBLE = 2,
};

// Whether a spline closes smoothly on itself.
enum RKN_bs_periodicity : int {
    RKN_BS_PERIODICITY_NON_PER = 0,
    RKN_BS_PERIODICITY_PER = 1,
};

// Whether the control points have weights.
enum RKN_bs_rationality : int {
    RKN_BS_RATIONALITY_NON_RAT = 0,
    RKN_BS_RATIONALITY_RAT = 1,
};

// Whether the control points or the interpolation conditions define the curve.
enum RKN_bs_dependence : int {
    RKN_BS_DEPENDENCE_CP = 0,
    RKN_BS_DEPENDENCE_INTERP = 1,
};

// Whether a change may spread along the whole spline or is kept local.
enum RKN_bs_solving_mode : int {
    RKN_BS_SOLVING_MODE_STANDARD = 0,
    RKN_BS_SOLVING_MODE_LOCAL = 1,
};

// Whether the parameters of the conditions stay as given or the host may revise them.
enum RKN_bs_parameterisation : int {
    RKN_BS_PARAMETERISATION_FIXED = 0,
    RKN_BS_PARAMETERISATION_VARIABLE = 1,
};

// Whether an evaluation may move a control point.
enum RKN_bs_cp_freedom : int {
    RKN_BS_CP_FREEDOM_FREE = 0,
    RKN_BS_CP_FREEDOM_FIXED = 1,
};

// What an interpolation condition prescribes: a position, a point node, a first or second derivative, or
// the direction and the length of the first derivative (these two go together). Curvature is refused.
enum RKN_bs_itype : int {
    RKN_BS_ITYPE_COI = 0,
    RKN_BS_ITYPE_G_COI = 1,
    RKN_BS_ITYPE_DERIV1 = 2,
    RKN_BS_ITYPE_DERIV2 = 3,
    RKN_BS_ITYPE_CURVATURE = 4,
    RKN_BS_ITYPE_DERIV1_DIR = 5,
    RKN_BS_ITYPE_DERIV1_LEN = 6,
};

// When a condition applies: whenever the spline is refitted, always, or only at creation.
enum RKN_bs_iduration : int {
    RKN_BS_IDURATION_REFRESH_ONLY = 0,
    RKN_BS_IDURATION_ALWAYS = 1,
    RKN_BS_IDURATION_CREATION_ONLY = 2,
};

// What became of an interpolation condition.
enum RKN_bs_istatus : int {
    RKN_BS_ISTATUS_SOLVED = 0,
    RKN_BS_ISTATUS_REMOVED = 1,
    RKN_BS_ISTATUS_OVER_DEFINED = 2,
    RKN_BS_ISTATUS_NOT_SOLVED = 3,
};

// The host owns the record and its arrays; the library keeps no pointer to them after a call. For an enquiry
// the host supplies arrays of the right size. Only the fields named in `mask` are read or written.
struct RKN_bs_data {
    unsigned mask;       // the `RKN_bs_field` bits of the fields given, or asked for
    unsigned error_mask; // written by the library: the fields that it refused

    RKN_bs_rigidity rigidity;
    RKN_bs_periodicity periodicity;
    RKN_bs_rationality rationality;
    RKN_bs_dependence dependence;
    RKN_bs_solving_mode solving_mode;
    RKN_bs_parameterisation parameterisation;
    int degree;
    double* knot_vector; // cp_n + degree + 1 values, none below the one before

    // One entry for each control point.
    int cp_n;
    g_node** cp_g_nodes; // the point node that is the control point, or null for a plain position
    double* cp_vectors;  // x and y
    double* cp_weights;
    RKN_bs_cp_freedom* cp_freedoms;

    // One entry for each interpolation condition.
    int interp_n;
    g_node** interp_g_nodes;   // the point node of an RKN_BS_ITYPE_G_COI condition
    v_node** interp_v_nodes;   // two each: the variables that drive the value, or null
    double* interp_vectors;    // x and y of the position or derivative
    double* interp_parameters; // none below the one before; a periodic spline has one more, which closes the
                               // period
    RKN_bs_itype* interp_types;
    double* interp_weights;
    RKN_bs_iduration* interp_durations;
    RKN_bs_istatus* interp_statuses;  // written by the library
    int interp_con_bal;               // written by the library: the freedoms that the conditions leave
    d_node_status* interp_d_statuses; // written by the library
};
