// What constraints, radius dimensions and equations have in common: each removes freedoms from the nodes it
// touches, has a status for the host, and may be tied to a variable.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "foundation/counted_flag.h"
#include "graph/constraints/d_status.h"
#include "graph/constraints/d_type.h"
#include "graph/node_list.h"
#include "graph/resolution_codes.h"

namespace rkn {

class dimension_data;
class subproblem;
class traversal_mark;
class v_node;
class walk_plan;
struct constraint_entry;

enum class check_pass {
    analysis,
    first,
    second,
    shared_value_only, // a shared value is never replaced by the constraint's own
    rounding_only,     // an angular equation must hold to rounding error
};

// Which places of a constraint's ends a check reads.
enum class check_ends {
    // Where the ends stand. Where a re-evaluation left a recorded end behind the proxy that was solved in
    // its place, the recorded end too.
    current,
    // The ends given at construction, not the proxies that took their place.
    recorded,
    // Where the ends stand, and where proxies or other internal copies left recorded ends behind, those
    // too, in any evaluation.
    current_and_left_behind,
    // Where the solve put them, in a re-evaluation too: during a pass no node has yet followed the proxy
    // that was solved in its place.
    solved,
};

struct check_options {
    check_pass pass = check_pass::analysis;
    bool warn = false; // a failure writes a line to the warning stream
    check_ends ends = check_ends::current;
};

struct measure_options {
    bool use_hint = false;       // of several possible measurements, take the one nearest the target
    bool signed_by_side = false; // negative when the geometry has changed sides
    bool use_recorded_ends = false;
};

// Moves on whenever a constraint, radius or equation is given other dimension data (`set_dimension_data`).
// A record of which data belongs to which constraint is stale once it has moved.
inline std::uint64_t dimension_data_epoch = 0;

// How many constraints, radius nodes and equations of a type live, in all models. Kept by their constructor,
// their destructor and `d_node_base::change_type`, the one way a type changes, so it is never stale: a walk
// that looks for one type among many constraints need not walk while none of that type lives.
int live_of_type(d_type type);

// How many constraints, radius nodes and equations, in all models, an inequality bounds
// (`d_node_base::bounded_by_inequality`, which keeps it): while none, a count of freedoms need not read
// the flag.
inline int bounded_by_inequality_count = 0;

// How many constraints, radius nodes and equations, in all models, stand changed by the host: their
// `change_state` is not `unchanged`. Kept by the field itself, as `counted_flag` keeps its count, so never
// stale: while none, clearing the change states need not read any.
inline int changed_constraint_count = 0;

// A change state, which reads as its value.
using counted_change_state =
    counted_value<change_longevity, changed_constraint_count, change_longevity::unchanged>;

// How many constraints, radius nodes and equations, in all models, hold a place in a numeric sub-problem
// (`d_node_base::entry`). Kept by the field itself, so never stale: while none, none has a place to forget.
inline int placed_in_subproblem_count = 0;

// The place of a constraint in a sub-problem, which reads as the pointer.
using counted_entry = counted_value<constraint_entry*, placed_in_subproblem_count>;

// How many constraints, in all models, have an equivalent that answers for them. Kept by the field itself:
// while none, every constraint is the last of its own chain.
inline int constraints_with_equivalent_count = 0;

class d_node_base : public graph_element {
public:
    ~d_node_base() override;

    // ---- Kind

    virtual d_node* as_d_node() { return nullptr; }
    virtual r_node* as_r_node() { return nullptr; }
    virtual e_node* as_e_node() { return nullptr; }
    using graph_element::is;
    d_type type() const { return static_cast<d_type>(type_); }
    bool is(d_type type) const { return this->type() == type; }
    // A stand-in for a relation that holds elsewhere: walks pass through it to the other side.
    virtual bool walk_through() const { return false; }

    // ---- Lifecycle

