// A constraint between two nodes: a dimension, a logical constraint, or an edge that the engine adds.
//
// A constraint is made with `new`, belongs to the ring it is made in, and is erased by `unlink`. Its maker
// calls `reset` or `activate` before it is used. "First" and "second" are the nodes at its half-edges, which
// an analysis may move to proxies; `end_1()` and `end_2()` stay the nodes it was made between.
//
// Questions that any constraint answers alike are free functions: d_predicates.h, sides.h, measure.h.
#pragma once

#include <array>
#include <cassert>

#include "foundation/counted_field.h"
#include "foundation/vec2.h"
#include "graph/constraints/d_node_base.h"
#include "graph/dimensions/dimension_data.h"
#include "graph/dimensions/sign_code.h"
#include "graph/g_node.h"

namespace rkn {

class equal_derivative_link;
class internal_unknown;
class p_node;
class relation_d_node;
class shared_value_d_node;
class interpolation_condition;
class structure_node;
enum class fixity;

// How many of a dimension's help points still have to be placed, and on what.
enum class help_layout : std::uint8_t { none, one_on_circle, two_on_circles, general };

// A field of a constraint that the freedom count of its ends reads. It reads as its value; every change of
// the value moves `constraint_freedoms_epoch`.
template <class T>
using freedom_field = counted_field<T, constraint_freedoms_epoch>;

// All are cleared by `reset`.
struct constraint_flags {
    bool bundle = false; // a coincidence that makes its two ends one geometry; see `recompute_bundle`
    freedom_field<bool> retired{false}; // an analysis found it implied by others or between fixed nodes
    bool related_ends = false;          // the ends are different members of one offset family
    bool has_p_node = false;
    bool has_p_node_edge = false;    // a parameter node on it is fixed, and has an edge that says so
    bool p_node_edge_at_end = false; // a parameter node on it shares its parameter with another
    bool has_p_node_variable = false;
    bool merging = false; // holds its ends rigidly together
    bool marked = false;
    bool proxy_dependence = false;
    bool switched_off = false;
    bool rigid = false;
    // The ends' directions, as the recorded sense read them, were exactly at right angles or exactly
    // parallel: that sense is the reading's convention, not the drawing's.
    bool drawn_square = false;
    bool drawn_parallel = false;
};

// Where a constraint's value comes from. With neither holder nor item it has none.
struct value_source {
    std::unique_ptr<value_holder> holder;
    void* host_item = nullptr;
    bool extension_owned = false;
};

// The curve parameters at the two ends of a constraint; an end whose parameter is unknown has none.
struct help_parameters {
    std::optional<double> first;
    std::optional<double> second;
    bool found = false;
};

// Counts, in all models, the live constraints that detach and attach again with their unknown: the only ones
// whose `detach_if_unknown_owner` and `attach_if_unknown_owner` do anything. Each such kind holds one as a
// member, so the count is never stale, and a pass that calls those has nothing to do while it is zero.
class unknown_owned_count {
public:
    unknown_owned_count() { ++live_; }
    unknown_owned_count(const unknown_owned_count&) { ++live_; }
    unknown_owned_count& operator=(const unknown_owned_count&) = default;
    ~unknown_owned_count() { --live_; }
    static int live() { return live_; }

private:
    static inline int live_ = 0;
};

class d_node : public d_node_base, public constraint_flags {
public:
    d_node(d_type type, g_node& first, g_node& second, constraint_ring& owner, value_source source = {});

    // ---- Ends

