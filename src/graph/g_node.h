// A geometry node: the handle of a point, line, circle, curve, set or variable of the host, and the base of
// the internal nodes that the analysis adds. It holds the node's place in the graph, its statuses and its
// classes; the position is in its internal geometry.
//
// Only what some kind of node overrides, or what everybody asks, is a member. The rest are free functions in
// the headers of this folder, by subject.
#pragma once

#include <rkn/rkn.h>

#include "foundation/prefetch.h"
#include "foundation/traversal_mark.h"
#include "foundation/vec2.h"
#include "geometry/geometry_kind.h"
#include "geometry/position_mode.h"
#include "graph/class_aliases.h"
#include "graph/dependants_record.h"
#include "graph/graph_revision.h"
#include "graph/move_record.h"
#include "graph/node_list.h"
#include "graph/resolution_codes.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rkn {

class help_geometry_rule;
class internal_geometry;
class iteration_limit;
class proxy_model;
class split_marker;
class subproblem;
class walk_plan;
struct box;
struct member_record;
struct pose;
struct related_nodes;
struct transform;
template <class T>
class pointer_set;

// The classes that derive from `g_node`. Each names its own in a `static constexpr node_class class_tag` and
// calls `add_class(class_tag)` when it is constructed; see `node_cast`.
enum class node_class : std::uint32_t {
    variable,
    linked_variable,
    set,
    scalable_set,
    spline,
    offset,
    pattern,
    linear_pattern,
    circular_pattern,
    chain,
    profile,
    radius_carrier,
    curve_length,
    structure,
    symmetry_structure,
    pattern_structure,
    midpoint_structure,
    internal_unknown,
    length_unknown,
    parameter_unknown,
    angle_unknown,
    magnitude_unknown,
    vector_unknown,
    first_derivative_unknown,
    second_derivative_unknown,
    partition_copy,
    member_proxy,
    group_proxy,
    parallel_proxy,
    radius_proxy,
    centre_proxy,
    cluster_proxy,
    split_marker,
    split_marker_pair,
    scale_wrap,
    derived,
    subproblem,
    kept_subproblem,
    rigid_cluster,
    mirror,
    step_chain,
    condition_replay,
};

// Cleared before every evaluation.
struct node_flags {
    bool changed = false;            // has moved, so what follows from it must be solved again
    bool relaxed_parameters = false; // solvable only with its curve parameters relaxed
    bool solved_in_trial = false;    // the trial pass placed it
    bool marked = false;             // its whole partition was marked
    // In a configuration that closed-form placement cannot take apart, or an ellipse treated as a circle:
    // a sub-problem that holds it is solved as nearly singular.
    bool hard_configuration = false;
    bool moved = false;            // the host's transform has been applied to it
    bool solve_again = false;      // whatever it follows from
    bool regenerates_once = false; // a curve in a move that the host cannot take back
    bool chain_end = false;
    bool chain_interior = false;
};

// The host's wish that a geometry should, or should not, be the one that moves.
enum class bias_code : std::uint32_t { change, none, dont_change };
struct transform_bias {
    bias_code code = bias_code::none;
    double value = 0;
};

struct freedom_split {
    int open = 0;  // freedoms that are left to the solver
    int rigid = 0; // freedoms of rigid motion that the node takes away by being held
};

// The under-defined status is a set of `change_code` bits, or this.
inline constexpr int under_defined_unknown = -1;
// The orientation of a node that something else places.
inline constexpr int no_orientation = -1;

// How many nodes of the kind exist, in all models. Kept by the constructor, `set_kind` and the destructor of
// `g_node`, so it is never stale: a pass that acts only on nodes of one kind has nothing to do while it is
// zero.
int live_nodes_of_kind(geometry_kind kind);
// Whether a node of the kinds named lives in any model, as those counts tell. Sets are of either sort,
// patterns linear or circular.
bool sets_live();
bool patterns_live();
bool sets_or_patterns_live();
bool parametric_curves_or_splines_live();

// A list of nodes that hang on one node: its offsets, its copies in other partitions, its proxies. Anyone may
// read it; only the node that holds it changes it, as the node keeps a note of whether it is empty.
class node_side_list {
public:
    using value_type = g_node*;
    using const_iterator = std::vector<g_node*>::const_iterator;
    using iterator = const_iterator;

