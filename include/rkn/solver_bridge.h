// The contract with an external solver. Its library, ZELHWBWynData, exports
// `ZELDimensionSystemKRTSolver_INIT`, which stores an object of a class derived from this one in `_pBridge`.
#pragma once

#include <rkn/enums.h>
#include <rkn/export.h>
#include <rkn/external_types.h>
#include <rkn/handles.h>

// Routes calls on the solver to one external implementation held in `_pBridge`. The public static
// functions are what callers use, and each hands its arguments to the pure virtual of the same
// name with a leading underscore, which a class in the external library implements.
// `GetBridgeOnce` has to have found that library before the calls reach anything, and the two
// environment checks decide which models it serves. A model starts with `Create`; the pointer it
// answers is then passed to nearly all the other calls, and ends with `Delete`. The static members
// below are shared by all models in the process.
class RKN_API ZELDimensionSystemKRTPlug {
public:
    // Virtual because the object behind the pointer is of a derived class from another library:
    // deleting it through this type must run that class's destructor.
    virtual ~ZELDimensionSystemKRTPlug();

    // Looks for the external library and starts it, once in the life of the process.
    static void GetBridgeOnce();
    // Whether there is a bridge.
    static bool IsAvailable();
    // Whether ZELHWBWynDataAct is set and the bridge agrees. Each variable is read once.
    static bool IsAvailableAndEnv();
    // Whether ZELHWBWynDataNoAct is not set and the bridge agrees.
    static bool IsAvailableAndNoEnv();

