// What the attachments of a curve at given parameters make redundant.
#include "cascade/implied/curves/attachments.h"
#include "cascade/implied/placed_constraints.h"
#include "cascade/implied/rules.h"
#include "cascade/match/geometry_sides.h"
#include "cascade/symmetry/symmetry_steps.h"
#include "curves/measure/dependence.h"
#include "curves/measure/dimension_values.h"
#include "geometry/internal_geometry.h"
#include "graph/constraints/derivatives/equal_derivative.h"
#include "graph/queries/relation_queries.h"
#include "resolution/proxy/member_proxy.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace rkn {
namespace {

// Stands for a tangency of the host, at the places where a point lies on both curves.
class implied_tangent_d_node final : public d_node {
public:
    implied_tangent_d_node(const placed_end& first, const placed_end& second, constraint_ring& owner)
        : d_node(d_type::tangent, first.node, second.node, owner,
                 {holder_with_places(d_type::tangent, first, second)}) {}

    // Measured afresh from the present geometry of both ends. With `use_hint` the measure starts
    // from a hint of 0, and when it finds nothing the result is empty, not zero.
    std::optional<double> rule_value(bool use_hint, vec2) override {
        const auto measured = measure_value(first().geometry(), second().geometry(), *data(), sign,
                                            use_hint ? std::optional(0.0) : std::nullopt);
        return measured.found ? std::optional(measured.value) : std::nullopt;
    }
};

bool prune_with_mirror_images(constraint_ref constraint) {
    // The mirrored pass dereferences the constraint and runs only once the prune has succeeded, so
    // a refused prune leaves the mirror images alone.
    if (!prune(constraint)) return false;
    mirrored_relation_pass(*constraint);
    return true;
}

// What is attached to a curve, with the parameter node that gives its place there. It refers to
// nodes of the graph and owns neither.
struct attachment {
    g_node* geometry;
    p_node* parameter;
    bool defines_curve; // through its bundle

