/*
 * Keeps a record of which aspects of each geometry node are known, such as position, direction,
 * radii or the whole, and which constraints were spent in making them known. A seed picks source
 * nodes and walks outwards for one aspect at a time, crossing constraints that carry that aspect
 * and moving the geometry it reaches to agree with where it came from. Newly learned aspects are
 * also recorded as offers to neighbouring nodes. The walks share the knowledge object, so what an
 * earlier walk made known decides what a later one counts as gained.
 */
#include "cascade/construction/known_aspects.h"

#include "curves/measure/dependence.h"
#include "curves/pairs/distance_angle.h"
#include "curves/placement/edge_record.h"
#include "foundation/inlined.h"
#include "geometry/relations/carry.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/node_predicates.h"
#include "graph/queries/collections.h"
#include "graph/ring_reads.h"
#include "kinds/sets/set_node.h"
#include "resolution/internal/structure_node.h"

#include <algorithm>
#include <utility>

namespace rkn {
namespace {

bool carries(const d_node& constraint, known aspect) {
    switch (aspect) {
    case known::position: return constraint.merges(relation_class::location);
    case known::direction:
        return constraint.merges(relation_class::direction) ||
               (constraint.is(d_type::angle) && constraint.rigid);
    // An angle fixes a relative direction only while it is rigid, so only then may a direction
    // cross it.
    case known::radius: return constraint.merges(relation_class::radius);
    case known::major_radius: return constraint.merges(relation_class::major_radius);
    case known::minor_radius: return constraint.merges(relation_class::minor_radius);
    default: return constraint.merges(relation_class::bundle);
    }
}

// The link runs from the geometry that is turned.
void turn_to_agree(const link& edge) {
    internal_geometry& moved = edge.from->geometry();
    edge_record record(*edge.edge);
    if (edge.is(d_type::perpendicular))
        return match_perpendicular(moved, edge->geometry(), record.signs.value, record.first_end);
    if (!edge.is(d_type::angle)) return match_direction(moved, edge->geometry(), record.signs.value);
    // The angle is solved only if its target can be read, and the turn is applied only if the
    // solver reports a placement. Otherwise the geometry keeps its direction.
    if (transform turn;
        record.read_target() && is_placed(pair_problem_angle(record, turn, moved.generic_point())))
        moved.compose_mode_transform(turn);
}

void move_to_agree(const link& edge, known aspect) {
    internal_geometry &source = edge.from->geometry(), &moved = edge->geometry();
    switch (aspect) {
    case known::position: return match_point(moved, source);
    // This link runs from the source to the geometry to move, while turn_to_agree turns the from
    // end, so it has to be reversed.
    case known::direction: return turn_to_agree(edge.reversed());
    case known::radius: return match_radius(moved, source);
    case known::major_radius: return match_major_radius(moved, source);
    case known::minor_radius: return match_minor_radius(moved, source);
    default: return match_whole(moved, source);
    }
}

bool has_aspect(const g_node& node, known aspect) {
    switch (aspect) {
    case known::position: return node.is_point() || node.is(geometry_kind::circle) || node.is_ellipse();
    case known::direction: return shape_has_direction(node);
    case known::radius: return node.is(geometry_kind::circle);
    case known::all: return true;
    default: return node.is_ellipse();
    }
}

// A member of a set may be moved by itself only when its set permits it; a node outside sets
// always may.
bool moves_alone(const g_node& node) { return !node.parent_set() || lets_members_move(*node.parent_set()); }

// Knowing the whole is enough for every kind, and knowing nothing is enough for none. Otherwise
// the aspects must match the kind's combination exactly: a circle with position alone is not full,
// with position and radius it is.
bool is_full(known aspects, geometry_kind kind) {
    if (aspects == known::nothing || overlap(aspects, known::all)) return aspects != known::nothing;
    switch (kind) {
    case geometry_kind::point:
    case geometry_kind::circle_variant: return overlap(aspects, known::position);
    case geometry_kind::line:
    case geometry_kind::set:
    case geometry_kind::scalable_set: return aspects == (known::direction | known::offset);
    case geometry_kind::circle: return aspects == (known::position | known::radius);
    case geometry_kind::ellipse:
        return aspects == (known::position | known::direction | known::major_radius | known::minor_radius);
    case geometry_kind::linear_pattern: return aspects == (known::direction | known::value);
    case geometry_kind::circular_pattern: return aspects == (known::position | known::value);
    default: return false;
    }
}

// Knowing the whole counts as knowing each single aspect.
bool has_any(known aspects, known aspect) { return overlap(aspects, aspect | known::all); }

} // namespace

known handed_over(d_type type) {
    switch (type) {
    case d_type::concentric: return known::position;
    case d_type::angle:
    case d_type::parallel:
    case d_type::perpendicular: return known::direction;
    case d_type::equal_radius: return known::radius;
    case d_type::equal_major_radius: return known::major_radius;
    case d_type::equal_minor_radius: return known::minor_radius;
    default: return known::nothing;
    }
}

bool is_measure(d_type type) {
    return type == d_type::distance || type == d_type::coincident || type == d_type::tangent;
}

// If structure nodes are live at this moment, learn records no offers to single neighbours for the
// life of this object.
knowledge::knowledge()
    : offered_everywhere_(live_nodes_of_kind(geometry_kind::structure) > 0), revision_(graph_revision) {}

known knowledge::of(node_ref node) const {
    const known* found = nodes_.find(node.get());
    return found ? *found : known::nothing;
}

bool knowledge::fully_knows(node_ref node) const {
    const known aspects = of(node);
    return aspects != known::nothing && is_full(aspects, node->kind());
}

// Replaces what is held instead of adding to it, so the caller passes the complete new value. The
// old value is kept back to tell which aspects are new.
void knowledge::learn(node_ref node, known aspects) {
    known& held = nodes_.value_of(node.get());
    const known before = std::exchange(held, aspects);
    // A node that was fully known has offered all that it can: its aspects gained since offer nothing new.
    if (aspects != before && !offered_everywhere_ && !overlap(before, known::all))
        offer_to_neighbours(*node, before, aspects);
}

// Detached edges too: a constraint may be attached at the neighbour's end alone. What is offered does not
// depend on the order in which the edges are met.
void knowledge::offer_to_neighbours(g_node& node, known before, known now) {
    const bool newly_full = is_full(now, node.kind()) && !is_full(before, node.kind());
    for_each_from_both_ends(node.all_edges(), [&](half_edge& edge, bool) RKN_INLINED {
        const d_type type = edge.holder_type();
        const known aspect = handed_over(type);
        // Only a change is offered. A circle that gains its position hands it over a concentric
        // constraint; when it then gains its radius, equal radius constraints hand that on, the
        // concentric one stays silent, and distances and tangencies now offer the whole because
        // the circle has just become full.
        const bool hands = aspect != known::nothing ? has_any(now, aspect) && !has_any(before, aspect)
                                                    : newly_full && is_measure(type);
        if (!hands || is_adjustable_dimension(edge.constraint())) return;
        known& handed = offered_.value_of(&edge.far_node());
        handed = handed | (aspect != known::nothing ? aspect : known::all);
    });
}

// All constraints of one structure share a single usage record, so spending one of them shows on
// the others.
const graph_element* knowledge::key_of(constraint_ref constraint) {
    if (const structure_node* structure = constraint->structure()) return structure;
    return constraint.get();
}

constraint_use knowledge::use_of(constraint_ref constraint) const {
    const constraint_use* found = uses_.find(key_of(constraint));
    return found ? *found : constraint_use();
}

// A structure can settle a direction and a position separately, so it is used up only when neither
// is pending. The spent flag alone decides for other constraints.
bool knowledge::is_used_up(constraint_ref constraint) const {
    return constraint->structure() ? !direction_pending(constraint) && !position_pending(constraint)
                                   : use_of(constraint).spent;
}

knowledge::gained_nodes knowledge::spread(g_node& start, known aspect, visited_nodes& reached) {
    struct step {
        link by;
        int parent; // the visit that it leads from
    };
    // Informative means that the node gained the aspect here or, after the final pass, that the
    // walk went through it to one that did.
    struct visit {
        d_node* by;
        int parent;
        bool informative;
    };
    small_vector<visit, 16> visits;
    gained_nodes gained;
    // Whether the walk goes on from the node.
    const auto arrive = [&](const step& at) RKN_INLINED {
        g_node& node = *at.by.to;
        // In a trial, an anchor that has not moved and disagrees with the constraint stops the
        // walk. This comes before the node is marked as reached, so another constraint can still
        // lead to it.
        if (at.by && trial_set && is_anchor(node) && !node.is_moved() && !at.by.constraint->check_satisfied())
            return false;
        const bool alone = moves_alone(node);
        // A node that cannot move alone is entered only as the start or over a retired constraint.
        if (!reached.add(node) || (!alone && at.by && !at.by.constraint->retired)) return false;
        if (at.by && alone && !is_anchor(node)) move_to_agree(at.by, aspect);
        const bool receives = aspect != known::nothing && (alone || (!at.by && is_anchor(node)));
        // What the node knew must be read before the aspect is added below, or no visit would ever
        // count as a gain.
        visits.push_back({at.by.constraint, at.parent, receives && !overlap(of(node), aspect)});
        if (visits.back().informative) gained.push_back(&node);
        if (receives) add(node, aspect);
        if (receives && alone && set_of(node)) add(set_of(node), aspect);
        return true;
    };
    // Depth first: the steps from a node are taken in ring order, each once all behind the one before is
    // done. The steps wait on one stack of the walk's own, where `depth_first` would make a list at each
    // node.
    small_vector<step, 16> waiting;
    // Must follow directly on a successful arrival, since the last visit is taken as the parent.
    // The new steps are reversed because the stack is popped from its end: edges a, b, c are
    // stored as c, b, a, so a is taken first.
    const auto wait_for_steps = [&](g_node& from) RKN_INLINED {
        const int first = waiting.size();
        for (half_edge& edge : from.attached_edges())
            if (carries(edge.constraint(), aspect) && !reached.contains(edge.far_node()))
                waiting.push_back({link(edge), visits.size() - 1});
        std::reverse(waiting.begin() + first, waiting.end());
    };
    // The start has a target but no constraint, which lets it skip the tests and the move that
    // need one.
    step origin{{}, 0};
    origin.by.to = &start;
    if (arrive(origin)) wait_for_steps(start);
    while (!waiting.empty()) {
        const step at = waiting.back();
        waiting.pop_back();
        // The node may have been reached by another path while this step waited; arrive then
        // refuses it.
        if (arrive(at)) wait_for_steps(*at.by.to);
    }
    // Parents are stored before their children, so one backward pass marks whole paths. With
    // visits 0, 1, 2 in a chain and only 2 informative, it spends the constraint into 2, marks 1
    // informative, then spends the constraint into 1. Visit 0 is left out because it has no
    // constraint. Branches that gained nothing stay unspent.
    for (int i = visits.size(); i-- > 1;)
        if (visits[i].informative) use(visits[i].by).spent = visits[visits[i].parent].informative = true;
    return gained;
}

knowledge::gained_nodes knowledge::propagate(g_node& node, known aspect) {
    visited_nodes reached;
    return spread(node, aspect, reached);
}

// Returns only the nodes gained by the direction walk, which is empty for a shape without
// direction.
knowledge::gained_nodes knowledge::propagate_all_aspects(g_node& node) {
    propagate(node, known::all);
    if (shape_has_centre(node)) propagate(node, known::position);
    if (node.is_circle()) propagate(node, known::radius);
    if (node.is_ellipse()) propagate(node, known::major_radius), propagate(node, known::minor_radius);
    return shape_has_direction(node) ? propagate(node, known::direction) : gained_nodes();
}

void knowledge::seed(node_list& nodes, sources taken) { seed(nodes_and_members_of(nodes), taken); }

void knowledge::seed(const node_snapshot& nodes, sources taken) {
    node_snapshot found;
    // With fixed sources, a node counts if it or its set is an anchor; any other choice takes
    // every node.
    for (g_node* node : nodes)
        if (taken != sources::fixed || is_anchor(node) || is_anchor(set_of(node))) found.push_back(node);
    for (known aspect : {known::all, known::position, known::direction, known::radius, known::major_radius,
                         known::minor_radius}) {
        // Sources of one aspect share the reached nodes, so a region already walked is not walked
        // again from a second source.
        visited_nodes reached;
        for (g_node* source : found)
            if (has_aspect(*source, aspect))
                moves_alone(*source) ? spread(*source, aspect, reached) : propagate(*source, aspect);
    }
}

// Unless its geometry is fixed, the node is cast to a set node, so callers must pass a set.
bool lets_members_move(const g_node& set) {
    return set.is_fixed_geometry() || node_cast<set_g_node>(set)->has_single_anchor();
}

construction_nodes movable_bundle(g_node& node) { return movable_bundle(bundle_nodes(node)); }

construction_nodes movable_bundle(const node_stack& bundle) {
    construction_nodes movable;
    for (g_node* twin : bundle.oldest_first())
        if (moves_alone(*twin)) movable.push_back(twin);
    return movable;
}

// The constraint must hold, and so must the own constraint of each fixed parameter it uses. After
// the first failure the rest are not checked.
verdict verify(constraint_ref constraint) {
    bool holds = constraint->check_satisfied();
    for (const p_node* parameter : p_nodes_of(*constraint))
        if (holds && parameter && parameter->is_fixed() && parameter->own_constraint())
            holds = parameter->own_constraint()->check_satisfied();
    return verified_if(holds, verdict::redundant);
}

// Both structure members must exist, as they are dereferenced at once. The first has to be
// parametric or a spline; after that, either one being dependent is enough.
bool structure_has_dependent_curve(constraint_ref edge) {
    const g_node &first = *edge->structure_member_1(), &second = *edge->structure_member_2();
    return first.is_parametric_or_spline() && (is_dependent_curve(first) || is_dependent_curve(second));
}

} // namespace rkn