    // Each calls the bridge's operation of its name, which means what the facade's method means. Without a
    // bridge it does nothing and answers 0, null or a failure.
    static ZELIKRTAdvanced* Create(ZELSoftwareConfiguration* configuration, double res_linear,
                                   double res_size, void* application);
    // Give it a pointer that came from `Create`, so that the library that made the solver also
    // disposes of it.
    static void Delete(ZELIKRTAdvanced* solver);
    static void SetStreamTool(ZELIKRTAdvanced* solver, void* tool);
    static void SetOption(ZELIKRTAdvanced* solver, RKN_option option);
    static void ForceKRTModificationToLatestLevel(ZELSoftwareConfiguration* configuration);
    // `item` is the host's own pointer, the one that the frustum callbacks receive as `g`. The
    // node answered is the handle to pass to `add_r`, `add_d`, `fix` and the queries.
    static g_node* add_g(ZELIKRTAdvanced* solver, void* item);
    static r_node* add_r(ZELIKRTAdvanced* solver, void* item, g_node* g);
    // The three forms are separate functions, not one with default arguments, so the number of
    // geometries selects which virtual runs. A change to one form has to be repeated in the
    // others.
    static d_node* add_d(ZELIKRTAdvanced* solver, void* item, g_node* first, g_node* second, g_node* third,
                         g_node* fourth);
    static d_node* add_d(ZELIKRTAdvanced* solver, void* item, g_node* first, g_node* second, g_node* third);
    static d_node* add_d(ZELIKRTAdvanced* solver, void* item, g_node* first, g_node* second);
    static void fix(ZELIKRTAdvanced* solver, g_node* g);
    static int move_to_set(ZELIKRTAdvanced* solver, g_node* g, g_node* set);
    // The overload is chosen by the handle's static type. The node classes are only declared in
    // `handles.h`, so no handle converts to another, and a bare `nullptr` is ambiguous here.
    static void erase(ZELIKRTAdvanced* solver, v_node* v);
    static void erase(ZELIKRTAdvanced* solver, r_node* r);
    static void erase(ZELIKRTAdvanced* solver, d_node* d);
    static void erase(ZELIKRTAdvanced* solver, g_node* g);
    // Radii and dimensions share `d_node_status`, while the overload for geometry answers
    // `g_node_status`; the two enums are not interchangeable.
    static d_node_status status(ZELIKRTAdvanced* solver, r_node* r);
    static d_node_status status(ZELIKRTAdvanced* solver, d_node* d);
    static g_node_status status(ZELIKRTAdvanced* solver, g_node* g);
    static int underdefined_status(ZELIKRTAdvanced* solver, g_node* g);
    // `const` applies to the pointer and not to the numbers, so the callee can fill the rows. The
    // type fixes three columns but not the number of rows; the caller must supply three. In the
    // layout of the frustum's `transform`, a shift by (5, 2) has 5 in `matrix[0][2]` and 2 in
    // `matrix[1][2]`, which takes (1, 1) to (6, 3).
    static int transform(ZELIKRTAdvanced* solver, g_node* g, double (*const matrix)[3], double* radius_change,
                         double* minor_radius_change, double* scale);
    // The geometry comes before the dimension, the reverse of `dimension_point` in the frustum.
    // `point` needs room for two doubles, x and y.
    static void help_point(ZELIKRTAdvanced* solver, g_node* g, d_node* d, double* point);
    // The 0 answered without a bridge looks just like a genuine parameter of 0, so test for a
    // bridge first if the difference matters.
    static double help_parameter(ZELIKRTAdvanced* solver, g_node* g, d_node* d);
    static RKN_evaluation_type evaluate(ZELIKRTAdvanced* solver, int n, g_node** nodes,
                                        RKN_solving_mode mode);
    static RKN_evaluation_type re_evaluate(ZELIKRTAdvanced* solver, int n, g_node** nodes, int statuses,
                                           RKN_solving_mode mode);
    // `matrices` is an array of pointers, each to the first row of a matrix, and not one block of
    // numbers. A `double m[2][3][3]` therefore can't be passed as it is: build an array holding
    // `m[0]` and `m[1]`. Then `matrices[1][0][2]` is the last number in the first row of the
    // second matrix.
    static RKN_m_and_e_outcome move_and_evaluate(ZELIKRTAdvanced* solver, int n, g_node** nodes,
                                                 double (**matrices)[3], double* first_values,
                                                 double* second_values, RKN_solving_mode mode);
    static void reset(ZELIKRTAdvanced* solver, int forget_changes);
    static RKN_chirality_status change_chirality(ZELIKRTAdvanced* solver, d_node* d, g_node* first,
                                                 g_node* second);
    static void undo_evaluation(ZELIKRTAdvanced* solver, RKN_undo_mode mode);
    // Unlike `move_and_evaluate`, this takes a single array of values, together with `kinds`,
    // which says what sort of drag is meant.
    static RKN_evaluation_type dynamic_evaluate(ZELIKRTAdvanced* solver, int n, g_node** nodes,
                                                double (**matrices)[3], double* values,
                                                RKN_dragging_transformation* kinds,
                                                RKN_dragging_result* result, RKN_dragging_option option,
                                                RKN_solving_mode mode);
    static RKN_autodim_status autodimension(ZELIKRTAdvanced* solver);
    // The single count `n` covers both `first` and `second`, so arrays of different lengths can't
    // be described.
    static void add_autodimension_mask(ZELIKRTAdvanced* solver, RKN_autodim_g_type first_type,
                                       RKN_autodim_g_type second_type, RKN_autodim_d_type type,
                                       RKN_autodim_mask_option option, int n, g_node** first, g_node** second,
                                       double* direction, g_node* line);
    // `linear` and `angular` are neighbouring doubles, so swapping them compiles without
    // complaint. Keep the length first and the angle, in radians, second.
    static int deduce_constraints(ZELIKRTAdvanced* solver, double linear, double angular, RKN_d_type type,
                                  g_node* first, g_node* second, g_node* third);
    static int deduce_constraints(ZELIKRTAdvanced* solver, double linear, double angular, RKN_d_type type,
                                  g_node* first, g_node* second);
    // The result comes back through the reference and the `long` reports on the call. Without a
    // bridge nothing writes to `alignment`, so it keeps whatever the caller put there.
    static long get_alignment(ZELIKRTAdvanced* solver, d_node* d, SOLVER_alignment& alignment);
    static long get_half_space(ZELIKRTAdvanced* solver, d_node* d, g_node* g, SOLVER_half_space& half_space);
    // Both collections have the same type, so the compiler can't catch a swap: geometry goes
    // first, constraints second.
    static long get_connex_component(ZELIKRTAdvanced* solver, int n, g_node** nodes, ZELRawCollPV& geometry,
                                     ZELRawCollPV& constraints);
    // Each array has its own count, because distances and radii are different node types. Two
    // distances and one radius, for instance, need `d_count` 2 and `r_count` 1. The variable
    // answered can be read with `value` and removed with `erase`.
    static v_node* add_distance_equality(ZELIKRTAdvanced* solver, void* item, int d_count, d_node** distances,
                                         int r_count, r_node** radii);
    static double value(ZELIKRTAdvanced* solver, v_node* v);
    static void* application_pointer(ZELIKRTAdvanced* solver, g_node* g);
    // Takes an entity and no solver, unlike its counterpart `application_pointer`, which takes a
    // solver and a `g_node`.
    static void set_application_pointer(ZELIKRTEntity* entity, void* item);
    static long preevaluate(ZELIKRTAdvanced* solver);

protected:
    // The underscore is necessary: a class can't hold a static and a virtual member with the same
    // name and parameters. The external library is compiled against this list, so adding,
    // removing, reordering or retyping a virtual changes the table of functions that both sides
    // rely on, and both must then be rebuilt together.
    virtual ZELIKRTAdvanced* _Create(ZELSoftwareConfiguration* configuration, double res_linear,
                                     double res_size, void* application) = 0;
    virtual void _Delete(ZELIKRTAdvanced* solver) = 0;
    // Leaves `_Env` non-zero to serve the models that wait for activation.
    virtual void _CheckEnv() = 0;
    // Leaves `_Env` zero to serve the models that may be deactivated.
    virtual void _CheckNoEnv() = 0;
    virtual void _SetStreamTool(ZELIKRTAdvanced* solver, void* tool) = 0;
    virtual void _SetOption(ZELIKRTAdvanced* solver, RKN_option option) = 0;
    virtual void _ForceKRTModificationToLatestLevel(ZELSoftwareConfiguration* configuration) = 0;
    virtual g_node* _add_g(ZELIKRTAdvanced* solver, void* item) = 0;
    virtual r_node* _add_r(ZELIKRTAdvanced* solver, void* item, g_node* g) = 0;
    // A derived class must override all three forms, or it stays abstract and can't be created.
    virtual d_node* _add_d(ZELIKRTAdvanced* solver, void* item, g_node* first, g_node* second, g_node* third,
                           g_node* fourth) = 0;
    virtual d_node* _add_d(ZELIKRTAdvanced* solver, void* item, g_node* first, g_node* second,
                           g_node* third) = 0;
    virtual d_node* _add_d(ZELIKRTAdvanced* solver, void* item, g_node* first, g_node* second) = 0;
    virtual void _fix(ZELIKRTAdvanced* solver, g_node* g) = 0;
    virtual int _move_to_set(ZELIKRTAdvanced* solver, g_node* g, g_node* set) = 0;
    virtual void _erase(ZELIKRTAdvanced* solver, v_node* v) = 0;
    virtual void _erase(ZELIKRTAdvanced* solver, r_node* r) = 0;
    virtual void _erase(ZELIKRTAdvanced* solver, d_node* d) = 0;
    virtual void _erase(ZELIKRTAdvanced* solver, g_node* g) = 0;
    virtual d_node_status _status(ZELIKRTAdvanced* solver, r_node* r) = 0;
    virtual d_node_status _status(ZELIKRTAdvanced* solver, d_node* d) = 0;
    virtual g_node_status _status(ZELIKRTAdvanced* solver, g_node* g) = 0;
    virtual int _underdefined_status(ZELIKRTAdvanced* solver, g_node* g) = 0;
    virtual int _transform(ZELIKRTAdvanced* solver, g_node* g, double (*const matrix)[3],
                           double* radius_change, double* minor_radius_change, double* scale) = 0;
    virtual void _help_point(ZELIKRTAdvanced* solver, g_node* g, d_node* d, double* point) = 0;
    virtual double _help_parameter(ZELIKRTAdvanced* solver, g_node* g, d_node* d) = 0;
    virtual RKN_evaluation_type _evaluate(ZELIKRTAdvanced* solver, int n, g_node** nodes,
                                          RKN_solving_mode mode) = 0;
    virtual RKN_evaluation_type _re_evaluate(ZELIKRTAdvanced* solver, int n, g_node** nodes, int statuses,
                                             RKN_solving_mode mode) = 0;
    virtual RKN_m_and_e_outcome _move_and_evaluate(ZELIKRTAdvanced* solver, int n, g_node** nodes,
                                                   double (**matrices)[3], double* first_values,
                                                   double* second_values, RKN_solving_mode mode) = 0;
    virtual void _reset(ZELIKRTAdvanced* solver, int forget_changes) = 0;
    virtual RKN_chirality_status _change_chirality(ZELIKRTAdvanced* solver, d_node* d, g_node* first,
                                                   g_node* second) = 0;
    virtual void _undo_evaluation(ZELIKRTAdvanced* solver, RKN_undo_mode mode) = 0;
    virtual RKN_evaluation_type _dynamic_evaluate(ZELIKRTAdvanced* solver, int n, g_node** nodes,
                                                  double (**matrices)[3], double* values,
                                                  RKN_dragging_transformation* kinds,
                                                  RKN_dragging_result* result, RKN_dragging_option option,
                                                  RKN_solving_mode mode) = 0;
    virtual RKN_autodim_status _autodimension(ZELIKRTAdvanced* solver) = 0;
    virtual void _add_autodimension_mask(ZELIKRTAdvanced* solver, RKN_autodim_g_type first_type,
                                         RKN_autodim_g_type second_type, RKN_autodim_d_type type,
                                         RKN_autodim_mask_option option, int n, g_node** first,
                                         g_node** second, double* direction, g_node* line) = 0;
    virtual int _deduce_constraints(ZELIKRTAdvanced* solver, double linear, double angular, RKN_d_type type,
                                    g_node* first, g_node* second, g_node* third) = 0;
    virtual int _deduce_constraints(ZELIKRTAdvanced* solver, double linear, double angular, RKN_d_type type,
                                    g_node* first, g_node* second) = 0;
    virtual long _get_alignment(ZELIKRTAdvanced* solver, d_node* d, SOLVER_alignment& alignment) = 0;
    virtual long _get_half_space(ZELIKRTAdvanced* solver, d_node* d, g_node* g,
                                 SOLVER_half_space& half_space) = 0;
    virtual long _get_connex_component(ZELIKRTAdvanced* solver, int n, g_node** nodes, ZELRawCollPV& geometry,
                                       ZELRawCollPV& constraints) = 0;
    virtual v_node* _add_distance_equality(ZELIKRTAdvanced* solver, void* item, int d_count,
                                           d_node** distances, int r_count, r_node** radii) = 0;
    virtual double _value(ZELIKRTAdvanced* solver, v_node* v) = 0;
    virtual void* _application_pointer(ZELIKRTAdvanced* solver, g_node* g) = 0;
    virtual void _set_application_pointer(ZELIKRTEntity* entity, void* item) = 0;
    virtual long _preevaluate(ZELIKRTAdvanced* solver) = 0;

    // Null until the external library's start function has stored its object. It is protected, so
    // the assignment has to come from code with a derived class's access.
    static ZELDimensionSystemKRTPlug* _pBridge;
    static unsigned char _Once;    // the library has been looked for
    // The checks return nothing, so this byte carries their answer, with opposite meanings: a 1
    // left by `_CheckEnv` means serve, while a 1 left by `_CheckNoEnv` means do not. Read it
    // straight after the check that wrote it.
    static unsigned char _Env;     // the verdict of the two checks
    static unsigned char _EnvOnce; // set by the bridge when it need not be asked again
};
