// An offset shares the normals of its curve, so the points of a family at one parameter lie on one normal.
#include "cascade/implied/curves/attachments.h"
#include "cascade/implied/rules.h"
#include "cascade/match/image_pruning.h"
#include "geometry/internal_geometry.h"
#include "graph/queries/relation_queries.h"
#include "kinds/offsets/offset_tree.h"

namespace rkn {
namespace {

constexpr kinds root_curve = kinds::ellipse | kinds::parametric | kinds::spline;

bool in_family_of(node_ref node, g_node& root) { return node && identical(node->offset_root_node(), root); }

// The points of a curve that are attached at a parameter.
link_list attached_points(node_ref curve) { return points_on(curve).where(attached_parameter); }

// The incidences of a point, seen from the other curves of the family, with those that hold it at a
// parameter.
link_list attachments_in_family(node_ref point, g_node& root) {
    link_list found;
    for (link curve : incidences(point))
        if (in_family_of(curve, root) && attached_parameter(curve.reversed()))
            found.push_back(curve.reversed());
    return found;
}

// A tangent of a curve, and another line through its point of contact.
struct tangent_corner {
    g_node* tangent;
    link crossing;

    bool is_square() const { return perpendicular(crossing, tangent); }
};

std::vector<tangent_corner> tangent_corners(g_node& curve) {
    std::vector<tangent_corner> corners;
    for (link tangent : tangents_of(curve, kinds::line))
        for (link point : points_on(tangent))
            for (link crossing : lies_on(point, curve) ? lines_through(point) : link_list())
                if (!touches(crossing, curve) && !parallel(crossing, tangent))
                    corners.push_back({tangent.to, crossing});
    return {corners.rbegin(), corners.rend()};
}

// A line through a contact of the curve and a contact of an offset is normal to both if it is normal to one.
void offset_normal_lines(g_node& curve, rule_context& rule) {
    const std::vector<tangent_corner> own = tangent_corners(curve);
    if (own.empty()) return;
    node_stack family;
    collect_offset_tree(curve, family, true);
    for (g_node* offset : family)
        for (const tangent_corner& theirs :
             identical(offset, curve) ? std::vector<tangent_corner>() : tangent_corners(*offset))
            for (const tangent_corner& ours : own) {
                if (!identical(ours.crossing, theirs.crossing)) continue;
                if (rule.pruning() && ours.is_square() && theirs.is_square()) prune(theirs.crossing);
                const tangent_corner& open = ours.is_square() ? theirs : ours;
                if (rule.adding() && ours.is_square() != theirs.is_square())
                    rule.imply(d_type::perpendicular, open.crossing, open.tangent);
            }
}

// A circle centred on the curve, through the points of two offsets at one parameter.
struct ladder_rung {
    g_node* circle;
    link first; // the circle's incidence with the point of the first offset
    g_node* second_offset;
};

std::vector<ladder_rung> rungs_from(g_node& offset, g_node& curve, const defining_nodes& drivers) {
    const auto centred_on_curve = [&](link circle) {
        g_node* centre = centre_of(circle);
        const d_node* on_curve = centre ? find_coincident_preferring_attached(*centre, curve) : nullptr;
        return (on_curve && !on_curve->is(node_status::pruned)) || drivers.contains(centre);
    };
    std::vector<ladder_rung> rungs;
    for (link point : attached_points(offset))
        for (link circle : circles_through(point).where(centred_on_curve))
            for (link across : points_on(circle).outside(point))
                for (link other : attachments_in_family(across, curve))
                    if (!identical_to_any(other.from, curve, offset) &&
                        same_place(curve, attached_parameter(point), attached_parameter(other)))
                        rungs.push_back({circle.to, circle, other.from});
    return rungs;
}

// One such circle sets the two offsets equally far from the curve; a second says that again.
void offset_circle_ladder(g_node& curve, rule_context& rule) {
    node_stack family;
    collect_offset_tree(curve, family, false);
    if (family.size() < 3) return;
    const defining_nodes drivers(curve, defining_nodes::with_bundles);
    for (g_node* offset : family) {
        if (identical(offset, curve)) continue;
        const std::vector<ladder_rung> rungs = rungs_from(*offset, curve, drivers);
        for (const ladder_rung& kept : rungs)
            for (const ladder_rung& other : rungs)
                if (kept.first.attached() && identical(kept.second_offset, other.second_offset) &&
                    !concentric(kept.circle, other.circle) && !identical(kept.first.from, other.first.from))
                    rule.prune(other.first);
    }
}

// Two offsets equally far out on one side are one curve, so like constraints on both are duplicates.
void offsets_at_equal_distance(const link& gap, rule_context& rule) {
    const link outward = is_a(gap.from, root_curve) ? gap : gap.reversed();
    g_node &curve = *outward.from, &offset = *outward.to;
    if (!is_a(curve, root_curve) || !in_family_of(offset, curve)) return;
    for (link twin : spans(curve).outside(offset)) {
        if (!same_length(twin, gap) || !in_family_of(twin, curve)) continue;
        if (offset.geometry().offset_distance() * twin->geometry().offset_distance() <
            res_linear() * res_linear())
            continue;
        for (link contact : links(offset, d_type::coincident, d_type::tangent))
            if (const link repeat = link_between(contact, contact.constraint->type(), twin);
                repeat && contact.attached())
                rule.note(retire_duplicate_constraint(*contact.constraint, *repeat.constraint) !=
                          duplicate_verdict::both_kept);
    }
}

// The normal at a contact meets each offset at the contact's parameter, and at no other.
void follow_normal(g_node& curve, g_node& contact, g_node& normal, double place) {
    for (link point : points_on(normal).outside(contact))
        for (link offset : attachments_in_family(point, curve)) {
            if (identical(offset.from, curve)) continue;
            if (same_place(curve, place, attached_parameter(offset))) {
                prune(point);
                break;
            }
            mark_unresolvable({point, normal});
        }
}

void offset_normal_point(g_node& curve) {
    for (link tangent : tangents_of(curve, kinds::line))
        for (link contact : points_on(curve)) {
            const std::optional<double> place =
                attached_parameter(tangent.constraint->has_p_node_edge ? tangent : contact);
            if (!place || !coincide_through_curves(contact, tangent)) continue;
            for (link normal : lines_through(contact).perpendicular_to(tangent))
                follow_normal(curve, contact, normal, *place);
        }
}

// The points that are on the curve at a fixed parameter for certain: by a live constraint, by defining it, or
// by being fixed there.
link_list points_known_on(g_node& curve) {
    const defining_nodes drivers(curve, defining_nodes::with_bundles);
    link_list points = active_links(curve, d_type::coincident, kinds::point);
    if (is_anchor(curve))
        points.append(own_links_with_detached(curve).where([](link point) {
            return point.is(d_type::coincident) && point->is_point() &&
                   point.constraint->is(node_status::between_fixed);
        }));
    return points.where([&](link point) {
        return attached_parameter(point) &&
               (point.attached() || drivers.contains(point) ||
                (curve.is_fixed() && point->is_fixed() && point.constraint->check_satisfied()));
    });
}

// A circle as far from a point of the curve as the offset is passes through, and touches, the offset there.
void offset_distance_circle(const link& gap) {
    const link outward = &gap.from->offset_root_node() == gap.to ? gap.reversed() : gap;
    g_node &base = *outward.from, &offset = *outward.to;
    if (identical(base, offset) || &base.offset_root_node() != &offset.offset_root_node()) return;
    for (link point : points_known_on(base))
        for (link circle : spans(point, kinds::circle))
            for (link image : same_length(circle, gap) ? attached_points(offset) : link_list()) {
                const std::optional<double> place = attached_parameter(point);
                if (!same_place(base, place, attached_parameter(image)) || !lies_on(image, circle)) continue;
                prune(lies_on(image, circle));
                for (link tangency : tangents_of(offset).inside(circle))
                    if (!fixed_parameter(tangency) || same_place(base, place, fixed_parameter(tangency)))
                        prune(tangency);
            }
}

// The tangency seen from its curve, when that belongs to a family and the other end is a circle.
link family_tangency(d_node& tangency) {
    const link forward = first_link(tangency);
    const link from_curve = forward.from->is_circle() ? forward.reversed() : forward;
    return from_curve->is_circle() && !from_curve.from->offset_root_node().offsets().empty() ? from_curve
                                                                                             : link();
}

// A circle centred on one curve of a family, through the point of another at that parameter, touches it
// there.
void offset_centred_circle_tangent(const link& tangency) {
    g_node &curve = *tangency.from, &root = curve.offset_root_node();
    const defining_nodes drivers(root, defining_nodes::themselves);
    const auto is_live = [&](link point) {
        return point.attached() || point.constraint->retired || drivers.contains(point);
    };
    for (link point : active_links(curve, d_type::coincident, kinds::point).where(is_live))
        for (link carrier :
             lies_on(point, tangency) ? active_links(centre_of(tangency), d_type::coincident) : link_list())
            if (carrier.to != &curve && &carrier->offset_root_node() == &root &&
                is_live(carrier.reversed()) &&
                same_place(curve, attached_parameter(point), attached_parameter(carrier.reversed())))
                return void(prune(tangency));
}

// A circle centred on the curve, through one offset at that parameter, passes through an equally distant one.
void offset_circle_through_pair(g_node& curve) {
    for (link offset : spans(curve))
        for (link point : in_family_of(offset, curve) ? attached_points(offset) : link_list())
            for (link circle : circles_through(point)) {
                const std::optional<double> place = attached_parameter(lies_on(curve, centre_of(circle)));
                if (!same_place(curve, place, attached_parameter(point))) continue;
                const auto is_twin = [&](link other) {
                    return !identical(other.from, offset) && same_length(span(curve, other.from), offset) &&
                           same_place(curve, place, attached_parameter(other));
                };
                for (link across : incidences(circle).outside(point))
                    if (attachments_in_family(across, curve).first_where(is_twin)) prune(across);
            }
}

// The radius to the contact of a circle is the normal there.
void offset_tangent_circle_normal(const link& tangency) {
    g_node &curve = *tangency.from, *centre = centre_of(tangency);
    const std::optional<double> place = attached_parameter(tangency);
    if (curve.offsets().empty() || !centre || !place) return;
    const defining_nodes drivers(curve, defining_nodes::with_bundles);
    const auto at_contact = [&](link point) { return same_place(curve, place, attached_parameter(point)); };
    for (link contact :
         active_links(curve, d_type::coincident, kinds::point).outside(centre).where(at_contact)) {
        const junction normal =
            contact.attached() || drivers.contains(contact) ? find_line_through(contact, centre) : junction();
        for (link point : points_on(normal.first).outside(centre, contact)) {
            const link on_offset = attachments_in_family(point, curve).first_where(at_contact);
            if (!on_offset || !prune(point)) continue;
            prune_images(*point.constraint, {contact, normal.first, normal.second, on_offset});
            const auto through_contact = [&](link line) { return lies_on(line, contact); };
            if (tangents_of(tangency, kinds::line)
                    .perpendicular_to(normal.first)
                    .first_where(through_contact) &&
                prune(normal.first))
                prune_images(*normal.first.constraint, {contact, normal.second, on_offset});
        }
    }
}

} // namespace

bool rule_offset_family(node_list& nodes, constraint_ring& implied, rule_mode mode) {
    if (current_counts().offsets == 0) return false;
    rule_context rule(mode == rule_mode::add ? &implied : nullptr);
    for (g_node* curve : nodes_of(nodes, root_curve)) {
        if (curve->offsets().empty()) continue;
        offset_normal_lines(*curve, rule);
        if (rule.pruning()) offset_circle_ladder(*curve, rule);
    }
    if (rule.pruning() && current_counts().offsets >= 2)
        for (d_node* gap : constraints_of(implied, d_type::distance))
            if (is_span(gap) && !gap->is_fully_detached()) offsets_at_equal_distance(first_link(*gap), rule);
    return rule.changed();
}

void rule_offset_prune(node_list& nodes, constraint_ring& constraints, constraint_ring& implied) {
    if (current_counts().offsets == 0) return;
    const node_snapshot curves = nodes_of(nodes, root_curve);
    for (g_node* curve : curves)
        if (!curve->offsets().empty()) offset_normal_point(*curve);
    for (d_node* constraint : constraints_of(implied)) {
        if (is_span(constraint) && constraint->is_attached()) offset_distance_circle(first_link(*constraint));
        if (constraint->is(d_type::tangent) && constraint->is_attached())
            if (const link tangency = family_tangency(*constraint)) offset_centred_circle_tangent(tangency);
    }
    for (d_node* constraint : constraints_of(constraints, d_type::tangent))
        if (const link tangency = constraint->is_attached() ? family_tangency(*constraint) : link()) {
            offset_centred_circle_tangent(tangency);
            offset_tangent_circle_normal(tangency);
        }
    for (g_node* curve : curves)
        if (curve->offsets().size() >= 2) offset_circle_through_pair(*curve);
}

} // namespace rkn