    int get_number() const override { return number_; }
    // 1 when this node comes first in a sorted ring, -1 when the other does, else 0.
    virtual int compare(const d_node_base& /*other*/) const { return 0; }
    // Makes the node ready for a new evaluation. With `keep_help_positions` they are not read again.
    virtual void reset(bool keep_help_positions = false);
    // Reads the value from the host again; with `full`, the direction and pattern multiplier too.
    virtual void refresh(bool full = true);
    // Undoes what an analysis did to the node: forgets its decomposition and returns to its own ends.
    virtual void restore_ends() {}
    virtual void set_application_pointer(void* pointer);
    virtual void* application_pointer() const;
    // Tells the host that the node is going.
    virtual void notify_erased() = 0;
    // Enters the nodes that a component walk reaches through this one.
    virtual void plan_walk(walk_plan& plan) = 0;

    // ---- Status

    void save_status() override;
    void save_previous_status();
    void swap_saved_status();
    void swap_previous_status();
    // The worse of `status` and what the node, with any parts it was decomposed into, stands at.
    virtual d_status worse_status(d_status status);
    // Stores and returns `worse_status`.
    virtual d_status merge_status(d_status status);
    // Tells the host when the public status differs from the previous one, or else from the saved one.
    virtual void notify_status(bool against_previous);
    // What the host was last told, by the previous status or else by the saved one.
    d_status reported_status(bool previous) const {
        return previous ? previous_public_status : saved_public_status;
    }
    // Sets the public status, and with `tell_host` tells the host, which held the one it replaces.
    void replace_public_status(d_status status, bool tell_host);
    // Forgets a failure of the last solve. A constraint that the plan left pruned or redundant, and that the
    // publication then settled at a failure (`settle_from_plan`), takes the plan's status back: it was no
    // failure of its own, and the next solve of the same plan settles it again.
    void reset_public_status();
    // Lowers a pruned or redundant constraint to `status`, the status that it shares with the constraints or
    // the geometry that it repeats, and remembers the plan's status where the next solve would take the
    // lowered one for a failure.
    void settle_from_plan(node_status status);
    bool public_status_unset() const;
    // Records that the host changed the node, and reports its status as unknown.
    virtual void set_change_state(change_longevity state);
    // With `re_evaluation`, a change that lasts until the next full evaluation stays.
    void clear_change_state(bool re_evaluation);
    // Whether the public status can stand without solving again; `recheck` measures a solved node.
    virtual bool status_still_valid(bool recheck) = 0;

    // ---- Value

    // A constraint that was made to say the same, or null. Only a constraint between two nodes has one.
    d_node* equivalent() const { return has_equivalent_ ? equivalent_ : nullptr; }
    void set_equivalent(d_node* other) {
        equivalent_ = other;
        has_equivalent_ = other != nullptr;
    }

    // Null for equations and profile constraints.
    dimension_data* data() const { return data_.get(); }
    void set_dimension_data(std::unique_ptr<dimension_data> data);
    // Whether there is data with help positions. Most dimensions have none, and passes over every
    // constraint ask, so the answer lies on the line of the public statuses and spares a read of the data.
    bool has_help_positions() const { return has_help_positions_; }
    // The value asked for by the host or by the tied variable.
    virtual double current_value() { return 0.0; }
    // The value to solve for, signed by the side that is kept. Its kind is `measure_kind(type())`.
    virtual std::optional<double> target_value() { return current_value(); }
    // What the geometry measures now, as a tied variable would read it.
    virtual std::optional<double> measure() { return std::nullopt; }
    // What the geometry measures now, as the satisfaction test reads it.
    virtual std::optional<double> measured_value(measure_options = {}) { return std::nullopt; }
    // The error of a radius or an equation.
    virtual std::optional<double> value() { return std::nullopt; }
    virtual double residual() { return value().value_or(0.0); }
    // The value that the unknown at `term` must take when all else is known.
    virtual std::optional<double> solve_one_unknown(half_edge& term);
    // Takes a value from the tied variable. Unless `final`, the parameter nodes follow too.
    virtual void set_value(double value, bool final = false);
    virtual bool check_satisfied(check_options how = {}) = 0;
    // False for a length that the host prescribes: such a length stops a cluster from being scaled.
    virtual bool is_not_plain_length() { return false; }
    // Nothing that the solver may move can change the value.
    virtual bool value_fixed_by_ends() { return false; }

