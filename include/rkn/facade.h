// The class through which a host builds, solves and queries one model.
#pragma once

#include <rkn/export.h>
#include <rkn/external_types.h>
#include <rkn/frustum.h>
#include <rkn/handles.h>
#include <rkn/spline_data.h>

namespace rkn {
class dimension_system;
class direct_interface_base;
} // namespace rkn

// Which solver serves a model. The external one is used only when its library is found.
enum ZELDimensionSystemKRTType : int {
    ZEL_BUILT_IN_SOLVER = 0,
    ZEL_EXTERNAL_UNLESS_DEACTIVATED = 1, // by the environment variable ZELHWBWynDataNoAct
    ZEL_EXTERNAL_IF_AVAILABLE = 2,
    ZEL_EXTERNAL_IF_ACTIVATED = 3, // by the environment variable ZELHWBWynDataAct
};

// The application pointer of the model that was called last, for an external solver to read.
extern RKN_API void* pSolver_application;

// No call throws. Calls must not run concurrently, not even on different models; a callback may call the
// library. A method that the serving solver does not offer does nothing and answers 0, null or a failure.
class RKN_API ZELDimensionSystemKRT {
public:
    // Lengths below `res_linear` count as zero, and the model should fit in a box of `res_size`; their ratio
    // is the angular resolution. Values out of all proportion give way to 1e-8 and 1e-11. Both pointers may
    // be null.
    ZELDimensionSystemKRT(ZELSoftwareConfiguration* configuration, double res_linear, double res_size,
                          void* application, ZELDimensionSystemKRTType type);
    // Frees every node of the model.
    virtual ~ZELDimensionSystemKRT();
    ZELDimensionSystemKRT(const ZELDimensionSystemKRT&) = delete;
    ZELDimensionSystemKRT& operator=(const ZELDimensionSystemKRT&) = delete;

    // 1 for the built-in solver, 2 for the external one, 0 when the external one was chosen and could not be
    // made.
    int is_solved_by();
    // The direct interface of <rkn/direct.h>, made on the first call; the model owns it. Null for the
    // external solver, or when it could not be made.
    rkn::direct_interface_base* get_direct_interface();

    // ---- Setting up ----

    // Replaces all callbacks with a copy of the table. Answers 1, or 0 for null.
    int register_frustum_functions(RKN_frustum_functions* table);
    // Fills the table with what was registered.
    void enquire_frustum_functions(RKN_frustum_functions* table);
    // Sets one option. An unknown value is ignored.
    void set_option(RKN_option option);
    // Whether the numeric solve may place what no construction does. On by default.
    void set_non_algebraic(int on);

    // ---- Building ----
    // `item` is the host's pointer, handed back in every callback about the node. Null is a refusal, and so
    // is a node of another model given to any call below.

    // A point, line, circle, ellipse, parametric curve or set, as `g_identify` says.
    g_node* add_g(void* item);
    // A curve that keeps a distance from an ellipse, spline or parametric curve. Refused for a member of a
    // set, as a geometry that carries an offset may not join one.
    g_node* add_offset_g(void* item, g_node* base);
    // A pattern: linear along a line, circular about a point or circle.
    g_node* add_pattern(void* item, g_node* reference);
    // A spline. `status` may be null.
    g_node* add_spline_g(void* item, RKN_bs_data* data, RKN_bs_status* status);
    // A dimension or constraint between two geometries, as `dimension_type` says.
    d_node* add_d(void* item, g_node* first, g_node* second);
    // A symmetry about the third geometry, a midpoint at it, or a step of it as a pattern.
    d_node* add_d(void* item, g_node* first, g_node* second, g_node* third);
    // First to second is as far as third to fourth.
    d_node* add_d(void* item, g_node* first, g_node* second, g_node* third, g_node* fourth);
    // The dependence of a curve on a variable.
    d_node* add_d(void* item, g_node* g, v_node* v);
    // Two parameter nodes have equal parameters.
    d_node* add_d(void* item, p_node* first, p_node* second);
    // A radius, major radius or minor radius.
    r_node* add_r(void* item, g_node* g);
    // A variable of its own.
    v_node* add_v(void* item);
    // The variable that stands for the value of a dimension, which the host then no longer gives. Asking
    // twice answers the same one.
    v_node* add_v(void* item, d_node* d);
    v_node* add_v(void* item, r_node* r);
    // An equation or inequality, as `equation_type` says.
    e_node* add_e(void* item);
    // A linear equation with a constant that never changes.
    e_node* add_e(double constant);
    e_node* add_e(void* item, double constant);
    // The parameter at which a constraint meets a curve, as a node that can be fixed or used in equations.
    p_node* parameter_node(void* item, g_node* curve, d_node* d);
    // Each TOGGLES a term of an equation: it answers 1 when it added the term, and 0 when it removed or
    // refused it.
    int add_v_to_e(void* term, e_node* e, v_node* v);
    int add_v_to_e(double coefficient, e_node* e, v_node* v);
    int add_g_to_e(void* term, e_node* e, g_node* g);
    int add_p_to_e(void* term, e_node* e, p_node* p);
    // Puts a geometry into a set, or with a null set takes it out. Answers 0 when that is refused.
    int move_to_set(g_node* g, g_node* set);