    bool empty() const { return items_.empty(); }
    std::size_t size() const { return items_.size(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    auto rbegin() const { return items_.rbegin(); }
    auto rend() const { return items_.rend(); }
    g_node* front() const { return items_.front(); }
    g_node* operator[](std::size_t i) const { return items_[i]; }
    const std::vector<g_node*>& items() const { return items_; }

private:
    friend class g_node;
    std::vector<g_node*> items_;
};

class g_node : public graph_element {
public:
    // geometry_factory.h makes the geometry of a host's item, and copies.
    g_node(node_list& list, std::unique_ptr<internal_geometry> geometry);
    // A node without a shape.
    g_node(node_list& list, geometry_kind kind);
    ~g_node() override;
    // Erases the node with its constraints, radius nodes, offsets and terms, and tells the host.
    void unlink() override;

    // ---- Kind and class

    internal_geometry& geometry() const { return *geometry_; }
    geometry_kind kind() const { return static_cast<geometry_kind>(kind_); }
    // Also recounts the freedoms.
    void set_kind(geometry_kind kind);
    // For a node of the engine's own; its constraints must no longer refer to the old geometry.
    void replace_geometry(std::unique_ptr<internal_geometry> geometry);
    using graph_element::is;
    bool is(geometry_kind k) const { return kind() == k; }
    bool is_point() const { return kind() == geometry_kind::point; }
    bool is_line() const { return kind() == geometry_kind::line; }
    // A circle, or one whose radius is kept elsewhere.
    bool is_circle() const {
        return kind() == geometry_kind::circle || kind() == geometry_kind::circle_variant;
    }
    bool is_ellipse() const { return kind() == geometry_kind::ellipse; }
    bool is_parametric_or_spline() const {
        return is(geometry_kind::parametric) || is(geometry_kind::spline);
    }
    bool is_set() const { return is(geometry_kind::set) || is(geometry_kind::scalable_set); }
    // Has no shape: an unknown, a structure or another internal node.
    bool is_parameter_like() const { return rkn::is_parameter_like(kind()); }

    bool is_a(node_class c) const { return classes_ >> static_cast<std::uint32_t>(c) & 1; }
    bool is_variable() const { return is_a(node_class::variable); }
    bool is_offset_node() const { return is_a(node_class::offset); }
    bool is_spline_node() const { return is_a(node_class::spline); }
    bool is_parallel_proxy() const { return is_a(node_class::parallel_proxy); }
    bool is_midpoint_node() const { return is_a(node_class::midpoint_structure); }
    bool is_subproblem_node() const { return is_a(node_class::subproblem); }

    // Made by the engine: neither the host nor the extension has an item for it.
    virtual bool is_internal() const;
    virtual bool not_application_owned() const;
    // The geometry is no longer the host's item; the only way to clear that of a node's geometry.
    void forget_host_item();
    virtual bool has_orientation() const;
    void* application_pointer() const;

    int get_number() const override;
    // Takes the model's next running number. The constructor does this for a node with a shape.
    void number_in_partition();

    // ---- Being held

    // "A fixed geometry": has a shape, and its own state says so. Likewise frozen, and either.
    bool is_fixed_geometry() const { return fixity == fixed_state::fixed && !is_parameter_like(); }
    bool is_frozen_geometry() const { return fixity == fixed_state::frozen && !is_parameter_like(); }
    bool is_held_geometry() const { return fixity != fixed_state::free && !is_parameter_like(); }
    // A parametric curve of the extension's that the extension holds where it is.
    bool is_extension_fixed_curve() const;
    // Fixes, freezes or frees the node by its own state; the only way to change `fixity`.
    void set_fixity(fixed_state state) {
        fixity = state;
        fixity_beside_statuses_ = static_cast<std::uint8_t>(state);
    }
    // Fixed or frozen as the node's state says, and `otherwise` for a free node or one without a shape.
    // Reads the copy of the state beside the public statuses, so that setting them fetches no further line.
    g_node_status holding_status(g_node_status otherwise) const;
    // As `is_fixed_geometry`, but a set is fixed when one of its members is.
    virtual bool is_fixed() const { return is_fixed_geometry(); }
    // Held by its own state or by that of its set.
    virtual bool is_fixed_or_frozen() const { return fixed_level() != fixed_state::free || is_fixed(); }
    // The fixed state as seen from outside the node's set.
    fixed_state fixed_level() const;

    virtual freedom_split freedoms() const;
    // The freedoms that the node's radius dimensions take.
    virtual int removed_freedoms() const;
    void refresh_freedom_count();

    // ---- Links

    edge_range attached_edges() const { return incident.attached(); }
    edge_range all_edges() const { return incident.all(); }

    node_list* list() const { return static_cast<node_list*>(owner()); }
    // While no node that has members lives, no node is in a set, and the node's own list is not read.
    g_node* parent_set() const {
        return nodes_with_members > 0 && owner() ? owner_ring()->owner_node() : nullptr;
    }
    g_node& containing_set_or_self() const { return parent_set() ? *parent_set() : self(); }
    // The set that the node belongs to: the one that holds it, or the one that the host put it into, which a
    // fixed member leaves for a stand-in while the set is solved.
    g_node* home_set() const { return parent_set() ? parent_set() : dependants.set; }
    // The set that the node has left for the solve and stands outside of; null while it is in its set, or in
    // none.
    g_node* set_left_for_the_solve() const { return parent_set() ? nullptr : dependants.set; }
    // Null for all but sets. A node without a list answers from its side list bits, and its rare record is
    // left unread.
    node_list* member_list() const { return side_lists_.member_list ? rare_->members : nullptr; }
    // Unless the node is resolved already.
    virtual void move_to_list(node_list& target);

    // The proxies that stand for the node, newest first; null past the last.
    g_node* sub_node_at(int i) const {
        const node_side_list& proxies = sub_nodes();
        return i < static_cast<int>(proxies.size()) ? proxies[static_cast<std::size_t>(i)] : nullptr;
    }
    void add_proxy(g_node& proxy);
    void remove_proxy(const g_node& proxy);
    // Empties the list of proxies and answers what it held.
    std::vector<g_node*> take_sub_nodes();

    // An offset built on this geometry joins the front of its offsets, and leaves them.
    void add_offset(g_node& offset);
    void remove_offset(const g_node& offset);

    // The copies of the node in other partitions.
    void add_partition_copy(g_node& copy);
    void remove_partition_copy(const g_node& copy);
    // Drops each copy for which `drop(copy)` answers true, in order.
    template <class Predicate>
    void remove_partition_copies_if(Predicate drop) {
        if (!has_rare_record()) return;
        std::erase_if(rare_->partition_copies.items_, drop);
        note_side_lists();
    }
    std::vector<g_node*> take_partition_copies();

    // Whether the lists of offsets, copies and proxies hold anything; see `side_lists_`.
    bool has_offsets() const { return side_lists_.offsets; }
    bool has_partition_copies() const { return side_lists_.partition_copies; }
    bool has_sub_nodes() const { return side_lists_.sub_nodes; }
    // Whether a radius edge or a term has ever been linked at the node. Until one is, both of those rings are
    // empty, and a walk of the node's constraints need not read the lines where they lie. Set by
    // `half_edge::link` and never cleared: it may say yes of rings that have emptied since, never no of one
    // that holds anything.
    bool may_have_radius_edges_or_terms() const { return linked_radius_edge_or_term_; }
    void note_radius_edge_or_term_linked() { linked_radius_edge_or_term_ = true; }
    // Whether the node's ring may hold a bundle edge, attached or detached. Set by `half_edge` wherever one
    // of the ring's half-edges is a bundle edge, and never cleared: it may say yes of a node whose bundle
    // edges have gone since, never no of one that has any. Most nodes never have one.
    bool may_have_bundle_edges() const { return linked_bundle_edge_; }
    void note_bundle_edge_linked() { linked_bundle_edge_ = true; }

    // The node that a member proxy stands for directly.
    virtual g_node* proxied_node() const { return nullptr; }
    virtual void set_proxied_node(g_node&) {}
    // The node whose direction or radius this proxy carries.
    virtual g_node* proxy_source() const { return nullptr; }
    // The node at the end of any chain of proxies within the partition.
    virtual g_node& original_node() const { return self(); }
    // A copy made to stand in for another node while it is solved apart: a member proxy, or a proxy that
    // takes over a part of a node's constraints.
    bool stands_in() const { return &original_node() != this; }
    // The host's own node, for its copy in another partition.
    virtual g_node& proxy_original() const { return self(); }
    // The node that a proxy of a proxy model stands for.
    virtual g_node* group_original() const { return nullptr; }
    virtual void set_group_original(g_node*) {}
    virtual g_node& offset_root_node() const { return self(); }
    virtual g_node& offset_base_node() const { return self(); }

    // A member proxy hands its constraints, proxies and terms to `target` and erases itself.
    virtual void merge_into(g_node& /*target*/) {}
    // Whether a member proxy has been moved onto its source in this pass.
    virtual bool proxy_flag() const { return false; }
    virtual void set_proxy_flag(bool) {}
    // The marker of the split that binds this copy to the node it stands for, while the split lasts; null
    // for a node that no split binds.
    virtual split_marker* binding_split() const { return nullptr; }
    virtual void set_binding_split(split_marker*) {}

    void attach_node(g_node& other) { dependants.attached.add(other); }
    void release_node(const g_node& other) { dependants.attached.remove(other); }
    // An attached node is being erased.
    virtual void release_attachment(g_node& erased) { release_node(erased); }
    // An attached node has been merged into another.
    virtual void replace_reference(g_node& /*old_node*/, g_node& /*new_node*/) {}

    // ---- Equivalence classes. Zero is no class; see class_ids.h.

    // The same geometry. Only ids above zero count.
    int cluster_id() const { return ids_.cluster; }
    // Equal ids are parallel, opposite ids perpendicular.
    int direction_id() const {
        return open_aliases ? open_aliases->directions.find(ids_.direction) : ids_.direction;
    }
    int location_id() const {
        return open_aliases ? open_aliases->locations.find(ids_.location) : ids_.location;
    }
    // The radius of a circle, the major radius of an ellipse.
    int radius_id() const { return open_aliases ? open_aliases->radii.find(ids_.radius) : ids_.radius; }
    int minor_radius_id() const { return rare_ids_.minor_radius; }
    // Lines at given distances from each other.
    int offset_group_id() const { return rare_ids_.offset_group; }
    void set_cluster_id(int id) {
        ids_.cluster = id;
        ++cluster_revision;
    }
    void set_direction_id(int id) { ids_.direction = id; }
    void set_location_id(int id) { ids_.location = id; }
    void set_radius_id(int id) { ids_.radius = id; }
    void set_minor_radius_id(int id) { rare_ids_.minor_radius = id; }
    void set_offset_group_id(int id) { rare_ids_.offset_group = id; }
    void copy_class_ids(const g_node& source) {
        ids_ = source.ids_, rare_ids_ = source.rare_ids_;
        ++cluster_revision;
    }
    void clear_class_ids() {
        ids_ = {}, rare_ids_ = {};
        ++cluster_revision;
    }
    // All but the identity cluster.
    void clear_direction_and_radius_ids() { ids_ = {.cluster = ids_.cluster}, rare_ids_ = {}; }

    // ---- Statuses

    // What the fixed state and the internal status amount to for the host.
    g_node_status public_g_status() const;
    // Keeps the worse of the present public status and this one; geometry that has moved for the host takes
    // no G_NOT_CHANGED.
    void lower_public_status(g_node_status status);
    // The same, but a held geometry stays fixed or frozen. A proxy passes it on to its source.
    virtual void combine_status(g_node_status status);
    virtual void set_status_plain(node_status s) { set_status(s); }
    virtual void set_members_status(node_status) {}
    void save_status() override;
    void commit_status(bool sync_record) override;
    // The previous statuses take the current ones.
    virtual void copy_status();
    // Exchange the current statuses with the previous, or the saved, ones.
    virtual void swap_first_status();
    virtual void swap_second_status();
    virtual void reset_public_status();
    // Whether the node starts each call of a drag where the last call left it, with its rigid set, or a
    // scalable set that moves as one: a copy in the set, or a point or circle of the set's own beside a copy
    // of a point or circle and no line of the set's own.
    bool keeps_place_through_drag() const;
    // Starts the solve of a plan that stands; `keep_first` is for `settle_mode_records`.
    virtual void begin_status(bool keep_first);
    virtual void notify_status_change(bool against_previous);
    // Whether the public or the under-defined status differs from the previous one, or else the saved one.
    bool status_changed(bool against_previous) const {
        return public_status.current != (against_previous ? public_status.previous : public_status.saved) ||
               under_defined.current != (against_previous ? under_defined.previous : under_defined.saved);
    }

    // The node is left where it was because something that it follows from has failed.
    virtual void set_not_changed(bool move_back);
    // A numeric solve takes the node over; curves that depend on it go to `unknown`.
    virtual void mark_resolved(subproblem& solver, node_list& unknown);
    // Lowers the node to a not-consistent status, which it chooses itself when given `unknown`.
    virtual node_status classify_not_consistent(node_status code);
    // The node could not be solved: classifies it and what follows from it.
    virtual void mark_not_consistent();
    // Hands a not-consistent status to the constraints and nodes that over-constrain this one.
    virtual void spread_status(node_status code);
    // Sets NOT_CHANGED on everything that follows from this node and from `second`. Nodes are moved back at
    // once with `move_back`, or only marked for `refresh_marked_component` when a mark is given.
    virtual void walk_parameters(bool move_back, g_node* second, bool strict, traversal_mark* mark);
    virtual void refresh_marked_component(traversal_mark& mark);
    // Well defined when the trial pass and the real pass agree on the position, else under defined.
    virtual void classify_definedness(bool widen);
    // The same, with a geometry placed by a transform compared where it takes `pivot`, and a change within
    // `rounding` taken for none.
    void classify_definedness_about(bool widen, vec2 pivot, double rounding);
    // Corrects that verdict from the constraints around the node. `definedness_is_settled` knows every
    // override: a new one must be taught to it.
    virtual void analyse_definedness();
    virtual bool counts_as_well_defined() { return false; }
    virtual bool unchanged_between_modes();
    // Where the node stands under one of its transform records.
    virtual bool get_change_record(pose& out, record_slot slot);

    // ---- Life cycle

    // Before every evaluation.
    virtual void reset_solving_state();
    // When the plan is dropped. An internal node erases itself.
    virtual void reset_internal_geometry();
    virtual void count_statistics();
    // Recounts what a set or a pattern derives from its members.
    virtual void recount_fixed_members() {}
    virtual void notify_erased();
    // Sets take back the members that proxies have stood for; splines their control points.
    virtual void restore_originals() {}
    virtual void use_original_control_points() {}
    void attach_p_nodes();
    void mark_changed();
    // 1 when this node comes first in a sorted list, -1 when the other does, else 0.
    int compare(const g_node& other) const;
    virtual int order_against(const g_node& other) const;
    void sort_rings() override;

    // ---- Position. Nodes without a shape do nothing. With `account`, a change in the real pass is also
    // added to the geometry's running account of that pass.

    mode_result current_mode_word() const;
    mode_result mode_word(record_slot slot) const {
        return static_cast<mode_result>(mode_words_[record_index(slot)]);
    }
    void set_mode_value(mode_result value);
    void lower_mode_value(mode_result value);
    // A scalable set sets it on its members too.
    virtual void flag_mode_value(mode_result) {}
    void reset_mode_word() { set_mode_value(mode_result::full); }
    virtual void reset_mode_word_and_geometry(bool keep_first);

    virtual void compose_transform(const transform& t, bool account);
    // The motion by which a split carries a whole piece of the drawing, this node with what it is tied to;
    // `moved_already` holds the copies standing in for other geometry that the walk has carried before it.
    virtual void carry(const transform& t, const pointer_set<g_node>& /*moved_already*/) {
        compose_transform(t, true);
    }
    virtual void apply_snapshot_transform(const transform& t);
    virtual void refresh_mode_transform(bool keep);
    virtual void reset_geometry_transforms();
    virtual void free_geometry_side_buffers();
    virtual void invert_mode_transform();
    virtual void swap_inverted_transforms();
    virtual bool mode_transform_negligible() const;
    // Displaces a free node a little and says whether it did.
    virtual bool jig(iteration_limit& counter, double size);
    virtual void add_to_box(box& bounds, bool apply) const;
    // Sets or clears the geometry's state flag; clearing can spread to its constraints and its sets.
    virtual void refresh_geometry(bool flag, bool with_constraints, bool with_parent_sets);
    // Reads the host's geometry again.
    virtual void propagate_geometry(bool with_offsets);
    // Geometry without a host item stores its present position.
    virtual void fetch_geometry();
    // Whether `fetch_geometry` has anything to do.
    bool fetches_geometry() const;
    virtual void report_positions();
    // Asks the host to rebuild a curve from what it depends on.
    virtual bool regenerate(bool with_frame, bool undo);

    // ---- Dragging

    // A node without a record reads as one with the default values.
    const move_record& move() const { return move_ ? *move_ : no_move; }
    move_record& ensure_move_record();
    bool is_moved() const { return move().state != move_state::none; }
    // Listed in the present drag to be translated, which keeps its direction and its size.
    bool is_translated() const { return is_moved() && move().kind == move_kind::translation; }
    // Applies the host's transform, or value, to a node that is dragged.
    virtual void apply_transform(move_kind kind, const transform* t, const double* value, bool direct);
    virtual void set_drag_level(int new_level, g_node* origin);

    // ---- Walks and enquiries

    // Lists what a component walk tries after it has entered the node; see component_walk.h.
    virtual void plan_walk(walk_plan& plan);
    // Lists the half-edges along which `component_search` goes on; true when it also asks their unknowns.
    virtual bool search_edges(edge_stack& edges);
    // Marks, or unmarks, the nodes that drive a dependent curve.
    virtual void mark_drivers(traversal_mark& mark, bool with_bundles);
    virtual void unmark_drivers(traversal_mark& mark, bool with_bundles);
    // The geometry that the host would call related; see enquiries.h.
    virtual void collect_related_geometry(related_nodes& found);

    // ---- Resolution: planning the order of solving

    virtual solve_code solvability(g_node** representative = nullptr, edge_stack* edges = nullptr,
                                   bool may_split_centre = true);
    virtual resolution_level update_solvability(g_node** representative, bool grade, bool may_relax);
    virtual double ordering_key();
    virtual bool resolve(node_list& resolved, node_list& unknown, constraint_ring& internal);
    // Chooses a closed-form solution and answers its orientation code, or `no_orientation` for none.
    virtual int place(bool* exact);
    virtual void placed_nodes(node_stack& nodes);
    // Gives the node's constraints the status and detaches their far ends.
    virtual void mark_resolved_status(node_status s);
    virtual void requeue_neighbours(node_list& unknown);
    virtual g_node* queue_for_resolution(node_list& unknown);
    virtual bool fits_subproblem(subproblem&) { return true; }
    // That of the internal node that places this geometry; an internal node answers its own.
    virtual internal_node_kind resolving_kind() const {
        return resolving_node ? resolving_node->resolving_kind() : internal_node_kind::none;
    }
    virtual bool holds_constraint(const d_node&) const { return false; }
    virtual subproblem* subproblem_object() const { return nullptr; }

    // ---- Resolution: solving

    virtual bool apply_solution(const solve_request& request);
    virtual mode_result apply_own_dimension();
    virtual mode_result recompose(bool move);
    virtual void demote_resolved();
    virtual void notify_constraints();
    virtual void reevaluate_dependants(bool deep);
    virtual bool snap_to_neighbours(bool profile);
    // Take the links to shared unknowns out of the graph, and put them back. Only shapeless kinds override
    // these; a node with a shape moves only the links of constraints that own unknowns, so while none lives,
    // the start of a pass and the commit of a plan visit the shapeless nodes alone.
    virtual void detach_constraints();
    virtual void attach_constraints();
    // A rigid cluster lets go of its outer half-edges, and takes them back.
    virtual void detach_edges() {}
    virtual void attach_edges() {}
    virtual void clear_bound_flags() {}
    // Only internal nodes count themselves; the resolved list finds them by its index of kinds.
    virtual void record_statistics() {}

    // ---- Numeric solve

    virtual void add_step(std::span<const double> increments);
    // An unknown takes its start value from the geometry.
    virtual void initial_value() {}

private:
    // The ids that walks along the edges compare at each far node.
    struct class_ids {
        int cluster = 0, direction = 0, location = 0, radius = 0;
    };
    struct rare_class_ids {
        int minor_radius = 0, offset_group = 0;
    };

public:
    // What few nodes ever have, in a record of its own, so that the lines of the many nodes without it are
    // neither read nor written by an evaluate. A node makes its record the first time one of these is written
    // (`rare_for_writing`), and keeps it, never moved, until the node dies. No record means that every member
    // is empty or at its default: that is what `rare()` answers then, and why the functions that would only
    // write a default make none.
    struct rare_record : pooled {
        rare_record() = default;
        explicit rare_record(g_node& node);

        node_list* members = nullptr;    // a set's; see `member_list`
        node_side_list offsets;          // built on this geometry, newest first; erased with it
        node_side_list partition_copies; // stand for it in other partitions
        double level_distance = 0;       // from the nearest dragged node
        node_side_list sub_nodes;        // its proxies, newest first
        std::vector<g_node*> chains;     // the chain nodes that it is part of
        std::string text_label;
        transform_bias bias;
        std::unique_ptr<help_geometry_rule> help_rule;
        std::unique_ptr<proxy_model> model;
        p_node_list p_nodes; // the parameter nodes on it; most sketches have none
        // The farthest from the origin that the host's numbers of its place, and the largest that those of
        // its radii, have been when the host was told to move them. The host adds each motion to its own
        // numbers, which keep the rounding of those places wherever later motions take them.
        double farthest_held_place = 0;
        double largest_held_radius = 0;
    };
    const rare_record& rare() const { return has_rare_record() ? *rare_ : no_rare_record; }
    rare_record& rare_for_writing();
    bool has_rare_record() const { return side_lists_.rare; }

    const node_side_list& offsets() const { return rare().offsets; }
    const node_side_list& partition_copies() const { return rare().partition_copies; }
    const node_side_list& sub_nodes() const { return rare().sub_nodes; }
    double level_distance() const { return rare().level_distance; }
    void set_level_distance(double distance);
    const transform_bias& bias() const { return rare().bias; }
    // Its parameter nodes. While none lives (`p_node::live_count`), every node's list is empty.
    const p_node_list& p_nodes() const { return rare().p_nodes; }
    void set_bias(const transform_bias& bias);
    double farthest_held_place() const { return rare().farthest_held_place; }
    double largest_held_radius() const { return rare().largest_held_radius; }
    // Widens those records to the host's numbers as they are; only places too far out to keep the resolution
    // are kept, so that a record is made only for geometry that has been there.
    void note_held_reach(double place, double radius);

private:
    // Which of the side lists hold anything, whether the node keeps a list of members, and whether it has
    // made its rare record, on the line that the passes over every node read anyway, so that the many nodes
    // with none are not fetched on the lines where the lists and the record's pointer lie. The node owns the
    // bits: the lists change only through its own functions, and each of them calls `note_side_lists`; the
    // record is made only by `rare_for_writing`, which sets its bit, and kept until the node dies. So the
    // bits are never stale.
    struct side_list_bits {
        bool offsets : 1 = false;
        bool partition_copies : 1 = false;
        bool sub_nodes : 1 = false;
        bool member_list : 1 = false;
        bool rare : 1 = false;
    };

    // What nearly every pass reads about a node comes first, to share the node's first cache lines with its
    // links; the rest follows by how often it is read. The side list bits, a copy of the fixed state, the
    // kind and the mode words fill the padding at the end of the base. The ids of the rare classes stay here,
    // on a line that the walks which clear every node's ids read anyway.
    side_list_bits side_lists_;
    bool linked_radius_edge_or_term_ : 1 = false; // its owner and rule: `may_have_radius_edges_or_terms`
    bool linked_bundle_edge_ : 1 = false;         // its owner and rule: `may_have_bundle_edges`
    // Whether the geometry is an item of the host's, as `internal_geometry::is_application_item` says, here
    // on the node's first line, so that a walk which tells the host's nodes from the engine's reads no
    // geometry. Taken from the geometry whenever the node takes one, and cleared by `forget_host_item`: a
    // geometry that a node holds has its flag changed through the node alone, so the two never differ.
    bool host_item_ : 1 = false;
    // `fixity` again, on the line of the public statuses, for the start of every pass, which asks of the node
    // only whether it is held. `set_fixity` writes both, and nothing else writes either, so they never
    // differ.
    std::uint8_t fixity_beside_statuses_ = static_cast<std::uint8_t>(fixed_state::free);
    fixed_state fixity_beside_statuses() const { return static_cast<fixed_state>(fixity_beside_statuses_); }
    // A `geometry_kind`, in a byte. Only the constructor and `set_kind` write it.
    std::uint8_t kind_;
    // How well the node was placed under each record, as `mode_result`s, in a byte each: the passes that
    // solve the nodes, and the one that classifies their definedness, read them with the kind and the
    // geometry.
    static constexpr auto full_mode_word = static_cast<std::uint8_t>(mode_result::full);
    std::uint8_t mode_words_[record_slot_count] = {full_mode_word, full_mode_word, full_mode_word};
    std::unique_ptr<internal_geometry> geometry_;
    std::uint64_t classes_ = 0;
    rare_class_ids rare_ids_;

public:
    // ---- Data

    // The statuses that the host hears of, beside the kind and the geometry, so that the walks that keep,
    // compare and publish them over whole partitions need no line further in.
    status_history<g_node_status> public_status{G_UNKNOWN};
    status_history<int> under_defined{under_defined_unknown};

    // A walk that crosses a constraint to its far node finds the node by its incident ring; what it asks of
    // that node (is it held, is it in the same class) lies on the same cache line. Set by `set_fixity`.
    fixity_field fixity{fixed_state::free};
    int freedom_count = 0;

private:
    class_ids ids_;

public:
    edge_ring incident{*this};

    // The small records that the passes which solve the nodes read and write of each, with what the reset
    // before every evaluation writes, on one cache line.
    node_flags flags;
    solve_code code = solve_code::none;
    cluster_relation reason = cluster_relation::none;
    change_longevity longevity = change_longevity::unchanged;

    int orientation = 0;                 // which of the closed-form solutions is taken
    static constexpr int no_level = -1;  // of a node that no drag has reached
    int level = no_level;                // constraints between the node and the nearest dragged one
    static constexpr int no_serial = -1; // of a node not yet ordered in this pass
    int serial = 0;                      // its place in the order of resolution

    // Its place among the nodes that the host listed, or -1. Only `partition_incremental_check` gives one and
    // only `forget_listed_number` takes it back, as the count of numbered nodes that they keep relies on.
    int array_index = -1;

private:
    std::unique_ptr<move_record> move_;

public:
    g_node* resolving_node = nullptr;
    member_record* member = nullptr; // while a numeric solve holds the node
    double priority = 0;             // the stored `ordering_key()`

    // The links that the walks of an evaluate read of every node end the first six cache lines of the node.
    // The dependants, with the first items of the list of constraints, fill a line, but for what only a node
    // with attached nodes reads; the ring shares the next line with that and the record's pointer.
    dependants_record dependants;
    edge_ring radius_edges{*this}; // of its radius nodes: the "second edge list"

private:
    // Null until one of the members of `rare_record` is first written; see there. Whether it is null is
    // also told by a side list bit, which the walks read instead of this line.
    std::unique_ptr<rare_record> rare_;

public:
    // Read only where a note or a count says that there may be some, so their lines stay cold for the others.
    edge_ring terms{*this}; // of the equations that name it; a variable's also its dimension's link

protected:
    void add_class(node_class c) { classes_ |= std::uint64_t{1} << static_cast<std::uint32_t>(c); }
    void set_member_list(node_list* members);
    // The graph is not part of a node's constness.
    g_node& self() const { return const_cast<g_node&>(*this); }

private:
    static constexpr move_record no_move{};
    static const rare_record no_rare_record;

    void note_side_lists() {
        side_lists_ = {.offsets = !offsets().empty(),
                       .partition_copies = !partition_copies().empty(),
                       .sub_nodes = !sub_nodes().empty(),
                       .member_list = rare().members != nullptr,
                       .rare = has_rare_record()};
    }

    // The public and under-defined statuses become what the fixed state alone says.
    void clear_verdicts();
};

// What a fixed state and an internal status amount to for the host.
g_node_status public_g_status(fixed_state fixity, node_status status);

// The node as a T, or null when it is none.
template <class T>
T* node_cast(const g_node* node) {
    return node && node->is_a(T::class_tag) ? static_cast<T*>(const_cast<g_node*>(node)) : nullptr;
}
template <class T>
T* node_cast(const g_node& node) {
    return node_cast<T>(&node);
}

inline g_node& half_edge::node_or_set() const { return node().containing_set_or_self(); }
inline void half_edge::move_to(g_node& node) { move_to(node.incident); }

inline void deep_range::iterator::take_next() {
    const ring_range<g_node>::iterator end;
    if (inner_ != end) {
        current_ = &*inner_++;
    } else if (outer_ != end) {
        current_ = &*outer_++;
        if (const node_list* members = members_possible_ ? current_->member_list() : nullptr) [[unlikely]]
            inner_ = members->begin();
    } else {
        current_ = nullptr;
    }
    if (recorder_) record_visit();
}

inline deep_range::iterator::iterator(const node_list& list)
    : outer_(list.begin()), members_possible_(nodes_with_members > 0) {
    if (list.size() >= fetch_ahead_from && !list.deep_walk_recording_) [[unlikely]]
        start_record(list);
    take_next();
}

inline deep_range::iterator deep_range::begin() const { return iterator(list_); }

inline deep_range::iterator& deep_range::iterator::operator++() {
    take_next();
    return *this;
}

} // namespace rkn
