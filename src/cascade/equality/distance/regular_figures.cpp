// Regular figures made of equal spans: equilateral triangles and equal chords inscribed in a circle, tangents
// of equal length, perpendicular bisectors and a hexagon.
#include "cascade/equality/distance/figure_rules.h"
#include "cascade/equality/distance/span_queries.h"
#include "cascade/equality/figures.h"
#include "cascade/match/mirror_queries.h"

#include <array>

namespace rkn {
namespace {

link_list spans_like(node_ref node, const link& model, kinds far_kinds = kinds::any) {
    return spans(node, far_kinds).where([&](link other) { return same_length(other, model); });
}

bool class_has_at_least(const link& model, std::size_t count) {
    return members(length_class(model)).size() >= count;
}

// The last of the node's incidences that passes through `through` and parallels `direction`.
g_node* last_parallel_through(node_ref node, node_ref through, node_ref direction) {
    g_node* found = nullptr;
    for (link other : incidences(node))
        if (lies_on(other, through) && parallel(other, direction)) found = other.to;
    return found;
}

} // namespace

// Each side of an equilateral triangle inscribed in a circle is perpendicular to the line from the opposite
// corner through the centre; where that is stated, the corner's incidence with the side is implied.
void prune_equilateral_side_incidences(g_node& circle, const link_list&, rule_context& rule) {
    g_node* centre = centre_of(circle);
    if (!centre) return;
    const link_list on_circle = incidences(circle);
    if (on_circle.size() < 3) return;
    for (link a : on_circle.of_kind(kinds::point)) {
        g_node* from_a = line_through(a, centre);
        const link_list sides = spans(a);
        if (sides.size() < 2) continue;
        for (link to_b : sides) {
            g_node& b = to_b;
            if (!b.is_point() || !lies_on(b, circle)) continue;
            g_node* from_b = line_through(b, centre);
            const junction ab = find_line_through(a, b);
            for (link to_d : sides.after(to_b)) {
                g_node& d = to_d;
                if (!same_length(to_d, to_b) || !d.is_point() || identical(d, b) || !lies_on(d, circle) ||
                    !same_length(span(b, d), span(a, b)))
                    continue;
                const junction ad = find_line_through(a, d), bd = find_line_through(b, d);
                if (ab && perpendicular(ab.first, line_through(d, centre))) rule.prune(ab.first);
                if (ad && perpendicular(ad.first, from_b)) rule.prune(ad.first);
                if (bd && perpendicular(bd.first, from_a)) rule.prune(bd.first);
            }
        }
    }
}

// A point of the line as far from a as from b, with a-b perpendicular to the line, makes the line the
// perpendicular bisector of a-b: every other point of it is as far from b as from a.
void prune_bisector_point_distances(g_node& line, const link_list& on_line, rule_context& rule) {
    const link_list points = on_line.of_kind(kinds::point);
    for (link p : on_line) {
        if (!scan_spans(p).any()) continue;
        const link_list from_p = links(p, d_type::distance);
        for (link to_a : from_p) {
            if (!is_span(to_a) || !to_a->is_point() || identical(to_a, p)) continue;
            for (link to_b : from_p.after(to_a)) {
                if (!same_length(to_b, to_a) || !to_b->is_point() || identical(to_b, to_a) ||
                    !perpendicular(line_through(to_a, to_b), line))
                    continue;
                for (link q : points.outside(p)) {
                    const link model = span(to_a, q);
                    if (!model || !same_length(span(q, to_a), span(q, to_b))) continue;
                    for (link repeat : links(q, d_type::distance).inside(to_b)) {
                        if (!same_length(repeat, model)) continue;
                        prune_tangent_point_distances(repeat);
                        rule.note(prune_and_rewalk(*repeat.constraint));
                    }
                }
            }
        }
    }
}

// Six equal spans a-b-c-d-e-f-a round a hexagon, with a-b along a line, d on its perpendicular through b
// and d-e and c-f parallel to it: d-e is implied.
void prune_hexagon_chain_distance(const link& side, rule_context& rule) {
    g_node &a = *side.from, &b = *side.to;
    if (!a.is_point()) return;
    const link_list at_b = incidences(b);
    const link base = at_b.first_where([&](link line) { return lies_on(line, a); });
    if (!base) return;
    g_node* upright = nullptr;
    for (link line : at_b)
        if (perpendicular(line, base)) upright = line.to;
    if (!upright) return;
    for (link bc : spans_like(b, side)) {
        g_node& c = bc;
        if (identical(c, a)) continue;
        for (link cd : spans_like(c, side)) {
            g_node& d = cd;
            if (identical_to_any(d, b, a) || !lies_on(d, upright)) continue;
            for (link de : spans_like(d, side)) {
                g_node& e = de;
                if (identical_to_any(e, c, b, a) || !last_parallel_through(e, d, base)) continue;
                for (link ef : spans_like(e, side)) {
                    g_node& f = ef;
                    if (identical_to_any(f, d, c, b, a) || !last_parallel_through(f, c, base)) continue;
                    if (!spans_like(f, side).inside(a).empty()) rule.prune(de);
                }
            }
        }
    }
}

// Two tangents from a point to a circle are equally long, when the circle's tangents at their far ends are
// perpendicular to them.
void prune_equal_tangent_length(g_node& point, const link_list&, rule_context& rule) {
    const link_list from_point = spans(point);
    if (from_point.size() < 2) return;
    for (link first : from_point) {
        if (!first.attached() || !first->is_point()) continue;
        g_node* line = line_through(point, first);
        if (!line) continue;
        for (link circle : tangents_of(line, kinds::circle)) {
            const link_list tangents = tangents_of(circle);
            if (tangents.size() < 4) continue;
            for (link second : from_point.after(first)) {
                if (!second.attached() || !same_length(second, first) || identical(second, first)) continue;
                g_node* other_line = line_through(point, second);
                if (!other_line || identical(other_line, line) || !tangents.first_to(other_line)) continue;
                const link at_first = tangents.first_where([&](link k) {
                    return k->is_line() && !identical_to_any(k, line, other_line) && perpendicular(k, line) &&
                           lies_on(first, k);
                });
                const link at_second = at_first ? tangents.first_where([&](link k) {
                    return k->is_line() && !identical_to_any(k, line, other_line, at_first) &&
                           perpendicular(k, other_line) && lies_on(second, k);
                })
                                                : link();
                if (at_second) rule.prune(second);
            }
        }
    }
}

namespace {

// Equal chords along tangents of one circle, the first from p, each mirrored about an axis through the
// centre.
struct tangent_chords {
    g_node& p;
    const link& first; // the span of the first chord, whose length class the others share
    const link& circle;
    g_node* centre;
};

// A chord from r, as long as the first, along another tangent of the circle and mirrored about an axis
// through its centre.
bool chord_goes_on(const tangent_chords& figure, g_node& q, g_node& r, g_node& s) {
    const link next_chord = spans_like(r, figure.first, kinds::point).first_where([&](link rt) {
        g_node* next = identical_to_any(rt, figure.p, q, s, r) ? nullptr : line_through(r, rt);
        return touches(next, figure.circle) && symmetry_axis_through(r, rt, figure.centre);
    });
    return static_cast<bool>(next_chord);
}

// q is mirrored onto r about an axis through s, and the chords go on from r.
bool mirrored_about_point(const tangent_chords& figure, g_node& q, g_node& r, g_node& s) {
    const link mirror = scan_mirror_links(q).first_where([&](link candidate) {
        if (!identical(image_across(candidate), r) || !lies_on(axis_of(candidate), s)) return false;
        return chord_goes_on(figure, q, r, s);
    });
    return static_cast<bool>(mirror);
}

// The points of the circle that lie on the chord q-r where the mirrored chords cross it.
void prune_crossings_on_chord(const tangent_chords& figure, g_node& q, g_node& r, g_node& chord,
                              const link_list& on_circle, rule_context& rule) {
    for (link s : on_circle.of_kind(kinds::point)) {
        if (identical_to_any(s, figure.p, q, r)) continue;
        const link on_chord = lies_on(s, chord);
        if (on_chord && mirrored_about_point(figure, q, r, s)) rule.prune(on_chord);
    }
}

// The second chords q-r of the figure, and the crossings on each.
void prune_crossings_from(const tangent_chords& figure, g_node& q, const link_list& on_circle,
                          rule_context& rule) {
    for (link qr : spans_like(q, figure.first, kinds::point)) {
        g_node& r = qr;
        g_node* chord = identical(r, figure.p) ? nullptr : line_through(q, r);
        if (!chord || !link_query(r, d_type::distance).at_least(2)) continue;
        prune_crossings_on_chord(figure, q, r, *chord, on_circle, rule);
    }
}

} // namespace

// Equal chords, each along a tangent of a circle and mirrored about an axis through its centre: the point of
// the circle on the second chord's line lies there anyway.
void prune_chord_crossing_coincidence(g_node& p, const link_list&, rule_context& rule) {
    if (!scan_mirror_links(p).any()) return;
    for (link pq : spans(p, kinds::point)) {
        g_node& q = pq;
        g_node* line = line_through(p, q);
        if (!line || !class_has_at_least(pq, 3) || !scan_mirror_links(q).at_least(2) ||
            !link_query(q, d_type::distance).at_least(2))
            continue;
        for (link circle : tangents_of(line, kinds::circle)) {
            g_node* centre = centre_of(circle);
            if (!centre || !symmetry_axis_through(p, q, centre)) continue;
            const link_list on_circle = incidences(circle);
            if (on_circle.empty()) continue;
            prune_crossings_from({p, pq, circle, centre}, q, on_circle, rule);
        }
    }
}

// Two equal chords along tangents of a circle, each mirrored about an axis through the centre: the second
// chord's span is implied.
void prune_symmetric_chord_distance(g_node& p, const link_list&, rule_context& rule) {
    if (!scan_mirror_links(p).any()) return;
    for (link pq : spans(p, kinds::point)) {
        g_node& q = pq;
        g_node* line = line_through(p, q);
        if (!line || !class_has_at_least(pq, 2) || !scan_spans(q).at_least(2)) continue;
        for (link circle : tangents_of(line, kinds::circle)) {
            g_node* centre = centre_of(circle);
            if (!centre || !symmetry_axis_through(p, q, centre)) continue;
            for (link qr : spans_like(q, pq, kinds::point))
                if (!identical(qr, p) && touches(line_through(q, qr), circle) &&
                    symmetry_axis_through(q, qr, centre))
                    rule.prune(qr);
        }
    }
}

namespace {

// Chords of a circle through p, with a tangent of the circle at p and the first chord p-a, whose length the
// others share.
struct chords_from_tangent_point {
    g_node& p;
    const link& circle;
    const link& tangent;
    const link& pa;
};

// The chords d-e as long as p-a from the points d of `across` on the circle, and the chords back from e to p.
void prune_from_parallel(const chords_from_tangent_point& figure, g_node& b, const link& across,
                         rule_context& rule) {
    const link& pa = figure.pa;
    for (link d : points_on(across)) {
        if (!lies_on(d, figure.circle) || identical_to_any(d, figure.p, pa, b)) continue;
        for (link de : spans_like(d, pa, kinds::point)) {
            if (!lies_on(de, figure.circle) || identical_to_any(de, figure.p, pa, b)) continue;
            for (link closing : spans_like(de.to, pa).inside(figure.p)) rule.prune(closing);
        }
    }
}

// The chords a-b as long as p-a, and the parallels of the tangent through each b.
void prune_from_second_chord(const chords_from_tangent_point& figure, rule_context& rule) {
    for (link ab : spans_like(figure.pa.to, figure.pa, kinds::point)) {
        g_node& b = ab;
        if (identical(b, figure.p) || !lies_on(b, figure.circle)) continue;
        for (link across : lines_through(b).parallel_to(figure.tangent).outside(figure.tangent))
            prune_from_parallel(figure, b, across, rule);
    }
}

} // namespace

// Equal chords p-a, a-b, then d-e from a parallel of the tangent at p through b: the chord back from e to p
// is implied.
void prune_inscribed_chord_distance(g_node& p, const link_list&, rule_context& rule) {
    if (!scan_spans(p).any()) return;
    for (link circle : circles_through(p))
        for (link tangent : tangents_of(circle, kinds::line)) {
            if (!lies_on(p, tangent)) continue;
            for (link pa : spans(p, kinds::point))
                if (pa.attached() && lies_on(pa, circle))
                    prune_from_second_chord({p, circle, tangent, pa}, rule);
        }
}

namespace {

// The star's tips on the circle and its inner corners off it, each inner corner between two tips, and the
// line of each of its sides.
struct star {
    std::array<g_node*, 5> tips;
    std::array<g_node*, 5> inner;
    std::array<g_node*, 5> sides; // each opposite the tip of its place
};

// From inner corner b1 and tip a2, with b2 the next inner corner after a2: the rest of a regular star whose
// ten spans from tips to inner corners are one length.
std::optional<star> complete_star(const traversal_mark& on_circle, g_node& b1, g_node& a2, g_node& b2,
                                  g_node& b1_to_a2, g_node& a2_to_b2, g_node& b1_to_b2) {
    const equal_distance_triangle third = find_equal_distance_triangle(b2, on_circle, b1_to_b2, a2_to_b2);
    if (!third || identical_to_any(third.third, b1, b2) || identical(third.apex, a2)) return std::nullopt;
    g_node &b3 = *third.third, &a3 = *third.apex;
    const equal_distance_triangle fourth =
        find_equal_distance_triangle(b3, on_circle, a2_to_b2, third.second_side);
    if (!fourth || identical_to_any(fourth.third, b1, b2, b3) || identical_to_any(fourth.apex, a2, a3))
        return std::nullopt;
    g_node &b4 = *fourth.third, &a4 = *fourth.apex;
    const equal_distance_triangle fifth =
        find_equal_distance_triangle(b4, on_circle, third.second_side, fourth.second_side, b1_to_a2);
    if (!fifth || identical_to_any(fifth.third, b1, b2, b3) || identical_to_any(fifth.apex, a2, a3, a4))
        return std::nullopt;
    g_node* a6 = meet(b1_to_b2, fourth.second_side);
    if (!a6 || identical_to_any(a6, a2, a3, a4, fifth.apex)) return std::nullopt;
    return star{{&a2, &a3, &a4, fifth.apex, a6},
                {&b1, &b2, &b3, &b4, fifth.third},
                {&b1_to_b2, &a2_to_b2, third.second_side, fourth.second_side, &b1_to_a2}};
}

void prune_star(const star& figure, g_node* centre, rule_context& rule) {
    const auto& [a, b, sides] = figure;
    rule.note(prune_equal_span(a[4], b[0], a[0]));
    for (std::size_t i = 0; i < 4; ++i) rule.note(prune_equal_span(a[i], b[i + 1], a[i + 1]));
    // The line from the centre through a tip is perpendicular to the side opposite it.
    for (std::size_t i = 0; i < 5; ++i) {
        const junction radial = find_line_through(centre, a[i]);
        if (radial && perpendicular(radial.first, sides[i])) rule.prune(radial.first);
    }
}

} // namespace

// Five tips on a circle and five inner corners, with ten spans of one length from the tips to the inner
// corners, make a regular star: half of those spans are implied, and so are the centre's incidences with the
// lines from it that are perpendicular to a side.
void prune_pentagram_distances(g_node& circle, const link_list& on_circle, rule_context& rule) {
    node_set marked;
    for (link point : on_circle.of_kind(kinds::point))
        for (g_node* bundled : bundle_of(point)) marked.set(*bundled);
    g_node* centre = centre_of(circle);
    for (link a1 : on_circle.of_kind(kinds::point))
        for (link b1 : spans(a1, kinds::point)) {
            if (marked.is_set(*b1.to)) continue;
            for (link a2 : spans(b1, kinds::point)) {
                g_node* b1_to_a2 = marked.is_set(*a2.to) ? line_through(b1, a2) : nullptr;
                if (!b1_to_a2) continue;
                for (link b2 : spans(a2, kinds::point)) {
                    if (marked.is_set(*b2.to) || identical(b2, b1) || !same_length(b2, a2)) continue;
                    g_node *a2_to_b2 = line_through(a2, b2), *b1_to_b2 = line_through(b1, b2);
                    if (!a2_to_b2 || !b1_to_b2) continue;
                    if (const std::optional<star> figure =
                            complete_star(marked, b1, a2, b2, *b1_to_a2, *a2_to_b2, *b1_to_b2)) {
                        prune_star(*figure, centre, rule);
                        return;
                    }
                }
            }
        }
}

// Two points of the line, each with a pair of equal tangent segments of one circle along the same two
// directions: the second pair's span is implied by the first.
void prune_second_tangent_segment_pair(g_node& line, const link_list& on_line, rule_context& rule) {
    if (current_counts().tangents == 0) return;
    for (link first : on_line) {
        const tangent_segment_pair model = find_tangent_segment_pair(line, first);
        if (!model) continue;
        for (link second : on_line.after(first)) {
            const tangent_segment_pair copy =
                find_tangent_segment_pair(line, second, model.first_line, model.second_line);
            if (copy && !(identical(copy.far_point, first) && identical(second, model.far_point)))
                rule.prune(copy.closing);
        }
    }
}

} // namespace rkn