    // A constraint with ends has its own two half-edges, so these need not read `first_half_edge`, which
    // lies on a line of its own.
    half_edge& first_edge() const { return const_cast<half_edge&>(edges_[0]); }
    half_edge& second_edge() const { return const_cast<half_edge&>(edges_[1]); }
    // Read from the line of the type and flags, not from the half-edges.
    g_node& first() const { return *ends_[0]; }
    g_node& second() const { return *ends_[1]; }
    // Whether the constraint was made between two nodes, as `first_half_edge` says, read from the same line.
    bool has_ends() const {
        assert((ends_[0] != nullptr) == (first_half_edge != nullptr));
        return ends_[0] != nullptr;
    }
    // The nodes that the constraint was made between, changed only by `replace_end`. While the half-edges lie
    // there, as they mostly do, these too are read from the line of the type and flags.
    g_node* end_1() const { return at_recorded_ends_ ? ends_[0] : recorded_ends_[0]; }
    g_node* end_2() const { return at_recorded_ends_ ? ends_[1] : recorded_ends_[1]; }
    bool at_recorded_ends() const { return at_recorded_ends_; }
    // Null when `node` is at neither end.
    g_node* other_end(const g_node& node) const;
    // The node at the other end from `edge`, one of the constraint's own half-edges: `edge.far_node()`, read
    // from the line of the type and flags instead of from the partner half-edge. For a walk that reads the
    // constraint anyway, it spares the partner's line.
    g_node& far_end(const half_edge& edge) const {
        assert(&edge == &edges_[0] || &edge == &edges_[1]);
        g_node& far = *ends_[&edge == &edges_[0] ? 1 : 0];
        assert(&far == &edge.far_node());
        return far;
    }
    // Tests the first half-edge.
    bool is_attached() const { return edges_[0].is_attached(); }
    bool is_fully_attached() const { return edges_[0].is_attached() && edges_[1].is_attached(); }
    bool is_fully_detached() const { return edges_[0].is_detached() && edges_[1].is_detached(); }
    void attach_halves();
    void detach_halves();
    // Moves the half-edge that is at `from`.
    void move_end(g_node& from, g_node& to);
    // Changes the recorded ends and the geometry of the data; the half-edges stay.
    virtual void replace_end(g_node& old_node, g_node& new_node);
    // The midpoint geometry, the third and fourth geometry of an equality, and the nodes of an equal
    // parameter.
    virtual g_node* mid_geometry() const { return nullptr; }
    virtual g_node* third_end() const { return nullptr; }
    virtual g_node* fourth_end() const { return nullptr; }
    virtual p_node* first_p_node() const { return nullptr; }
    virtual p_node* second_p_node() const { return nullptr; }
    // Whether the constraint may name geometry besides its ends: a middle, a third and fourth end, or an axis
    // or pattern of its own or of a structure. Set by the kinds that answer those questions, as they are
    // made; the others answer null to each.
    bool names_further_geometry() const { return names_further_geometry_; }
    // The last of the chain of equivalents, which answers for all of them.
    d_node& chain_tail();

    // ---- Kind

    d_node* as_d_node() final { return this; }
    d_type measure_kind() const { return rkn::measure_kind(type()); }
    bool is_dimension() const { return is_dimension_d_type(type()); }
    bool is_dependence() const { return is_dependence_d_type(type()); }
    bool is_equal_derivative() const { return is_equal_derivative_d_type(type()); }
    bool merges(relation_class which) const { return (class_bits_ >> static_cast<int>(which) & 1u) != 0; }
    std::uint32_t class_bits() const { return class_bits_; }
    virtual bool is_angular() const { return is_angular_d_type(type()); }
    // `node` is a circle and only its centre is constrained.
    virtual bool acts_on_centre(const g_node& node) const;
    virtual bool is_extension_constraint() const { return false; }
    virtual bool is_profile_constraint() const { return false; }
    // A trial distance that is to be approached, not met.
    virtual bool constrained_solve_flag() const { return false; }
    virtual relation_d_node* relation() { return nullptr; }
    virtual equal_derivative_link* derivative_link() { return nullptr; }
    // What a copy was made from; otherwise the constraint itself.
    virtual d_node& source_d_node() { return *this; }
    // What a constraint of a proxy model stands for.
    virtual d_node* proxied_d_node() const { return nullptr; }
    // The normal constraint that this one helps to decompose.
    virtual d_node* helper_object() const { return nullptr; }
    // The interpolation condition that gives a spline's condition edge its value.
    virtual interpolation_condition* condition_object() const { return nullptr; }
    // Which control point a control-point edge holds.
    virtual std::optional<int> condition_index() const { return std::nullopt; }
    virtual g_node* curve_length_node() const { return nullptr; }

    // ---- Constraints among three geometries, and the edges into which they are decomposed

    // The structure node that this edge leads to.
    virtual structure_node* structure() const { return nullptr; }
    // The same, or the structure node into which this constraint was decomposed.
    virtual structure_node* decomposition() const { return structure(); }
    // These four are null unless this is an edge of a structure.
    g_node* structure_axis() const;
    g_node* structure_member_1() const;
    g_node* structure_member_2() const;
    g_node* structure_partner(const g_node& member) const;
    bool relates_positions() const;
    bool relates_directions() const;
    virtual g_node* symmetry_axis() const { return structure_axis(); }
    virtual g_node* pattern_node() const { return structure_axis(); }
    // The number of pattern steps from one member to the other.
    virtual int pattern_multiplier(const g_node& /*from*/, const g_node& /*to*/) { return 0; }
    // The data of the constraint that this edge is a part of; otherwise its own.
    dimension_data& governing_data();

