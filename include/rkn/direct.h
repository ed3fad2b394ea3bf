// The direct interface: a second entry to a model, for one outside user that manages geometry of its own
// through an extension object (<rkn/extension.h>). `ZELDimensionSystemKRT::get_direct_interface` hands it
// out; the model owns it and frees it with itself.
//
// No operation writes a journal line. Each makes its model current for the length of the call, so the
// operations may be called from inside a callback of the same model; they must not run concurrently with
// any other call. Nodes are the handles of <rkn/handles.h>; an item is the user's own pointer for a node,
// which the extension is then asked about in place of the host's callbacks.
//
// Unless said otherwise an operation answers a status: 0 for success, 2 for failure, and a null node is a
// failure that changes nothing. Points and vectors are two doubles, x then y. The order of the operations is
// part of the calling interface.
#pragma once

#include <rkn/enums.h>
#include <rkn/extension.h>
#include <rkn/handles.h>

namespace rkn {

// One curve of a profile chain, from its start point to its end point.
struct RKN_profile_entry {
    unsigned char reversed; // the chain runs through the curve from end to start
    g_node* start;          // null for a closed curve
    g_node* curve;
    g_node* end;
    void* item; // the extension's item for the entry
};

class direct_interface_base {
public:
    // Frees the object when bit 0 of `flags` is set; the model then hands out a new one when asked.
    virtual direct_interface_base* destroy(unsigned flags) = 0;

    // ---- Setting up ----

    // Installs the extension, or removes it for null. The previous one is not released.
    virtual unsigned set_extension(extension* object) = 0;
    // Always 0.
    virtual unsigned get_resolutions(double* linear, double* angular) = 0;
    // 1 when the model writes no journal; the output is then left alone.
    virtual unsigned get_journal_registry(void** registry) = 0;

    // ---- Building: the item becomes the node's extension item; each answers 0 ----

    // A constraint of the extension's own, without ends, in the first partition.
    virtual unsigned add_extension_d(void* item, d_node** d) = 0;
    virtual unsigned add_d4(void* item, g_node* g1, g_node* g2, g_node* g3, g_node* g4, d_node** d) = 0;
    virtual unsigned add_d3(void* item, g_node* g1, g_node* g2, g_node* g3, d_node** d) = 0;
    virtual unsigned add_d(void* item, g_node* g1, g_node* g2, d_node** d) = 0;
    // The length of a chain of curves, or the area that it encloses; `set_profile_chain` gives the chain.
    virtual unsigned add_profile_length_d(void* item, d_node** d) = 0;
    virtual unsigned add_profile_area_d(void* item, d_node** d) = 0;
    // The host's `dimension_value` for an item.
    virtual unsigned enquire_item_value(void* item, double* value) = 0;
    // The host's `dimension_value` for the answer that the extension gave for one of its constraints.
    virtual unsigned enquire_extension_d_value(d_node* d, double* value) = 0;
    // Nothing changes when the chain is the one stored.
    virtual unsigned set_profile_chain(d_node* profile, bool closed, bool positive, bool alternative_mode,
                                       int count, const RKN_profile_entry* entries) = 0;
    // `g` may also be a variable (`v_node*` passed as `g_node*`).
    virtual unsigned erase_g(g_node* g) = 0;
    virtual unsigned erase_e(e_node* e) = 0;
    virtual unsigned erase_d(d_node* d) = 0;
    virtual unsigned add_e(void* item, e_node** e) = 0;
    virtual unsigned add_g_to_e(e_node* e, g_node* g) = 0;
    // Takes a constraint out of the model, without erasing it, and puts it back.
    virtual unsigned deactivate_d(d_node* d) = 0;
    virtual unsigned activate_d(d_node* d) = 0;
    virtual unsigned activate_all_d() = 0;
    virtual unsigned add_g(void* item, g_node** g) = 0;
    // Tells the host's `erased_node` that the geometry goes, with `value` as its item.
    virtual unsigned notify_g_erased(g_node* g, void* value) = 0;
    virtual unsigned change_g_pointer(g_node* g, void* item) = 0;
    // Gives a geometry a new extension item; null makes it the host's again.
    virtual unsigned set_g_extension_item(g_node* g, void* item) = 0;