    d_node& contact() const { return parameter->constraint(); }
};

// The attachments at fixed parameters that hold without being solved, by parameter.
std::vector<attachment> settled_attachments(g_node& curve) {
    const defining_nodes drivers(curve, defining_nodes::themselves);
    // Holds the whole bundle of each driver, so a node that merely coincides with a defining point
    // is also marked as defining the curve.
    visited_nodes driver_bundles;
    for (link edge : links(curve, d_type::dependence))
        driver_bundles.add_bundle(dependence_second_end(*edge.constraint));
    std::vector<attachment> found;
    for (link edge : active_links(curve, d_type::curve_parameter)) {
        p_node* parameter = parameter_of(edge);
        if (!parameter || !parameter->is_fixed()) continue;
        if (!parameter->constraint().is(d_type::coincident) && !parameter->constraint().is(d_type::tangent))
            continue;
        // An attached, active link would still have to be solved, and is taken only if its far
        // node is itself a driver of the curve.
        if (!edge.attached() || edge.constraint->retired || drivers.contains(edge))
            found.push_back({edge.to, parameter, driver_bundles.contains(edge)});
    }
    // Sorting puts equal places side by side, which the pair walk in
    // `attachments_at_same_parameter` relies on. Being stable, it keeps the link order among equal
    // parameters.
    std::stable_sort(found.begin(), found.end(), [](const attachment& a, const attachment& b) {
        return a.parameter->parameter() < b.parameter->parameter();
    });
    return found;
}

// `incidence` puts the point on the other curve, which touches `curve` where the point is.
void make_implied_tangent(g_node& curve, g_node& point, const attachment& touching, d_node& incidence,
                          node_list& nodes, constraint_ring& implied) {
    g_node& other = *touching.geometry;
    // The caller tries both orders of a pair, so the order that does not put a point first and a
    // curve second ends here without effect.
    if (!point.is_point() || !is_a(other, kinds::curve) || !has_bound_parameter(incidence)) return;
    p_node* on_other = p_node_at_end(other, incidence);
    // A point that defines the other curve, itself or through its bundle, cannot serve to place
    // the tangency on it.
    if (!on_other || defining_nodes(other, defining_nodes::with_bundles).contains(point)) return;
    d_node& replaced = touching.contact();
    auto* tangent = new implied_tangent_d_node({curve, touching.parameter->parameter()},
                                               {other, on_other->parameter()}, implied);
    tangent->reset();
    // The old contact learns its equivalent, and the new tangency takes over its dimension flags,
    // before the old one can be pruned.
    replaced.set_equivalent(tangent);
    static_cast<dimension_flags&>(*tangent->data()) = *replaced.data();
    // Each place on the new tangency is derived from existing parameter nodes: on `curve` from the
    // old contact, on `other` from the point's place together with the old contact's place there.
    const p_node* first = make_derived_p_node(curve, *tangent, {*touching.parameter}, nodes, implied);
    const p_node* second =
        make_derived_p_node(other, *tangent, {*on_other, p_node_at_end(other, replaced)}, nodes, implied);
    // Unless both derived nodes exist the new tangency lacks a place on one curve, so the old
    // contact stays.
    if (first && second) prune(replaced);
}

void settle_common_place(g_node& curve, const attachment& a, const attachment& b, node_list& nodes,
                         constraint_ring& implied) {
    // Two attachments evaluated from opposite sides of the place, the first being a line: here the
    // bundle constraint between them is what gets pruned. Without such a constraint the ordinary
    // case below applies.
    const eval_side side_a = a.parameter->side(), side_b = b.parameter->side();
    if (side_a != eval_side::none && side_b != eval_side::none && side_a != side_b && a.geometry->is_line())
        if (d_node* identity = find_bundle_constraint(*a.geometry, *b.geometry)) return void(prune(identity));
    // Two identical geometries at one place repeat the contact itself, so that of `a` goes.
    // Different ones repeat the incidence between them, and if there is none nothing is redundant.
    d_node* repeated =
        identical(a.geometry, b.geometry) ? &a.contact() : lies_on(a.geometry, b.geometry).constraint;
    if (!repeated) return;
    // Both calls come before the prune, since they read the parameter nodes of the repeated
    // incidence.
    make_implied_tangent(curve, *a.geometry, b, *repeated, nodes, implied);
    make_implied_tangent(curve, *b.geometry, a, *repeated, nodes, implied);
    prune_with_mirror_images(repeated);
}

// Geometries attached at one parameter meet there.
void attachments_at_same_parameter(g_node& curve, node_list& nodes, constraint_ring& implied) {
    const std::vector<attachment> all = settled_attachments(curve);
    // The inner walk stops at the first different place. With parameters 0.2, 0.2 and 0.5, the
    // first two are settled as a pair and 0.5 ends the walk for each of them. Pairs in which both
    // define the curve are left, as their meeting there gives the curve its shape.
    for (auto a = all.begin(); a != all.end(); ++a)
        for (auto b = a + 1;
             b != all.end() && same_place(curve, a->parameter->parameter(), b->parameter->parameter()); ++b)
            if (a->geometry != b->geometry && !(a->defines_curve && b->defines_curve))
                settle_common_place(curve, *a, *b, nodes, implied);
}

// What touches a fixed curve at a fixed parameter passes through a fixed point there.
void point_at_tangency(g_node& curve) {
    // Without an anchored curve the point at a fixed parameter could still move, and nothing would
    // be implied.
    if (!is_anchor(curve)) return;
    for (link tangent : tangents_of(curve, kinds::line | kinds::circle)) {
        const std::optional<double> place = attached_parameter(tangent);
        // A tangent without an attached fixed parameter gets an empty list. The incidence goes
        // only if the point's anchor lies within linear resolution of the curve's point at that
        // parameter.
        for (link point : place ? points_on(tangent).where(anchor_of) : link_list())
            if (distance(position_of(anchor_of(point)), curve.geometry().point_at(*place)) <= res_linear())
                prune_with_mirror_images(point);
    }
}

// A circle touches the curve at a point. The perpendicular to its radius there is its tangent.
void tangent_at_normal_point(g_node& curve) {
    // For a circle of radius 5 about (0, 0) touching the curve at (5, 0), the radius is the line
    // through both points. A line perpendicular to it through (5, 0) is x = 5, which must touch
    // the circle, so the stated tangency between that line and the circle is pruned.
    for (link circle : tangents_of(curve, kinds::circle))
        for (link point : points_on(curve)) {
            const p_node *contact = parameter_of(circle), *place = parameter_of(point);
            if (!contact || !place || !p_nodes_same_position(*contact, *place)) continue;
            // A radius is recognised by a second point on the line, other than the contact, that
            // is concentric with the circle.
            for (link radius : lines_through(point))
                if (!points_on(radius).outside(point).concentric_with(circle).empty())
                    for (link tangent : tangents_of(circle, kinds::line).perpendicular_to(radius))
                        if (lies_on(tangent, point)) prune(tangent);
        }
}

// The points that a parameter edge holds on the curve at the place of `contact`.
link_list points_at(g_node& curve, const p_node& contact) {
    // True for a point from which the curve takes its shape through an active dependence.
    const auto drives = [&](link point) {
        return link_query(curve, d_type::dependence).active().first_where([&](link edge) {
            return &edge.constraint->second() == point.to;
        });
    };
    // Detached links are listed too, but such a point counts only if its constraint is retired or
    // it drives the curve. Parameter nodes that belong to a tangency are passed over, since they
    // place a curve and not a point.
    return own_links_with_detached(curve).of_kind(kinds::point).where([&](link point) {
        const p_node* place = point.is(d_type::curve_parameter) ? parameter_of(point) : nullptr;
        return place && place->constraint().is(d_type::coincident) &&
               p_nodes_same_position(contact, *place) &&
               (point.attached() || point.constraint->retired || drives(point));
    });
}

// The last of the curve's defining points that is attached to it at the parameter.
g_node* dependent_point_at(g_node& curve, const p_node& contact) {
    g_node* found = nullptr;
    for (link driver : active_links(curve, d_type::dependence, kinds::point))
        for (link on_curve : active_links(driver, d_type::coincident)) {
            // The link is read from the point's end, while `parameter_of` expects the curve's end,
            // hence the reversal.
            const p_node* place = on_curve.to == &curve && on_curve.constraint->has_p_node_edge
                                      ? parameter_of(on_curve.reversed())
                                      : nullptr;
            // Compared by plain difference within the curve's own resolution. Later matches
            // overwrite earlier ones.
            if (place &&
                std::abs(place->parameter() - contact.parameter()) <= curve.geometry().parameter_resolution())
                found = driver.to;
        }
    return found;
}

// A tangency between two curves, with a parameter node on each.
struct curve_contact {
    g_node &first, &second;
    p_node &on_first, &on_second;
};

std::vector<curve_contact> contacts_with_curves(g_node& curve) {
    std::vector<curve_contact> contacts;
    const link_list edges = links(curve, d_type::curve_parameter);
    // A point at a contact needs a parameter link of its own beside that of the tangency, so a
    // curve with fewer than two has nothing to offer.
    for (link other : edges.size() < 2 ? link_list() : edges.of_kind(kinds::curve)) {
        p_node* own = parameter_of(other);
        if (p_node* far_end = own && own->constraint().is(d_type::tangent)
                                  ? p_node_at_end(other, own->constraint())
                                  : nullptr)
            contacts.push_back({curve, other, *own, *far_end});
    }
    return contacts;
}

// The curves touch, so the identity of their points at the contact is implied.
void tangency_point_link(const curve_contact& contact, rule_context& rule) {
    if (!has_bound_parameter(contact.on_first.constraint())) return;
    // Points of the two curves at the contact that already coincide are joined by bundle
    // constraints. Dropping the last one on the way from a to b suffices, as the touching curves
    // hold them together.
    for (link a : points_at(contact.first, contact.on_first))
        for (link b : points_at(contact.second, contact.on_second).inside(a))
            rule.note(prune_with_mirror_images(last_link_on_path(a, b, relation_class::bundle)));
}

// The same for points that define the curves, where the contact is held at its place on both: touching at a
// place that slides, the curves need not meet where those points are. One point that defines both, in the
// set of the second, is split.
void tangency_dependent_points(const curve_contact& contact, node_list& nodes, rule_context& rule) {
    if (!contact.on_first.is_fixed() || !contact.on_second.is_fixed()) return;
    // Either search may find nothing, and then there is no pair of points to relieve.
    g_node *a = dependent_point_at(contact.first, contact.on_first),
           *b = dependent_point_at(contact.second, contact.on_second);
    if (!a || !b) return;
    if (a == b && in_one_set(b, contact.second)) {
        g_node& set = *set_of(a);
        g_node& stand_in = make_proxy_node(*a, *set.member_list());
        a->move_to(nodes);
        move_attachments(*a, contact.second, stand_in);
        // The point may have been the set's one fixed member, which the stand-in is not.
        set.recount_fixed_members();
    } else {
        rule.note(prune_with_mirror_images(last_link_on_path(*a, *b, relation_class::bundle)));
    }
}

// One end of an equal-direction constraint. Only a curve has a parameter there.
struct directed_end {
    g_node& geometry;
    const p_node* parameter;

