// Lengths that a parallelogram or a pair of right triangles on a line already makes equal.
#include "cascade/equality/distance/span_rules.h"

namespace rkn {
namespace {

link_list active_lines_through(node_ref point) {
    return active_links(point, d_type::coincident, kinds::line);
}
link_list active_incidences(node_ref line) { return active_links(line, d_type::coincident); }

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
        if (spans(p).empty()) continue;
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

} // namespace rkn