    // ---- Editing ----
    // A null handle, or one of another model, is ignored.

    // Erases a node and those that depend on it; `erased_node` is told of each. An erased handle is gone:
    // pass it to no call again, not even to a second `erase`.
    void erase(g_node* g);
    void erase(d_node* d);
    void erase(r_node* r);
    void erase(v_node* v);
    void erase(e_node* e);
    void erase(p_node* p);
    // TOGGLES between fixed and free. No evaluation moves what is fixed.
    void fix(g_node* g);
    void fix(p_node* p);
    // TOGGLES between frozen and free. What is frozen stays put like fixed geometry, but can be dragged. A
    // frozen member of a set that is not itself fixed or frozen stays put within its set only, and goes
    // wherever the set goes.
    void freeze(g_node* g);
    // Says that the host is changing a node, so that `re_evaluate` prepares to follow it.
    void changed(g_node* g, RKN_changed_longevity longevity);
    void changed(d_node* d, RKN_changed_longevity longevity);
    void changed(r_node* r, RKN_changed_longevity longevity);
    void changed(e_node* e, RKN_changed_longevity longevity);
    // Gives a node another pointer of the host's.
    void change_pointer(g_node* g, void* item);
    void change_pointer(d_node* d, void* item);
    void change_pointer(r_node* r, void* item);
    void change_pointer(v_node* v, void* item);
    void change_pointer(e_node* e, void* item);
    void change_pointer(p_node* p, void* item);
    // Forgets every analysis and what `changed` said, so that the next evaluation is a full one; with a
    // non-zero argument also what `change_chirality` asked for.
    void reset(int forget_chirality);
    // Forgets the analysis of the part of the model that holds the node; for fixed geometry, of every part
    // that it holds.
    void reset(g_node* g);
    void reset(d_node* d);
    void reset(r_node* r);
    void reset(v_node* v);
    void reset(e_node* e);
    void reset(p_node* p);
    // Asks the next evaluation for the other solution of a constraint, such as the other side of a line.
    RKN_chirality_status change_chirality(d_node* d, g_node* first, g_node* second);

    // ---- Evaluating ----
    // Movements and statuses arrive through the callbacks. An array has `n` entries, and a matrix is as in
    // the `transform` callback.

