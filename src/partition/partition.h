#pragma once

// A partition is a part of the model that no constraint links to the rest, and that is solved on its own. It
// owns its nodes, each of which sits in exactly one of its lists, and remembers how it was last evaluated.

#include "foundation/ordered_queue.h"
#include "foundation/pooled.h"
#include "foundation/ring.h"
#include "foundation/stack.h"
#include "foundation/transform.h"
#include "graph/direction_pair_table.h"
#include "graph/g_node.h"
#include "partition/analysis/ordering.h"
#include "partition/balance.h"
#include "partition/chirality.h"
#include "partition/constraint_walk.h"
#include "partition/counts.h"
#include "partition/evaluation_state.h"
#include "partition/identical_tracker.h"
#include "partition/plan_order_walk.h"
#include "partition/value_refresh.h"

#include <memory>
#include <span>
#include <vector>

namespace rkn {

class autodim_mask_tables;
class chirality_request;
class component_transform_record;
class partitioned_model;
struct copy_carried_off_a_member;
class proxy_model;
class subproblem;
class traversal_mark;
class value_stepping;

// A node that the host moves in a drag or a move, with what it asked for.
struct listed_node {
    g_node* node;
    move_kind kind;
    transform motion{};
    double value = 0; // a radius or an offset distance
};

// The solving mode and the nodes handed to the last evaluation.
struct evaluation_request {
    enum class match { same, other_mode, other_nodes };

    match compare(solving_mode other_mode, std::span<g_node* const> other_nodes) const;

    solving_mode mode = solving_mode::standard;
    std::vector<g_node*> nodes;
};

// The request that began the drag in progress. Any other request begins a new drag.
struct drag_request {
    struct entry {
        g_node* node;
        int number; // tells the node from a later one at the same address
        move_kind kind;
        bool operator==(const entry&) const = default;
    };
    bool operator==(const drag_request&) const = default;

    std::vector<entry> entries;
    int option = 0;
    solving_mode mode = solving_mode::standard;
    bool common_transform = true;
    bool dynamic = false;
    // A drag of the direct interface also asks for the same motions and values, number by number.
    std::vector<double> targets;
};

// A node waiting for its turn in the resolution loop.
struct level_entry {
    g_node* node;
    double key;
    transform_bias bias;
};

// The order of `level_queue`, with the fetches that let a sift through a long queue read ahead; defined with
// `make_level_entry`.
struct level_order {
    bool operator()(const level_entry& a, const level_entry& b) const; // true when b is resolved before a
    void fetch_first(const level_entry& entry) const;
    void fetch_second(const level_entry& entry) const;
};

class partition : public ring_member, public pooled {
public:
    explicit partition(partitioned_model& core);
    ~partition();

    partition_settings& settings() { return counts.settings; }
    bool is_empty() const;

