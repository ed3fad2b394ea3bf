// Position parts, whole symmetries and incidences that other symmetries imply.
#include "cascade/symmetry/pruning/concurrency.h"
#include "cascade/symmetry/pruning/passes.h"
#include "graph/walks/relation_regions.h"

#include <algorithm>

namespace rkn {
namespace {

template <class Rule>
void for_each_position_part(constraint_ring& implied, symmetries wanted, Rule&& rule) {
    // The position part is tested when the pair comes up, so a pair whose part was released by the
    // rule on an earlier one is passed over.
    for_each_symmetry(implied, wanted, [&](const symmetry& pair) {
        if (pair.parts.relates_positions()) rule(pair);
    });
}

link_list position_mirrors_about(node_ref node, node_ref axis) {
    return position_mirrors(node).where([&](link member) { return identical(axis_of(member), axis); });
}

// Of four ellipses mirrored about the axis and a perpendicular, the last symmetry.
link_list closing_ellipse_symmetries(const symmetry& pair) {
    // With the pair's axis at x = 0 and the perpendicular at y = 0, a centre at (3, 2) goes to (3,
    // -2), then (-3, -2), then (-3, 2). The last of these reflections is the one collected. An
    // ellipse that returns to the start or to the first image closes no such ring of four.
    link_list found;
    for (link start : links(pair.first, d_type::concentric, kinds::ellipse))
        for (link first : position_mirrors(start))
            for (link second : perpendicular(axis_of(first), pair.axis)
                                   ? position_mirrors_about(image_across(first), pair.axis)
                                   : link_list())
                for (link third : identical(image_across(second), start)
                                      ? link_list()
                                      : position_mirrors_about(image_across(second), axis_of(first)))
                    if (!identical_to_any(image_across(third), start, image_across(first)))
                        found.push_back(third);
    return found;
}

// Several symmetries mirror the same two centres.
void release_duplicated_position_parts(const symmetry& pair, member_shapes released) {
    edge_stack boundary;
    collect_active_region_boundary(pair.first, relation_class::location, d_type::symmetry_member, boundary);
    // The links found on the region's boundary are narrowed to symmetries that still stand, share
    // the axis and end at the second member's centre.
    link_list same = newest_first(boundary).where([&](link member) {
        return member.attached() && member.constraint->relates_positions() &&
               concentric(image_across(member), pair.second) && identical(axis_of(member), pair.axis);
    });
    same.append(closing_ellipse_symmetries(pair));
    if (same.size() < 2) return;
    // The best is sought among all shapes, so a curve can yield to a circle and the other way
    // round. On a tie max_element returns the earliest in the list.
    const link best = *std::max_element(
        same.begin(), same.end(), [](link a, link b) { return symmetry_priority(a) < symmetry_priority(b); });
    // Only shapes of the requested kind are released. Comparing `to` protects the best symmetry
    // even if it was collected through more than one link.
    for (link member : same)
        if (member.to != best.to && is_a(member.from, kinds::point | kinds::circle) ==
                                        (released == member_shapes::points_and_circles))
            member.constraint->structure()->release_position();
}

// The symmetries that mirror the same two lines in their other bisector.
link_list second_bisectors(const symmetry& pair) {
    // Two crossing lines have two bisectors at right angles, so a mirror with the same image and a
    // different axis must use the other one.
    return (pair.first.is_line() ? position_mirrors(pair.first) : link_list()).where([&](link member) {
        return identical(image_across(member), pair.second) && !identical(axis_of(member), pair.axis);
    });
}

// Two pairs of lines have the same two bisectors, so all of them pass through one point.
bool double_bisector_rule(const symmetry& pair) {
    // Without a second bisector the axis is null, the list below is empty and the rule returns
    // false.
    g_node* second_axis = axis_of(second_bisectors(pair).first());
    for (link edge : second_axis ? links(pair.axis, d_type::symmetry_axis) : link_list()) {
        const symmetry other(edge);
        const auto repeats = [&](link member) { return identical(image_across(member), other.second); };
        if (!other.parts.relates_positions() || identical_to_any(other.first, pair.first, pair.second) ||
            !position_mirrors_about(other.first, second_axis).first_where(repeats))
            continue;
        // Either line of one pair, either axis and either line of the other make eight triples to
        // try. The first removal ends the call, and concurrent_axes_passes repeats it until
        // nothing more is found, so each search starts from the graph as it then stands.
        for (g_node* own : {&pair.first, &pair.second})
            for (g_node* axis : {&pair.axis, second_axis})
                for (g_node* line : {&other.first, &other.second})
                    if (concurrency_search().remove_evidence(*own, *line, *axis)) return true;
    }
    return false;
}

void second_axis_rule(const symmetry& pair) {
    // The pair and its second bisector are themselves a double mirror, so the search is told to
    // ignore these instead of letting them vouch for their own common point.
    constexpr auto use = concurrency_search::double_mirrors::ignored;
    for (link member : second_bisectors(pair))
        if (concurrency_search search; search.known(pair.first, pair.axis, *axis_of(member), use) ||
                                       search.known(pair.second, pair.axis, *axis_of(member), use))
            member.constraint->structure()->release_position();
}

// Three nodes are each other's images, so the three axes meet.
void symmetry_triangle_rule(const symmetry& pair) {
    // From the first member one mirror leads to a third node, and `closing` leads from there to
    // the second member. A third node identical to the second would give only two nodes and no
    // triangle.
    for (link first : position_mirrors(pair.first)) {
        g_node* third = image_across(first);
        const link closing = position_mirrors(third).first_where(
            [&](link member) { return identical(image_across(member), pair.second); });
        if (!closing || identical(third, pair.second)) continue;
        // For points the axes are perpendicular bisectors, which meet at one centre, so separate
        // evidence of that can go. Bisectors of three lines need not meet: only once their common
        // point is known does the closing position part follow from the other two.
        if (concurrency_search search; !pair.first.is_line())
            search.remove_evidence(*axis_of(closing), pair.axis, *axis_of(first));
        else if (search.known(*axis_of(closing), pair.axis, *axis_of(first)))
            closing.constraint->structure()->release_position();
    }
}

// Two perpendicular reflections take a point through their crossing.
void point_reflection_rule(const symmetry& pair) {
    // With axes x = 0 and y = 0, (3, 2) goes to (-3, 2) and then to (-3, -2). The crossing (0, 0)
    // is midway between first and last, so a line through these two that also holds the crossing
    // has one incidence too many.
    for (link member : position_mirrors(pair.second)) {
        const link line = perpendicular(axis_of(member), pair.axis)
                              ? find_line_through(image_across(member), pair.first).first
                              : link();
        if (line && lies_on(meet(pair.axis, axis_of(member)), line)) prune(line);
    }
}

} // namespace

void duplicated_position_parts_pass(constraint_ring& implied, member_shapes released) {
    for_each_position_part(implied, symmetries::attached, [&](const symmetry& pair) {
        // Lines are left to the bisector rules, since a pair of them can be mirrored in two
        // different axes.
        if (!pair.first.is_line()) release_duplicated_position_parts(pair, released);
    });
}

void concurrent_axes_passes(constraint_ring& implied) {
    for_each_position_part(implied, symmetries::active, [](const symmetry& pair) {
        while (double_bisector_rule(pair)) {
        }
    });
    for_each_position_part(implied, symmetries::active, second_axis_rule);
    for_each_position_part(implied, symmetries::active, [](const symmetry& pair) {
        symmetry_triangle_rule(pair);
        // A point that is its own image lies on the axis and gives no half turn. The rule follows
        // mirrors of the second member only, so the swapped pair covers those of the first.
        if (!pair.first.is_point() || identical(pair.first, pair.second)) return;
        point_reflection_rule(pair);
        point_reflection_rule(pair.swapped());
    });
}

// One member mirrors the other onto the perpendicular of the axis at their crossing.
void position_only_line_rule(const symmetry& pair) {
    g_node &a = pair.first, &b = pair.second;
    if (!a.is_line() || !pair.parts.relates_positions() || pair.parts.relates_directions()) return;
    g_node* crossing = meet(a, pair.axis) ? meet(a, pair.axis) : meet(b, pair.axis);
    const link across = lines_through(crossing).perpendicular_to(pair.axis).first();
    // With the axis at 0 degrees, a at 30 and b at -30, reflecting a in b gives -90, which is the
    // perpendicular. Either line may serve as the mirror, so both are tried.
    d_node* repeated = find_symmetry_link(a, across, b) ? find_symmetry_link(a, across, b)
                                                        : find_symmetry_link(b, across, a);
    // The extra symmetry goes only if b is found among the mirrored lines of a, since this pair
    // alone says nothing about directions.
    if (repeated && std::ranges::any_of(mirrored_lines(a, pair.axis),
                                        [&](const mirrored_line& image) { return identical(image.line, b); }))
        prune(repeated);
}

} // namespace rkn
