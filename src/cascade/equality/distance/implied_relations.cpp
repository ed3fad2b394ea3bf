// Right angles, parallels and identities that follow from equal lengths.
#include "cascade/equality/distance/span_rules.h"
#include "cascade/match/geometry_sides.h"
#include "cascade/match/mirror_queries.h"
#include "foundation/resolutions.h"
#include "graph/constraints/d_predicates.h"
#include "graph/queries/relation_queries.h"

#include <cmath>
#include <numbers>

namespace rkn {
namespace {

bool on_one_side(node_ref a, node_ref b, node_ref line) {
    return side_product(position_of(a), position_of(b), line) >= res_linear() * res_linear();
}

bool same_way_along(node_ref line, node_ref origin, node_ref a, node_ref b) {
    const vec2 along = direction_of(line), start = position_of(origin);
    return dot(position_of(a) - start, along) * dot(position_of(b) - start, along) > res_linear();
}

void imply_gap_between_circles(g_node& circle, const link& gap, length_class_walk& classes,
                               rule_context& rule) {
    for (link other : tangents_of(gap, kinds::circle).outside(circle).concentric_with(circle)) {
        const link known = span(circle, other);
        if (same_length(known, gap)) continue;
        if (known)
            classes.merge(*length_class(gap), *length_class(known));
        else
            rule.imply_length(circle, other, *length_class(gap));
        rule.note();
        return;
    }
}

// q and r are one place on `base`. So are the ends s and v of two spans on a parallel line, when drawn that
// way; the perpendicular from r to s is then the line from q to v.
void identify_uprights(g_node& base, g_node& q, g_node& r, rule_context& rule) {
    for (link upright : lines_through(r).perpendicular_to(base))
        for (link s : points_on(upright).outside(r))
            for (link t : spans(s, kinds::point)) {
                g_node* top = line_through(s, t);
                if (!parallel(top, base)) continue;
                for (link v : spans(t, kinds::point).outside(s)) {
                    g_node* other = lies_on(v, top) ? line_through(q, v) : nullptr;
                    if (parallel(other, upright) && !identical(other, upright) &&
                        same_way_along(top, t, v, s))
                        rule.imply(d_type::identical, upright, other);
                }
            }
}

// The first line through `apex` parallel to `side` and distinct from it.
g_node* parallel_through(g_node& apex, g_node& side) {
    return lines_through(apex).outside(side).parallel_to(side).first().to;
}

// Q and R are the ends of equal perpendicular legs from P, and S and T the ends of equal parallel segments
// from Q and R that stand square on ST: the figure is symmetric about the parallel to QS through P.
bool mirror_legs_about_parallel(g_node& apex, g_node& q, g_node& r, const link_list& from_q,
                                rule_context& rule) {
    for (link s : from_q.of_kind(kinds::point).outside(apex, r)) {
        g_node* side = line_through(q, s);
        if (!side) continue;
        g_node* axis = parallel_through(apex, *side);
        if (!axis || symmetric_about(q, r, axis) || !may_be_joined(q, r, axis)) continue;
        for (link t : spans(r, kinds::point).outside(apex, q, s)) {
            if (!same_length(t, s)) continue;
            g_node* other_side = line_through(r, t);
            if (!parallel(other_side, side) || !perpendicular(line_through(s, t), other_side)) continue;
            rule.state(d_type::symmetric, q, r, axis);
            current_counts().count_constraint_kind(d_type::symmetric);
            return true;
        }
    }
    return false;
}

} // namespace

// Two equal perpendicular legs from a point, continued by two equal parallel segments that end square to one
// another, are mirror images in the parallel to those segments through the point.
void right_angle_rule_for_two_classes(g_node& point, rule_context& rule) {
    if (!link_query(point, d_type::distance).at_least(2) || !scan_incidences(point).at_least(3)) return;
    const link_list legs = spans(point, kinds::point);
    for (link q : legs) {
        g_node* first_leg = line_through(point, q);
        if (!first_leg) continue;
        for (link r : legs.after(q)) {
            if (!same_length(q, r) || !perpendicular(line_through(point, r), first_leg)) continue;
            if (mirror_legs_about_parallel(point, q, r, spans(q), rule)) break;
        }
    }
}

// Equal perpendicular legs make a hypotenuse at 45 degrees to them. Where fixed directions say otherwise, the
// legs have no length.
void right_angle_rule_for_one_class(g_node& point, rule_context& rule) {
    if (!link_query(point, d_type::distance).at_least(2)) return;
    const link_list legs = spans(point, kinds::point);
    for (link q : legs) {
        g_node* first_leg = line_through(point, q);
        const std::optional<vec2> along_first =
            first_leg ? fixed_direction_of_line(*first_leg) : std::nullopt;
        if (!along_first) continue;
        for (link r : legs.after(q).outside(q)) {
            // Unequal legs make any angle.
            if (!same_length(q, r) || !perpendicular(line_through(point, r), first_leg)) continue;
            g_node* hypotenuse = line_through(q, r);
            const std::optional<vec2> along_hypotenuse =
                hypotenuse ? fixed_direction_of_line(*hypotenuse) : std::nullopt;
            if (!along_hypotenuse) continue;
            const double off_diagonal =
                std::abs(std::abs(cross(*along_first, *along_hypotenuse)) - 1 / std::numbers::sqrt2);
            if (off_diagonal < res_angular()) continue;
            if (!identical(point, q)) rule.imply(d_type::identical, point, q);
            if (!identical(point, r)) rule.imply(d_type::identical, point, r);
            break;
        }
    }
}

// A point as far from a line as from a point of that line stands perpendicularly above it.
void foot_of_point_rule(g_node& point, rule_context& rule) {
    const link_list heights = spans(point, kinds::line);
    if (heights.empty()) return;
    for (link foot : spans(point, kinds::point)) {
        g_node* upright = line_through(point, foot);
        if (!upright) continue;
        for (link base : heights) {
            if (!base.attached() || !same_length(base, foot) || !lies_on(foot, base)) continue;
            if (perpendicular(upright, base) || !may_be_joined(upright, base)) continue;
            rule.imply(d_type::perpendicular, upright, base);
            rule.prune(base);
        }
    }
}

// A segment between two parallels that is as long as their distance is perpendicular to them.
void foot_between_parallels_rule(g_node& line, rule_context& rule) {
    for (link other : spans(line, kinds::line))
        for (link foot : incidences(line)) {
            const link top = span_like(foot, span(line, other));
            if (!is_a(top, kinds::point) || !lies_on(top, other)) continue;
            g_node* upright = line_through(foot, top);
            if (upright && !perpendicular(upright, line) && may_be_joined(line, upright))
                rule.imply(d_type::perpendicular, line, upright);
        }
}

// Concentric circles are as far apart as the parallels that they touch.
void concentric_tangent_rule(g_node& circle, length_class_walk& classes, rule_context& rule) {
    for (link tangent : tangents_of(circle, kinds::line))
        for (link gap : spans(tangent, kinds::line)) imply_gap_between_circles(circle, gap, classes, rule);
}

// Equal lengths laid off from a point the same way along one line end at one place.
void collinear_equal_length_rule(g_node& point, rule_context& rule) {
    const link_list lengths = spans(point, kinds::point);
    if (lengths.size() < 2) return;
    for (link q : lengths) {
        g_node* base = line_through(point, q);
        if (!base) continue;
        for (link r : lengths.after(q).outside(q))
            if (same_length(q, r) && lies_on(r, base) && same_way_along(base, point, q, r))
                identify_uprights(*base, q, r, rule);
    }
}

// Two equal parallel segments that start on one perpendicular, on the same side of it, end on one too.
void perpendicular_pair_rule(const link& side, rule_context& rule) {
    g_node &start = *side.from, &end = *side.to;
    g_node* base = start.is_point() && end.is_point() ? line_through(start, end) : nullptr;
    if (!base) return;
    const link length = span(start, end);
    for (link first : lines_through(start).perpendicular_to(base))
        for (link second : lines_through(end).perpendicular_to(base))
            for (link corner : points_on(first).outside(start, end)) {
                const link other_end = span_like(corner, length);
                if (!other_end || identical_to_any(other_end, start, end)) continue;
                g_node* top = line_through(corner, other_end);
                if (!parallel(top, base) || identical(top, base)) continue;
                for (link other : lines_through(other_end).parallel_to(second))
                    if (!identical(other, second) && may_be_joined(second, other) &&
                        on_one_side(end, other_end, first))
                        rule.imply(d_type::identical, second, other);
            }
}

// Two distinct points equally far from a line, on one side of it, lie on a parallel.
void equal_offset_parallel_rule(const link& offset, rule_context& rule) {
    g_node &line = *offset.from, &point = *offset.to;
    if (!line.is_line() || !point.is_point()) return;
    for (link other : links(point, d_type::distance, kinds::point)) {
        if (is_internal_constraint(*other.constraint) || !same_length(span(line, point), span(line, other)))
            continue;
        g_node* chord = line_through(point, other);
        if (chord && !aligned(chord, line) && may_be_joined(line, chord) && on_one_side(point, other, line))
            rule.imply(d_type::parallel, line, chord);
    }
}

// Two lines equally far from a fixed line, on one side of it, are one line.
void fixed_line_offset_rule(const link& offset, rule_context& rule) {
    g_node &line = *offset.from, &base = *offset.to;
    if (!line.is_line() || is_anchor(line) || !base.is_line() || !is_anchor(base)) return;
    for (link other : spans(base, kinds::line))
        if (same_length(other, offset) && !identical(other, line) && on_one_side(line, other, base))
            rule.imply(d_type::identical, line, other);
}

} // namespace rkn
