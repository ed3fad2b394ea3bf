// Lengths that a parallelogram or a pair of right triangles on a line already makes equal.
#include "cascade/equality/distance/figure_rules.h"
#include "cascade/equality/distance/span_queries.h"
#include "cascade/equality/distance/span_rules.h"

#include <array>

namespace rkn {
namespace {

link_list active_lines_through(node_ref point) { return active_incidences(point, kinds::line); }

// p and q lie on `base`, r and s on `top`, p and r on `left`, q and s on `right`.
struct parallelogram {
    g_node &p, &q, &r, &s;
    g_node &base, &top, &left, &right;
};

void prune_copy(const link& kept, const link& copy, rule_context& rule) {
    if (kept && kept.attached() && same_length(kept, copy)) rule.prune_with_images(copy, {kept});
}

void prune_sides(const parallelogram& f, rule_context& rule) {
    const link side = span(f.p, f.q);
    prune_copy(side, span(f.r, f.s), rule);
    const bool is_rhombus = same_length(span(f.base, f.top), span(f.left, f.right));
    if (is_rhombus) prune_copy(side, span(f.p, f.r), rule);
    prune_copy(is_rhombus ? side : span(f.p, f.r), span(f.q, f.s), rule);
    if (perpendicular(f.base, f.left)) prune_copy(span(f.p, f.s), span(f.q, f.r), rule);
}

void prune_parallelograms_on(g_node& base, g_node& p, g_node& q, g_node& left, rule_context& rule) {
    for (link right : active_lines_through(q).parallel_to(left).outside(base, left))
        for (link r : active_incidences(left).outside(p, q))
            for (link top : active_lines_through(r).parallel_to(base).outside(base, left, right))
                for (link s : active_incidences(top).outside(p, q, r))
                    if (lies_on(s, right)) prune_sides({p, q, r, s, base, top, left, right}, rule);
}

// `first` runs from a to b and `second` from b to c, along `base`.
void prune_split_copies(g_node& base, const link& first, const link& second, rule_context& rule) {
    g_node &a = *first.from, &b = *first.to, &c = *second.to;
    const auto completes = [&](link head, link tail) {
        return (same_length(head, first) && same_length(tail, second)) ||
               (same_length(head, second) && same_length(tail, first));
    };
    for (link left : lines_through(a).outside(base))
        for (link right : lines_through(c).parallel_to(left).outside(base, left))
            for (link p : incidences(left).outside(a, b, c))
                for (link top : lines_through(p).parallel_to(base).outside(base, left, right))
                    for (link q : spans(p).outside(a, b, c))
                        for (link r : spans(q).outside(a, b, c, p))
                            if (q.attached() && completes(q, r) && lies_on(q, top) && lies_on(r, top) &&
                                lies_on(r, right))
                                rule.prune(r);
}

// Prunes the hypotenuse of every other right triangle with the same legs.
void prune_equal_hypotenuse(const link& hypotenuse, const link& first_leg, const link& second_leg,
                            rule_context& rule) {
    const auto is_new = [&](link leg) {
        return leg.constraint != hypotenuse.constraint && leg.constraint != first_leg.constraint &&
               leg.constraint != second_leg.constraint && leg.from->is_point() && leg->is_point();
    };
    for (link member : members(length_class(first_leg)).where(is_new))
        for (link leg : {member, member.reversed()})
            for (link other_leg : spans(leg.from).where(is_new)) {
                if (!same_length(other_leg, second_leg) || other_leg.constraint == leg.constraint) continue;
                const link copy = span(leg, other_leg);
                if (copy.constraint != hypotenuse.constraint && same_length(copy, hypotenuse) &&
                    perpendicular(line_through(leg, leg.from), line_through(other_leg, leg.from)))
                    rule.prune_with_images(copy);
            }
}

} // namespace

void prune_parallelogram_sides(g_node& line, const link_list& on_line, rule_context& rule) {
    const link_index corners(on_line);
    for (link p : on_line) {
        if (!scan_spans(p).any()) continue;
        for (link left : active_lines_through(p).outside(line))
            for (link q : corners.among(spans(p)))
                if (span(p, q)) prune_parallelograms_on(line, p, q, left, rule);
    }
}

// A segment in two parts is copied onto a parallel: when one part of the copy is as long as one of the
// original, so is the other.
void prune_split_segment_copy(g_node& line, const link_list& on_line, rule_context& rule) {
    const link_index points(on_line.where([](link point) { return point.attached(); }));
    for (link a : on_line) {
        if (!a.attached()) continue;
        for (link b : points.among(spans(a)))
            for (link c : points.among(spans(b)).outside(a)) {
                const link first = span(a, b), second = span(b, c);
                if (first && second) prune_split_copies(line, first, second, rule);
            }
    }
}

void prune_congruent_right_triangles(g_node& line, const link_list& on_line, rule_context& rule) {
    const link_index points(on_line.of_kind(kinds::point));
    for (link p : on_line.of_kind(kinds::point))
        for (link q : points.among(spans(p)))
            for (link upright : lines_through(q).perpendicular_to(line))
                for (link r : spans(q, kinds::point)) {
                    const link base = span(p, q), hypotenuse = span(p, r);
                    if (base && hypotenuse && r.attached() && lies_on(r, upright))
                        prune_equal_hypotenuse(hypotenuse, base, r, rule);
                }
}

namespace {

// The attached members of a class, as they stand when the walk begins.
link_list attached_members(const link& model) { return members(length_class(model)); }

bool class_has_at_least(const link& model, std::size_t count) {
    return attached_members(model).size() >= count;
}

// For a span parallel to `base` and off it, with one end on a perpendicular of `base` through `corner`: its
// other end.
g_node* far_end_across(const link& side, g_node& corner, g_node& base) {
    g_node *s = side.from, *t = side.to;
    if (!s->is_point() || !t->is_point()) return nullptr;
    g_node* line = line_through(s, t);
    if (!line || identical(line, base) || !parallel(line, base)) return nullptr;
    if (perpendicular(line_through(corner, s), base)) return t;
    if (perpendicular(line_through(corner, t), base)) return s;
    return nullptr;
}

link_list spans_like(node_ref node, const link& model) {
    return spans(node, kinds::point).where([&](link other) { return same_length(other, model); });
}

} // namespace

// A parallelogram a, b, d, c: the side c-d opposite a-b, on a line that parallels and mirrorings lead to from
// a-b's line, is as long as a-b.
void prune_parallelogram_distance(const link& side, rule_context& rule) {
    g_node &a = *side.from, &b = *side.to;
    if (!a.is_point() || !b.is_point()) return;
    g_node* base = line_through(a, b);
    if (!base || !scan_incidences(a).at_least(2)) return;
    for (link left : lines_through(a)) {
        if (identical(left, base) || perpendicular(left, base) || !scan_incidences(left).at_least(2))
            continue;
        for (link c : points_on(left).outside(a, b))
            for (link opposite : spans(c)) {
                if (!opposite.constraint->is_attached() || !same_length(opposite, side)) continue;
                g_node& d = opposite;
                if (!d.is_point() || identical_to_any(d, a, b)) continue;
                g_node* top = line_through(c, d);
                g_node* right = line_through(b, d);
                if (!top || parallel(top, base) || !right || !parallel(right, left)) continue;
                if (reaches_cluster_keeping_direction(*base, *top, *right)) rule.prune(opposite);
            }
    }
}

// Two spans of one class across a strip, each perpendicular to it from a span along the strip's edge, whose
// far ends lie on one perpendicular: the second is implied.
void prune_rectangle_pair_distance(g_node& point, const link_list&, rule_context& rule) {
    link_list from_point = spans(point);
    if (from_point.size() < 2) return;
    from_point.reverse();
    // Without a perpendicular of the strip's edge through it, a corner has no span across.
    const auto has_upright = [](node_ref corner, node_ref base) {
        return !lines_through(corner).perpendicular_to(base).empty();
    };
    for (link along : from_point) {
        if (!along->is_point()) continue;
        g_node* base = line_through(point, along);
        if (!base || !has_upright(along, base)) continue;
        for (link first : attached_members(along)) {
            g_node* f = first.attached() ? far_end_across(first, along, *base) : nullptr;
            if (!f) continue;
            for (link other : from_point) {
                if (!other->is_point() || identical(other, along) || !lies_on(other, base) ||
                    !has_upright(other, base))
                    continue;
                for (link second : attached_members(other)) {
                    g_node* g = second.attached() ? far_end_across(second, other, *base) : nullptr;
                    if (g && perpendicular(line_through(f, g), base)) rule.prune(second);
                }
            }
        }
    }
}

// Five equal spans p-a, a-b, b-c, c-d and d-e close two rhombi when their sides run as the figure says: the
// last is implied.
void prune_fifth_equal_distance(g_node& p, const link_list&, rule_context& rule) {
    for (link first : spans(p, kinds::point)) {
        if (!class_has_at_least(first, 5)) continue;
        g_node& a = first;
        for (link ab : spans_like(a, first)) {
            g_node& b = ab;
            g_node* l1 = identical(b, p) ? nullptr : line_through(p, b);
            if (!l1) continue;
            for (link bc : spans_like(b, first)) {
                g_node& c = bc;
                g_node* l2 = identical_to_any(c, a, p) ? nullptr : line_through(b, c);
                if (!perpendicular(l2, l1)) continue;
                for (link cd : spans_like(c, first)) {
                    g_node& d = cd;
                    if (identical_to_any(d, b, a, p) || !parallel(line_through(a, d), l2)) continue;
                    for (link de : spans_like(d, first))
                        if (!identical_to_any(de, c, b, a, p) && parallel(line_through(c, de), l1) &&
                            parallel(line_through(p, de), l2))
                            rule.prune(de);
                }
            }
        }
    }
}

// A rectangle whose diagonals are perpendicular is a square: its sides are one length and its diagonals
// another, so spans that state one of those twice go.
void prune_square_duplicate_values(g_node& p, const link_list&, rule_context& rule) {
    if (!scan_spans(p).any()) return;
    const link_list through_p = lines_through(p);
    for (link l1 : through_p) {
        // The side from the fourth corner back to p is perpendicular to l1.
        if (through_p.perpendicular_to(l1).empty()) continue;
        for (link b : points_on(l1).outside(p))
            for (link l2 : lines_through(b).perpendicular_to(l1))
                for (link c : points_on(l2).outside(p, b)) {
                    if (!span(p, b) && !span(p, c)) continue;
                    g_node* diagonal = line_through(p, c);
                    if (!diagonal) continue;
                    for (link l3 : lines_through(c).parallel_to(l1).outside(l1))
                        for (link d : points_on(l3).outside(p, b, c)) {
                            g_node* l4 = line_through(d, p);
                            if (!parallel(l4, l2) || identical(l4, l2) ||
                                !perpendicular(line_through(b, d), diagonal))
                                continue;
                            std::array<d_node*, 6> sides{span(p, b).constraint,   span(b, c).constraint,
                                                         span(c, d).constraint,   span(d, p).constraint,
                                                         span(l1, l3).constraint, span(l4, l2).constraint};
                            std::array<d_node*, 2> diagonals{span(p, c).constraint, span(b, d).constraint};
                            rule.note(prune_duplicate_spans(sides) + prune_duplicate_spans(diagonals) > 0);
                        }
                }
    }
}

} // namespace rkn
