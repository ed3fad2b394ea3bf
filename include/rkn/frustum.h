// The callbacks ("frustum functions") through which the library reads the host's model and reports its
// results.
//
// The arguments g, d, v, e and p are the host's own pointers, as it gave them when it added the geometry,
// dimension, variable, equation or parameter node. Lengths are in the host's units and angles in radians. A
// point or vector is an array of x and y; the library owns it, and it is valid during the call.
//
// A slot marked "Optional" may stay null. Any other is needed once the model holds something that it speaks
// of; if it is null then, the library says so through `debug_message` and goes on with zeros, or with "not
// given".
#pragma once

#include <rkn/enums.h>

struct RKN_frustum_functions {
    // ---- Reading geometry ----

    // The kind of a geometry; asked when it is added.
    RKN_g_type (*g_identify)(void* g);
    // Where a point is.
    void (*point_point)(double point[2], void* g);
    // Any point of a line.
    void (*line_point)(double point[2], void* g);
    // The unit direction of a line.
    void (*line_direction)(double direction[2], void* g);
    // The centre of a circle.
    void (*circle_center)(double point[2], void* g);
    // The radius of a circle.
    double (*circle_radius)(void* g);
    // The centre of an ellipse.
    void (*ellipse_center)(double point[2], void* g);
    // The unit direction of its major axis.
    void (*ellipse_direction)(double direction[2], void* g);
    // Half its major axis.
    double (*ellipse_major_radius)(void* g);
    // Half its minor axis.
    double (*ellipse_minor_radius)(void* g);
    // Optional: overrides the model's option for one circle.
    RKN_allow_zero_radius (*circle_allow_zero_radius)(void* g);
    // Optional: overrides the model's option for one circle.
    RKN_allow_circle_inversion (*circle_allow_inversion)(void* g);
    // Optional: whether, and how strongly, an under-defined geometry had rather move or stay.
    RKN_transform_bias (*g_transform_bias)(void* g, double* bias);

    // ---- Reading dimensions and constraints ----

    // The kind of a dimension or constraint; asked when it is added.
    RKN_d_type (*dimension_type)(void* d);
    // The value of a dimension; read again at each evaluation.
    double (*dimension_value)(void* d);
    // The help point near which d meets g, which picks among the solutions. Answer 0 when there is none.
    int (*dimension_point)(double point[2], void* d, void* g);
    // Where that help point has moved to.
    void (*dimension_point_update)(const double point[2], void* d, void* g);
    // Optional: the help point on g of the distance from g to `other` in an equal-distance constraint.
    int (*equal_distance_dimension_point)(double point[2], void* d, void* g, void* other);
    // Optional: where that help point has moved to.
    void (*equal_distance_dimension_point_update)(const double point[2], void* d, void* g, void* other);
    // Optional: makes a distance directed. Fill `direction`, or `line` with the node of a line.
    RKN_directed_type (*directed_distance)(void* d, double direction[2], void** line);
    // How many steps of its pattern lead from the first geometry to the second.
    int (*pattern_multiplier)(void* d, void* first, void* second);
    // Optional: decides whether two lines through the same two points are one line, or the points one point.
    RKN_diamond_type (*resolve_zero_diamond)(void* g1, void* g2, void* g3, void* g4,
                                             RKN_diamond_type proposal);
    // Optional: by default as they are now.
    RKN_ed_alignment (*equal_derivative_alignment)(void* d);
    // Optional: by default free.
    RKN_tan_alignment (*tangent_alignment)(void* d);
    // Optional: by default not rigid.
    RKN_dimension_rigidity (*dimension_rigid)(void* d);

    // ---- Results: the host must apply the movements before it returns ----

    // Move g: the point (x, y, 1), as a column, is multiplied by the matrix, a rotation and a translation.
    void (*transform)(const double matrix[3][3], void* g);
    // Scale a scalable set about the origin; comes before its `transform`.
    void (*scale_transform)(double scale, void* g);
    // The new radius of a circle.
    void (*set_radius)(double radius, void* g);
    // The new major radius of an ellipse.
    void (*set_major_radius)(double radius, void* g);
    // The new minor radius of an ellipse.
    void (*set_minor_radius)(double radius, void* g);
    // Optional: the status of a geometry has changed.
    void (*g_status)(g_node_status old_status, g_node_status new_status, void* g);
    // Optional: the code that `underdefined_status` answers has changed.
    void (*new_underdefined_status)(int old_code, int new_code, void* g);
    // Optional: the status of a dimension, constraint or radius has changed.
    void (*d_status)(d_node_status old_status, d_node_status new_status, void* d);
    // Optional: a circle has passed through zero radius.
    void (*circle_inverted)(void* g);

