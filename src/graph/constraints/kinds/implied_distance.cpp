// The distance between the help lines of a directed distance.
#include "geometry/relations/distances.h"
#include "graph/class_ids.h"
#include "graph/constraints/kinds/directed_distance.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/constraints/sides.h"
#include "graph/g_node_update.h"
#include "graph/incident_queries.h"
#include "graph/walks/marking_walks.h"

#include <algorithm>
#include <cmath>

namespace rkn {
namespace {

// What shows that an end of the distance lies on a line of known direction.
struct witnesses {
    node_stack nodes;
    constraint_stack constraints;
};

// The direction of a line that is fixed, or passes through two fixed points.
std::optional<vec2> known_direction(g_node& line, constraint_stack& used) {
    // A fixed line answers straight away and leaves `used` as it was; only the chord further down
    // rests on constraints that have to be reported.
    if (const g_node* fixed = find_fixed_through_bundles(line)) return fixed->geometry().line_direction();
    half_edge* first = nullptr;
    for (half_edge* incidence : incident_edges(line, d_type::coincident)) {
        const g_node& point = incidence->far_node();
        if (!point.is_point() || !point.is_fixed_geometry()) continue;
        // The first fixed point is only remembered. A later one in the same cluster is passed
        // over, and the first from another cluster settles the answer.
        if (!first) {
            first = incidence;
        } else if (!same_cluster(point, first->far_node())) {
            const vec2 chord = point.geometry().point_point() - first->far_node().geometry().point_point();
            // Points this close give a chord without a dependable direction, so the search gives
            // up here and does not try a third point.
            if (length(chord) < res_linear()) return std::nullopt;
            used.push(&first->constraint());
            used.push(&incidence->constraint());
            return unit(chord);
        }
    }
    return std::nullopt;
}

// The end lies on a line that is held parallel to its help line, which a fixed geometry directs.
bool slides_along_help_line(g_node& end, g_node& help_line, witnesses& found) {
    const g_node* reference = find_fixed_through_mask(help_line, relation_class::direction);
    // Being related in direction to something fixed is not enough: the fixed geometry must carry
    // the same direction id, because its direction stands in for the help line's below.
    if (!reference || !same_direction_id(*reference, help_line)) return false;
    for (half_edge* incidence : incident_edges(end, d_type::coincident)) {
        g_node& line = incidence->far_node();
        // A new stack for each candidate, so that coincidences gathered for a rejected line do not
        // end up in `found`.
        constraint_stack used;
        // For unit directions the cross product is the sine of the angle between them, so opposite
        // senses count as parallel too: (1,0) with (-1,0) gives 0, with (0,1) it gives 1.
        const std::optional<vec2> direction = line.is_line() ? known_direction(line, used) : std::nullopt;
        if (!direction ||
            std::abs(cross(*direction, reference->geometry().generic_direction())) > res_angular())
            continue;
        found.nodes.push(&end);
        found.nodes.push(&line);
        found.constraints.push(&incidence->constraint());
        for (d_node* edge : used) found.constraints.push(edge);
        return true;
    }
    return false;
}

// False as well when the edge has no parameter node at that curve.
bool has_fixed_parameter(const g_node& curve, const d_node& edge) {
    const p_node* parameter = p_node_at_end(curve, edge);
    return parameter && parameter->is_fixed();
}

} // namespace

// Hands the source's position on the curve to `part`, provided that the parameter there is fixed
// in both constraints. A null `part` is skipped, so callers may pass a value edge that does not
// exist yet.
void pass_fixed_position(const d_node& source, const g_node& curve, d_node* part, trial_start start) {
    if (!part || !has_fixed_parameter(curve, source) || !has_fixed_parameter(curve, *part)) return;
    if (value_holder* holder = part->data()->holder())
        holder->apply_position(*source.data()->help_position_on(curve.geometry()), curve.geometry());
    part->reset_status_and_data(start, false);
}

// Takes over from `replaced`, starting at its current value. The initialiser list has to use the
// parameter, since the base is built before `source` is bound.
implied_distance_d_node::implied_distance_d_node(g_node& first_line, g_node& second_line, d_node& replaced,
                                                 constraint_ring& owner)
    : d_node(d_type::distance, first_line, second_line, owner,
             {std::make_unique<value_holder>(d_type::distance, replaced.data()->current_value())}),
      source(replaced) {
    // The order matters: the first call detaches the source as pruned, the second leaves it
    // standing as resolved. The equivalent link then lets implied_distance_of find this copy.
    source.set_status_and_detach(node_status::pruned);
    source.set_status(node_status::resolved);
    source.set_equivalent(this);
    // The tie is the source's, and outlives the copy: every edit that can release a tie first forgets the
    // partition's evaluation, which unlinks the internal constraints and so this copy.
    variable_link = source.variable_link;
}

// has_rule_step() is what permits the static_cast, so a different kind of constraint that answers
// true to it must not be set as an equivalent.
implied_distance_d_node* implied_distance_of(d_node& edge) {
    return edge.equivalent() && edge.equivalent()->has_rule_step()
               ? static_cast<implied_distance_d_node*>(edge.equivalent())
               : nullptr;
}

void implied_distance_d_node::unlink() {
    variable_link = nullptr; // it is the source's
    // Only a link that still leads here is cleared; an equivalent set since then stays.
    if (source.equivalent() == this) source.set_equivalent(nullptr);
    d_node::unlink();
}

void implied_distance_d_node::reset(bool keep_help_positions) {
    d_node::reset(keep_help_positions);
    bounded_by_inequality = source.bounded_by_inequality;
}

// The source is as good as the weakest of three: this distance and its two value edges, both of
// which must exist by now. The status passed in is ignored.
d_status implied_distance_d_node::merge_status(d_status) {
    const node_status lowest = std::min({status(), first_value_edge->status(), second_value_edge->status()});
    const d_status merged = source.merge_status(public_d_status(lowest));
    // This constraint joins the help lines, so the source's own ends would not hear of a failure
    // unless they were told here.
    for (g_node* end : {&source.first(), &source.second()}) {
        if (lowest < node_status::not_consistent_dimensions) end->set_status(lowest);
        if (lowest == node_status::unresolved && !end->is_fixed_or_frozen())
            put_back_with_the_sets_holding_it(*end);
    }
    return merged;
}

// The base goes first, because it resets the data; the fixed positions are then passed down to the
// value edges.
void implied_distance_d_node::reset_status_and_data(trial_start start, bool keep_help_positions) {
    d_node::reset_status_and_data(start, keep_help_positions);
    pass_fixed_position(source, source.first(), first_value_edge, start);
    pass_fixed_position(source, source.second(), second_value_edge, start);
}

// Carries the result back to the source: its help position at each end follows the value edge's
// touching position or, without one, the point of the end nearest to the help line. An end with no
// recorded position is left alone.
void implied_distance_d_node::update_help_points() {
    const auto update = [&](const g_node& end, d_node& value_edge, const g_node& line) {
        dimension_data& data = *source.data();
        if (!data.has_help_position_on(end.geometry())) return;
        if (const position_record* touching = value_edge.help_point_for_end())
            data.follow_position_on(end.geometry(), *touching);
        else
            data.set_help_point_increment_on(end.geometry(),
                                             g_nearest_points(end.geometry(), line.geometry()).first);
    };
    update(source.first(), *first_value_edge, first());
    update(source.second(), *second_value_edge, second());
}

// Makes the same choice as update_help_points but changes nothing in the source; empty when no
// nearest points are found either.
std::optional<vec2> implied_distance_d_node::touching_point(which_end end) {
    const bool at_first = end == which_end::first;
    if (const position_record* touching =
            (at_first ? first_value_edge : second_value_edge)->help_point_for_end())
        return touching->point();
    const point_pair nearest = g_nearest_points((at_first ? source.first() : source.second()).geometry(),
                                                (at_first ? first() : second()).geometry());
    return nearest.found ? std::optional(nearest.first) : std::nullopt;
}

std::optional<double> implied_distance_d_node::rule_value(bool, vec2 direction) {
    if (tangent_flip_changes_sign(*first_value_edge) || tangent_flip_changes_sign(*second_value_edge))
        return std::nullopt;
    const std::optional<vec2> from = touching_point(which_end::first), to = touching_point(which_end::second);
    if (!from || !to) return std::nullopt;
    // The part of the chord along the direction, without its sign: from (0,0) to (3,4) along (1,0)
    // gives 3, not the length 5.
    return std::abs(dot(*to - *from, unit(direction)));
}

// When both ends can only slide along their help lines, the distance between those is already determined.
void implied_distance_d_node::rule_step() {
    // Witnesses for both ends gather here, and no status changes until both have passed. If the
    // second end fails, those of the first are simply dropped. A source tied to a variable is left
    // out, as its value is not prescribed.
    witnesses found;
    if (source.variable_link || !slides_along_help_line(source.first(), first(), found) ||
        !slides_along_help_line(source.second(), second(), found))
        return;
    source.set_status(node_status::not_resolvable);
    for (d_node* edge : found.constraints) edge->set_status(node_status::not_resolvable);
    for (g_node* node : found.nodes) node->set_status(node_status::not_resolvable);
}

} // namespace rkn
