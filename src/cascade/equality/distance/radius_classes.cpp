// Length classes whose length is the radius, or the diameter, of a circle.
#include "cascade/equality/distance/span_rules.h"
#include "cascade/match/image_pruning.h"

#include <unordered_set>

namespace rkn {
namespace {

// The member seen from its centre point, when it runs from there to the circle.
link as_radius(const link& member) {
    // Without a shared centre the span is no radius. A link that does come back always starts at
    // the centre point and ends at the circle, and prune_contacts_of relies on that when it passes
    // `*radius.from` as the centre.
    if (!concentric(member.from, member)) return {};
    if (member.from->is_point() && member->is_circle()) return member;
    return member.from->is_circle() && member->is_point() ? member.reversed() : link();
}

// Whether a span from the far end of `contact`, as long as the radius, already says what the contact says.
bool implies_contact(const link& radius_away, const link& contact, g_node& centre) {
    // The span starts where the contact ends, so these tests are about a third node: the one a
    // radius away from the touched geometry.
    const bool reaches_centre = static_cast<bool>(lies_on(centre, radius_away));
    // A radius-long span from the other circle to its own centre point fixes that circle's radius,
    // so the equal radius adds nothing.
    if (contact.is(d_type::equal_radius))
        return contact->is_circle() && radius_away->is_point() && concentric(radius_away, contact);
    if (contact->is_line()) return radius_away->is_line() && reaches_centre;
    if (is_a(contact, kinds::curve)) return radius_away.constraint->related_ends && reaches_centre;
    // Example for the circle case: the contact circle has radius 5 and the span is 2 long, so a
    // concentric circle at that gap has radius 7 or 3. If it passes through `centre`, the centres
    // are 5 + 2 or 5 - 2 apart, which is tangency with a circle of radius 2.
    if (!contact->is_circle() || !concentric(radius_away, contact)) return false;
    return radius_away->is_point() ? identical(radius_away, centre)
                                   : radius_away->is_circle() && reaches_centre;
}

void prune_contacts_of(const link& radius, node_set& dropped, rule_context& rule) {
    // The whole list is gathered before the first prune, so each contact is judged while the
    // others are still in place.
    link_list implied = own_links(radius).where([&](link contact) {
        if (!contact.is(d_type::tangent) && !contact.is(d_type::equal_radius)) return false;
        return static_cast<bool>(scan_spans(contact).first_where([&](link away) {
            return same_length(away, radius) && implies_contact(away, contact, *radius.from);
        }));
    });
    implied.reverse();
    for (link contact : implied) {
        rule.prune(contact);
        prune_images(*contact.constraint);
        // circle_gauge skips tangencies marked in the set it is given. Without the mark, a span
        // could be pruned on the strength of a tangency that was itself pruned because of such
        // spans.
        dropped.set(*contact.constraint);
    }
}

// Finds a circle whose radius, or diameter, the distance between two nodes is.
class circle_gauge {
public:
    explicit circle_gauge(const node_set& dropped) : dropped_(dropped) {}

    // Gives the radius class of a matching circle, or 0 for none. The ends must come ordered by
    // kind: a point and a line are recognised only with the point first.
    int radius_class(g_node& a, g_node& b) const {
        const auto either = [](int first, int second) { return first != 0 ? first : second; };
        if (a.is_point() && b.is_point())
            return either(from_centre_to_point(a, b), from_centre_to_point(b, a));
        if (a.is_point() && b.is_line()) return class_of(touched_by(b).concentric_with(a).first());
        if (a.is_line()) return either(from_tangent_to_diameter(a, b), from_tangent_to_diameter(b, a));
        return 0;
    }

    // Takes its ends in the same order as radius_class. Two points are tried first as ends of a
    // line through the centre, then as contacts of parallel tangents.
    int diameter_class(g_node& a, g_node& b) const {
        if (a.is_line()) return between_tangents(a, b);
        if (!a.is_point()) return 0;
        if (!b.is_point()) return from_point_to_opposite_tangent(a, b);
        const int along_chord = along_diameter(a, b);
        return along_chord != 0 ? along_chord : between_contacts(a, b);
    }

private:
    // A circle whose radius_id is 0 counts the same as no circle.
    static int class_of(const link& circle) { return circle ? circle->radius_id() : 0; }

