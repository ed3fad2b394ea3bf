/*
 * Searches by nested loops: each level fixes one more line, circle or point and drops candidates
 * that break a condition, so deeper levels run only for partial figures that still fit. Results
 * are filled by position, so their order must follow the fields declared in the header. An
 * exhausted search returns an empty result, which converts to false, and callers test that before
 * they follow its pointers.
 */
#include "cascade/equality/figures.h"

#include "cascade/match/match.h"
#include "graph/constraints/kinds/shared_value.h"

namespace rkn {
namespace {

// With no first direction every line passes, even if a second is given, so a lone direction has to
// come first.
bool along_either(node_ref line, node_ref first_direction, node_ref second_direction) {
    return !first_direction || parallel(line, first_direction) || parallel(line, second_direction);
}

int key_of(const link& distance) { return distance ? distance.constraint->shared_value_key() : 0; }

} // namespace

tangent_segment_pair find_tangent_segment_pair(g_node& through, g_node& a, node_ref first_direction,
                                               node_ref second_direction) {
    for (link first_line : lines_through(a)) {
        if (!along_either(first_line, first_direction, second_direction)) continue;
        for (link q : points_on(first_line).outside(a)) {
            const int key = key_of(span(a, q));
            // A missing span has key 0, so without this a missing A-Q would match a missing T-R.
            // With key 7 at A-Q, a missing T-R still yields 0 and fails the last comparison.
            if (key == 0) continue;
            for (link circle : circles_through(q)) {
                if (!touches(circle, first_line)) continue;
                for (link r : points_on(circle).outside(q))
                    for (link second_line : lines_through(r)) {
                        if (parallel(second_line, first_line) || !touches(second_line, circle) ||
                            !along_either(second_line, first_direction, second_direction))
                            continue;
                        for (link t : points_on(second_line)) {
                            if (!lies_on(t, through)) continue;
                            const link closing = span(t, r);
                            if (key_of(closing) == key) return {closing, t.to, first_line.to, second_line.to};
                        }
                    }
            }
        }
    }
    return {};
}

offset_tangent_configuration find_offset_tangent_configuration(g_node& circle, node_ref across,
                                                               node_ref far_circle) {
    for (link tangent : tangents_of(circle, kinds::line)) {
        // Given the tangent of an earlier result, this also keeps that same line from being found
        // again.
        if (across && !perpendicular(tangent, across)) continue;
        for (link p1 : points_on(tangent)) {
            if (!lies_on(p1, circle)) continue;
            for (link p2 : spans(p1)) {
                // The spans at P1 are not limited to points, nor to this line, so the far end is
                // tested here.
                if (!lies_on(p2, tangent)) continue;
                for (link upright : lines_through(p2).perpendicular_to(tangent))
                    for (link p3 : points_on(upright).outside(p1, p2))
                        for (link parallel_line :
                             lines_through(p3).parallel_to(tangent).outside(tangent, upright))
                            for (link p4 : points_on(parallel_line)) {
                                if (!equal_distance_pairs(*p1.to, *p2.to, *p3.to, *p4.to)) continue;
                                // The circle itself is left out, since it shares its own centre
                                // and could pass through P4.
                                for (link other : circles_through(p4).outside(circle).concentric_with(circle))
                                    if (!far_circle || identical(other, far_circle))
                                        return {tangent.to, parallel_line.to, other.to};
                            }
            }
        }
    }
    return {};
}

equal_distance_triangle find_equal_distance_triangle(g_node& a, const traversal_mark& marked,
                                                     node_ref first_side, node_ref base,
                                                     node_ref second_side) {
    for (link b : spans(a, kinds::point)) {
        if (!marked.is_set(*b.to)) continue;
        g_node* ab = line_through(a, b);
        if (!ab || (first_side && !identical(ab, first_side))) continue;
        for (link c : spans(b, kinds::point)) {
            // Both links are spans, so this compares A-B with B-C. The span from B back to A has
            // that length too; without the identity test an unmarked A could become its own C.
            if (marked.is_set(*c.to) || identical(c, a) || !same_length(b, c)) continue;
            g_node* bc = line_through(b, c);
            if (!bc || (second_side && !identical(bc, second_side))) continue;
            g_node* ac = line_through(a, c);
            if (!ac || (base && !identical(ac, base))) continue;
            return {c.to, b.to, ab, ac, bc};
        }
    }
    return {};
}

} // namespace rkn
