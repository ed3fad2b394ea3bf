// Figures of equal spans at a line: circles between it and a parallel, circles through two of its points,
// tangent contacts level with one another, and spans from the line or its points that mirror one another.
#include "cascade/equality/distance/figure_rules.h"
#include "cascade/equality/distance/span_queries.h"
#include "cascade/match/mirror_queries.h"
#include "geometry/relations/identity_tests.h"
#include "geometry/relations/symmetry_tests.h"
#include "graph/class_ids.h"

namespace rkn {
namespace {

link_list attached(const link_list& all) {
    return all.where([](link item) { return item.attached(); });
}
link_list active_tangents(node_ref node) { return active_links(node, d_type::tangent); }

// Two circles that touch two parallels have one radius: half the distance between them.
bool has_second_parallel_common_tangent(g_node& first, g_node& second, g_node& tangent) {
    return static_cast<bool>(scan_tangents_of(first).first_where([&](link other) {
        return other->is_line() && !identical(other, tangent) && parallel(other, tangent) &&
               touches(other, second);
    }));
}

// Calls `visit(a, b, chord, circle)` for each two points a and b of the line, in their order, that the span
// `chord` joins, and for each circle through both.
template <class Visit>
void for_each_chord_circle(const link_list& points, const link_index& index, Visit&& visit) {
    for (link a : points)
        for (link b : index.among_after(a, spans(a))) {
            const link chord = identical(b, a) ? link() : span(a, b);
            if (!chord) continue;
            for (link circle : circles_through(a))
                if (lies_on(b, circle)) visit(a, b, chord, circle);
        }
}

// The circles other than `first` through the points c and d that touch `other` as `first` does: one with
// first's radius class, or with another parallel tangent in common, passes through c anyway.
void prune_circles_through_second_chord(const link& c, const link& d, const link& b, const link& first,
                                        const link& other, rule_context& rule) {
    for (link second : circles_through(c).outside(first)) {
        const link d_on_second = lies_on(d, second), second_touches = touches(second, other);
        if (!d_on_second || !second_touches ||
            (!same_radius(first, second) && !has_second_parallel_common_tangent(first, second, other)))
            continue;
        // The rest of the figure stays, whatever its mirror images.
        rule.prune_with_images(second, {first, lies_on(b, first), other, d_on_second, second_touches});
    }
}

// A circle `first` through p, a point of the line, that touches the line and its parallel `other`, with the
// diameter p-q across the strip between them.
struct strip_diameter {
    g_node& line;
    const link& other;
    const link_list& on_other;
    const link& p;
    const link& first;
    const link& q;
    const link& pq;
};

// The points s of the parallel on the second circle, through r: a span r-s like p-q, or q-s like p-r, is
// implied.
void prune_rectangle_sides(const strip_diameter& figure, const link& r, const link& pr, const link& second,
                           rule_context& rule) {
    for (link s : figure.on_other.outside(figure.p, figure.q, r)) {
        if (!lies_on(s, second)) continue;
        if (const link rs = span(r, s); figure.pq && same_length(rs, figure.pq))
            rule.note(prune_and_rewalk(*rs.constraint));
        if (const link qs = span(figure.q, s); pr && same_length(qs, pr))
            rule.note(prune_and_rewalk(*qs.constraint));
    }
}

// The second circles, through another point r of the line, that touch both the line and the parallel.
void prune_second_circles(const strip_diameter& figure, const link_list& points, rule_context& rule) {
    for (link r : points.outside(figure.p)) {
        const link pr = span(figure.p, r);
        if (!figure.pq && !pr) continue;
        for (link second : circles_through(r).outside(figure.first)) {
            const link_list second_tangents = active_tangents(second);
            if (!second_tangents.first_to(figure.line) || !second_tangents.first_to(figure.other)) continue;
            prune_rectangle_sides(figure, r, pr, second, rule);
        }
    }
}

// The parallels of the line that the first circle touches, and the points q of each on the circle.
void prune_across_strips(g_node& line, const link_list& points, const link& p, const link& first,
                         const link_list& first_tangents, rule_context& rule) {
    for (link other : first_tangents.of_kind(kinds::line).parallel_to(line).outside(line)) {
        const link_list on_other = incidences(other);
        if (on_other.size() < 2) continue;
        for (link q : on_other.outside(p)) {
            if (!lies_on(q, first)) continue;
            const link pq = span(p, q);
            prune_second_circles({line, other, on_other, p, first, q, pq}, points, rule);
        }
    }
}

} // namespace

// Two circles between the line and a parallel, each touching both, have diameters p-q and r-s across the
// strip, and p, r, s, q is a rectangle: a span r-s like p-q, or q-s like p-r, is implied.
void prune_parallel_tangent_circle_rectangle(g_node& line, const link_list& on_line, rule_context& rule) {
    const link_list points = attached(on_line);
    for (link p : points)
        for (link first : circles_through(p)) {
            const link_list first_tangents = active_tangents(first);
            if (first_tangents.first_to(line))
                prune_across_strips(line, points, p, first, first_tangents, rule);
        }
}

// Circles through two points of the line at one span from each other, with their centres on the line, are
// noted; where two of one radius class have one span, the second centre lies on the line anyway.
void record_centred_chord_circles(g_node&, const link_list& on_line, centred_chord_records& records) {
    const link_list points = attached(on_line);
    const link_index index(points);
    for_each_chord_circle(points, index, [&](link a, link b, link chord, link circle) {
        for (link centre : points)
            if (!identical_to_any(centre, a, b) && concentric(centre, circle))
                records.push_back({circle.to, centre, chord.constraint->shared_value_key()});
    });
}

void settle_centred_chord_circles(centred_chord_records& records, rule_context& rule) {
    for (auto record = records.rbegin(); record != records.rend(); ++record) {
        if (!record->centre_on_line.attached()) continue;
        for (auto later = record + 1; later != records.rend(); ++later)
            if (later->length_key == record->length_key && same_radius(later->circle, record->circle)) {
                rule.prune_with_images(record->centre_on_line, {later->centre_on_line});
                break;
            }
    }
}

// Two circles through chords of the line of one span, each touching one parallel of the line: when they
// have one radius class, or a second tangent parallel to the line in common, the second passes through its
// chord's first end anyway.
void prune_equal_chord_circle_coincidence(g_node& line, const link_list& on_line, rule_context& rule) {
    const link_list points = attached(on_line);
    const link_index index(points);
    for_each_chord_circle(points, index, [&](link a, link b, link chord, link first) {
        for (link other : tangents_of(first, kinds::line).outside(line).parallel_to(line))
            for (link c : points.outside(a, b))
                for (link d : index.among_after(c, spans(c)))
                    if (!identical_to_any(d, a, b, c) && same_length(span(c, d), chord))
                        prune_circles_through_second_chord(c, d, b, first, other, rule);
    });
}

// Two points at spans of one class from the line, where tangents of one circle perpendicular to the line
// touch it, lie on the diameter parallel to the line: the first span is implied.
void prune_equal_tangent_point_heights(g_node& line, const link_list&, rule_context& rule) {
    const link_list heights = links(line, d_type::distance);
    const auto touching_perpendicular = [&](node_ref point, node_ref circle) {
        return static_cast<bool>(active_incidences(point, kinds::line).first_where([&](link tangent) {
            return perpendicular(tangent, line) && active_tangents(tangent).first_to(circle);
        }));
    };
    for (link first : heights) {
        if (first.constraint->shared_value_key() == 0 || !first->is_point()) continue;
        for (link second : heights.after(first)) {
            if (!same_length(second, first) || !second->is_point()) continue;
            const link circle = active_incidences(first, kinds::circle).first_where([&](link candidate) {
                return active_incidences(second).first_to(candidate) &&
                       touching_perpendicular(first, candidate) && touching_perpendicular(second, candidate);
            });
            if (!circle) continue;
            rule.note(prune_and_rewalk(*first.constraint));
            break;
        }
    }
}

} // namespace rkn