    // ---- Moving geometry without an evaluation ----
    // A fixed geometry, or one in a set, stays where it is unless `use_snapshot`; with it the geometry must
    // have a snapshot record, which keeps its place before the move.

    virtual unsigned move_point(g_node* g, const double point[2], bool use_snapshot) = 0;
    virtual unsigned move_line(g_node* g, const double point[2], const double direction[2],
                               bool use_snapshot) = 0;
    virtual unsigned move_circle(g_node* g, const double centre[2], double radius, bool use_snapshot) = 0;
    virtual unsigned move_ellipse(g_node* g, const double centre[2], const double direction[2], double major,
                                  double minor, bool use_snapshot) = 0;
    // Reads a parametric curve again, or moves an offset curve to the distance it should have.
    virtual unsigned move_curve(g_node* g, bool use_snapshot) = 0;
    virtual unsigned restore_g_snapshot(g_node* g) = 0;

    // ---- Evaluation phases and passes ----

    // `status` receives 0 when the phase could start afresh, 2 when the partitions keep their state.
    virtual unsigned begin_direct_evaluation(unsigned kind, unsigned* status) = 0;
    virtual unsigned end_direct_evaluation(bool unused) = 0;
    virtual unsigned evaluate_nodes_suspended_2() = 0;
    virtual unsigned evaluate_nodes_suspended_1() = 0;
    // Every spline reports its pending changes to its owner.
    virtual unsigned notify_spline_updates() = 0;
    virtual unsigned prepare_constraint_statuses(unsigned code) = 0;
    // Starts keeping snapshot records of the geometry; `fresh` drops those kept so far.
    virtual unsigned track_snapshots(bool fresh) = 0;
    // Where geometry is to go in the next dragging evaluation: for each node a motion (a matrix as the
    // `transform` callback takes it, or null), new values and a dragging code. The batch stays until the
    // next of these four replaces it. With `mode` RKN_DRAG_SPECIFIC a dragging evaluation reports as moved
    // the geometry that is away from its very target; otherwise only what it left unsolved.
    virtual unsigned save_drag_targets_coded(int n, g_node** nodes, double (**matrices)[3], double* values,
                                             RKN_dragging_transformation* codes, unsigned mode, int last) = 0;
    virtual unsigned save_drag_targets(int n, g_node** nodes, double (**matrices)[3], double* first_values,
                                       double* second_values, unsigned mode, int last) = 0;
    virtual unsigned save_drag_targets_radii(int n, g_node** nodes, double (**matrices)[3], double* values,
                                             unsigned mode, int last) = 0;
    // One motion for all nodes.
    virtual unsigned save_drag_targets_common(int n, g_node** nodes, double (*matrix)[3], double* values,
                                              unsigned mode, int last) = 0;
    // Always 0.
    virtual unsigned update_sign_codes() = 0;
    // Always 0.
    virtual unsigned update_circle_inversions() = 0;
    virtual unsigned switch_snapshot_frames_by_flag(bool refresh_patterns) = 0;
    virtual unsigned switch_snapshot_frames(unsigned frame, bool refresh_patterns) = 0;
    virtual unsigned reset_evaluated_partitions() = 0;
    virtual unsigned save_parametric_snapshots() = 0;
    virtual unsigned restore_parametric_snapshots() = 0;
    // Makes the solved positions the geometry's own; with `extension_only`, of the extension's items only.
    virtual unsigned commit_positions(bool extension_only) = 0;
    virtual unsigned discard_positions() = 0;
    virtual unsigned clear_statuses() = 0;
    virtual unsigned prepare_derived_nodes() = 0;

    // ---- Evaluating ----
    // The geometry to drag, and where, comes from the last saved drag targets. The host learns nothing:
    // the user publishes with the passes below.

