/*
 * Works out what each freedom index of a node means, how many freedoms and unknowns the node has,
 * and whether a freedom is shared, held or used. The same index can mean different things on
 * different kinds, so the index functions and the counts have to change together. An offset counts
 * the freedoms of its root with its own, and a curve driven by a dependence has no unknowns. Only
 * `resolve_shared_freedom` writes: it copies slot and state from the record named by `owner`, in a
 * single step, so the owner's own freedoms must be resolved before those that refer to them.
 */
#include "numeric/assembly/freedom_layout.h"

#include "curves/measure/dependence.h"
#include "graph/incident_queries.h"
#include "graph/queries/collections.h"
#include "graph/unknowns/equation_term.h"
#include "kinds/patterns/pattern_node.h"
#include "numeric/entries.h"

namespace rkn {
namespace {

// A pattern whose step is already known has one freedom fewer than its kind gives.
int own_freedom_count(const g_node& node) {
    const pattern_node* pattern = node_cast<pattern_node>(node);
    return freedoms(node.kind()) - (pattern && pattern->step_known() ? 1 : 0);
}

// Membership is tested here as well, because `is_dependence_driven` answers true for the first end
// of a dependence before it looks at the sub-problem.
bool root_is_driven_member(const subproblem& sub, const g_node& node) {
    const g_node& root = node.offset_root_node();
    return subproblem_has_member(sub, root) && is_dependence_driven(sub, root);
}

int corresponding_freedom(const subproblem& sub, const g_node& node, int freedom, const g_node& partner) {
    if (freedom == rotation_freedom_index(sub, node)) return rotation_freedom_index(sub, partner);
    // This must come before the general size test, which would also match the scale and could pair
    // it with a circle's or an ellipse's radius. A scale corresponds only to the scale of another
    // scalable set.
    if (node.is(geometry_kind::scalable_set) && freedom == scale_freedom)
        return partner.kind() == node.kind() ? freedom : no_freedom;
    if (is_translation_freedom(node, freedom)) return freedom;
    if (freedom == size_freedom_index(sub, node)) return size_freedom_index(sub, partner);
    if (node.is_ellipse() && freedom == minor_radius_freedom)
        return partner.is_ellipse() ? freedom : no_freedom;
    return freedom;
}

bool named_by_equation(const g_node& node, int freedom) {
    return any_of(node.terms.all(), [&](const half_edge& term) {
        return static_cast<const equation_term&>(term).component() == freedom;
    });
}

// The ellipse is met by its own axis, on which only the other radius has any bearing.
bool ellipse_axis_point_coincidence(g_node& ellipse, int freedom) {
    for (const half_edge* edge : active_edges(ellipse, d_type::coincident)) {
        g_node& line = edge->far_node();
        // For the major radius the line has to pass the opposite-direction test, for the minor
        // radius the same-direction test. A point on that line at the ellipse's location then
        // shows that the line runs through the centre.
        const bool across = freedom == major_radius_freedom ? opposite_direction_id(line, ellipse)
                                                            : same_direction_id(line, ellipse);
        if (!line.is_line() || !across) continue;
        for (const half_edge* point : active_edges(line, d_type::coincident))
            if (point->far_node().is_point() && same_location_id(point->far_node(), ellipse)) return true;
    }
    return false;
}

// Ellipses whose radii are tied are all asked; the ties themselves do not count.
bool ellipse_radius_used(g_node& start, int freedom) {
    const bool major = freedom == major_radius_freedom;
    const d_type tie = major ? d_type::equal_major_radius : d_type::equal_minor_radius;
    const d_type other_tie = major ? d_type::equal_minor_radius : d_type::equal_major_radius;
    const d_type dimension = major ? d_type::major_radius : d_type::minor_radius;

    // Walks the group of ellipses tied by this radius and stops at the first use. With A tied to B
    // and a dimension on B alone, the walk from A queues B, finds the dimension there and reports
    // A's radius as used. The tie back from B to A adds nothing, since A is already reached, so
    // rings of ties end too.
    node_set reached;
    reached.set(start);
    for (std::vector<g_node*> pending{&start}; !pending.empty();) {
        g_node& ellipse = *pending.back();
        pending.pop_back();
        for (half_edge& edge : ellipse.attached_edges()) {
            const d_node& constraint = edge.constraint();
            if (constraint.is(d_type::concentric) || constraint.is_angular() ||
                constraint.is(d_type::symmetry_member) || constraint.is(other_tie))
                continue;
            if (constraint.is(d_type::coincident) && ellipse_axis_point_coincidence(ellipse, freedom))
                continue;
            // A tie to an ellipse that does not move counts as a use, because it holds the radius
            // to a given value.
            if (!constraint.is(tie) || !is_moving_member(edge.far_node())) return true;
            if (reached.set(edge.far_node())) pending.push_back(&edge.far_node());
        }
        for (half_edge& edge : ellipse.radius_edges.attached())
            if (edge.holder().is(dimension)) return true;
        if (named_by_equation(ellipse, freedom)) return true;
    }
    return false;
}

bool acts_on_position(const d_node& constraint, const g_node& node, int freedom) {
    switch (constraint.measure_kind()) {
    case d_type::distance:
    case d_type::concentric:
    case d_type::relative_position:
    case d_type::dependence:
    case d_type::control_point:
    case d_type::profile_tie: return true;
    case d_type::symmetry_member:
    case d_type::symmetry_axis:
    case d_type::pattern_member:
    case d_type::midpoint_end:
    case d_type::midpoint_centre:
        // A shape without a direction has its position fixed by these relations; one with a
        // direction only where the relation itself relates positions.
        return (!shape_has_direction(node) && !is_size_freedom(node, freedom)) ||
               constraint.relates_positions();
    default: return false;
    }
}

bool freedom_used_by(const subproblem& sub, g_node& node, int freedom) {
    // Sets and rotations count as used without a look at their constraints.
    if (node.is_set() || freedom == rotation_freedom_index(sub, node)) return true;
    if (node.is_ellipse() && is_size_freedom(node, freedom)) return ellipse_radius_used(node, freedom);
    if (named_by_equation(node, freedom)) return true;
    // With no attached edges the first test finds no use, so the radius edges alone decide.
    if (node.is_circle() && freedom == circle_radius_freedom)
        return !all_of(node.attached_edges(), half_edge_circle_test) || !node.radius_edges.attached().empty();
    return any_of(node.attached_edges(),
                  [&](const half_edge& edge) { return acts_on_position(edge.constraint(), node, freedom); });
}

} // namespace

bool is_dependence_driven(const subproblem& sub, const g_node& node) {
    if (!node.is_parametric_or_spline()) return false;
    if (is_dependence_first_end(node)) return true;
    if (sub.is_anchored() || !subproblem_has_member(sub, node)) return false;
    // A copy is driven as soon as any member made from the same original is.
    return any_of(members_of_original(sub, node),
                  [](const g_node* twin) { return is_dependence_first_end(*twin); });
}

int node_freedom_count(const g_node& node) {
    return own_freedom_count(node) + (node.is_offset_node() ? own_freedom_count(node.offset_root_node()) : 0);
}

// Unlike `node_freedom_count`, this leaves out what a dependence drives: an offset of a driven
// curve keeps only its own freedoms.
int node_unknown_count(const subproblem& sub, const g_node& node) {
    if (is_dependence_driven(sub, node)) return 0;
    return own_freedom_count(node) +
           (node.is_offset_node() ? node_unknown_count(sub, node.offset_root_node()) : 0);
}

int rotation_freedom_index(const subproblem& sub, const g_node& node) {
    if (node.is_line() || node.is(geometry_kind::linear_pattern)) return line_rotation_freedom;
    if (node.is_set() || is_ellipse_or_its_offset(node.kind())) return 2;
    return is_curve_node(node) && !root_is_driven_member(sub, node) ? 2 : no_freedom;
}

int size_freedom_index(const subproblem& sub, const g_node& node) {
    switch (node.kind()) {
    case geometry_kind::circle: return circle_radius_freedom;
    case geometry_kind::ellipse: return major_radius_freedom;
    case geometry_kind::scalable_set: return scale_freedom;
    case geometry_kind::ellipse_offset: return 5;
    // A driven root contributes no unknowns, so the offset's own size freedom moves down from
    // index 3 to 0.
    case geometry_kind::curve_offset: return root_is_driven_member(sub, node) ? 0 : 3;
    default: return no_freedom;
    }
}

// Both radii of an ellipse count here, while `size_freedom_index` names only the major one.
bool is_size_freedom(const g_node& node, int freedom) {
    if (node.is_circle()) return freedom == circle_radius_freedom;
    if (is_ellipse_or_its_offset(node.kind()))
        return freedom == major_radius_freedom || freedom == minor_radius_freedom;
    return node.is(geometry_kind::scalable_set) && freedom == scale_freedom;
}

bool is_translation_freedom(const g_node& node, int freedom) {
    if (node.is_line()) return freedom == x_shift_freedom;
    return (freedom == x_shift_freedom || freedom == y_shift_freedom) && !node.is_parameter_like() &&
           !node.is(geometry_kind::linear_pattern);
}

void resolve_shared_freedom(const subproblem& sub, member_record& record, int index) {
    freedom& own = record.freedoms[index];
    const member_record& partner = *own.owner;
    const int shared = corresponding_freedom(sub, *record.node, index, *partner.node);
    // A kind whose rotation has another index turns the other way for the same step. The partner may itself
    // take its rotation from a record of such a kind, whose unknown is then the one shared: the record turns
    // as that record does, not as its partner, or a line merged into a copy that turns with its set would
    // turn against the set.
    const bool partner_turns_back = !partner.owns(shared) && partner.rotation_reversed;
    // Two reversals cancel. A line sharing with a set that turns by its own unknown is reversed;
    // if that set itself takes its rotation reversed from another line, the two lines turn alike
    // and the flag stays unset. The flag is never cleared here, so it must be false beforehand.
    if (index == rotation_freedom_index(sub, *record.node) && (shared != index) != partner_turns_back)
        record.rotation_reversed = true;

    // Where the partner has no counterpart, index 0 is read, which keeps `no_freedom` from being
    // used as an index.
    const freedom& source = partner.freedoms[shared >= 0 && shared < partner.freedom_count ? shared : 0];
    own.slot = source.slot;
    own.state = source.state;
}

// A freedom is held when its owner does not move or has no unknown for it. Only a rotation is
// translated to the owner's index; other freedoms keep theirs.
bool is_held_freedom(const subproblem& sub, const member_record& record, int freedom) {
    const member_record& partner = *record.freedoms[freedom].owner;
    if (!partner.is_moving()) return true;
    const bool rotation = freedom == rotation_freedom_index(sub, *record.node);
    return !partner.has_unknown(rotation ? rotation_freedom_index(sub, *partner.node) : freedom);
}

bool freedom_in_use(const subproblem& sub, const g_node& node, int freedom) {
    if (node.is_parameter_like()) return true;
    const auto uses = [&](g_node* member) { return freedom_used_by(sub, *member, freedom); };
    // Offsets are asked with the same index, so a constraint on an offset alone keeps its base's
    // freedom in use.
    return any_of(members_of_cluster(sub, node), uses) || any_of(members_of_original(sub, node), uses) ||
           any_of(node.offsets(),
                  [&](const g_node* offset) { return freedom_in_use(sub, *offset, freedom); });
}

} // namespace rkn
