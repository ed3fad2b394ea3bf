// A parameter node stands for the place at which a constraint touches a curve, so that the place can be
// fixed, equated with another or used in an equation. The parameter itself is the constraint's help position.
#pragma once

#include <optional>
#include <vector>

#include "foundation/stack.h"
#include "geometry/curved/extension.h"
#include "graph/constraints/d_node.h"
#include "graph/g_node.h"

namespace rkn {

// A parameter node in an equation, with the host's pointer for its coefficient.
struct parameter_use {
    e_node* equation;
    void* coefficient_item;
};

class p_node final : public graph_element {
public:
    // Belongs to the ring of the node at `referenced`, or to that of `curve`.
    explicit p_node(half_edge& referenced, g_node* curve = nullptr);
    ~p_node() override;

    void unlink() override;

    // How many parameter nodes exist, in all models together. While there are none, no constraint has one, so
    // a pass that looks only for them need not read any constraint. Never stale: the constructor counts up
    // and the destructor down.
    static int live_count() { return live_count_; }

    g_node& curve() const { return *owner_ring()->owner_node(); }
    d_node& constraint() const;
    g_node& far_geometry() const;
    which_end end() const;
    bool is_fixed() const { return fixed == fixed_state::fixed; }
    // The edge that holds a fixed parameter.
    d_node* own_constraint() const;

    // The first one given becomes the `source`.
    void copy_of(p_node& original);

    // ---- The parameter

    help_position* help() const;
    position_record& position() const { return help()->record(); }
    double parameter() const;
    vec2 point() const;
    eval_side side() const;
    void set_parameter_increment(double value);
    // The parameter at which the constraint, as the geometry now stands, would touch the curve.
    std::optional<double> evaluate() const;
    // Brings the help position up to date after the curve changed.
    void place_on_curve();

    // ---- Evaluation

    // Makes the edges, and the variable, through which the node takes part in an evaluation.
    void attach();
    // Forgets them.
    void release();
    void reset();
    void toggle_fixed();

    // ---- Status

    // What the internal status comes to.
    g_node_status current_public_status() const;
    // Follows the status of the constraint.
    void update_public_status();
    // Well or under defined, by how far the parameter moved. With `widen`, by the model's resolution.
    void classify_definedness(bool widen);
    void make_well_defined();
    void notify_status(bool against_previous);
    bool public_status_unset() const;
    void save_status() override;
    void save_previous_status();
    void swap_saved_status();
    void swap_previous_status();

    half_edge* referenced; // of the constraint, at the curve
    half_edge* own_edge = nullptr;
    std::vector<parameter_use> equations;  // newest last
    std::vector<d_node*> equal_parameters; // newest first
    std::vector<d_node*> users;            // the constraints that are erased with it
    v_node* variable = nullptr;
    p_node* source = nullptr; // whose parameter this one copies
    p_node* derived = nullptr;
    bool made_by_host = false;
    bool changed = false;
    void* application_pointer = nullptr;
    std::optional<curve_end> at_end;
    fixed_state fixed = fixed_state::free;
    g_node_status public_status = G_UNKNOWN;
    g_node_status previous_public_status = G_UNKNOWN;
    g_node_status saved_public_status = G_UNKNOWN;

private:
    void make_variable();
    void hold_position(bool held);

    double movement_tolerance(bool widen) const;

    std::vector<p_node*> originals_;
    std::vector<p_node*> copies_;

    static inline int live_count_ = 0;
};

// ---- Finding and making

p_node* p_node_at_end(const g_node& curve, const d_node& edge);
p_node* p_node_at(const half_edge& end);
// The nodes at the first and the second half-edge.
std::array<p_node*, 2> p_nodes_of(const d_node& edge);
// Null when the constraint has no help position on the curve.
p_node* get_or_make_p_node(g_node& curve, d_node& edge);
p_node& get_or_make_p_node_at(half_edge& end);
p_node* add_p(void* host_item, g_node& curve, d_node& edge, bool internal = false);
// Unless it is erased already.
void erase_p_node(partition& part, p_node* node);
void fix_p_node(partition& part, p_node& node);

// Holds or frees the help position on `geometry`, or all of the constraint's.
void mark_help_parameters_fixed(d_node& edge, const internal_geometry* geometry = nullptr);
void mark_help_parameters_free(d_node& edge, const internal_geometry* geometry = nullptr);
// The attached edges by which the constraint's parameter nodes share their parameters, seen from its first
// end.
constraint_stack shared_parameter_edges(const d_node& edge);
// The constraint is being erased, and takes the nodes that stand on it along.
void release_p_nodes(d_node& edge);
// Notes in the constraint whether a shared-parameter edge refers to it.
void mark_p_node_edges(d_node& edge);
// Its constraint, or the edge that fixes it, is not the host's.
bool p_node_constraint_foreign(const p_node& node);
void set_incident_p_node_statuses(g_node& geometry, node_status status);

// ---- Discontinuities

// Takes the side from `source`, or else from the host.
void set_p_node_side(p_node& node, const p_node* source = nullptr);
void set_curve_p_node_sides(g_node& curve);

// ---- Equal parameters. With `detached_too`, edges that are out of the graph count.

// The unknown that the node shares with others.
internal_unknown* p_node_for(const p_node& node, bool detached_too);
bool is_p_node_for(const p_node& a, const p_node& b, bool detached_too);
bool p_nodes_same_position(const p_node& a, const p_node& b);
void collect_related_p_nodes(const p_node& node, stack<p_node*>& related, bool detached_too);
// The node itself if it is fixed, else a fixed one that shares its parameter.
p_node* p_node_active_partner(p_node& node, bool detached_too);
// Joins the classes of the two nodes, or makes one.
void share_p_node_parameter(p_node& a, p_node& b, int& counter, node_list& unknowns,
                            constraint_ring& internal);
// Makes and decomposes an internal equal parameter.
void equate_parameters(p_node& a, p_node& b, node_list& unknowns, constraint_ring& internal);
// The same, when `source` is in a class.
void make_equal_parameter(p_node& node, p_node& source, node_list& unknowns, constraint_ring& internal);

// ---- Nodes that take over from others on a constraint that replaces theirs

struct p_node_sources {
    p_node& first;
    p_node* second = nullptr;
    bool fix = false; // fix the new node where it is
};

// Null when there is a node already, or none can be made.
p_node* make_derived_p_node(g_node& curve, d_node& edge, p_node_sources sources, node_list& unknowns,
                            constraint_ring& internal);
p_node* make_derived_p_node_at(half_edge& end, p_node_sources sources, node_list& unknowns,
                               constraint_ring& internal);

} // namespace rkn
