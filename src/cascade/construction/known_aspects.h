// What fixed geometry, or one set, determines without the help of any dimension. As an aspect of a geometry
// becomes known the geometry is moved to agree, and the aspect is passed on to all that shares it.
#pragma once

#include "cascade/match/match.h"
#include "foundation/pointer_map.h"
#include "foundation/small_vector.h"
#include "foundation/transform.h"
#include "graph/graph_revision.h"

#include <cstdint>

namespace rkn {

enum class known : unsigned {
    nothing = 0,
    all = 1,
    position = 2, // of a point, or a centre
    direction = 4,
    radius = 8,
    major_radius = 16,
    minor_radius = 32,
    offset = 64, // what remains of a line or a set once its direction is known
    value = 128, // the step of a pattern, or a shared length
};

constexpr known operator|(known a, known b) {
    return static_cast<known>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool overlap(known a, known b) {
    return (static_cast<unsigned>(a) & static_cast<unsigned>(b)) != 0;
}
// The aspects of `a` that `b` lacks.
constexpr known beyond(known a, known b) {
    return static_cast<known>(static_cast<unsigned>(a) & ~static_cast<unsigned>(b));
}

// How far a constraint has served. The three edges of a structure share theirs.
struct constraint_use {
    bool spent = false; // used up: it has placed geometry or carried what is known on, and serves no further
    bool direction_used = false;
    bool position_used = false;
    bool off_axis_point = false; // holds a point on an ellipse, away from its axes
};

// What a constraint amounts to for the node under construction.
enum class verdict { nothing, placed, redundant, direction_verified, position_verified, conflict, defer };

// The aspect that a constraint of the type hands from one end to the other, if it is one of those.
known handed_over(d_type type);
// A distance, coincidence or tangency, which places from a fully known other end.
bool is_measure(d_type type);

class knowledge {
public:
    knowledge();

    // Taken as known in place of the fixed geometry. Fixed geometry then only holds its own place: knowledge
    // that reaches it through a constraint that does not hold there goes no further. Fixed geometry that is
    // being moved is left apart from its ties on purpose, and passes knowledge on as before.
    g_node* trial_set = nullptr;

    known of(node_ref node) const;
    bool knows(node_ref node, known aspect) const { return overlap(of(node), aspect | known::all); }
    bool knows_nothing_of(node_ref node) const { return of(node) == known::nothing; }
    bool fully_knows(node_ref node) const;
    void add(node_ref node, known aspects) { learn(node, of(node) | aspects); }
    void replace(node_ref node, known aspects) { learn(node, aspects); }
    // In no set order: each use of it does to every node what does not depend on the others.
    template <class Visit>
    void for_each_known(Visit&& visit) const {
        nodes_.for_each([&](const g_node* node, known aspects) {
            if (aspects != known::nothing) visit(const_cast<g_node&>(*node));
        });
    }

    // Whether a constraint at the node may hand it something: a neighbour has gained an aspect that a
    // constraint between them hands over, or has become fully known; adjustable dimensions take no part.
    // The geometries of a constraint of three (a midpoint, a symmetry, a pattern) learn from nodes further
    // away, so where the model has one every node is offered. Offers outlast what is forgotten. They are
    // stale once `graph_revision` moves, as a constraint that is attached would offer nothing, and from then
    // on every node is offered. A node without twins cannot take an aspect that it has already, so what it
    // was handed counts only while it lacks some of it; a node that has twins takes for them too.
    bool offered(const g_node& node) const {
        if (offered_everywhere_ || graph_revision != revision_) return true;
        const known* handed = offered_.find(&node);
        if (!handed) return false;
        if (node.may_have_bundle_edges() || overlap(*handed, known::all)) return true;
        const known* found = nodes_.find(&node);
        const known held = found ? *found : known::nothing;
        return !overlap(held, known::all) && beyond(*handed, held) != known::nothing;
    }

    constraint_use use_of(constraint_ref constraint) const;
    // Until another constraint serves.
    constraint_use& use(constraint_ref constraint) { return uses_.value_of(key_of(constraint)); }
    // Whether the run has used the constraint in any way so far: spent, or a part of it used, or noted as it
    // was put off. Weaker than `spent`.
    bool has_served(constraint_ref constraint) const { return uses_.find(key_of(constraint)) != nullptr; }
    // The structure has that part, and it has not been used.
    bool direction_pending(constraint_ref edge) const {
        return edge->relates_directions() && !use_of(edge).direction_used;
    }
    bool position_pending(constraint_ref edge) const {
        return edge->relates_positions() && !use_of(edge).position_used;
    }
    bool is_used_up(constraint_ref constraint) const;
    void use_both_parts(constraint_ref edge) { use(edge).direction_used = use(edge).position_used = true; }

    // The node gains the aspect, and so does all that constraints make share it; those are moved to agree.
    // `offset` and `nothing` travel as `all` does, between identical nodes. Answers the nodes that did not
    // have it, in place for up to 16 of them: the construction spreads knowledge from every node that it
    // places, and most walks reach a few.
    using gained_nodes = small_vector<g_node*, 16>;
    gained_nodes propagate(g_node& node, known aspect);
    // For a node that has just been placed. Answers the nodes that gained a direction.
    gained_nodes propagate_all_aspects(g_node& node);
    // From the fixed geometry among the nodes, or from every one of them.
    enum class sources : bool { fixed, all };
    void seed(node_list& nodes, sources taken);
    // The same, from the nodes and set members of a list as `nodes_and_members_of` gives them.
    void seed(const node_snapshot& nodes, sources taken);

private:
    static const graph_element* key_of(constraint_ref constraint);
    gained_nodes spread(g_node& node, known aspect, visited_nodes& reached);
    void learn(node_ref node, known aspects);
    void offer_to_neighbours(g_node& node, known before, known now);

    pointer_map<g_node, known> nodes_;
    pointer_map<graph_element, constraint_use> uses_;
    bool offered_everywhere_;
    std::uint64_t revision_; // of the graph, when the knowledge began
    // The aspects handed to each node, and `all` where a neighbour became fully known.
    pointer_map<g_node, known> offered_;
};

// A set in which one member can be moved alone, or which is fixed as a whole.
bool lets_members_move(const g_node& set);
// A node's bundle, or a node's neighbours, as a construction holds them; most are a handful.
using construction_nodes = small_vector<g_node*, 8>;

// The node's bundle, without the members of other sets, depth first in ring order.
construction_nodes movable_bundle(g_node& node);
// The same of a bundle as `bundle_nodes` gives it.
construction_nodes movable_bundle(const node_stack& bundle);

// `redundant` when the constraint and its fixed parameters hold, else `conflict`.
verdict verify(constraint_ref constraint);
inline verdict verified_if(bool holds, verdict outcome) { return holds ? outcome : verdict::conflict; }

// The members are curves that follow other geometry.
bool structure_has_dependent_curve(constraint_ref edge);

// Only a rigid dimension, or one with a shared value, takes part.
inline bool is_adjustable_dimension(constraint_ref constraint) {
    return constraint->is_dimension() && !constraint->rigid && !length_class(constraint);
}

} // namespace rkn
