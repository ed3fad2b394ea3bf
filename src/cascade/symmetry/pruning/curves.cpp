// What symmetries repeat about curves.
#include "cascade/implied/curves/attachments.h"
#include "cascade/symmetry/pruning/passes.h"
#include "geometry/internal_geometry.h"
#include "kinds/splines/spline_node.h"
#include "kinds/splines/spline_queries.h"

#include <cmath>

namespace rkn {
namespace {

bool states_both_parts(const link& member) {
    return member.constraint->relates_positions() && member.constraint->relates_directions();
}

// The points that are attached to the curve where the tangency is, or define it there.
link_list points_at_contact(const link& tangency, const defining_nodes& drivers) {
    return active_links(tangency.from, d_type::coincident, kinds::point).where([&](link point) {
        return (point.attached() || drivers.contains(point)) &&
               same_place(tangency.from, attached_parameter(tangency), attached_parameter(point));
    });
}

bool touches_at_image(const link& tangency, const link_list& contacts, g_node& axis) {
    // A tangent that helps to define its curve gets an empty list, so the answer is false and its
    // symmetry keeps its position part.
    const defining_nodes drivers(*tangency.from, defining_nodes::with_bundles);
    const link_list images = drivers.contains(tangency) ? link_list() : points_at_contact(tangency, drivers);
    return static_cast<bool>(contacts.first_where([&](link point) {
        return mirror_links(point).first_where([&](link member) {
            // The symmetry of the contact points must itself fix positions and directions, or the
            // tangent's own position would have nothing left to rest on.
            return identical(axis_of(member), axis) && states_both_parts(member) &&
                   images.first_to(image_across(member));
        });
    }));
}

// Two tangents pass through mirrored points of contact, so only their directions remain to be mirrored.
void curve_tangent_mirror_rule(g_node& curve) {
    const defining_nodes drivers(curve, defining_nodes::with_bundles);
    for (link tangent : tangents_of(curve, kinds::line)) {
        const link_list contacts =
            drivers.contains(tangent) ? link_list() : points_at_contact(tangent, drivers);
        // Symmetries that have already lost a part are passed over, as are tangents with no point
        // at the contact.
        for (link member : contacts.empty() ? link_list() : mirror_links(tangent).where(states_both_parts))
            if (tangents_of(image_across(member), kinds::curve).first_where([&](link other) {
                    // The link found runs from the line to the curve; it is reversed because the
                    // test reads the curve from its near end.
                    return touches_at_image(other.reversed(), contacts, *axis_of(member));
                }))
                member.constraint->structure()->release_position();
    }
}

// The member edges that mirror the defining points of one spline onto those of the other, if all are
// mirrored.
std::optional<std::vector<d_node*>> point_symmetries(const g_node* first, const g_node* second,
                                                     node_ref axis) {
    const auto *a = node_cast<spline_g_node>(first), *b = node_cast<spline_g_node>(second);
    if (!a || !b || !axis || spline_defining_count(*a, b) != spline_defining_count(*b, a))
        return std::nullopt;
    std::vector<d_node*> members;
    for (int i = 0; i < spline_defining_count(*a, b); ++i) {
        g_node *own = spline_defining_node(*a, i, b).node, *other = spline_defining_node(*b, i, a).node;
        // Items that are not points in both splines are skipped, so they neither add an edge nor
        // spoil the result.
        if (!is_a(own, kinds::point) || !is_a(other, kinds::point)) continue;
        const mirror_image image = mirror_image_about(own, axis, detached_edges::ignored);
        if (!identical(image.node, other)) return std::nullopt;
        if (image.member_edge) members.push_back(image.member_edge);
    }
    return members;
}

} // namespace

void curve_tangent_mirror_pass(node_list& nodes) {
    for_each_bundle(nodes, kinds::curve, curve_tangent_mirror_rule);
}

// Mirror images are attached to the two splines at one parameter.
void prune_mirrored_spline_contacts(const symmetry& pair) {
    const auto *a = node_cast<spline_g_node>(pair.first), *b = node_cast<spline_g_node>(pair.second);
    if (!a || !b || same_spline_curve(*a, *b) != spline_match::same) return;
    for (link contact : links(pair.first, d_type::coincident, d_type::tangent).outside(pair.second)) {
        const std::optional<double> place = attached_parameter(contact);
        // A contact that defines the first spline, as a condition or a control point, is not used
        // as grounds for pruning its twin.
        const bool defines =
            (a->is_interp_dependent() ? a->condition_index(contact) : a->control_point_index(contact, true))
                .has_value();
        const mirror_image image = mirror_image_about(contact, pair.axis, detached_edges::ignored);
        if (!place || defines || !image.member_edge || identical_to_any(image.node, pair.first, pair.second))
            continue;
        // The twin must have the same type, lead to the second spline and sit at the same
        // parameter. With a resolution of 0.001, places 0.4 and 0.4005 match, while 0.4 and 0.41
        // do not.
        for (link twin : links(image.node, contact.constraint->type()))
            if (const std::optional<double> other = attached_parameter(twin.reversed());
                twin.to == b && other && std::abs(*place - *other) <= a->geometry().parameter_resolution())
                prune(twin);
    }
}

// Two mirrored splines are both mirrored across a second axis, so the points of those images are mirrored
// anyway.
void prune_second_mirror_pair(const symmetry& pair) {
    // Holds the structures that the argument rests on. Without it, two symmetries could each be
    // pruned on the strength of the other.
    node_set needed;
    const auto rely_on = [&](const g_node* a, const g_node* b, node_ref axis) {
        const auto members = point_symmetries(a, b, axis);
        for (d_node* member : members.value_or(std::vector<d_node*>())) needed.set(*member->structure());
        return members.has_value();
    };
    if (!rely_on(&pair.first, &pair.second, pair.axis)) return;
    const link_list of_second = attached_member_edges(pair.second);
    for (link own : attached_member_edges(pair.first)) {
        g_node* further = axis_of(own);
        // The second axis must be perpendicular to the pair's, and the first spline's points must
        // be mirrored across it, before a matching symmetry of the second spline is sought.
        if (needed.is_set(*own.to) || !perpendicular(further, pair.axis) ||
            !point_symmetries(&pair.first, image_across(own), further))
            continue;
        const link other = of_second.first_where(
            [&](link member) { return !needed.is_set(*member.to) && identical(axis_of(member), further); });
        if (!other || !rely_on(&pair.second, image_across(other), further)) continue;
        // The member edges of both splines across the second axis are recorded, and then both
        // symmetries, before anything is pruned on their account.
        rely_on(&pair.first, image_across(own), further);
        needed.set(*own.to);
        needed.set(*other.to);
        // The two far images are compared about the image of the pair's axis. If some of their
        // points are not mirrored there, the list is empty and nothing is pruned.
        for (d_node* member :
             point_symmetries(image_across(own), image_across(other), image_about(pair.axis, further))
                 .value_or(std::vector<d_node*>()))
            if (!needed.is_set(*member->structure())) prune(member);
    }
}

} // namespace rkn
