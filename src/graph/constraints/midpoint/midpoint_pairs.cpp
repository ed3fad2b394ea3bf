// Theorems about midpoints whose three points lie on a line of the sketch, alone and in pairs.
#include "cascade/match/contact_sides.h"
#include "cascade/match/match.h"
#include "graph/constraints/d_predicates.h"
#include "graph/constraints/midpoint/midpoint_list.h"
#include "graph/implied_constraints.h"
#include "graph/node_predicates.h"
#include "graph/queries/relation_queries.h"
#include "partition/partition.h"

#include <algorithm>
#include <utility>

namespace rkn {
namespace {

// A midpoint with the line that carries its three points.
struct segment {
    structure_node* structure;
    g_node *a, *b, *middle, *line;
};

std::optional<segment> segment_of(structure_node* midpoint) {
    if (!midpoint || midpoint->first().is_line()) return std::nullopt;
    g_node &a = midpoint->first(), &b = midpoint->second(), &middle = midpoint->reference();
    const link line =
        scan_lines_through(middle).first_where([&](link l) { return lies_on(a, l) && lies_on(b, l); });
    return line ? std::optional(segment{midpoint, &a, &b, &middle, line.to}) : std::nullopt;
}

// Two segments that share an end.
struct corner {
    g_node *apex, *first_end, *second_end;
};

std::optional<corner> shared_corner(const segment& s, const segment& t) {
    if (identical(s.a, t.a)) return corner{s.a, s.b, t.b};
    if (identical(s.a, t.b)) return corner{s.a, s.b, t.a};
    if (identical(s.b, t.a)) return corner{s.b, s.a, t.b};
    if (identical(s.b, t.b)) return corner{s.b, s.a, t.a};
    return std::nullopt;
}

// Two opposite sides of a rectangle: the ends of the second that face a and b of the first, and the other
// sides.
struct rectangle {
    g_node *facing_a, *facing_b, *side_at_a, *side_at_b;
};

std::optional<rectangle> rectangle_of(const segment& s, const segment& t) {
    if (!parallel(s.line, t.line)) return std::nullopt;
    const bool straight = perpendicular(line_through(s.a, t.a), s.line);
    rectangle r{straight ? t.a : t.b, straight ? t.b : t.a, nullptr, nullptr};
    r.side_at_a = line_through(s.a, r.facing_a);
    r.side_at_b = line_through(s.b, r.facing_b);
    return perpendicular(r.side_at_a, s.line) && perpendicular(r.side_at_b, s.line) ? std::optional(r)
                                                                                    : std::nullopt;
}

// ---- One midpoint

// The diagonals of a parallelogram bisect each other.
bool is_parallelogram_centre(const segment& s) {
    for (link diagonal : lines_through(s.middle).outside(s.line)) {
        if (!scan_incidences(diagonal).at_least(3)) continue;
        const link_list points = points_on(diagonal).outside(s.middle);
        for (link u : points)
            for (link v : points.after(u).outside(u)) {
                g_node *a_v = line_through(s.a, v), *b_u = line_through(s.b, u);
                if (parallel(a_v, b_u) && !identical(a_v, b_u) &&
                    parallel(line_through(s.a, u), line_through(s.b, v)) &&
                    !is_midpoint_structure_between(*s.middle, u, v))
                    return true;
            }
    }
    return false;
}

// The point lies on a circle about `centre` that touches `shared` and `own`.
bool on_circle_between(node_ref point, node_ref centre, link_list candidates, node_ref own) {
    return static_cast<bool>(candidates.concentric_with(centre).first_where(
        [&](link circle) { return lies_on(point, circle) && touches(circle, own); }));
}

// A half turn about the middle takes x, with its line, to y with its line.
bool half_turn_exchanges(link x, link y, g_node& middle, g_node& x_line, g_node& y_line) {
    if (lies_on(middle, line_through(x, y))) return true;
    for (link hub : links(middle, d_type::concentric, kinds::circle)) {
        const link_list rails = tangents_of(hub, kinds::line);
        for (link first : rails)
            for (link second : rails.outside(first).parallel_to(first)) {
                const link_list on_first = tangents_of(first, kinds::circle),
                                on_second = tangents_of(second, kinds::circle);
                for (link u : on_first)
                    for (link v : on_second.outside(u).with_radius_of(u))
                        if (on_circle_between(y, v, on_first.outside(u, v), y_line) &&
                            on_circle_between(x, u, on_second.outside(v), x_line))
                            return true;
            }
    }
    return false;
}

// Tangents of equal length from equal circles about the two ends are images of each other.
void prune_image_tangent_length(const segment& s, link first_circle, link second_circle, link from_a) {
    g_node* first_line = line_through(from_a.from, from_a);
    const link first_touch = touches(first_circle, first_line);
    if (!first_touch) return;
    for (link b : points_on(second_circle))
        for (link from_b : spans(b, kinds::point)) {
            g_node* second_line = line_through(b, from_b);
            if (!same_length(from_a, from_b) || identical(first_line, second_line) ||
                !parallel(first_line, second_line))
                continue;
            const link second_touch = touches(second_circle, second_line);
            if (second_touch &&
                contacts_not_same_side_of_line(s.line->geometry(), first_touch, second_touch) &&
                half_turn_exchanges(from_a, from_b, *s.middle, *first_line, *second_line)) {
                prune(from_b);
                break;
            }
        }
}

void prune_tangent_lengths(const segment& s) {
    if (current_counts().circles < 2 || current_counts().equal_radii == 0) return;
    for (link first : links(s.a, d_type::concentric, kinds::circle))
        for (link second : links(s.b, d_type::concentric, kinds::circle).outside(first).with_radius_of(first))
            for (link a : points_on(first).outside(s.a, s.b))
                for (link from_a : spans(a, kinds::point))
                    if (from_a.attached()) prune_image_tangent_length(s, first, second, from_a);
}

// ---- Two midpoints

class pair_rules {
public:
    pair_rules(partition& part, const midpoint_list& midpoints)
        : part_(part), implied_(part.internal_constraint_list), midpoints_(midpoints) {}

