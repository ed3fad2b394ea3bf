/*
 * Decides which constraints on dependent curves already follow from the curves' definitions, and
 * takes those out of the graph. One pass walks a snapshot of the constraints and sends each
 * bundle, structure or dependence edge to its own test, which prunes it or marks it not
 * resolvable. The other pass works from the parametric curves and tests their tangents by
 * measurement, with the driving points in place and displaced. Both work through node and edge
 * status, and return at once where the partition's counts show no curve for them.
 */
#include "partition/analysis/dependent_edges.h"

#include "cascade/implied/rules.h"
#include "curves/measure/dependence.h"
#include "curves/measure/dimension_values.h"
#include "geometry/basic_geometry.h"
#include "geometry/relations/jig.h"
#include "graph/constraints/curve_match.h"
#include "graph/constraints/d_predicates.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/incident_queries.h"
#include "graph/queries/collections.h"
#include "graph/walks/marking_walks.h"
#include "kinds/splines/conditions/related_splines.h"
#include "kinds/splines/spline_node.h"
#include "partition/counts.h"
#include "resolution/internal/structure_node.h"

namespace rkn {
namespace {

// Returns the verdict unchanged so that a caller can act on a failed match. A refused constraint
// stays attached, while an implied one is detached.
bool prune_or_refuse(d_node& constraint, bool implied) {
    if (implied)
        constraint.set_status_and_detach(node_status::pruned);
    else
        constraint.set_status(node_status::not_resolvable);
    return implied;
}

void prune_and_retire(d_node& constraint) {
    constraint.set_status_and_detach(node_status::pruned);
    constraint.retired = true;
}

// Conditions pair by index up to the shorter count: with 3 and 5, indices 0 to 2 are compared and
// the last two are left alone.
void relate_mirrored_conditions(const spline_g_node& a, const spline_g_node& b) {
    for (int i = 0; i < std::min(a.condition_count(), b.condition_count()); ++i)
        spline_conditions_relate_if_matching(*a.condition_at(i, true), *b.condition_at(i, true));
}

void check_image_edge(d_node& edge) {
    const structure_node& structure = *edge.structure();
    g_node &a = structure.first(), &b = structure.second();
    const auto *first = node_cast<spline_g_node>(a), *second = node_cast<spline_g_node>(b);
    if (!first || !second) {
        if (is_dependent_curve(a) && is_dependent_curve(b))
            prune_or_refuse(edge, structure.is_symmetry() ? symmetry_dependence_match(edge)
                                                          : pattern_dependence_match(edge));
        return;
    }

    // One dependent spline is enough here, whereas the branch above needs both ends dependent.
    if (!is_dependent_curve(a) && !is_dependent_curve(b)) return;
    if (structure.is_symmetry()) {
        if (!prune_or_refuse(edge, symmetry_spline_match(edge))) return;
        rule_curve_pair(edge);
        relate_mirrored_conditions(*first, *second);
    } else if (!prune_or_refuse(edge, pattern_spline_match(edge))) {
        // A failed pattern match marks both splines as well as the edge; a failed symmetry match
        // marks the edge alone.
        a.set_status(node_status::not_resolvable);
        b.set_status(node_status::not_resolvable);
    }
}

// The other constraints between a curve and its driver hold by the curve's definition, or not at all.
void check_beside_dependence(d_node& dependence) {
    // Collected before any is judged, since the loop detaches and reattaches edges.
    constraint_stack beside;
    constraints_beside_dependence(dependence, &beside);
    for (d_node* edge : beside) {
        if (edge->is(node_status::pruned) || edge->has_p_node || is_shared_parameter(*edge)) continue;
        const p_node* parameter = edge->edge_p_node();
        // Here the parameter's constraint goes and the edge itself stays, attached afresh, without
        // being checked against the geometry.
        if (parameter && interpolates_other_end_inside(*edge)) {
            parameter->constraint().set_status_and_detach(node_status::pruned);
            edge->reattach();
        } else if (!edge->check_satisfied()) {
            edge->set_status(node_status::not_resolvable);
        } else {
            prune_and_retire(*edge);
            if (parameter) prune_and_retire(parameter->constraint());
        }
    }
}

bool curve_touches_chord(d_node& tangent, g_node& curve, const g_node& a, const g_node& b) {
    // The drivers may just have moved, so the curve must be rebuilt before it is measured.
    curve.regenerate(true, false);
    const vec2 start = a.geometry().generic_point(), along = b.geometry().generic_point() - start;
    if (length(along) < res_linear()) return false;
    const bool same_sense = dot(along, tangent.other_end(curve)->geometry().line_direction()) >= 0;
    // The chord takes the sense of the tangent's line: with `along` (3, 0) and line direction (-1,
    // 0) the dot product is -3, so the chord runs along (-1, 0).
    const internal_line chord(start, unit(same_sense ? along : -along));
    const bool curve_first = &tangent.first() == &curve;
    const measured_value gap = curve_first
                                   ? measure_value(curve.geometry(), chord, *tangent.data(), tangent.sign)
                                   : measure_value(chord, curve.geometry(), *tangent.data(), tangent.sign);
    return gap.found && std::abs(gap.value) < length_tolerance();
}

bool tangent_follows_points(d_node& tangent, g_node& curve, g_node& a, g_node& b) {
    bool when_displaced = false;
    {
        const position_mode_scope trial(position_mode::trial);
        for (g_node* node : bundle_nodes(a)) jig_geometry(node->geometry(), 0.4, 1);
        for (g_node* node : bundle_nodes(b)) jig_geometry(node->geometry(), 0.8, 1);
        when_displaced = curve_touches_chord(tangent, curve, a, b);
    }
    // The curve is measured in place first, outside the trial scope, so it is regenerated there
    // even when the displaced test failed. Swapping the operands would skip that.
    return curve_touches_chord(tangent, curve, a, b) && when_displaced;
}

void retire_tangents_of(g_node& curve) {
    const edge_stack tangents = incident_edges(curve, d_type::tangent);
    const node_stack drivers = tangents.empty() ? node_stack() : neighbours(curve, d_type::dependence);
    // Also leaves when there are no tangents, as the drivers are then not looked up.
    if (drivers.size() < 2) return;
    node_set driving;
    for (g_node* driver : drivers) mark_component(*driver, driving);

    for (const half_edge* tangent : tangents) {
        // A line among the drivers' own components is passed over; only one outside them can
        // follow from two driving points.
        if (!tangent->far_node().is_line() || driving.is_set(tangent->far_node())) continue;
        node_stack points;
        for (g_node* point : neighbours(tangent->far_node(), d_type::coincident))
            if (points.size() < 2 && point->is_point() && driving.is_set(*point)) points.push(point);
        if (points.size() == 2 &&
            tangent_follows_points(tangent->constraint(), tangent->node(), *points[1], *points[0]))
            prune_and_retire(tangent->constraint());
    }
}

} // namespace

void check_dependent_edges(constraint_ring& constraints) {
    if (current_counts().parametric_curves + current_counts().splines == 0) return;
    for (d_node* edge : constraints.snapshot()) {
        // An earlier step of this loop may have detached an edge that the snapshot still lists.
        if (!edge->is_attached()) continue;
        const structure_node* structure = edge->structure();
        if (edge->bundle) {
            if (is_dependent_curve(edge->first()) && is_dependent_curve(edge->second()))
                prune_or_refuse(*edge, same_dependence_drivers(*edge));
        } else if (structure && !structure->is_midpoint_node() && edge == &structure->reference_edge()) {
            check_image_edge(*edge);
        } else if (edge->is_dependence()) {
            check_beside_dependence(*edge);
        }
    }
}

void retire_dependent_tangents(node_list& nodes) {
    if (current_counts().parametric_curves == 0) return;
    for (g_node& node : nodes)
        if (node.is(geometry_kind::parametric)) retire_tangents_of(node);
}

} // namespace rkn