    // Analyses the model afresh and solves it. The listed geometry, which may be none, is moved by
    // preference.
    RKN_evaluation_type evaluate(int n, g_node** nodes, RKN_solving_mode mode);
    // Solves again after values changed, reusing the analysis where it can. Statuses are updated when
    // `statuses` is non-zero.
    RKN_evaluation_type re_evaluate(int n, g_node** nodes, int statuses, RKN_solving_mode mode);
    // One step of a drag: moves each node by its matrix or value, as its kind says, and solves. The
    // matrices count from where the drag began, that is from the first call with these nodes and kinds.
    // Without `kinds` all are general. `result` may be null.
    RKN_evaluation_type dynamic_evaluate(int n, g_node** nodes, double (**matrices)[3], double* values,
                                         RKN_dragging_transformation* kinds, RKN_dragging_result* result,
                                         RKN_dragging_option option, RKN_solving_mode mode);
    // Moves each node by its matrix, gives it the values as its new radii, and solves, keeping as much of
    // that as it can. The first value is a circle's radius or an ellipse's major radius, the second an
    // ellipse's minor radius. A value below the resolution leaves that radius as it is, save that a circle
    // allowed to shrink to a point takes a radius of 0. Either array may be null. A part of the model that
    // the solve cannot place stays where it was, its listed nodes with it, and you are told of no motion
    // there. A part that the solve places but where a constraint is left unsolved stays where the solve put
    // it, and the move fails.
    RKN_m_and_e_outcome move_and_evaluate(int n, g_node** nodes, double (**matrices)[3], double* first_values,
                                          double* second_values, RKN_solving_mode mode);
    // Moves the geometry back to where it was, with the statuses of then; a constraint that does not hold
    // there at the value you give it now is D_NOT_SOLVED. RKN_UNDO_TO_PREVIOUS leaves alone the part of the
    // model that you have edited since (a node added, erased, fixed or moved into a set), with the fixed
    // geometry that it shares with the rest: there is no step there to take back, unless all you did there
    // was add constraints and erase them again (one evaluation, move or call of a drag in between is the
    // step then taken back).
    // After an edit RKN_UNDO_TO_INITIAL leaves fixed geometry, and every set that holds some, where it is,
    // and with it the rest of the model that would move that fixed geometry back.
    void undo_evaluation(RKN_undo_mode mode);
    // Older forms of `re_evaluate` and `dynamic_evaluate`. Each answers 1 when it was fully incremental.
    int old_re_evaluate(int n, g_node** nodes, int statuses, RKN_solving_mode mode);
    int old_transform_and_evaluate(int n, g_node** nodes, double (**matrices)[3], double* values,
                                   RKN_dragging_transformation* kinds, RKN_dragging_option option,
                                   RKN_dragging_result* result, RKN_solving_mode mode);
    int old_transform_and_evaluate(int n, g_node** nodes, double (**matrices)[3], double* values,
                                   RKN_dragging_option option, RKN_dragging_result* result,
                                   RKN_solving_mode mode);
    int old_transform_and_evaluate(int n, g_node** nodes, double (*const matrix)[3], double* values,
                                   RKN_dragging_option option, RKN_dragging_result* result,
                                   RKN_solving_mode mode);

    // ---- Asking ----
    // A null handle gets the unknown status, 0 or null.