    // ---- Constraints whose value is an unknown that several share

    virtual shared_value_d_node* shared_value() { return nullptr; }
    // The half-edge in the ring of the shared unknown.
    virtual half_edge* value_link() const { return nullptr; }
    // Also answered by the equality that was decomposed onto it.
    virtual internal_unknown* shared_unknown() const { return nullptr; }
    // The constraints that it was split into and is measured through, beside its own ends; null where there
    // is none.
    virtual std::array<const d_node*, 2> measured_parts() const { return {}; }
    // The number of the shared unknown, or 0.
    int shared_value_key() const;
    // The parameter node whose parameter is the shared value.
    virtual p_node* valued_p_node() const { return nullptr; }
    // The parameter node that this edge ties to a variable.
    virtual p_node* edge_p_node() const { return nullptr; }
    // A kind that overrides these holds an `unknown_owned_count`.
    virtual void detach_if_unknown_owner() {}
    virtual void attach_if_unknown_owner() {}

    // ---- Lifecycle

#ifndef NDEBUG
    ~d_node() override;
#endif
    void unlink() override;
    int compare(const d_node_base& other) const override;
    void reset(bool keep_help_positions = false) override;
    // The reset of a constraint that the engine has just made, with nothing done to it or its ends since its
    // constructor classified them.
    void reset_as_made();
    // Attaches and counts the constraint and records the sides that it is to keep.
    virtual void activate();
    // Counts the freedoms that the constraint removes.
    virtual void prepare();
    virtual void reattach();
    void refresh(bool full = true) override;
    // Whether `refresh` is this class's own, which reads nothing of the constraint but its data, and its
    // equivalent only where the distance may be directed. A kind that overrides `refresh` answers false.
    virtual bool refreshes_data_alone() const { return true; }
    // What `refresh(false)` does to such a constraint, given its data; the constraint itself is read only
    // where the distance may be directed.
    void refresh_value(dimension_data& own) {
        own.refresh(false);
        // While the direction stays as it was, most constraints have none, and their data says so without a
        // read of the rest of the constraint.
        if (own.may_be_directed()) hand_value_to_equivalent(own);
    }
    void restore_ends() override;
    void notify_erased() override;
    void plan_walk(walk_plan& plan) override;
    // Sets `bundle` from the ends. This and `compute_class_bits` copy the type, the flag and the class bits
    // to the half-edges, which walks read them from.
    void recompute_bundle();
    void compute_class_bits();
    // Whether this is the dimension that `other` would be between the given nodes.
    virtual bool same_dimension_as(dimension_data& other, const g_node& first, const g_node& second,
                                   const g_node* axis = nullptr);
    // Adds what the constraint implies, such as that two lines at a distance are parallel.
    virtual bool add_implied_constraints(constraint_ring& implied, bool even_if_same_class);

    // ---- Status

    bool status_still_valid(bool recheck) override;
    // Before another solve: forgets a failure and moves the help positions into the new position mode.
    virtual void reset_status_and_data(trial_start start, bool keep_help_positions);

    // ---- Value

    double current_value() override;
    std::optional<double> target_value() override;
    // The value that the help points follow.
    virtual double tracked_value() { return current_value(); }
    std::optional<double> measure() override;
    std::optional<double> measured_value(measure_options how = {}) override;
    std::optional<double> solve_one_unknown(half_edge& term) override;
    void set_value(double value, bool final = false) override;
    // The measurement that an implied constraint makes for the one it replaces.
    virtual std::optional<double> rule_value(bool use_hint, vec2 direction = {});
    // The displacement that a relative-position constraint keeps.
    virtual vec2 relation_point(bool /*reversed*/) { return {}; }
    // The data that holds the side to keep.
    virtual dimension_data& sign_record() { return *data(); }
    bool check_satisfied(check_options how = {}) override;
    bool is_not_plain_length() override;
    bool value_fixed_by_ends() override;

    // ---- How the ends stand to each other

    virtual fixity ends_fixed_relation();
    virtual bool ends_in_same_cluster();
    bool ends_in_same_set() const;
    // Moving the set that holds the ends cannot change the constraint.
    virtual bool ends_in_same_group() { return ends_in_same_set(); }
    // Nor can scaling it.
    virtual bool group_internal_logical();

    // ---- Help points