    // Always 0; `result` receives the evaluation type. The solved positions stay in the engine until
    // `commit_positions` makes them the geometry's own. Outside a snapshot phase (`track_snapshots`), the
    // next evaluation takes the geometry's own values to hold the last solution, even with nothing changed,
    // and geometry that is not fully defined moves, unless they do: commit the positions first, or take the
    // transforms that `notify_statuses_b` tells and read the geometry again (`evaluate_nodes_suspended_1`).
    // Each evaluation solves once. With `saved_state` (and `in_saved_state` below) that is a pass from
    // slightly displaced positions beside the solution, which stays, and no status is stored; run after the
    // real pass, it lets `compute_statuses` tell well from under defined geometry by comparing the two.
    virtual unsigned re_evaluate_direct(int n, g_node** nodes, RKN_solving_mode mode, bool saved_state,
                                        bool finish, RKN_evaluation_type* result, bool skip_saved) = 0;
    // Always 0; `moved` (may be null) receives whether any dragged geometry ended elsewhere than asked, or a
    // status changed when the solution was checked.
    virtual unsigned dynamic_evaluate_direct(RKN_solving_mode mode, RKN_evaluation_type* result,
                                             unsigned* moved, bool no_apply) = 0;
    // Always 0; `result` receives 0, or 3 when no drag targets were saved.
    virtual unsigned move_evaluate_direct(RKN_solving_mode mode, bool in_saved_state, unsigned* result,
                                          bool skip_saved) = 0;
    // `all_hold` receives 1 when every constraint holds, without changing anything.
    virtual unsigned check_all_satisfied(unsigned char* all_hold, unsigned mode) = 0;
    // Always 0.
    virtual unsigned check_all_partitions(unsigned unused) = 0;
    virtual unsigned activate_solved_only() = 0;
    virtual unsigned restore_pending_node_states() = 0;
    virtual unsigned rebase_snapshots(bool first, bool second) = 0;
    virtual unsigned rebase_dimension_records(bool first, bool second) = 0;
    virtual unsigned publish_statuses() = 0;
    virtual unsigned compute_statuses() = 0;
    // Constraints that no longer hold become not consistent.
    virtual unsigned recheck_constraint_statuses() = 0;
    virtual unsigned notify_statuses_a() = 0;
    virtual unsigned notify_statuses_b() = 0;
    virtual unsigned refresh_curves_a() = 0;
    virtual unsigned refresh_curves_b() = 0;
    // Moves listed geometry rigidly and changes radii. Any array but the first may be null; a radius of
    // minus the linear resolution or less keeps the radius.
    virtual unsigned apply_transforms(int n, g_node** nodes, double (**matrices)[3], double* radii,
                                      double* minor_radii) = 0;
    // `unchanged` receives 1 when none of the changes would move its geometry.
    virtual unsigned transforms_keep_geometry(int n, g_node** nodes, double (**matrices)[3], double* radii,
                                              double* minor_radii, bool unused, unsigned* unchanged) = 0;
    // Always 0.
    virtual unsigned any_partition_pending(unsigned kind, bool* pending) = 0;
    // Always 0; the host is not told.
    virtual unsigned undo_evaluation_direct(RKN_undo_mode mode) = 0;
    // Always 0.
    virtual unsigned finish_statuses(bool refresh) = 0;
    // Always 0.
    virtual unsigned switch_transform_records(unsigned kind) = 0;
    // 0, or 1 for a null or parameter-like node.
    virtual unsigned get_g_flag(g_node* g, bool* flag) = 0;
    virtual unsigned set_g_flag(g_node* g, bool value, bool clear_constraints) = 0;
    virtual unsigned spread_cleared_state_flags() = 0;
    // 0 to 5.
    virtual unsigned get_position_mode() = 0;
    // 5 changes nothing.
    virtual void set_position_mode(unsigned code) = 0;
    virtual RKN_evaluation_type last_evaluation_type() = 0;
    virtual void set_last_evaluation_type(RKN_evaluation_type type) = 0;
    // These two act on the model of the call in progress: call them from a callback only.
    virtual unsigned char get_suppress_inverted_notice() = 0;
    virtual void set_suppress_inverted_notice(unsigned char suppress) = 0;
    virtual unsigned char get_g_snapshot_tracked(g_node* g) = 0;
    virtual void set_g_snapshot_tracked(g_node* g, unsigned char tracked) = 0;
    virtual unsigned save_node_states() = 0;
    virtual unsigned restore_node_states() = 0;
    // Asks a dimension, or its end at a circle `g1`, or a pair `g1`, `g2` of an equal distance, to change
    // sides at the next evaluation; 2 when nothing would change. Within a phase (`begin_direct_evaluation`)
    // the request is kept, and each evaluation of the phase turns the sides that it takes: for sides read
    // in the saved state (`skip_saved` clear, the host's dimensions) that keeps the dimension turned. Sides
    // read where the geometry is now were turned already, and turn back, unless the geometry is the
    // extension's, flagged (`set_g_flag`), away from its snapshot, and `evaluation_state` answers 2 or more.
    virtual unsigned change_chirality_direct(d_node* d, g_node* g1, g_node* g2) = 0;
    virtual unsigned refresh_d_value(d_node* d, bool with_orientations) = 0;
    virtual unsigned refresh_all_d_values() = 0;
    virtual unsigned refresh_d(d_node* d) = 0;
    // The value of a dimension item as a host item; always 0.
    virtual unsigned enquire_dimension_value(void* item, double* value) = 0;
    virtual unsigned mark_new_failures() = 0;
    virtual unsigned walk_g_parameters(g_node* g, unsigned char a, unsigned char b) = 0;
    virtual unsigned walk_all_parameters(unsigned char a, unsigned char b) = 0;
    virtual void refresh_g(g_node* g) = 0;
    // Always 0.
    virtual unsigned refresh_g_geometry(g_node* g, unsigned how) = 0;
    // Always 0.
    virtual unsigned reset_g_status(g_node* g, bool fixed) = 0;
    // Always 0.
    virtual unsigned fix_p_direct(p_node* p, bool fix) = 0;
    virtual unsigned wrap_help_parameter(d_node* d, bool first) = 0;
    virtual unsigned wrap_help_parameter_at(d_node* d, g_node* g) = 0;
    virtual unsigned share_help_positions(d_node* d) = 0;