    // The next evaluation analyses the partition afresh.
    void forget_evaluation();
    // As `forget_evaluation`, for an edit of the model rather than a failure or a reset: an undo to the start
    // then takes back only what is free to move. An edit that a later one may take back (a constraint added,
    // until it is erased) is not `lasting`.
    void forget_evaluation_for_edit(bool lasting = true);
    // Whether the last step could still be taken back: nothing has forgotten it, or only edits that may yet
    // be taken back (the constraints of `added_since_edit`, while they are there).
    bool step_back_stands() const {
        return forgotten_for_edit ? step_back_kept
                                  : stage != solve_stage::none && stage != solve_stage::at_initial;
    }
    // Whether every edit since the evaluation has been taken back, so that its step back still stands.
    bool edits_taken_back() const { return forgotten_for_edit && step_back_kept && added_since_edit.empty(); }
    // Takes on the step back of partitions merged into this one, which forgot their evaluations for the merge
    // alone: it stands while theirs all stood, with the constraints that each had added since, and those
    // that each had added just before its last step.
    void keep_step_back_of_merged(std::vector<const d_node_base*> added,
                                  std::vector<const d_node_base*> added_before);
    // Forgets the last step for an undo: an undo after this takes back nothing, as after an edit that
    // cannot step back.
    void leave_no_step_back() {
        forgotten_for_edit = true;
        step_back_kept = false;
    }
    // An evaluation begins that solves the model afresh, as `invalidate` leaves it: its step back leads to
    // before the constraints added since the last step. Any other step begins with
    // `forget_additions_before_last_step`, or forgets them.
    void begin_step_afresh();
    // A step begins that keeps the plan: its step back leads to the model that the last step solved, which
    // holds the constraints added before that step, so there are none left for it to take back.
    void forget_additions_before_last_step() { added_before_step.clear(); }
    // Adds to `added` the constraints added since the last step, for the partition that takes over this
    // one's model to count as added since its own.
    void hand_on_added_since_edit(std::vector<const d_node_base*>& added) const {
        added.insert(added.end(), added_since_edit.begin(), added_since_edit.end());
    }
    // The same for the constraints added just before the last step.
    void hand_on_added_before_step(std::vector<const d_node_base*>& added) const {
        added.insert(added.end(), added_before_step.begin(), added_before_step.end());
    }
    // As `forget_evaluation`, for the host's reset of a node or of the whole model, which leaves the model as
    // it was: the constraints added since the last step are still so for the next one.
    void forget_evaluation_for_reset();
    // As `forget_evaluation`, for the first call of a drag, which plans afresh as a full evaluation does: its
    // step back leads to where the drag began, before the constraints added since the last step.
    void forget_evaluation_for_drag();
    // Whether erasing `constraint` takes back its addition, since the last step or just before it, rather
    // than changing the model that the last step solved; it is no longer counted among those added.
    bool takes_back_addition(const d_node_base& constraint);
    // As `forget_evaluation`, and the queued chirality requests are dropped.
    void forget_evaluation_and_requests();
    // As `forget_evaluation`, and internal nodes are dropped even if nothing was solved.
    void forget_evaluation_and_analysis();
    // Drops the plan and the statuses, but keeps the announced changes, the request and the evaluation kind.
    void invalidate();
    // Takes back everything that analysis and resolution added, and leaves all geometry in `unknown_list`.
    void clear_status_data();
    // As `clear_status_data`, for an analysis that takes no step (a deduction): the edits made since the last
    // step still keep that step from an undo.
    void clear_status_data_keeping_edits();
    // The clean-up after an evaluation has failed or was aborted.
    void reset_evaluation();
    // Positions and values read as the host holds them, as after a publication; the mode of the last solve is
    // kept for the enquiries of its motion. For a partition that holds no solve, or one the host is not told
    // of.
    void show_host_positions();
    void drop_chirality_requests();
    // Measures the geometry of `unknown_list` and derives the length tolerance from its size.
    void update_extent();
    // The same with the box of the geometry, origin included, already taken.
    void take_extent(const box& extent);

    // Nodes are numbered in the order in which they are resolved.
    int next_resolution_number() { return resolution_counter++; }
    int fresh_identity_id() { return ++identity_cluster_count; }
    // For a location, direction or radius class.
    int fresh_class_id() { return ++class_count; }

    partitioned_model& core;
    partition_counts counts{*this};

    // The sub-problems whose statuses the plan gives again without solving them. A constraint that leaves
    // the graph before the plan is done leaves them too.
    std::vector<subproblem*> kept_subproblems;

    // Geometry, variables and internal nodes.
    node_list unknown_list{this};      // not placed by the evaluation in progress
    node_list level_1_list{this};      // waiting in `level_queue`
    node_list resolved_list{this};     // from the node resolved last to the first; solved in this order
    node_list unresolved_list{this};   // the resolution loop found no way to place them
    node_list unresolvable_list{this}; // a numeric sub-problem proved that there is none
    node_list chain_list{this};
    identical_tracker identical{*this};

    // The host's nodes, those that the engine makes for itself, and those of automatic dimensioning.
    constraint_ring constraint_list{this};
    constraint_ring internal_constraint_list{this};
    constraint_ring extension_constraint_list{this};
    constraint_ring autodim_constraint_list{this};
    radius_ring radius_list{this};
    radius_ring internal_radius_list{this};
    radius_ring autodim_radius_list{this};
    equation_ring equation_list{this};
    equation_ring internal_equation_list{this};

