// Chords of a circle that diameters, rectangles and tangents make equal, and the fourth corner of an
// inscribed rectangle, which lies on the circle anyway.
#include "cascade/equality/distance/figure_rules.h"
#include "cascade/match/image_pruning.h"

namespace rkn {
namespace {

bool has_spans(node_ref node) { return scan_spans(node).any(); }

link_list attached(const link_list& all) {
    return all.where([](link item) { return item.attached(); });
}

// The two ends of a diameter along `line`, in the order in which the circle's incidences list them.
struct diameter {
    g_node* first = nullptr;
    g_node* second = nullptr;

    explicit operator bool() const { return first != nullptr; }
};

diameter diameter_on(const link_list& on_circle, node_ref line) {
    const auto on_line = [&](link point) { return point->is_point() && lies_on(point, line); };
    for (link first : on_circle.where(on_line))
        if (const link second = on_circle.where(on_line).outside(first).first()) return {first.to, second.to};
    return {};
}

void prune_copy(const link& kept, const link& copy, rule_context& rule) {
    if (!kept || !copy || !same_length(kept, copy) || !rule.prune(copy)) return;
    prune_offset_copies(*copy.constraint, {kept});
}

// p-q and r-s are diameters, or chords through the ends of a diameter, of the rectangle p, r, q, s: its
// opposite sides are equal.
void prune_opposite_chords(g_node& p, g_node& q, g_node& r, g_node& s, rule_context& rule) {
    prune_copy(span(p, r), span(q, s), rule);
    prune_copy(span(p, s), span(q, r), rule);
}

} // namespace

void prune_diameter_pair_chords(g_node& circle, const link_list& on_circle, rule_context& rule) {
    const link_list through_centre = lines_through(centre_of(circle));
    for (link first : through_centre) {
        const diameter pq = diameter_on(on_circle, first);
        if (!pq || !has_spans(pq.first) || !has_spans(pq.second)) continue;
        for (link second : through_centre.outside(first))
            if (const diameter rs = diameter_on(on_circle, second))
                prune_opposite_chords(*pq.first, *pq.second, *rs.first, *rs.second, rule);
    }
}

void prune_parallel_chord_rectangle(g_node& circle, const link_list& on_circle, rule_context& rule) {
    if (!circle.is_circle()) return;
    for (link through_centre : lines_through(centre_of(circle))) {
        const diameter pq = diameter_on(on_circle, through_centre);
        if (!pq || !has_spans(pq.first) || !has_spans(pq.second)) continue;
        g_node &p = *pq.first, &q = *pq.second;
        for (link a : lines_through(p).outside(through_centre))
            for (link b : lines_through(q).outside(through_centre, a).parallel_to(a))
                for (link r : points_on(a).outside(p)) {
                    if (!has_spans(r) || !lies_on(r, circle)) continue;
                    for (link s : points_on(b).outside(q)) {
                        if (!has_spans(s) || !lies_on(s, circle)) continue;
                        const link pr = span(p, r), qs = span(q, s);
                        if (pr && qs && same_length(pr, qs) && rule.prune(qs))
                            prune_offset_copies(*pr.constraint, {qs});
                        prune_copy(span(p, s), span(q, r), rule);
                    }
                }
    }
}

namespace {

// A circle with its centre point, the lines through the centre and the circle's incidences.
struct centred_circle {
    g_node& circle;
    g_node* centre;
    const link_list& through_centre;
    const link_list& on_circle;

