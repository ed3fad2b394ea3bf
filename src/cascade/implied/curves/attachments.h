// How the rules speak of places on curves. A link is taken from the curve's end.
#pragma once

#include "cascade/match/match.h"
#include "graph/constraints/parameters/p_node.h"

#include <optional>

namespace rkn {

inline p_node* parameter_of(const link& on_curve) { return on_curve ? p_node_at(*on_curve.edge) : nullptr; }

// The parameter of a parameter node there that is fixed.
std::optional<double> fixed_parameter(const link& on_curve);
// The same, once the node has been given the edge that holds it.
std::optional<double> attached_parameter(const link& on_curve);

// False when either is missing.
bool same_place(node_ref curve, std::optional<double> a, std::optional<double> b);

// Its parameter is fixed, or shared with another.
inline bool has_bound_parameter(constraint_ref constraint) {
    return constraint->has_p_node_edge || constraint->p_node_edge_at_end;
}

// Binds two parameter nodes to one chain.
void equate_p_nodes(p_node& a, p_node& b, node_list& nodes, constraint_ring& implied);

// The nodes from which a dependent curve takes its shape.
class defining_nodes {
public:
    enum scope { themselves, with_bundles };
    defining_nodes(g_node& curve, scope taken) { curve.mark_drivers(marked_, taken == with_bundles); }

    bool contains(node_ref node) const { return node && marked_.is_set(*node); }

private:
    node_set marked_;
};

// Holds the help positions of a constraint, if one is given, where they are for the length of a comparison.
class place_hold {
public:
    explicit place_hold(d_node* constraint) : held_(constraint) {
        if (held_) mark_help_parameters_fixed(*held_);
    }
    ~place_hold() {
        if (held_) mark_help_parameters_free(*held_);
    }
    place_hold(const place_hold&) = delete;
    place_hold& operator=(const place_hold&) = delete;

private:
    d_node* held_;
};

// Hands the attached constraints between `node` and `curve` to another node.
void move_attachments(g_node& node, const g_node& curve, g_node& successor);

// The last constraint of a way from a to b through bundle edges, or through parallels and perpendiculars.
d_node* last_link_on_path(g_node& a, g_node& b, relation_class through);

// Two nodes coincide by a constraint, or as the mirror images of two that do.
struct coincidence {
    d_node* constraint = nullptr;
    d_node* mirror = nullptr;  // the member edge, when the constraint is between the images
    bool by_direction = false; // the part of that symmetry that was used

    explicit operator bool() const { return constraint != nullptr; }
};
coincidence coincident_or_mirrored(g_node& a, g_node& b);
// The same, with the active coincidences of `a` read already: a caller that asks of many pairs with one `a`
// reads them once while nothing between its questions changes the graph.
coincidence coincident_or_mirrored(g_node& a, g_node& b, const link_list& coincidences_of_a);

// Prunes a coincidence that a shared place on a curve implies. The parameter edges that it had go with it,
// and so do those of any second chain between its ends, other than `chain`. Declared here for tests.
void prune_implied_coincidence(d_node& incidence, const g_node* chain);

// A point of a curve that lies on a tangent of it, and is drawn at the contact, shares the contact's
// parameter.
void point_tangent_equal_parameter(g_node& curve, node_list& nodes, constraint_ring& implied);

} // namespace rkn