    // What the last evaluation found.
    g_node_status status(g_node* g);
    g_node_status status(v_node* v);
    g_node_status status(p_node* p);
    d_node_status status(d_node* d);
    d_node_status status(r_node* r);
    d_node_status status(e_node* e);
    // A code for the ways in which an under-defined geometry can still move.
    int underdefined_status(g_node* g);
    // The result of the last evaluation, for the model or as it concerned one node.
    RKN_evaluation_type last_evaluation_type();
    RKN_evaluation_type last_evaluation_type(g_node* g);
    RKN_evaluation_type last_evaluation_type(d_node* d);
    RKN_evaluation_type last_evaluation_type(r_node* r);
    RKN_evaluation_type last_evaluation_type(v_node* v);
    RKN_evaluation_type last_evaluation_type(e_node* e);
    RKN_evaluation_type last_evaluation_type(p_node* p);
    // The value of a variable; inside a callback, the one being tried.
    double value(v_node* v);
    // How the evaluation in progress has moved a geometry so far. Outputs may be null. The answer has a bit
    // for each that changed: 1 the matrix, 2 the (major) radius, 4 the minor radius, 8 the scale; 16 says
    // that a circle is inside out.
    int transform(g_node* g, double (*const matrix)[3], double* radius_change, double* minor_radius_change,
                  double* scale);
    // Likewise, since before the first of a run of incremental evaluations.
    int transform_from_initial(g_node* g, double (*const matrix)[3], double* radius_change,
                               double* minor_radius_change, double* scale);
    // Where a constraint meets a geometry: as x and y, or as the parameter of a curve.
    void help_point(g_node* g, d_node* d, double* point);
    double help_parameter(g_node* g, d_node* d);
    // The host's pointer for a node.
    void* application_pointer(g_node* g);
    void* application_pointer(d_node* d);
    void* application_pointer(r_node* r);
    void* application_pointer(v_node* v);
    void* application_pointer(e_node* e);
    void* application_pointer(p_node* p);
    // Counts the freedoms of the geometry, those that the constraints remove, and those left to a rigid
    // motion of the whole. Outputs may be null.
    void constraint_balance(int* freedoms, int* removed, int* rigid);
    // The nodes of the first kind that are related to a node of the second. Each answers how many there are,
    // and writes up to `size` of them, with the host's pointers, into the arrays that are not null.
    int get_d_of_g(g_node* g, int size, d_node** nodes, void** items);
    int get_d_of_p(p_node* p, int size, d_node** nodes, void** items);
    int get_d_of_v(v_node* v, int size, d_node** nodes, void** items);
    int get_e_of_g(g_node* g, int size, e_node** nodes, void** items);
    int get_e_of_p(p_node* p, int size, e_node** nodes, void** items);
    int get_e_of_v(v_node* v, int size, e_node** nodes, void** items);
    int get_g_of_d(d_node* d, int size, g_node** nodes, void** items);
    int get_g_of_e(e_node* e, int size, g_node** nodes, void** items);
    int get_g_of_g(g_node* g, int size, g_node** nodes, void** items);
    int get_p_of_d(d_node* d, int size, p_node** nodes, void** items);
    int get_p_of_e(e_node* e, int size, p_node** nodes, void** items);
    int get_p_of_g(g_node* g, int size, p_node** nodes, void** items);
    int get_r_of_g(g_node* g, int size, r_node** nodes, void** items);
    int get_v_of_e(e_node* e, int size, v_node** nodes, void** items);
    // Likewise where there is one at most; s is the set that holds a geometry.
    int get_g_of_p(p_node* p, g_node** node, void** item);
    int get_g_of_r(r_node* r, g_node** node, void** item);
    int get_r_of_v(v_node* v, r_node** node, void** item);
    int get_s_of_g(g_node* g, g_node** node, void** item);
    int get_v_of_d(d_node* d, v_node** node, void** item);
    int get_v_of_r(r_node* r, v_node** node, void** item);
    // Likewise for all nodes of a kind; dimensions come with their variables.
    int list_g_nodes(int size, g_node** nodes, void** items);
    int list_v_nodes(int size, v_node** nodes, void** items);
    int list_e_nodes(int size, e_node** nodes, void** items);
    int list_p_nodes(int size, p_node** nodes, void** items);
    int list_d_nodes(int size, d_node** nodes, v_node** variables, void** items);
    int list_r_nodes(int size, r_node** nodes, v_node** variables, void** items);

    // ---- Splines ----

    // Fills the fields that the record's mask asks for.
    RKN_bs_status enquire_spline(g_node* g, RKN_bs_data* data);
    // Changes the fields that the record's mask names.
    RKN_bs_status update_spline(g_node* g, RKN_bs_data* data);
    // Multiplies the control points by the matrix; a host calls it from its `transform` callback.
    RKN_bs_status transform_spline(g_node* g, double (*const matrix)[3]);
    // The number of places where the derivative of that order jumps, and their parameters. Outputs may be
    // null.
    RKN_bs_status spline_discontinuities(g_node* g, int derivative, int* count, double* parameters);
    // Writes x and y of the point and of each derivative: 2 * (derivatives + 1) values.
    RKN_bs_status spline_evaluator(g_node* g, double parameter, int derivatives, RKN_discontinuity_side side,
                                   double* values);
    // The range of the parameter.
    RKN_bs_status spline_parameter_limits(g_node* g, double* lower, double* upper);

    // ---- Automatic operations and checks ----
    // Tolerances are a length and an angle.