    // The points of `candidates` that lie on the circle, other than its centre.
    link_list off_centre(const link_list& candidates) const {
        return candidates.where([&](link point) {
            return point->is_point() && !identical(point, centre) && lies_on(point, circle);
        });
    }
};

// The circle's points on a diameter: the two ends, else the last point found on it, alone.
diameter points_on_diameter(const link_list& on_circle, const link& line) {
    diameter ends = diameter_on(on_circle, line);
    if (ends.first) return ends;
    for (link point : on_circle)
        if (point->is_point() && lies_on(point, line)) ends.first = point.to;
    return ends;
}

// Each end of a diameter that bisects q-r at right angles is as far from r as from q: a distance to r in the
// class of the one to q is implied.
void prune_equidistant_ends(const diameter& bisector, const link& r, const link& q, rule_context& rule) {
    for (g_node* end : {bisector.first, bisector.second}) {
        if (!end) continue;
        const link to_r = span(end, r), to_q = span(end, q);
        if (to_r && to_q && same_length(to_r, to_q) && rule.prune(to_r))
            prune_offset_copies(*to_r.constraint, {to_q});
    }
}

// The diameters other than m parallel to the chord p-r, along `chord`: each bisects q-r at right angles.
void prune_at_bisectors(const centred_circle& figure, const link& m, const link& chord, const link& r,
                        const link& q, rule_context& rule) {
    for (link line : figure.through_centre.outside(m).parallel_to(chord)) {
        const diameter bisector = points_on_diameter(figure.on_circle, line);
        if (!bisector.first || (!has_spans(bisector.first) && bisector.second && !has_spans(bisector.second)))
            continue;
        prune_equidistant_ends(bisector, r, q, rule);
    }
}

// The chords p-r from p, an end of the diameter m, and the other ends q of m.
void prune_chords_from(const centred_circle& figure, const link& m, const link_list& on_m, const link& p,
                       rule_context& rule) {
    for (link chord : lines_through(p).outside(m))
        for (link r : figure.off_centre(points_on(chord).outside(figure.centre, p)))
            for (link q : figure.off_centre(on_m.outside(figure.centre, p)))
                prune_at_bisectors(figure, m, chord, r, q, rule);
}

} // namespace

// A chord p-r from one end of a diameter p-q is parallel to the diameter that bisects q-r at right angles:
// each end of that diameter is as far from r as from q.
void prune_chord_bisector_distances(g_node& circle, const link_list& on_circle, rule_context& rule) {
    g_node* centre = centre_of(circle);
    if (!circle.is_circle() || !centre) return;
    const link_list through_centre = lines_through(centre);
    const centred_circle figure{circle, centre, through_centre, on_circle};
    for (link m : through_centre) {
        const link_list on_m = incidences(m);
        if (on_m.size() < 3) continue;
        for (link p : figure.off_centre(on_m)) prune_chords_from(figure, m, on_m, p, rule);
    }
}

namespace {

// The chords from r as long as `chord` to a point of the circle through which a parallel of the tangent runs.
void prune_copies_from(const link& r, const link& chord, const link& tangent, const visited_nodes& on_circle,
                       rule_context& rule) {
    for (link copy : spans(r, kinds::point))
        if (same_length(copy, chord) && on_circle.contains(copy) &&
            !lines_through(copy).parallel_to(tangent).empty())
            rule.prune(copy);
}

// The points r of the circle on the lines through the chord's far end at right angles to the tangent, and
// the chords from each.
void prune_across_chord_end(const link& chord, const link& tangent, const visited_nodes& on_circle,
                            rule_context& rule) {
    for (link across : lines_through(chord).perpendicular_to(tangent))
        for (link r : points_on(across).outside(chord))
            if (on_circle.contains(r)) prune_copies_from(r, chord, tangent, on_circle, rule);
}

} // namespace

// Two equal chords from the contacts of a tangent and of the perpendicular tangent at the far end of the
// first, when a parallel of the tangent runs through the second chord's end: the second is implied.
void prune_tangent_perpendicular_chords(g_node& circle, const link_list& on_circle, rule_context& rule) {
    visited_nodes on;
    for (link point : on_circle) on.add_bundle(point);
    for (link tangent : tangents_of(circle, kinds::line))
        for (link p : points_on(tangent)) {
            if (!on.contains(p)) continue;
            for (link chord : spans(p, kinds::point))
                if (on.contains(chord)) prune_across_chord_end(chord, tangent, on, rule);
        }
}

// Equal opposite sides and equal diagonals make a rectangle of four points of the circle; the fourth lies on
// the circle anyway.
void prune_rectangle_corner_coincidence(g_node&, const link_list& on_circle, rule_context& rule) {
    const link_list points = attached(on_circle);
    const link_index index(points);
    for (link a : points)
        for (link b : index.among_after(a, spans(a))) {
            const link ab = !a.attached() || !b.attached() || identical(b, a) ? link() : span(a, b);
            if (!ab) continue;
            for (link c : index.among(spans(a))) {
                if (!c.attached() || identical_to_any(c, a, b)) continue;
                const link ac = span(a, c), bc = span(b, c);
                if (!ac || !bc) continue;
                for (link d : index.among_after(c, spans(c)))
                    if (d.attached() && !identical_to_any(d, a, b, c) && same_length(span(c, d), ab) &&
                        same_length(span(a, d), bc) && same_length(span(b, d), ac))
                        rule.prune_with_images(d, {a, b, c});
            }
        }
}

namespace {

link_list lines_at(node_ref node) { return active_incidences(node).of_kind(kinds::line); }

// The attached incidences of a circle, and what a search for a rectangle inscribed in it asks of them.
struct inscribed_rectangle_search {
    const link_list& on_circle;
    rule_context& rule;