    // ---- Help positions

    virtual void set_position_state(bool state);
    virtual void reset_help_increments();

    // ---- Variable

    v_node* variable() const;
    // Forgets `link` if it is the tie to the variable, or a term.
    virtual bool release_variable_link(half_edge& link);
    // How well the unknown that gives the value was placed in the current mode.
    virtual mode_result variable_mode();

    // ---- Resolution. The list receives the nodes that have to be analysed again.

    // Takes the node out of the graph. Returns whether it was still there to take.
    virtual bool set_status_and_detach(node_status status) = 0;
    // The tied variable gives way to this node: it is detached and counts as resolved.
    virtual void retire_resolved() {}
    // Queues the nodes at the ends.
    virtual void notify_ends(node_list&) {}
    // The variable or shared unknown no longer counts this node.
    virtual void release_unknown() {}
    // A kind that overrides this holds an `unknown_owned_count`.
    virtual void attach_unknown() {}
    // Queues the variable or shared unknown.
    virtual void pass_to_unknown(node_list&) {}
    virtual void pass_if_unlinked(node_list&) {}
    virtual void set_status_and_release(node_status) {}
    // Detaches the node from, or queues, the end that is no member of the sub-problem.
    virtual void detach_outside(subproblem&) {}
    virtual void notify_outside(subproblem&, node_list&) {}
    // The node's place in the numeric sub-problem being solved, or null.
    virtual constraint_entry* solver_record() { return entry; }

protected:
    d_node_base(element_family family, element_ring& owner, d_type type);

    // The status words and data of a node that is about to be evaluated.
    void reset_status_words(bool keep_help_positions);
    // The same but for the flags of the data, which are left as they are.
    void reset_status_words_but_data();
    void change_type(d_type type);

    virtual void report_status(d_status from, d_status to) const;

public:
    // The words that few walks read lie before the data, on a line of their own; those that the walks over
    // every constraint read lie after it, on the line of the constraint's type and flags.
    counted_change_state change_state;

private:
    int number_ = 0;
    // Set by `settle_from_plan`: the plan's status, and the one that the publication settled it at. The
    // plan's status is unknown where nothing is to be taken back, and the settled one is read only while it
    // is known: a new plan or the start of a pass forgets the first, and leaves the second as it was. Bytes,
    // which fit beside the number.
    packed_status planned_status_;
    packed_status settled_status_;

public:
    half_edge* first_half_edge = nullptr; // null for equations and profile constraints
    half_edge* variable_link = nullptr;   // in the term ring of the tied variable
    counted_entry entry;
    // An inequality reaches it through shared variables.
    counted_flag<bounded_by_inequality_count> bounded_by_inequality;

private:
    // Of a constraint between two nodes: a constraint that was made to say the same. Few have one, and it
    // lies here rather than in `d_node`, where the line of the type and flags has no room for it.
    d_node* equivalent_ = nullptr;
    std::unique_ptr<dimension_data> data_;

public:
    // The reset before each solve clears the public status in the walk that derives the chirality, and the
    // publication compares it with the one reported in a walk that reads the data.
    d_status public_status = d_status::unknown;
    d_status previous_public_status = d_status::unknown;
    d_status saved_public_status = d_status::unknown;

private:
    // A `d_type` in a byte, so that the line holds the statuses as well.
    std::uint8_t type_;
    // A data makes its help positions when it is made, and the data changes only by `set_dimension_data`,
    // which sets this.
    bool has_help_positions_ = false;
    // Whether there is an equivalent, so that the many constraints without one answer from this line.
    counted_flag<constraints_with_equivalent_count> has_equivalent_;
};

} // namespace rkn