    // `parameter` stays null when the source holds no parameter node at this end.
    directed_end(g_node& node, const d_node& source)
        : geometry(node), parameter(p_node_at_end(node, source)) {}

    // Judged by the offset root, so an offset of a curve counts as a curve.
    bool is_curve() const { return is_a(geometry.offset_root_node(), kinds::curve); }
    bool is_at(const link& contact) const {
        return parameter && parameter_of(contact) &&
               p_nodes_same_position(*parameter_of(contact), *parameter);
    }
    // On a line or circle every coincident point will do, since the direction has no place there.
    // On a curve the point must sit at the parameter where the direction is taken.
    link_list points() const {
        return active_links(geometry, d_type::coincident, kinds::point).where([&](link point) {
            return !is_curve() || is_at(point);
        });
    }
};

// Tells whether some other geometry through the point touches `second` just there. Both parameters
// are read from that geometry's end, so they are places on the same curve and can be compared.
bool third_curve_touches_at(g_node& point, g_node& first, g_node& second) {
    return static_cast<bool>(incidences(point).outside(first, second).first_where([&](link third) {
        const p_node *through = parameter_of(third.reversed()),
                     *contact = parameter_of(touches(third, second));
        return through && contact && p_nodes_same_position(*through, *contact);
    }));
}

bool share_point(const directed_end& a, const directed_end& b) {
    const defining_nodes of_a(a.geometry, defining_nodes::themselves),
        of_b(b.geometry, defining_nodes::themselves);
    const link_list on_b = b.points();
    return static_cast<bool>(a.points().first_where([&](link point) {
        // A point that defines both geometries does not count as shared, nor does one where a
        // third curve already touches the second.
        return !(of_a.contains(point) && of_b.contains(point)) && on_b.first_to(point) &&
               !third_curve_touches_at(point, a.geometry, b.geometry);
    }));
}

bool amounts_to_tangency(const link& direction, const d_node& source, rule_mode mode) {
    const directed_end first(*direction.from, source), second(direction, source);
    // If just one end is a curve it becomes `a`, because the search for a stated tangency below
    // compares places on `a`.
    const bool swap = second.is_curve() && !first.is_curve();
    const directed_end &a = swap ? second : first, &b = swap ? first : second;
    // A curve without a parameter has no known place for the direction, and a geometry cannot
    // touch itself.
    if (&a.geometry == &b.geometry || (a.is_curve() && !a.parameter) || (b.is_curve() && !b.parameter))
        return false;
    // A moved point on `b` with no active coincidence to `a` may be pulling the two apart, so no
    // tangency is concluded.
    const auto dragged_apart = [&](link point) {
        return point->is_moved() && !active_link_between(point, d_type::coincident, a.geometry);
    };
    if (scan_points_on(b.geometry).first_where(dragged_apart)) return false;
    // When adding, a tangency at the place blocks a second one. When pruning, it must be there and
    // marked as kept, for it has to carry what the pruned direction stated.
    const link stated = tangents_of(a.geometry).inside(b.geometry).first_where([&](link tangency) {
        return (mode == rule_mode::add || tangency.constraint->data()->tangent_kept) && a.is_at(tangency);
    });
    return (mode == rule_mode::add ? !stated && !source.equivalent() : static_cast<bool>(stated)) &&
           share_point(a, b);
}

} // namespace