    bool run() {
        bool changed = false;
        for (int i = 0; i < midpoints_.size(); ++i) {
            const std::optional<segment> s = segment_of(midpoints_[i]);
            if (!s) continue;
            if (is_parallelogram_centre(*s)) {
                remove_midpoint_structure(*s->structure);
                changed = true;
                continue;
            }
            prune_tangent_lengths(*s);
            changed |= pair_with_later(*s, i);
        }
        return changed;
    }

private:
    bool pair_with_later(const segment& s, int index) {
        bool changed = false;
        for (int j : neighbours_after(s, index)) {
            const std::optional<segment> t = segment_of(midpoints_[j]);
            if (!t) continue;
            changed |= complete_right_corner(s, *t);
            changed |= carry_midpoint_across(s, *t);
            changed |= prune_right_corner_diagonal(s, *t);
            changed |= prune_rectangle_diagonals(s, *t);
            if (follows_from_midline(s, *t)) return remove_midpoint_structure(*s.structure), true;
            changed |= prune_third_median(s, *t);
            changed |= prune_rhombus_sides(s, *t);
            changed |= imply_trapezium_parallel(s, *t);
        }
        return changed;
    }

    // Every rule wants the two to share a point, or a line to join the first end with an end of the other.
    std::vector<int> neighbours_after(const segment& s, int index) const {
        std::vector<int> found;
        const auto add = [&](const g_node& point) {
            const std::span<const int> touching = midpoints_.touching(point);
            found.insert(found.end(), std::upper_bound(touching.begin(), touching.end(), index),
                         touching.end());
        };
        for (const g_node* point : {s.a, s.b, s.middle}) add(*point);
        for (link line : lines_through(s.a).outside(s.line))
            for (link point : points_on(line)) add(point);
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return found;
    }

    // The middle of a midpoint between the two; with `on`, one that lies on that line, else one that has a
    // carrier.
    g_node* middle_between(g_node* a, g_node* b, g_node* on = nullptr) const {
        for (int i : midpoints_.touching(*a)) {
            structure_node* midpoint = midpoints_[i];
            if (!midpoint || !has_ends(*midpoint, *a, *b)) continue;
            if (on ? static_cast<bool>(lies_on(midpoint->reference(), on)) : segment_of(midpoint).has_value())
                return &midpoint->reference();
        }
        return nullptr;
    }

    // At a right corner, the line from the apex through the middle of the two middles.
    struct corner_diagonal : corner {
        g_node *centre, *line;
    };

    std::optional<corner_diagonal> diagonal_of(const segment& s, const segment& t) const {
        const std::optional<corner> c = perpendicular(s.line, t.line) ? shared_corner(s, t) : std::nullopt;
        g_node* centre = c ? middle_between(s.middle, t.middle) : nullptr;
        g_node* line = centre ? line_through(c->apex, centre) : nullptr;
        return line ? std::optional(corner_diagonal{*c, centre, line}) : std::nullopt;
    }

    bool put_on_parallel(g_node& through, g_node& direction, g_node& point) {
        const link line = lines_through(through).parallel_to(direction).first_where(
            [&](link l) { return not_both_held(l, point) && !lies_on(point, l); });
        if (line) make_internal_d_node(point, line, d_type::coincident, implied_);
        return static_cast<bool>(line);
    }

    bool close_rectangle(g_node& x, g_node& y, g_node& x_line, g_node& y_line, g_node& diagonal) {
        for (link side : lines_through(x).parallel_to(y_line))
            for (link opposite : points_on(side))
                if (lies_on(opposite, diagonal) &&
                    (put_on_parallel(y, x_line, opposite) || put_on_parallel(opposite, x_line, y)))
                    return true;
        return false;
    }