    // Proposes dimensions through the callbacks until an evaluated model is well defined.
    RKN_autodim_status autodimension();
    // Restricts what `autodimension` proposes.
    void add_autodimension_mask(RKN_autodim_g_type first_type, RKN_autodim_g_type second_type,
                                RKN_autodim_d_type type, RKN_autodim_mask_option option, int n,
                                g_node** first, g_node** second, double* direction, g_node* line);
    // Proposes the constraints of the given classes that nearly hold, guided by six lists of geometry.
    void autoconstrain(double linear, double angular, int classes, g_node** list1, int n1, g_node** list2,
                       int n2, g_node** list3, int n3, g_node** list4, int n4, g_node** list5, int n5,
                       g_node** list6, int n6);
    // Reports through the callbacks the constraints of a type that hold, in the model or at the given
    // geometry.
    int deduce_constraints(double linear, double angular, RKN_d_type type);
    int deduce_constraints(double linear, double angular, RKN_d_type type, g_node* first);
    int deduce_constraints(double linear, double angular, RKN_d_type type, g_node* first, g_node* second);
    int deduce_constraints(double linear, double angular, RKN_d_type type, g_node* first, g_node* second,
                           g_node* third);
    int deduce_constraints(double linear, double angular, RKN_d_type type, g_node* first, g_node* second,
                           g_node* third, g_node* fourth);
    // Whether a constraint could be added to an evaluated model. Geometry that it does not use is null.
    RKN_check_result check(RKN_d_type type, g_node* first, g_node* second, g_node* third, g_node* fourth);
    RKN_check_result check(void* item, g_node* first, g_node* second, g_node* third, g_node* fourth);
    RKN_check_result check(g_node* first, g_node* second, double* const direction);

    // ---- Diagnostics ----

    // TOGGLES the journal of all calls and callbacks, and answers whether it is open afterwards.
    int journal(const char* file_name);
    // Opens or closes the journal by `RKN_journal_option` bits, and answers whether it is open. Embedded
    // dumps have `samples` points on each curve.
    int journal_by_name(const char* file_name, unsigned options, int samples);
    // Writes the whole model as text. Answers 0 when the file could not be written in full.
    int debug_xmit(const char* file_name, int samples);

    // ---- For the external solver only ----
    // Under the built-in one these answer ZEL_NOT_IMPLEMENTED or null.

    // Ties distances and radii to one variable.
    v_node* add_distance_equality(ZELIKRTAdvanced*, void* item, int d_count, d_node** distances, int r_count,
                                  r_node** radii);
    // How the geometries of a constraint are aligned.
    long get_alignment(d_node* d, SOLVER_alignment& alignment);
    // On which side of a geometry a constraint acts.
    long get_half_space(d_node* d, g_node* g, SOLVER_half_space& half_space);
    // Collects what is connected to the listed geometry.
    long get_connex_component(ZELIKRTAdvanced*, int n, g_node** nodes, ZELRawCollPV& geometry,
                              ZELRawCollPV& constraints);
    // Prepares an evaluation.
    long preevaluate();
    // These three pass their arguments on.
    void set_stream_tool(void* tool);
    void ForceKRTModificationToLatestLevel(ZELSoftwareConfiguration* configuration);
    void set_application_pointer(ZELIKRTEntity* entity, void* item);
    // The external solver's object for this model, or null.
    ZELIKRTAdvanced* GetConstraintSolver();

    // ---- Kept for hosts that call them: these do nothing, and leave the buffer as it is ----

    void RKN_chirality_status_string(int value, char* buffer);
    void RKN_dragging_option_string(int value, char* buffer);
    void RKN_evaluation_type_string(int value, char* buffer);
    void RKN_logical_string(int value, char* buffer);
    void RKN_m_and_e_outcome_string(int value, char* buffer);
    void RKN_solving_mode_string(int value, char* buffer);
    void RKN_undo_mode_string(int value, char* buffer);
    void Trace(int value, char* buffer);
    void d_node_status_string(int value, char* buffer);
    void g_node_status_string(int value, char* buffer);

private:
    // Both also announce this model in `pSolver_application`.
    ZELIKRTAdvanced* external();
    rkn::dimension_system* engine();

    ZELIKRTAdvanced* external_ = nullptr;
    rkn::dimension_system* engine_ = nullptr;
    void* application_;
};
