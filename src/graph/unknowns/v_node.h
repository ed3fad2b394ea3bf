// A variable: a scalar unknown that is free, or is the value of a dimension. In the graph it is a geometry
// node with one freedom, whose record keeps a value for each position mode as a point keeps a position.
#pragma once

#include <array>

#include "geometry/internal_geometry.h"
#include "graph/g_node.h"
#include "graph/unknowns/equation_term.h"

namespace rkn {

class interpolation_condition;
class profile_constraint;

class vnode_record final : public internal_geometry {
public:
    // The host is asked about, and told of, a `host_owned` variable only.
    explicit vnode_record(void* application_pointer = nullptr, bool host_owned = false)
        : internal_geometry(geometry_kind::scalar_unknown, application_pointer, !host_owned) {}

    double value(coords where = coords::current) const;
    double value_in(position_mode mode) const;
    // Stores an offset from the base value. With `track`, a drag's change is added to its running account.
    void set_value(double x, bool track = false);
    // Sets the base value, unless the host gives one.
    void load(std::optional<double> given);
    void ask_angle_value();

    // ---- The offsets, kept in step with the records of the geometry

    void clear_offsets() { offsets_ = {}; }
    void negate_offset();
    void swap_offsets();
    void reset_offset(bool force);
    void settle_offsets(bool keep_solved);
    void clear_accounts() { account_.reset(), settled_account_.reset(); }
    double offset(record_slot slot) const { return offsets_[record_index(slot)]; }
    void set_offset(record_slot slot, double value) { offsets_[record_index(slot)] = value; }

    double scalar_value() const override { return value(); }
    bool same_size_in_records() const override;
    pose transformed_value(record_slot slot) const override;
    void fetch_value() override;

    double base_value = 0.0;
    bool application_valued = false; // the host gives the start value
    bool angular = false;
    bool angle_given = false; // the host gave the angle, which may count whole turns
    bool negative = false;    // the variable is minus its distance

private:
    double& mode_offset() { return offsets_[record_index(current_position_mode())]; }
    double& previous_offset() { return offsets_[record_index(record_slot::previous)]; }

    std::array<double, record_slot_count> offsets_{};
    std::optional<double> account_;
    std::optional<double> settled_account_;
};

class v_node : public g_node {
public:
    static constexpr node_class class_tag = node_class::variable;

    // A free variable. An owner that sets the value itself does not `load` it.
    v_node(node_list& list, std::unique_ptr<vnode_record> record, bool load = true);
    // The variable of a dimension or radius that has none.
    v_node(node_list& list, std::unique_ptr<vnode_record> record, d_node_base& dimension);
    ~v_node() override { --live_count_; }

    vnode_record& record() const { return static_cast<vnode_record&>(geometry()); }

    // ---- Its dimension

    d_node_base* dimension() const { return link ? &link->holder() : nullptr; }
    // The variables that live, in all models. Only a variable ties a constraint to itself (`tie_to`), and
    // the tie lives no longer than the variable: while none lives, every constraint's `variable_link` is
    // null. Kept by the constructor and the destructor, so never stale.
    static int live_count() { return live_count_; }

    // Tied to a dimension between two nodes that measures a length across, and so has a sign of its own.
    bool is_distance_like() const;
    void tie_to(d_node_base& dimension);
    // The variable becomes free.
    void drop_link();
    // The dimension is being erased, and takes the variable with it unless that is a spline's.
    void release_link();

    // ---- Value

    double value() const { return record().value(); }
    // As its dimension has it.
    double signed_value() const;
    // The dimension follows.
    void set_value(double x, bool track = false, bool final = false);
    // Reads the start value from the host or measures it.
    virtual void load();
    // The present value becomes the base value.
    void commit_value();
    // Works out `is_length` from the equations, for a variable that is not tied.
    void update_length_flag();
    void set_change_state(change_longevity state);

    // ---- Its equations

    bool in_inequality() const;
    // Is in an inequality and one other relation, which can be solved for it.
    bool has_inequality_and_one_relation() const;
    // Flags the equations and dimensions that shared variables connect with this one.
    void flood_from_inequality();

    void unlink() override;
    void notify_erased() override;
    bool has_orientation() const override;
    freedom_split freedoms() const override { return {freedom_count, 0}; }
    int order_against(const g_node& other) const override;
    void plan_walk(walk_plan& plan) override;
    void count_statistics() override;
    void reset_solving_state() override;

    void notify_status_change(bool against_previous) override;
    void set_not_changed(bool move_back) override;
    void mark_resolved(subproblem& solver, node_list& unknown) override;
    node_status classify_not_consistent(node_status code) override;
    void spread_status(node_status code) override;
    void classify_definedness(bool widen) override;
    bool unchanged_between_modes() override { return record().same_size_in_records(); }

    void reset_mode_word_and_geometry(bool keep_first) override;
    void compose_transform(const transform&, bool) override {}
    void refresh_mode_transform(bool keep) override;
    void reset_geometry_transforms() override;
    void free_geometry_side_buffers() override { record().clear_accounts(); }
    void invert_mode_transform() override { record().negate_offset(); }
    void swap_inverted_transforms() override { record().swap_offsets(); }
    bool mode_transform_negligible() const override;
    bool jig(iteration_limit& counter, double size) override;
    void add_to_box(box& bounds, bool apply) const override;
    void refresh_geometry(bool flag, bool, bool) override { record().set_state_flag(flag); }
    void propagate_geometry(bool with_offsets) override;
    void fetch_geometry() override { record().fetch_value(); }
    void report_positions() override;
    void set_drag_level(int new_level, g_node* origin) override;

    solve_code solvability(g_node** representative = nullptr, edge_stack* edges = nullptr,
                           bool may_split_centre = true) override;
    resolution_level update_solvability(g_node** representative, bool grade, bool may_relax) override;
    bool resolve(node_list& resolved, node_list& unknown, constraint_ring& internal) override;
    bool apply_solution(const solve_request& request) override;
    void demote_resolved() override;
    void detach_constraints() override;
    void attach_constraints() override;
    void add_step(std::span<const double> increments) override;
    // Takes the value that its dimension measures.
    void initial_value() override;

    std::unique_ptr<equation_term> link;          // in its own ring of terms
    interpolation_condition* condition = nullptr; // of a spline, whose value it is
    profile_constraint* owner_object = nullptr;   // whose value it is
    bool is_length = false;

private:
    static inline int live_count_ = 0;

    void store_again() { set_value(value(), false, true); }
    double as_dimension_reads(double x) const;
    void report_status(g_node_status from, g_node_status to) const;
    d_node* sole_distance() const;
};

// The value of a spline's interpolation condition, as the host's variable for it.
class v_node_linked final : public v_node {
public:
    static constexpr node_class class_tag = node_class::linked_variable;

    v_node_linked(node_list& list, std::unique_ptr<vnode_record> record, interpolation_condition& source);

    void load() override;
    void add_step(std::span<const double> increments) override;

    interpolation_condition& source;
};

} // namespace rkn