    ring<chirality_request> chirality_requests;
    constraint_walk_record constraint_walk;
    plan_order_record plan_order;       // of `resolved_list`
    value_refresh_record value_refresh; // of `constraint_list`
    // How each component is carried along with the nodes that the host handed to an evaluation.
    ring<component_transform_record> move_records;

    // The last evaluation.
    evaluation_kind kind = evaluation_kind::none;
    solving_mode order_mode = solving_mode::standard;
    solve_stage stage = solve_stage::none;
    solve_stage previous_stage = solve_stage::none;
    publication_mode publication = publication_mode::against_saved;
    evaluation_request request;
    bool status_done = false;   // well and under defined geometry have been told apart
    bool statuses_stale = true; // the geometry has moved since
    // The evaluation was forgotten for an edit of the model (a geometry fixed, a set made, a node added or
    // erased), and not for a failure or a reset, and no step has been analysed since.
    bool forgotten_for_edit = false;
    // Through those edits, the evaluation could be stepped back from before the first, and no edit since has
    // lasted; the constraints added since the last step, while they are there (a split that hands them on
    // leaves them in the partitions that it makes or fills, for their first step to take up).
    bool step_back_kept = false;
    std::vector<const d_node_base*> added_since_edit;
    // The constraints added between the step before the last and the last, while they are there: the last
    // step's step back leads to the model without them.
    std::vector<const d_node_base*> added_before_step;

    // What the host has changed since.
    pending_change change_kind = pending_change::unknown;
    pending_change saved_change_kind = pending_change::unknown;
    changed_values value_state = changed_values::idle;
    bool touched = false; // listed among the core's touched partitions
    // Some geometry here may be, or have, a copy in another partition. Raised for the pool and the original's
    // partition by the split that makes a copy, handed on with the nodes by splits and merges, and made exact
    // by `merge_duplicate_copies`; a walk that looks for copies may be spared while it is down.
    bool holds_copies = false;

    // The drag or move in progress.
    std::vector<listed_node> listed;
    drag_request drag;
    bool common_transform = true;

    // The analysis.
    // How far the last reset of the nodes found the fixed geometry and the sets of `unknown_list` to reach,
    // for the cascade's first ordering of it.
    fixed_front unknown_fixed_front;
    int constraint_counter = 0; // the running number of the newest constraint
    int identity_cluster_count = 0;
    int class_count = 0;
    int radius_class_count = 0;
    direction_pair_table direction_pairs;
    int internal_variable_counter = 1;
    bool bias_refreshed = false;
    d_node_base* automatic_candidate = nullptr; // offered to the host, which may add it from its callback
    // What the next automatic dimensioning is to propose; kept by the first partition.
    std::unique_ptr<autodim_mask_tables> autodim_masks;

    // The constraint balance; while `balance_accounting` holds, it is up to date.
    constraint_balance balance;
    bool balance_accounting = false;
    int set_pruned_count = 0; // pairs of constraints that the resolution of sets has pruned

    // The resolution loop.
    ordered_queue<level_entry, level_order> level_queue;
    int resolution_counter = 1;

    // The solve passes.
    bool solve_ok = true; // every node of the pass has been solved so far
    bool growth_search_allowed = true;
    int step_index = 0;                    // of a stepped solve, from 1; 0 outside it
    traversal_mark* solved_mark = nullptr; // on the nodes that the pass in progress has solved
    // The geometry that failures of the pass in progress have taken back with the sets holding it.
    std::vector<const g_node*>* taken_back_by_failures = nullptr;
    // The copies that the pass in progress has carried off members of sets it left unplaced.
    std::vector<copy_carried_off_a_member>* carried_off_members = nullptr;
    // Null where no dimension asks for steps.
    std::unique_ptr<value_stepping> length_stepper;
    std::unique_ptr<value_stepping> angle_stepper;
    chirality_derivation chirality_derived;

    // While a curve regenerates: the nodes that answer the host's enquiries in place of their originals.
    stack<g_node*> node_stack;
    proxy_model* group_proxy_model = nullptr; // the model being run, if any

private:
    void derive_length_tolerance();
    bool holds_analysis() const;
    void drop_internal_nodes();
    void forget_changes_and_request();
};

} // namespace rkn