    // ---- Asking: these answer values, not statuses ----

    virtual unsigned d_type(d_node* d) = 0;
    virtual unsigned d_status(d_node* d) = 0;
    virtual d_node_status measured_node_status(d_node* d) = 0;
    virtual bool has_companion_node(d_node* d) = 0;
    // Of any node handle; 15 (unknown) for null.
    virtual unsigned internal_status(const void* node) = 0;
    virtual bool is_solved(const void* node) = 0;
    virtual bool check_d_satisfied(d_node* d) = 0;
    virtual double enquire_help_parameter_direct(g_node* g, d_node* d) = 0;
    virtual void* extension_item(g_node* g) = 0;
    virtual void* extension_d_item(d_node* d) = 0;
    virtual unsigned g_kind(g_node* g) = 0;
    virtual unsigned public_status(g_node* g) = 0;
    virtual unsigned internal_status_2(const void* node) = 0;
    virtual bool is_determined(g_node* g) = 0;
    // True when the parameter node's fixed word is 0.
    virtual bool p_not_fixed(p_node* p) = 0;
    virtual bool is_fixed(g_node* g) = 0;
    virtual bool in_set(g_node* g) = 0;
    virtual bool is_held(g_node* g) = 0;
    // Count and fill, as `get_d_of_g` of the facade.
    virtual int get_d_of_g_direct(g_node* g, int size, d_node** nodes) = 0;
    virtual int get_g_of_d_direct(d_node* d, int size, g_node** nodes) = 0;
    virtual int get_v_of_d_direct(d_node* d, v_node** node) = 0;
    // With `component`, whether the geometry's connected component holds an end of the constraint.
    virtual bool d_involves_g(d_node* d, g_node* g, bool component) = 0;
    virtual p_node* find_p_node(d_node* d, g_node* g) = 0;
    virtual p_node* parameter_node_direct(g_node* g, d_node* d, void* item) = 0;
    virtual bool enquire_help_parameter(g_node* g, d_node* d, double* parameter) = 0;
    virtual bool enquire_dimension_pair(g_node* g, d_node* d, double* pair) = 0;
    virtual bool enquire_help_point(g_node* g, d_node* d, double* point) = 0;
    // 2 for a null node or one that is not a curve, or when an end's extension changed.
    virtual unsigned update_curve_extensions(g_node* g) = 0;
    virtual bool enquire_curve_derivatives_at(g_node* g, double t, int unused_1, int unused_2, double* point,
                                              double* first, double* second) = 0;
    virtual bool enquire_extension_types(unsigned* type, unsigned* start_type, unsigned* end_type, g_node* g,
                                         int end) = 0;
    virtual void enquire_extension_values(double* start, double* end, g_node* g, int which) = 0;