    // That diagonal passes through the fourth corner of the rectangle.
    bool complete_right_corner(const segment& s, const segment& t) {
        const std::optional<corner_diagonal> d = diagonal_of(s, t);
        return d && (close_rectangle(*d->first_end, *d->second_end, *s.line, *t.line, *d->line) ||
                     close_rectangle(*d->second_end, *d->first_end, *t.line, *s.line, *d->line));
    }

    // With the rectangle closed, the diagonal passes through that centre by itself.
    bool prune_right_corner_diagonal(const segment& s, const segment& t) const {
        const std::optional<corner_diagonal> d = diagonal_of(s, t);
        if (!d) return false;
        for (link side : lines_through(d->second_end).perpendicular_to(t.line))
            for (link opposite : points_on(side))
                if (lies_on(opposite, d->line))
                    return perpendicular(line_through(opposite, d->first_end), s.line) &&
                           prune(lies_on(d->centre, d->line));
        return false;
    }

    // A rectangle's diagonal that bisects the line from the middle of one side to a point of the next side
    // shows that point to be the middle of its side.
    bool carry_midpoint_across(const segment& s, const segment& t) {
        if (aligned(s.line, t.line)) return false;
        const bool s_is_inner = identical_to_any(t.middle, s.a, s.b);
        if (!s_is_inner && !identical_to_any(s.middle, t.a, t.b)) return false;
        const segment &inner = s_is_inner ? s : t, &outer = s_is_inner ? t : s;
        g_node* tip = identical(inner.a, outer.middle) ? inner.b : inner.a;
        g_node *near_end = outer.a, *far_end = outer.b;
        if (!perpendicular(line_through(near_end, tip), outer.line)) std::swap(near_end, far_end);
        g_node *side = line_through(near_end, tip), *diagonal = line_through(near_end, inner.middle);
        if (!perpendicular(side, outer.line) || !diagonal) return false;

        g_node* top = top_of_side(*far_end, *outer.line, *diagonal, *side);
        if (!top || !not_all_held(*tip, *near_end, *top) ||
            is_midpoint_structure_between(*tip, *near_end, *top))
            return false;
        (new midpoint_d_node(*near_end, *top, *tip, implied_))->decompose(part_.unknown_list, implied_);
        return true;
    }

    // Goes round the rectangle from the far end of its base to the top of the near side.
    static g_node* top_of_side(g_node& far_end, g_node& base, g_node& diagonal, g_node& side) {
        for (link far_side : lines_through(far_end).perpendicular_to(base))
            for (link opposite : points_on(far_side).where([&](link p) { return lies_on(p, diagonal); }))
                for (link top : lines_through(opposite).parallel_to(base))
                    if (link point =
                            scan_points_on(top).first_where([&](link p) { return lies_on(p, side); }))
                        return point.to;
        return nullptr;
    }

    // The middle between the middles of two opposite sides lies on both diagonals.
    bool prune_rectangle_diagonals(const segment& s, const segment& t) const {
        g_node* centre = parallel(s.line, t.line) ? middle_between(s.middle, t.middle) : nullptr;
        const std::optional<rectangle> r = centre ? rectangle_of(s, t) : std::nullopt;
        if (!r) return false;
        const bool first = prune(lies_on(centre, line_through(s.b, r->facing_a)));
        const link second = lies_on(centre, line_through(s.a, r->facing_b));
        return second ? prune(second) : first;
    }

    // In a right triangle, a parallel to a leg through the middle of one side bisects the other.
    static bool follows_from_midline(const segment& s, const segment& t) {
        const std::optional<corner> c = aligned(s.line, t.line) ? std::nullopt : shared_corner(s, t);
        g_node* base = c ? line_through(c->first_end, c->second_end) : nullptr;
        return (perpendicular(base, s.line) || perpendicular(base, t.line)) &&
               parallel(line_through(s.middle, t.middle), base);
    }

    // The medians of a triangle meet in a point.
    bool prune_third_median(const segment& s, const segment& t) const {
        const std::optional<corner> c = parallel(s.line, t.line) ? std::nullopt : shared_corner(s, t);
        g_node* third_middle = c ? middle_between(c->first_end, c->second_end) : nullptr;
        if (!third_middle) return false;
        g_node *first = line_through(c->second_end, s.middle), *second = line_through(c->first_end, t.middle);
        g_node* third = line_through(c->apex, third_middle);
        for (link centroid : points_on(first).outside(c->second_end, s.middle)) {
            const link on_second = lies_on(centroid, second), on_third = lies_on(centroid, third);
            if (on_second && on_third)
                return !on_third.constraint->retired && prune_with_images(on_third, {centroid, on_second});
        }
        return false;
    }