void rule_curve_attachments(node_list& nodes, constraint_ring& implied) {
    if (!current_counts().has_curves()) return;
    for (g_node* curve : nodes_and_members_of(nodes, kinds::curve)) {
        attachments_at_same_parameter(*curve, nodes, implied);
        point_at_tangency(*curve);
        tangent_at_normal_point(*curve);
    }
}

bool rule_curve_tangency_points(node_list& nodes) {
    if (!current_counts().has_curves()) return false;
    rule_context rule;
    for (g_node* curve : nodes_of(nodes, kinds::curve)) {
        for (const curve_contact& contact : contacts_with_curves(*curve)) tangency_point_link(contact, rule);
        // The contacts are collected again, since the pass before may have pruned constraints that
        // the first list was built from.
        for (const curve_contact& contact : contacts_with_curves(*curve))
            tangency_dependent_points(contact, nodes, rule);
    }
    return rule.changed();
}

// Equal directions at a common point are a tangency.
bool rule_equal_direction_tangent(constraint_ring& implied, rule_mode mode) {
    if (current_counts().equal_derivatives == 0) return false;
    rule_context rule(implied);
    // The walk goes over a snapshot, from last to first, because pruning and adding both change
    // the ring `implied`.
    const constraint_snapshot all = constraints_of(implied);
    for (auto next = std::make_reverse_iterator(all.end()); next != std::make_reverse_iterator(all.begin());
         ++next) {
        // Constraints without a derivative link, or whose source is not an equal direction, are
        // skipped.
        d_node* source = (*next)->derivative_link() ? (*next)->derivative_link()->source : nullptr;
        if (!source || !source->is(d_type::equal_direction) ||
            !amounts_to_tangency(first_link(**next), *source, mode))
            continue;
        if (mode == rule_mode::prune) {
            rule.prune(*next);
        } else {
            make_equivalent_tangent(*source, implied);
            // Counts as a change only if the source now has an equivalent. That same equivalent
            // makes `amounts_to_tangency` refuse the source next time, so repeated runs do not add
            // the tangency twice.
            rule.note(source->equivalent() != nullptr);
        }
    }
    return rule.changed();
}

} // namespace rkn