    // ---- Parametric curves ----

    // The range of the parameter. Answer 0 when there are no limits.
    int (*parametric_limits)(double* lower, double* upper, void* g);
    // The period of a closed curve; 0 for an open one.
    double (*parametric_period)(void* g);
    // A unit direction that turns with the curve, for angles and parallelism.
    void (*parametric_direction)(double direction[2], void* g);
    // The position and the first two derivatives at a parameter. Any of the three outputs may be null.
    void (*parametric_evaluator)(double point[2], double first[2], double second[2], void* g,
                                 double parameter);
    // Optional: the number of corners and other breaks in the derivatives.
    int (*parametric_n_discons)(void* g);
    // The parameter of one of them, with the position and derivatives on one side. The three vectors may be
    // null.
    void (*parametric_discon_data)(double* parameter, double point[2], double first[2], double second[2],
                                   void* g, int index, RKN_discontinuity_side side);
    // The side that counts when a parameter node is at a corner.
    RKN_pn (*p_node_discon_side)(void* p);
    // Optional: whether and how the curve continues beyond one end.
    RKN_para_ext (*parametric_extension_data)(RKN_para_ext_type* type, RKN_para_ext_start_type* start_type,
                                              RKN_para_ext_end_type* end_type, void* g,
                                              RKN_para_ext_end which);
    // The parameters at which that extension starts and ends.
    void (*parametric_extension_parameters)(double* start, double* end, void* g, RKN_para_ext_end which);
    // As `parametric_evaluator`, on a custom extension.
    void (*parametric_extension_evaluator)(double point[2], double first[2], double second[2], void* g,
                                           double parameter, RKN_para_ext_end which);
    // Rebuild a dependent curve from the geometry that it depends on; ask `transform` of the facade for where
    // that is.
    void (*parametric_regenerate)(void* g);
    // Optional, but `move_and_evaluate` may fail without it: take the last regeneration back. Answer 0 on
    // failure.
    int (*parametric_undo_regenerate)(void* g);
    // The help parameter near which d meets the curve g.
    double (*dimension_parameter)(void* d, void* g);
    // Optional: the two help parameters of a constraint that meets one curve twice, such as a curve length.
    void (*dimension_parameters)(void* d, double parameters[2]);
    // Where a help parameter has moved to.
    void (*dimension_parameter_update)(double parameter, void* d, void* g);
    // Optional: where the two help parameters have moved to.
    void (*dimension_parameters_update)(void* d, const double parameters[2]);
    // Optional: a help parameter on an ellipse, in place of a help point.
    RKN_ellipse_parameter (*ellipse_dimension_parameter)(void* d, void* g, double* parameter);
    // Optional: the status of a parameter node has changed.
    void (*p_status)(g_node_status old_status, g_node_status new_status, void* p);

    // ---- Splines and offsets ----

    // Optional: a chance to revise the `RKN_bs_field` fields named, by calling `update_spline`.
    void (*spline_update)(void* g, unsigned fields);
    // Optional: the spline has a new shape; read it with `enquire_spline`.
    void (*spline_changed)(void* g);
    // Optional: the statuses of its interpolation conditions have changed.
    void (*spline_status)(void* g);
    // The side of its base on which an offset lies.
    RKN_offset_side (*offset_orientation)(void* offset, void* base);
    // How far from its base it lies.
    double (*offset_distance)(void* offset, void* base);
    // The new side and distance of an offset.
    void (*update_offset_data)(void* offset, void* base, RKN_offset_side side, double distance, int flag);

    // ---- Variables and equations ----