    // ---- Solved values, read from the engine without a callback ----
    // For a null node an output is left as it is; a direction reads (1, 0).

    virtual void enquire_point_point(double* point, g_node* g) = 0;
    virtual void enquire_line_point(double* point, g_node* g) = 0;
    virtual void enquire_line_direction(double* direction, g_node* g) = 0;
    virtual void enquire_circle_center(double* centre, g_node* g) = 0;
    virtual double enquire_circle_radius(g_node* g) = 0;
    virtual void enquire_ellipse_center(double* centre, g_node* g) = 0;
    virtual void enquire_ellipse_direction(double* direction, g_node* g) = 0;
    virtual double enquire_ellipse_major_radius(g_node* g) = 0;
    virtual double enquire_ellipse_minor_radius(g_node* g) = 0;
    virtual bool enquire_parameter_limits(double* upper, double* lower, g_node* g) = 0;
    virtual bool enquire_parameter_resolution(g_node* g, double* resolution) = 0;
    virtual bool is_closed_curve(g_node* g) = 0;
    virtual bool is_dependent_curve(g_node* g) = 0;
    virtual double enquire_parametric_period(g_node* g) = 0;
    virtual void enquire_curve_direction(double* direction, g_node* g) = 0;
    // Any output may be null.
    virtual void enquire_derivatives_at(double* point, double* first, double* second, g_node* g,
                                        double t) = 0;
    virtual void enquire_tangent_at(double* tangent, g_node* g, double t) = 0;
    virtual unsigned enquire_discontinuity_count(g_node* g) = 0;
    virtual void enquire_discontinuity(double* parameter, double* point, double* first, double* second,
                                       g_node* g, int index, RKN_discontinuity_side side) = 0;
    // The motion of the geometry in the present position mode; `record` receives a spline's curve record.
    virtual void enquire_mode_transform(g_node* g, void** record, unsigned char* periodic,
                                        double (*matrix)[3]) = 0;
    virtual double enquire_offset_distance(g_node* g) = 0;
    virtual g_node* offset_root_node(g_node* g) = 0;
    virtual void enquire_transform_direct(double (*matrix)[3], g_node* g) = 0;
    // Forgets every evaluation and splits the model into partitions again.
    virtual void reset_partitions() = 0;

    // Always 0; they do nothing.
    virtual unsigned reserved_1() = 0;
    virtual unsigned reserved_2() = 0;
    virtual unsigned reserved_3() = 0;
    virtual unsigned reserved_4() = 0;

    // ---- Diagnostics ----

    // Writes the whole model as text, with the extension's sections when `with_extension`; 0 on success,
    // 1 on failure.
    virtual unsigned debug_xmit_direct(const char* file_name, unsigned samples, bool ask_host,
                                       bool with_extension) = 0;
    // The number that the dump being written gave an item, 0 when none; for the extension's callbacks.
    virtual unsigned transmit_number(void* item) = 0;
    // That number minus 1.
    virtual unsigned transmit_index(void* item) = 0;
    // 2 when the item has no number yet.
    virtual unsigned set_transmit_number(void* item, unsigned number) = 0;
    // Always 0; `requested` receives whether the host asked to stop, and `reset` forgets an earlier answer.
    virtual unsigned abort_requested_direct(bool reset, bool* requested) = 0;
    // Always 0; they do nothing.
    virtual unsigned no_op_1(void* unused_1, void* unused_2) = 0;
    virtual unsigned no_op_2() = 0;
    virtual unsigned no_op_3() = 0;
    // Act on the model of the call in progress: call them from a callback only.
    virtual void reset_statistics() = 0;
    virtual void freeze_statistics() = 0;

protected:
    ~direct_interface_base() = default;
};

} // namespace rkn