    // The incidence that puts the point on the circle, or none.
    link on_circle_at(node_ref point) const {
        return on_circle.first_where([&](link item) { return item.attached() && identical(item, point); });
    }
};

// Three corners p1, p2 and p3 on the circle, p1-p2 along l1 and p2-p3 along l2 at right angles, with g1 the
// span p1-p2.
struct three_corners {
    g_node& p1;
    const link_list& at_p1;
    const link& l1;
    g_node& p2;
    const link& g1;
    const link& l2;
    g_node& p3;
    // The other corners stay on the circle, whatever their images.
    const witnesses& kept;
};

// The fourth corner p4, on l3 parallel to l1, closes the rectangle when a line l4 through it parallel to l2
// reaches p1. Its place on the circle (`corner`) is implied when p3-p4 is as long as p1-p2, or when the
// sides pair up as a square's do.
bool prune_closing_corner(const three_corners& figure, const link& l3, const link& p4, const link& corner,
                          rule_context& rule) {
    for (link l4 : lines_at(p4).parallel_to(figure.l2).outside(figure.l1, figure.l2, l3)) {
        if (!figure.at_p1.first_to(l4)) continue;
        const link g3 = span(figure.p3, p4);
        if (!g3) continue;
        if (same_length(g3, figure.g1)) return rule.prune_with_images(corner, figure.kept);
        const link g2 = span(figure.p2, figure.p3), g4 = span(p4, figure.p1);
        if (g2 && g4 &&
            ((same_length(g4, figure.g1) && same_length(g2, g3)) ||
             (same_length(figure.g1, g2) && same_length(g3, g4))))
            return rule.prune_with_images(corner, figure.kept);
    }
    return false;
}

// The lines l3 through p3 parallel to l1, and on each the first fourth corner whose place on the circle is
// implied.
void prune_fourth_corners(const inscribed_rectangle_search& search, const three_corners& figure) {
    for (link l3 : lines_at(figure.p3).parallel_to(figure.l1).outside(figure.l1, figure.l2))
        for (link p4 : active_incidences(l3).outside(figure.p1, figure.p2, figure.p3)) {
            const link corner = search.on_circle_at(p4);
            if (corner && prune_closing_corner(figure, l3, p4, corner, search.rule)) break;
        }
}

// The lines l2 through p2 at right angles to l1, and the third corners p3 on the circle along each.
void prune_from_second_corner(const inscribed_rectangle_search& search, const link& start,
                              const link_list& at_p1, const link& l1, const link& p2, const link& g1) {
    for (link l2 : lines_at(p2).outside(l1).perpendicular_to(l1))
        for (link p3 : active_incidences(l2).outside(start, p2)) {
            if (!search.on_circle_at(p3)) continue;
            const witnesses kept = {start, search.on_circle_at(p2), search.on_circle_at(p3)};
            prune_fourth_corners(search, {start, at_p1, l1, p2, g1, l2, p3, kept});
        }
}

} // namespace

// A rectangle with three corners on the circle has its fourth there too, when its sides are equal as stated.
void prune_inscribed_rectangle_coincidence(g_node&, const link_list& on_circle, rule_context& rule) {
    const inscribed_rectangle_search search{on_circle, rule};
    for (link start : on_circle) {
        if (!start.attached()) continue;
        const link_list at_p1 = active_incidences(start);
        if (at_p1.size() < 3) continue;
        for (link l1 : at_p1.of_kind(kinds::line))
            for (link p2 : active_incidences(l1).outside(start)) {
                const link g1 = search.on_circle_at(p2) ? span(start, p2) : link();
                if (g1) prune_from_second_corner(search, start, at_p1, l1, p2, g1);
            }
    }
}

} // namespace rkn