    // The middles of the sides of a rectangle make a rhombus.
    bool prune_rhombus_sides(const segment& s, const segment& t) const {
        if (!parallel(s.line, t.line) || (!scan_spans(s.middle).any() && !scan_spans(t.middle).any()))
            return false;
        const std::optional<rectangle> r = rectangle_of(s, t);
        g_node* x = r ? middle_between(s.a, r->facing_a, r->side_at_a) : nullptr;
        g_node* y = r ? middle_between(s.b, r->facing_b, r->side_at_b) : nullptr;
        if (!x || !y) return false;
        link sides[] = {span(s.middle, x), span(s.middle, y), span(t.middle, x), span(t.middle, y)};
        bool pruned = false;
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j)
                if (sides[i] && sides[j] && same_length(sides[i], sides[j]))
                    pruned |= prune(std::exchange(sides[j], {}));
        return pruned;
    }

    // Of two opposite sides of a quadrilateral and the line through the middles of the others, if two are
    // parallel, all are.
    bool imply_trapezium_parallel(const segment& s, const segment& t) {
        g_node* midline = lines_through(s.middle)
                              .outside(s.line, t.line)
                              .first_where([&](link l) { return lies_on(t.middle, l); })
                              .to;
        if (!midline || identical(s.middle, t.middle)) return false;
        const bool straight = line_through(s.a, t.a) != nullptr;
        g_node* facing_a = straight ? t.a : t.b;
        g_node *e = line_through(s.a, facing_a), *f = line_through(s.b, straight ? t.b : t.a);
        if (!e || !f || identical(s.a, facing_a) || identical_to_any(e, s.line, t.line) ||
            identical_to_any(f, s.line, t.line))
            return false;
        if (!parallel(midline, e) && !parallel(midline, f) && !parallel(e, f)) return false;

        const bool with_e = aligned(midline, e), with_f = aligned(midline, f);
        if (with_e && with_f && aligned(e, f)) return false;
        add_internal_d_node(with_e && with_f ? *e : *midline, d_type::parallel, with_e ? *f : *e, implied_);
        return true;
    }

    partition& part_;
    constraint_ring& implied_;
    const midpoint_list& midpoints_;
};

// ---- All midpoints

// Two middles between ends on lines at given distances lie on one parallel to those lines, so they are one
// point if they also lie on one perpendicular.
bool identify_middles(structure_node& midpoint, constraint_ring& implied) {
    g_node &a = midpoint.first(), &b = midpoint.second(), &middle = midpoint.reference();
    const link_list others = links(a, d_type::midpoint_end);
    if (others.size() < 2) return false;
    const auto is_spaced_from_b = [&](link line) {
        for (link first : plain_distances(line, kinds::line))
            for (link second : plain_distances(first, kinds::line).outside(line))
                if (second.constraint != first.constraint && lies_on(b, second)) return true;
        return false;
    };
    bool added = false;
    for (link line : lines_through(a).where(is_spaced_from_b))
        for (link end : others) {
            structure_node& other = *end.constraint->structure();
            g_node& twin = other.reference();
            if (&other == &midpoint || !identical_to_any(b, other.first(), other.second()) ||
                identical(twin, middle) || !perpendicular(line_through(middle, twin), line))
                continue;
            add_internal_d_node(middle, d_type::identical, twin, implied);
            added = true;
        }
    return added;
}

// The perpendicular from the centre of a circle bisects a chord.
bool middle_on_chord_bisector(structure_node& midpoint, constraint_ring& implied) {
    g_node &a = midpoint.first(), &b = midpoint.second(), &middle = midpoint.reference();
    if (a.is_line() || identical(a, b) || identical_to_any(middle, a, b)) return false;
    g_node* chord = line_through(a, b);
    if (!chord) return false;
    for (link circle : circles_through(a)) {
        const link bisector =
            lies_on(b, circle) ? lines_through(centre_of(circle)).perpendicular_to(chord).first() : link();
        if (!bisector) continue;
        if (lies_on(middle, bisector)) return false;
        make_internal_d_node(middle, bisector, d_type::coincident, implied);
        return true;
    }
    return false;
}

} // namespace

bool midpoint_pair_step(partition& part) {
    if (part.counts.midpoints == 0) return false;
    const midpoint_list midpoints = midpoint_list::of_constraints(part);
    const auto for_each = [&](auto rule) {
        bool changed = false;
        for (int i = 0; i < midpoints.size(); ++i)
            if (structure_node* midpoint = midpoints[i])
                changed |= rule(*midpoint, part.internal_constraint_list);
        return changed;
    };
    bool changed = pair_rules(part, midpoints).run();
    if (midpoints.size() >= 2) changed |= for_each(identify_middles);
    return for_each(middle_on_chord_bisector) || changed;
}

} // namespace rkn
