// What follows when two geometries are at one parameter of a curve, and figures that put them there.
#include "cascade/implied/curves/attachments.h"
#include "cascade/implied/placed_constraints.h"
#include "cascade/implied/rules.h"
#include "cascade/match/geometry_sides.h"
#include "curves/search/curve_search.h"
#include "graph/constraints/d_predicates.h"
#include "graph/constraints/measure.h"

namespace rkn {
namespace {

// The constraint whose place a parameter edge shares.
d_node& contact_of(const link& owner) { return owner.constraint->valued_p_node()->constraint(); }

// A tangency counts in both modes, a coincidence only when `tangent_only` is false: a line that
// merely crosses the curve at the parameter has a direction of its own.
bool is_contact(const link& owner, bool tangent_only) {
    const d_node& contact = contact_of(owner);
    return (contact.is(d_type::tangent) || (!tangent_only && contact.is(d_type::coincident))) &&
           !contact.is(node_status::between_fixed) && !contact.is(node_status::between_set_members);
}

// Two distinct geometries on one curve, whose common place the host has not stated for both.
bool may_meet(const link& anchor, const link& other) {
    const auto is_stated = [](link owner) {
        return contact_of(owner).has_p_node_edge || contact_of(owner).has_p_node_variable;
    };
    // One stated place is allowed, two are not. With a parameter edge on the anchor's contact and
    // neither edge nor variable on the other's, the pair may still meet.
    return !identical(anchor, other) && identical(anchor.from, other.from) && !in_one_set(anchor, other) &&
           !(is_stated(anchor) && is_stated(other));
}

// The first point among the contacts is the anchor, and the other owners are compared with it
// alone. A chain without a point yields nothing here.
void coincide_at_equal_parameter(g_node& chain, parameter_coincidences& made, rule_context& rule) {
    const link_list owners = members(chain).where([](link owner) { return is_contact(owner, false); });
    const link point = owners.of_kind(kinds::point).first();
    for (link other : point ? owners : link_list()) {
        if (!may_meet(point, other) || active_link_between(point, d_type::coincident, other)) continue;
        if (other->is_point()) {
            rule.imply(d_type::identical, point, other);
            // An identity ends the work on this chain. With owners in the order point P, line L,
            // point Q, circle C, the line gets its coincidence with P, then P and Q become
            // identical, and C is not looked at in this call.
            return;
        }
        if (is_a(other, kinds::line | kinds::circle | kinds::ellipse)) {
            // Remembers which parameter edge the coincidence came from, so that
            // prune_sources_of_pruned can drop the edge if the coincidence is pruned later.
            made.push_back({rule.imply(d_type::coincident, point, other), other.constraint});
        } else if (const auto place = contact_of(other).value_at_end(other);
                   place && is_a(other, kinds::curve)) {
            // A coincidence with a curve needs a place on that curve too, so it is added with the
            // value at the curve's end. It does not go through `rule.imply`, hence the separate
            // note.
            add_placed_constraint(d_type::coincident, {other, *place}, *point.to, rule.implied());
            rule.note();
        }
    }
}

// A curve has one tangent line at a given parameter, so lines that touch it there are one.
// Comparing each with the first is enough, and may_meet drops the first itself.
void identical_tangents_at_equal_parameter(g_node& chain, rule_context& rule) {
    const link_list tangents =
        members(chain).of_kind(kinds::line).where([](link owner) { return is_contact(owner, true); });
    for (link other : tangents)
        if (may_meet(tangents.first(), other)) rule.imply(d_type::identical, tangents.first(), other);
}

// `tie` keeps the point of `on_offset` at the offset's distance from `foot`, so both are at one parameter.
void equate_with_foot(const link& on_offset, node_ref foot, const link& tie, node_list& nodes,
                      constraint_ring& implied) {
    const link on_root = lies_on(foot, on_offset.from->offset_root_node());
    // The second parameter node is made only if the first exists. All exits come before the prune,
    // so a tie that cannot be replaced by equal parameters stays in force.
    p_node* first = on_root ? get_or_make_p_node(*on_offset.from, *on_offset.constraint) : nullptr;
    p_node* second = first ? get_or_make_p_node(on_root, *on_root.constraint) : nullptr;
    if (!second || (first->is_fixed() && second->is_fixed())) return;
    prune(tie);
    equate_p_nodes(*first, *second, nodes, implied);
}

// The tie comes in two forms. With an offset of 5, a circle of radius 5 through a point of the
// offset has its centre as a candidate foot, and so has a point at a plain distance of 5. Either
// way the foot must also lie on the root curve, which equate_with_foot checks.
void points_on_offset(g_node& offset, node_list& nodes, constraint_ring& implied) {
    const link distance = span(offset, offset.offset_root_node());
    if (!distance) return;
    for (link point : points_on(offset))
        for (link circle : circles_through(point))
            if (same_length(span(centre_of(circle), circle), distance))
                equate_with_foot(point, centre_of(circle), circle, nodes, implied);
    for (link point : points_on(offset))
        for (link foot : spans(point, kinds::point))
            if (same_length(foot, distance)) equate_with_foot(point, foot, foot, nodes, implied);
}

// The foot of a fixed point on the curve, if it is one of the curve's ends.
std::optional<double> foot_at_end(const link& tangency, g_node& point) {
    const internal_geometry& curve = tangency.from->geometry();
    curve_solution search(tangency.constraint->data());
    // The search starts from the drawn place of the tangency, or from 0 if it has none.
    const curve_point foot = point_curve_parameter(
        position_of(point), help_parameter_for_end(*tangency.edge).value_or(0.0), curve, &search);
    const curve_range range = curve.parameter_limits();
    const bool at_end = foot && (curve.same_parameter_point(foot.t, range.lower) ||
                                 curve.same_parameter_point(foot.t, range.upper));
    // On a curve from 0 to 1, a foot at 1 is returned, while one at 0.4 gives nothing, as does a
    // failed search. The value is the foot found, which may differ from the limit within the
    // curve's own tolerance.
    return at_end ? std::optional(foot.t) : std::nullopt;
}

// Gives the tangency the parameter of a fixed point's foot, which a distance that is never solved carries.
bool pin_by_normal(const link& tangency, g_node& contact, node_list& nodes, constraint_ring& implied) {
    // The caller has checked that the tangency has a parameter node; it is dereferenced below
    // without a test.
    g_node& curve = *tangency.from;
    for (link normal : lines_through(contact).perpendicular_to(tangency))
        for (link point : points_on(normal).outside(contact)) {
            g_node* anchor = anchor_of(point);
            // A fixed point that has been moved is passed over, since its foot is computed from
            // its position.
            const std::optional<double> place =
                anchor && !anchor->is_moved() ? foot_at_end(tangency, *anchor) : std::nullopt;
            if (!place) continue;
            d_node& carrier = add_placed_constraint(d_type::distance, {curve, *place}, *anchor, implied);
            p_node* foot = get_or_make_p_node(curve, carrier);
            // The distance served only to get a parameter node at the foot. It is pruned and
            // retired even if no node came of it, and the search then goes on with the next point.
            prune(carrier);
            carrier.retired = true;
            if (!foot) continue;
            equate_p_nodes(*foot, *parameter_of(tangency), nodes, implied);
            // The point leaves the normal only after the parameters are equated, so a failed
            // attempt changes nothing in that relation.
            prune(point);
            return true;
        }
    return false;
}

// A normal of a fixed curve passes through a fixed point whose foot is an end of the curve.
void fixed_curve_normal_rule(g_node& curve, node_list& nodes, constraint_ring& implied) {
    if (!curve.geometry().parameter_limits().bounded) return;
    for (link tangency : tangents_of(curve, kinds::line)) {
        p_node* parameter = tangency.constraint->p_node_edge_at_end ? parameter_of(tangency) : nullptr;
        // A parameter that already has an active partner is left alone.
        if (!parameter || p_node_active_partner(*parameter, true)) continue;
        stack<p_node*> related;
        collect_related_p_nodes(*parameter, related, true);
        // Each related parameter that belongs to a point offers a possible contact for the normal.
        // The first one that pins the tangency ends the search, as its parameter needs equating
        // once.
        for (p_node* other : related)
            if (other->far_geometry().is_point() &&
                pin_by_normal(tangency, other->far_geometry(), nodes, implied))
                break;
    }
}

} // namespace

// Fills `made` for prune_sources_of_pruned, which is of use only after later steps have had the
// chance to prune the implied coincidences.
bool equal_parameter_coincidence_rule(constraint_ring& implied, parameter_coincidences& made) {
    if (current_counts().equal_parameters == 0) return false;
    rule_context rule(implied);
    visited_nodes done;
    for (d_node* edge : constraints_of(implied, d_type::curve_parameter)) {
        g_node* chain = length_class(edge);
        // Several edges may belong to one chain; its members are handled together at the first of
        // them.
        if (!done.add(chain)) continue;
        coincide_at_equal_parameter(*chain, made, rule);
        identical_tangents_at_equal_parameter(*chain, rule);
    }
    return rule.changed();
}

void prune_sources_of_pruned(parameter_coincidences& made) {
    // The list is emptied whatever the outcome: a pruned coincidence takes its source with it, and
    // one still active leaves the source as it is.
    for (; !made.empty(); made.pop_back())
        if (made.back().implied->is(node_status::pruned)) prune(made.back().source);
}

void offset_coincidence_pass(node_list& nodes, constraint_ring& implied) {
    if (current_counts().offsets == 0) return;
    for (g_node* offset : nodes_of(nodes, kinds::offset)) points_on_offset(*offset, nodes, implied);
}

void fixed_curve_pass(node_list& nodes, constraint_ring& implied) {
    if (current_counts().tangents == 0) return;
    // Only fixed curves qualify, because a foot computed once stays valid only while the curve
    // does not move.
    for (g_node* curve : nodes_and_members_of(nodes, kinds::parametric | kinds::spline))
        if (is_anchor(curve)) fixed_curve_normal_rule(*curve, nodes, implied);
}

} // namespace rkn