    link_list touched_by(node_ref line) const {
        return tangents_of(line, kinds::circle).where([&](link circle) {
            return !dropped_.is_set(*circle.constraint);
        });
    }

    static int from_centre_to_point(g_node& point, g_node& centre) {
        return class_of(circles_through(point).concentric_with(centre).first());
    }

    int from_tangent_to_diameter(g_node& tangent, g_node& diameter) const {
        if (!parallel(tangent, diameter)) return 0;
        return class_of(
            touched_by(tangent).first_where([&](link circle) { return through_centre(diameter, circle); }));
    }

    int between_tangents(g_node& a, g_node& b) const {
        if (!parallel(a, b)) return 0;
        return class_of(link_index(touched_by(a)).among(touched_by(b)).first());
    }

    // With radius 3, the centre at height 0 and the tangent at height -3, the point at height 3
    // lies on the circle and on the normal through the centre, so it is 6 from the tangent.
    int from_point_to_opposite_tangent(g_node& point, g_node& tangent) const {
        const link_list normals = lines_through(point).perpendicular_to(tangent);
        return class_of(touched_by(tangent).first_where([&](link circle) {
            return lies_on(point, circle) &&
                   normals.first_where([&](link normal) { return through_centre(normal, circle); });
        }));
    }

    static int along_diameter(g_node& a, g_node& b) {
        g_node* chord = line_through(a, b);
        return class_of(scan_circles_through(a).first_where(
            [&](link circle) { return lies_on(b, circle) && through_centre(chord, circle); }));
    }

    // Distinct parallel tangents touch a circle at opposite ends of a diameter, so no line through
    // the centre has to exist. `outside(first)` keeps one line from serving as both tangents.
    static int between_contacts(g_node& a, g_node& b) {
        for (link circle : circles_through(a)) {
            if (!lies_on(b, circle)) continue;
            for (link first : lines_through(a))
                for (link second : lines_through(b).parallel_to(first).outside(first))
                    if (touches(first, circle) && touches(second, circle)) return class_of(circle);
        }
        return 0;
    }

    // Held by reference, so the set must outlive the gauge.
    const node_set& dropped_;
};

} // namespace

// A class that holds a circle's radius implies the circle's tangencies to whatever lies that far from its
// centre.
void prune_radius_group_tangencies(const std::vector<g_node*>& classes, node_set& dropped,
                                   rule_context& rule) {
    for (g_node* length : classes)
        for (link member : members(length))
            if (const link radius = as_radius(member)) prune_contacts_of(radius, dropped, rule);
}

// Two members that are each the radius, or each the diameter, of equal circles are equal already.
void prune_duplicate_radius_distances(g_node& length, const node_set& dropped, rule_context& rule) {
    if (current_counts().circles == 0) return;
    const circle_gauge gauge(dropped);
    // Kept apart because one class id means different lengths as a radius and as a diameter. Each
    // id in them comes from a member that stays.
    std::unordered_set<int> radii, diameters;
    link_list repeats;
    for (link member : members(length)) {
        const link ordered = member->kind() < member.from->kind() ? member.reversed() : member;
        const int radius = gauge.radius_class(*ordered.from, ordered);
        const int diameter = gauge.diameter_class(*ordered.from, ordered);
        // If one member gives radius class 7 and a later one gives 7 again, the later one is a
        // repeat. It leaves before its other class is recorded, since a span about to go must not
        // stand for that class.
        if (radii.contains(radius) || diameters.contains(diameter)) {
            repeats.push_back(member);
            continue;
        }
        // 0 stays out of the sets, so members that match no circle are not taken for repeats of
        // each other.
        if (radius != 0) radii.insert(radius);
        if (diameter != 0) diameters.insert(diameter);
    }
    // Pruning waits until the walk over the members has ended, then runs from the last repeat to
    // the first.
    repeats.reverse();
    for (link member : repeats) rule.prune(member);
}

} // namespace rkn
