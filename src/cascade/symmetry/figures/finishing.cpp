// After the loop of the cascade: the coincidences and tangencies that mirrored pairs of points already imply.
#include "cascade/implied/curves/attachments.h"
#include "cascade/symmetry/figures/figures.h"
#include "cascade/symmetry/image_walks.h"
#include "cascade/symmetry/symmetry_steps.h"
#include "partition/partition.h"
#include "resolution/internal/structure_node.h"

namespace rkn {
namespace {

// Borrowed nodes of one symmetry. The rules treat the two ends differently: most of them look for
// evidence at `point` and prune at `image`.
struct point_pair {
    g_node &point, &image, &axis;
};

// The end of the edge passed in becomes `point`, so the structure's other edge gives the same pair
// the other way round.
point_pair pair_at(d_node& member_edge) {
    const link member = first_link(member_edge);
    return {*member.from, *image_across(member), *axis_of(member_edge)};
}

// Two symmetries that share a crossing on the axis: the point where the second meets M has an image that a
// line parallel to M reaches already.
bool crossing_point_has_image(const point_pair& pair, link on_m, g_node& line_m, g_node& q) {
    for (link b : incidences(on_m).of_kind(kinds::line))
        for (link axis_edge : links(b, d_type::symmetry_axis)) {
            const auto* parts = node_cast<structure_node>(axis_edge.to);
            if (!parts) continue;
            g_node* q_image = identical(parts->first(), q)    ? &parts->second()
                              : identical(parts->second(), q) ? &parts->first()
                                                              : nullptr;
            if (!q_image) continue;
            // The second symmetry, about b, makes this crossing the midpoint of q and its image,
            // and the joining line below runs parallel to M. The line between the midpoints of two
            // such pairs is then parallel to M as well. With the pair at (-2, 0) and (2, 0), q at
            // (1, 3) and its image at (3, 1), the midpoints (0, 0) and (2, 2) both lie on y = x,
            // which is M.
            for (link k : incidences(on_m).perpendicular_to(b))
                if (active_incidences(k).first_where(
                        [&](link far) { return identical_to_any(far, q, q_image); })) {
                    g_node* joining = line_through(pair.image, q_image);
                    if (identical(q_image, pair.image) || (joining && parallel(joining, line_m))) return true;
                }
        }
    return false;
}

// The crossing of the two lines must lie on the axis, which the caller has seen to have incidences.
bool axis_rule_crossing_lines(const point_pair& pair) {
    g_node* line = line_through(pair.point, pair.image);
    if (!line) return false;
    bool pruned = false;
    for (link x : incidences(line).outside(pair.point, pair.image)) {
        if (!lies_on(x, pair.axis)) continue;
        // x is the midpoint of the pair, and M is a further line through it. N runs through the
        // point parallel to M and carries q. An earlier prune in these loops may have released an
        // edge that is still in the list, so `attached` is asked again for each.
        for (link m : incidences(x).of_kind(kinds::line).outside(pair.axis, line))
            for (link n : incidences(pair.point).parallel_to(m))
                for (link q : incidences(n).outside(pair.point))
                    for (link on_m : incidences(m).outside(x))
                        if (on_m.attached() && crossing_point_has_image(pair, on_m, m, q))
                            pruned |= prune(on_m);
    }
    return pruned;
}

// A place fixed on the ellipse says more than that the image lies on it. The image is there only when that
// place mirrors the point's own: across the major axis the place at t goes to -t, across the minor to pi - t.
bool image_keeps_its_place(const link& on_point, const link& on_image, g_node& axis) {
    const std::optional<double> image_place = fixed_parameter(on_image.reversed());
    // If no place is fixed at the image, the incidence says nothing more than that the image is on
    // the curve, and it may go. If only the image has a place, that value would be lost, so it
    // stays.
    if (!image_place) return false;
    const std::optional<double> own_place = fixed_parameter(on_point.reversed());
    if (!own_place) return true;
    // An ellipse parallel to the axis is mirrored across its major axis: a place of 0.5 goes to
    // -0.5. Otherwise it goes to pi - 0.5, about 2.64.
    const double mirrored = parallel(on_point.to, axis) ? -*own_place : pi - *own_place;
    return !same_place(on_point.to, mirrored, image_place);
}

void axis_rule_ellipse_through_mirrored_points(const point_pair& pair) {
    for (link ellipse : incidences(pair.point, kinds::ellipse)) {
        // The image's incidence can be given up only while the point's own is there to imply it.
        if (!ellipse.attached()) continue;
        const link on_image = lies_on(pair.image, ellipse);
        // The centre on the axis is not enough: a tilted ellipse through the point misses its image.
        if (on_image && centre_of(ellipse) && self_symmetric_about(ellipse, pair.axis) &&
            !image_keeps_its_place(ellipse, on_image, pair.axis))
            prune_with_images(on_image, {ellipse});
    }
}

void axis_rule_mirrored_point_pairs(const point_pair& pair) {
    g_node* line = line_of_pair(pair.point, pair.image, true, true).first.to;
    const link_list around = active_incidences(pair.point).of_kind(kinds::line),
                    around_image = active_incidences(pair.image).of_kind(kinds::line);
    if (!line || around.size() < 2 || around_image.size() < 2) return;
    // l1 is the axis of a pair q on a line through the point, which makes the point the midpoint
    // of q and its image. The loop over l2 finds the same at the image with the pair r.
    for (link l1 : around.outside(line))
        for (link first_axis : active_links(l1, d_type::symmetry_axis)) {
            const auto* first_parts = node_cast<structure_node>(first_axis.to);
            if (!first_parts) continue;
            g_node &q = first_parts->first(), &q_image = first_parts->second();
            g_node* m1 = q.is_point() ? line_of_pair(pair.point, q, true, false).first.to : nullptr;
            if (!m1 || !lies_on(q_image, m1) || incidences(q).size() < 2 || incidences(q_image).size() < 2)
                continue;
            for (link l2 : around_image.outside(line))
                for (link second_axis : active_links(l2, d_type::symmetry_axis)) {
                    const auto* second_parts = node_cast<structure_node>(second_axis.to);
                    if (!second_parts) continue;
                    g_node &r = second_parts->first(), &r_image = second_parts->second();
                    g_node* m2 = r.is_point() ? line_of_pair(pair.image, r, true, false).first.to : nullptr;
                    if (!m2 || !lies_on(r_image, m2)) continue;
                    // Both midpoints lie on `line`, so each pair has its members equally far from
                    // it on opposite sides. If q and one member of r are at height 3 on c1, their
                    // partners are both at -3, on c2. Any three of the four incidences therefore
                    // give the fourth.
                    for (link c1 : incidences(q).parallel_to(line)) {
                        link c = lies_on(r_image, c1);
                        g_node* s = &r;
                        // Either member of r may be the one on c1. `s` is its partner, the one to
                        // look for on c2.
                        if (!c) c = lies_on(r, c1), s = &r_image;
                        if (!c) continue;
                        for (link c2 : incidences(q_image).parallel_to(line))
                            if (const link c3 = lies_on(*s, c2))
                                for (constraint_ref candidate : {constraint_ref(c3), constraint_ref(c),
                                                                 constraint_ref(c2), constraint_ref(c1)})
                                    if (!candidate->retired) {
                                        // Only one of the four may go, because it rests on the
                                        // other three. The break keeps them, and a candidate that
                                        // is already retired is passed over.
                                        prune(candidate);
                                        break;
                                    }
                    }
                }
        }
}

void axis_rule_tangent_circles(const point_pair& pair) {
    if (current_counts().tangents == 0) return;
    g_node* line = line_through(pair.point, pair.image);
    if (!line || !perpendicular(line, pair.axis) || incidences(pair.point).size() < 2 ||
        incidences(pair.image).size() < 2)
        return;
    for (link circle : incidences(pair.point, kinds::circle)) {
        g_node* centre = centre_of(circle);
        if (!centre || !touches(line, circle) || self_symmetric_about(circle, pair.axis)) continue;
        // The circle touches `line` at the point, so its centre is on n, the parallel to the axis
        // through that point. The other circle touches `line` at the image, which puts its centre
        // on the mirror of n whatever its radius is. With the points at (-2, 0) and (2, 0) and one
        // centre at (-2, 3), the other centre is somewhere on x = 2.
        for (link n : incidences(centre, kinds::line).parallel_to(pair.axis))
            for (link member :
                 mirror_links(n).where([&](link m) { return identical(axis_of(m), &pair.axis); }))
                for (link other : incidences(pair.image, kinds::circle).outside(circle))
                    if (touches(line, other))
                        if (const link on = lies_on(centre_of(other), image_across(member))) prune(on);
    }
}

void axis_rule_tangent_ellipse(const point_pair& pair) {
    if (current_counts().ellipses == 0 || current_counts().tangents == 0) return;
    g_node* line = line_through(pair.point, pair.image);
    g_node* crossing = meet(&pair.axis, line);
    if (!crossing) return;
    // The crossing is the midpoint of the pair, and the centre line passes through it parallel to
    // the tangent. If the tangent and the point are at height 3 above the centre line, the image
    // is at -3. An ellipse is symmetric about its centre, so the parallel through the image
    // touches it as well, and that tangency is pruned.
    for (link tangent : incidences(pair.point, kinds::line))
        for (link ellipse : tangents_of(tangent, kinds::ellipse)) {
            g_node* centre_line = line_through(centre_of(ellipse), crossing);
            if (!centre_line || !parallel(tangent, centre_line)) continue;
            for (link other : tangents_of(ellipse, kinds::line).parallel_to(centre_line))
                if (other.attached() && lies_on(pair.image, other)) prune(other);
        }
}

// A second point of the line is mirrored across a perpendicular of it, and a line through its image runs
// parallel to a further axis: the images of the first point lie on that axis already.
void coincident_rule_mirrored_lines(d_node& incidence, orbit_gate& gate) {
    g_node& x = incidence.first().is_point() ? incidence.first() : incidence.second();
    g_node& l = incidence.first().is_point() ? incidence.second() : incidence.first();
    if (!x.is_point() || !l.is_line() || !gate.open(l)) return;
    const link_list orbit = axis_parallel_orbit(x);
    // The figure takes three lines that differ in direction: l, its perpendicular m and the
    // further axis b.
    if (orbit.size() < 3) return;
    // x is where l meets m, so it is the midpoint of y and its image. k and its image run through
    // these two, and b lies midway between them, so b passes through x. With y at (-2, 0) and its
    // image at (2, 0), k is y = x + 2, its image y = x - 2 and b is y = x, through the origin.
    for (link m : orbit.of_kind(kinds::line).perpendicular_to(l))
        for (link y : active_incidences(l))
            for (link member : active_mirrors(y).where([&](link e) { return identical(axis_of(e), m); })) {
                g_node* y_image = image_across(member);
                // A point on the mirror is its own image and would give no second line.
                if (identical(y_image, y)) continue;
                for (link k : axis_parallel_orbit(y).of_kind(kinds::line))
                    if (!parallel(k, l) && !parallel(k, m))
                        for (link across : mirror_links(k)) {
                            g_node *k_image = image_across(across), *b = axis_of(across);
                            if (!parallel(k_image, k) || !parallel(k, b) ||
                                !active_incidences(k_image).first_to(y_image))
                                continue;
                            // The edge to prune is the one in x's orbit that leads to b, so the
                            // orbit is searched again for it.
                            for (link h : orbit)
                                if (h.attached() && identical(h, b)) prune(h);
                        }
            }
}

void finish_constraint(d_node& constraint, orbit_gate& gate, constraint_ring& symmetries, sole_axis& axes) {
    // An earlier rule of this pass may have released the constraint.
    if (!constraint.is_attached()) return;
    if (constraint.is(d_type::symmetry_axis)) {
        const symmetry pair(&constraint);
        if (!pair.active() || !pair.first.is_point()) return;
        d_node &first = pair.parts.first_edge(), &second = pair.parts.second_edge();
        // The first way round prunes nothing when it fails, so the axis keeps its incidences for the second.
        if (!incidences(pair.axis).empty() && !axis_rule_crossing_lines(pair_at(first)))
            axis_rule_crossing_lines(pair_at(second));
        // Run one way round only: the incidence given up is that of the second point, and the
        // first keeps its own.
        axis_rule_ellipse_through_mirrored_points(pair_at(first));
        const point_pair whole{pair.first, pair.second, pair.axis};
        axis_rule_mirrored_point_pairs(whole);
        axis_rule_tangent_circles(whole);
        axis_rule_tangent_ellipse(whole);
    } else if (constraint.is(d_type::coincident) && !constraint.bundle) {
        // This context owns no list, so the rules shared with the loop prune here instead of
        // adding.
        rule_context pruning;
        parallel_pairs_rule(constraint, pruning, &gate);
        if (!axes.of(symmetries, pruning)) perpendicular_pairs_rule(constraint, pruning);
        coincident_rule_mirrored_lines(constraint, gate);
    }
}

} // namespace

void symmetry_finishing_pass(partition& part) {
    if (part.counts.symmetries == 0) return;
    rule_context pruning;
    // One gate serves the whole pass, so a line with many incidences is examined once and
    // remembered.
    orbit_gate gate(pruning);
    symmetry_structure_sub_driver(part.internal_constraint_list);
    equal_circle_tangent_walk(part.unknown_list, pruning);
    sole_axis axes;
    // Both lists are searched for constraints, while the symmetries handed to each rule come from
    // the internal list alone.
    for (constraint_ring* list : {&part.constraint_list, &part.internal_constraint_list})
        for (d_node* constraint : constraints_of(*list))
            finish_constraint(*constraint, gate, part.internal_constraint_list, axes);
    axis_foot_walk(part.unknown_list, pruning);
    prune_mirrored_spline_conditions(part.unknown_list);
    shared_distance_axis_rule(part.constraint_list, pruning);
    shared_distance_axis_rule(part.internal_constraint_list, pruning);
}

} // namespace rkn