    // The present value of a variable that is tied to no dimension.
    double (*variable_start_value)(void* v);
    // Optional: by default a variable on a distance keeps its sign.
    RKN_var_dist_sign (*variable_dist_start_sign)(void* v);
    // Optional: the start value of a variable on an angle, which can then pass a whole turn.
    RKN_variable_angle (*variable_angle_value)(void* v, double* value);
    // The solved value of a variable; the host must keep it.
    void (*variable_new_value)(double value, void* v);
    // The kind of an equation; asked when it is added.
    RKN_e_type (*equation_type)(void* e);
    // The constant of a linear equation: with the terms it adds up to zero.
    double (*equation_constant_value)(void* e);
    // The coefficient of one of its terms.
    double (*equation_coefficient_value)(void* e, void* v, void* term);
    // What a non-linear equation should bring to zero; ask `value` of the facade for the variables.
    RKN_equation_status (*equation_residual)(void* e, double* residual);
    // Optional: the derivative of that by one variable. On failure the library takes differences.
    RKN_equation_status (*equation_derivative_value)(void* e, void* v, void* term, double* derivative);
    // Optional: likewise by a parameter node.
    RKN_equation_status (*equation_p_node_derivative_value)(void* e, void* p, void* term, double* derivative);
    // The lower bound of an inequality. Answer 0 when there is none.
    int (*inequality_minimum)(double* minimum, void* e);
    // Its upper bound. Answer 0 when there is none.
    int (*inequality_maximum)(double* maximum, void* e);
    // Optional: the status of a variable has changed.
    void (*v_status)(g_node_status old_status, g_node_status new_status, void* v);
    // Optional: the status of an equation has changed.
    void (*e_status)(d_node_status old_status, d_node_status new_status, void* e);

    // ---- Automatic operations. A node comes with the host's pointer for it; any help point may be null ----

    // Optional: how much the host would like a dimension.
    double (*autodim_weight)(RKN_d_type type, double value, void* g1, void* g2, const double help1[2],
                             const double help2[2], double parameter1, double parameter2);
    // Optional: how much it would like a directed distance.
    double (*autodim_dir_weight)(RKN_directed_type type, double value, void* g1, void* g2,
                                 const double direction[2], void* line, const double help1[2],
                                 const double help2[2], double parameter1, double parameter2);
    // A proposed dimension, which the host accepts by adding it.
    void (*automatic_dimension)(RKN_d_type type, double value, void* node1, void* node2, void* g1, void* g2,
                                const double help1[2], const double help2[2], double parameter1,
                                double parameter2);
    // A proposed directed distance.
    void (*automatic_dir_dimension)(RKN_directed_type type, double value, void* node1, void* node2, void* g1,
                                    void* g2, const double direction[2], void* line_node, void* line,
                                    const double help1[2], const double help2[2], double parameter1,
                                    double parameter2);
    // Optional: how much the host would like a constraint between two geometries.
    double (*autocon_weight)(RKN_d_type type, void* node1, void* node2, void* g1, void* g2,
                             const double help1[2], const double help2[2], double parameter1,
                             double parameter2);
    // Optional: likewise among three.
    double (*autocon_weight3)(RKN_d_type type, void* node1, void* node2, void* node3, void* g1, void* g2,
                              void* g3);
    // A proposed class of geometries that are all related alike.
    void (*automatic_class)(RKN_d_type type, int count, void** nodes, void** geometries);
    // A proposed constraint between two geometries.
    void (*automatic_constraint)(RKN_d_type type, void* node1, void* node2, void* g1, void* g2,
                                 const double help1[2], const double help2[2], double parameter1,
                                 double parameter2);
    // A proposed constraint among three.
    void (*automatic_constraint3)(RKN_d_type type, void* node1, void* node2, void* node3, void* g1, void* g2,
                                  void* g3);
    // A class of geometries found to be related alike already.
    void (*deduced_class)(RKN_d_type type, int count, void** nodes, void** geometries);
    // A constraint among two or three geometries that holds already.
    void (*deduced_constraint)(RKN_d_type type, void* node1, void* node2, void* node3, void* g1, void* g2,
                               void* g3, const double help1[2], const double help2[2], double parameter1,
                               double parameter2);
    // A constraint among four that holds already.
    void (*deduced_constraint4)(RKN_d_type type, void* node1, void* node2, void* node3, void* node4, void* g1,
                                void* g2, void* g3, void* g4);

    // ---- Notices ----

    // Optional: polled during an evaluation under RKN_OP_ABORT_ON. Answer non-zero to stop it.
    int (*abort)();
    // Optional: a node is being erased, perhaps because one that it depends on is. Its handle is void
    // afterwards.
    void (*erased_node)(RKN_node_type type, void* node, void* item);
    // Optional: a complaint about the host, in two pieces of text.
    void (*debug_message)(RKN_debug_message_type type, const char* text, const char* detail);
};