    virtual help_parameters help_points() { return {}; }
    // Moves the help positions to where the solved geometry meets the constraint.
    virtual void update_help_points();
    // The help position of an edge that ties help geometry to a curve, brought up to date.
    virtual position_record* help_point_for_end() { return nullptr; }
    // The help parameter on the geometry of `node`.
    virtual std::optional<double> value_at_end(const g_node& node);
    virtual void compute_help_configuration();
    virtual void report_help_positions();
    virtual void clear_positions_reported();
    // Undoing. The mark keeps a part that several constraints share from being turned twice.
    virtual void flip_increments(traversal_mark& done);
    virtual void swap_mode_offsets(traversal_mark& done);
    virtual void unmark_parts(traversal_mark&) {}

    // ---- Resolution

    bool set_status_and_detach(node_status status) override;
    // The constraint is satisfied by others.
    void prune(node_list& revisit);
    void retire_resolved() override;
    void notify_ends(node_list& revisit) override;
    void release_unknown() override;
    void pass_to_unknown(node_list& revisit) override;
    void pass_if_unlinked(node_list& revisit) override;
    void set_status_and_release(node_status status) override;
    void detach_outside(subproblem& problem) override;
    void notify_outside(subproblem& problem, node_list& revisit) override;
    constraint_entry* solver_record() override;
    // The freedoms removed. Differs from the field only for an equal-derivative link.
    virtual int configuration() { return freedoms_removed; }
    // A cascade step of the constraint's own.
    virtual bool has_rule_step() const { return false; }
    virtual void rule_step() {}

    // What the walks read besides the type and flags (the freedom count, the chirality walks, class
    // numbering), and the ends, fill the rest of the cache line of the type and flags, so that the
    // half-edges start on the next line. The bytes come first, and the count of freedoms, which is never
    // more than a few, is a byte too, so that the line also holds the public statuses.
    help_layout help_configuration = help_layout::none;

private:
    friend class half_edge;
    // Each half-edge gives its node as it takes a ring (`half_edge::link`), which is the one way that the
    // node at a half-edge changes; `replace_end` changes the recorded ends. Both keep `at_recorded_ends_`.
    void take_end(int at, g_node& node) {
        // The chirality is derived between the ends.
        if (ends_[at] != &node) ++chirality_epoch;
        ends_[at] = &node;
        note_ends();
    }
    void note_ends() { at_recorded_ends_ = ends_are_recorded(); }
    // End by end: a comparison of the arrays as a block of memory may read past them onto the next line.
    bool ends_are_recorded() const { return ends_[0] == recorded_ends_[0] && ends_[1] == recorded_ends_[1]; }

    std::uint8_t class_bits_ = 0;
    // Set by `reset_as_made` until the reset has no further use for it: the flags, the classification of the
    // ends and the class bits stand as the constructor left them.
    bool classified_as_made_ = false;
    bool at_recorded_ends_ = false;
    bool names_further_geometry_ = false;

public:
    freedom_field<std::int8_t> freedoms_removed{0};
    chirality_sign sign;
    chirality_sign stored_sign;

private:
    std::array<g_node*, 2> ends_{}; // at the half-edges

private:
    // Every walk along a ring reads a half-edge and its partner. What the walks read of each lies on one
    // cache line: all of the first on the line after the type and flags, and all of the second but its
    // marks on the line after that.
    half_edge edges_[2]{half_edge(*this, half_edge::pair_place::first),
                        half_edge(*this, half_edge::pair_place::second)};
    // Read where the half-edges lie elsewhere, so after them, on the line of the second.
    std::array<g_node*, 2> recorded_ends_{};

public:
    // Read only where a curve parameter stands on the constraint, so last.
    std::array<p_node*, 2> p_nodes{}; // that stand on its half-edges, or that it fixes

protected:
    // A constraint without ends or data.
    explicit d_node(constraint_ring& owner);
    void note_names_further_geometry() { names_further_geometry_ = true; }

private:
    void classify_ends();
    void classify_ends_but_half_edges();
    void classify_ends_but_half_edges(bool related);
    void find_bundle();
    void copy_kind_to_half_edges();
    void hand_value_to_equivalent(const dimension_data& own);
    half_edge* end_outside(const subproblem& problem);
};

// The data, of the class that suits it, for a constraint between the two nodes.
std::unique_ptr<dimension_data> create_dimension_data(d_type type, g_node& first, g_node& second,
                                                      value_source source);

#ifndef NDEBUG
// The number of live constraints that record `node` as an end (`end_1`, `end_2`), counted in debug builds
// only. A node is never freed while one does: the constraint would read it later.
int constraints_recording(const g_node& node);
#endif

} // namespace rkn
