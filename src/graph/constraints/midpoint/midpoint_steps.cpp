// The steps of the cascade that look at one midpoint at a time.
#include "cascade/match/match.h"
#include "cascade/match/mirror_queries.h"
#include "geometry/relations/identity_tests.h"
#include "graph/constraints/midpoint/midpoint_list.h"
#include "graph/implied_constraints.h"
#include "graph/node_predicates.h"
#include "partition/partition.h"

#include <cmath>

namespace rkn {
namespace {

// The middle of a geometry and itself is that geometry.
bool reduce_identical_ends(structure_node& midpoint, constraint_ring& implied) {
    // Both references are taken before the structure is removed, so nothing is read from the
    // midpoint afterwards.
    g_node &end = midpoint.first(), &middle = midpoint.reference();
    if (!identical(end, midpoint.second())) return false;
    remove_midpoint_structure(midpoint);
    // With a line as both ends, a middle line is that line. With a point as both ends it only
    // passes through the point and may still turn, so it gets an incidence and not an identity.
    if (middle.is_line())
        add_internal_d_node(middle, end.is_line() ? d_type::identical : d_type::coincident, end, implied);
    return true;
}

// When one end is the middle, so is the other.
bool reduce_middle_at_point_end(structure_node& midpoint, constraint_ring& implied) {
    g_node &a = midpoint.first(), &b = midpoint.second();
    // With a at (2, 0) and the middle there too, b must be at 2 * (2, 0) - (2, 0) = (2, 0). The
    // middle is already identical to one end, so joining the two ends is all that has to be kept.
    if (!a.is_point() || !identical_to_any(midpoint.reference(), a, b)) return false;
    remove_midpoint_structure(midpoint);
    add_internal_d_node(b, d_type::identical, a, implied);
    return true;
}

// A point on one line is as far from another only if it lies on that too.
bool reduce_middle_on_line_end(structure_node& midpoint, constraint_ring& implied) {
    g_node &a = midpoint.first(), &b = midpoint.second(), &middle = midpoint.reference();
    if (!a.is_line()) return false;
    g_node* other = nullptr;
    // The loop does not stop at a match. If the middle lies on both ends the last match decides,
    // and the implied incidence is true either way.
    for (link line : lines_through(middle)) {
        if (identical(line, a))
            other = &b;
        else if (identical(line, b))
            other = &a;
    }
    if (!other) return false;
    remove_midpoint_structure(midpoint);
    add_internal_d_node(middle, d_type::coincident, *other, implied);
    return true;
}

// Of two that say the same, the one with the better connected middle stays.
bool reduce_duplicate(const midpoint_list& midpoints, int index) {
    structure_node& midpoint = *midpoints[index];
    const g_node& middle = midpoint.reference();
    // Only later indices are compared, so a pair is judged once, from its earlier member. An entry
    // can be null and is then passed over.
    for (int later : midpoints.touching(middle)) {
        structure_node* twin = later > index ? midpoints[later] : nullptr;
        if (!twin || twin->first().kind() != midpoint.first().kind() ||
            !identical(twin->reference(), midpoint.reference()) ||
            !has_ends(*twin, midpoint.first(), midpoint.second()))
            continue;
        // The middles are identical but may be different nodes, so their counts can differ. On a
        // tie, say 3 and 3, the later midpoint goes; with 5 on the twin against 3 here, this one
        // goes.
        const bool twin_goes =
            twin->reference().incident.attached_count() <= middle.incident.attached_count();
        // This may remove the midpoint the caller is working on, so the function must return at
        // once and must stay the last rule tried on it. A third copy is left for another visit.
        remove_midpoint_structure(twin_goes ? *twin : midpoint);
        return true;
    }
    return false;
}

// The bisector rule computes with coordinates as they are now, which is sound only for geometry
// that will not move.
bool stays_put(const g_node& node) { return node.is_fixed_geometry() && !node.is_moved(); }

// Adds an incidence that follows from fixed positions. Unlike the reductions above, it leaves the
// midpoint itself in place.
bool middle_on_fixed_bisector(structure_node& midpoint, const node_stack& fixed_lines,
                              constraint_ring& implied) {
    g_node &a = midpoint.first(), &b = midpoint.second(), &middle = midpoint.reference();
    if (!a.is_point() || !b.is_point() || !stays_put(a) || !stays_put(b) || middle.parent_set()) return false;
    const vec2 p = a.geometry().point_point(), q = b.geometry().point_point();
    // Ends that coincide give no direction for the perpendicularity test below.
    if (distance(p, q) < res_linear()) return false;
    for (g_node* line : fixed_lines) {
        // For ends (0, 0) and (4, 0) the middle is (2, 0). The line x = 2 passes, as its direction
        // (0, 1) gives a dot product of 0; a diagonal through (2, 0) gives about 0.71 and fails.
        const bool bisects = point_on_line(line->geometry(), (p + q) / 2.0) &&
                             std::abs(dot(unit(p - q), line->geometry().line_direction())) <= res_angular();
        // Skipping a line that the middle already lies on keeps repeated runs from adding the same
        // edge and reporting a change again.
        if (!bisects || lies_on(middle, line) || !not_both_held(middle, *line)) continue;
        add_internal_d_node(middle, d_type::coincident, *line, implied);
        return true;
    }
    return false;
}

// Two mirrored points have their middle where the axis crosses their line.
bool prune_midpoints_of_mirrored(g_node& point) {
    const link_list mirrors = mirror_links(point);
    if (mirrors.empty()) return false;
    bool pruned = false;
    for (link end : links(point, d_type::midpoint_end)) {
        // Retiring one midpoint can affect links gathered before it, so attachment is tested as
        // each link is reached.
        if (!end.attached()) continue;
        structure_node& midpoint = *end.constraint->structure();
        // The carrier is needed for uniqueness. For (-3, 0) and (3, 0) mirrored in x = 0, a middle
        // known only to be on the axis could be (0, 5); on the line y = 0 as well, it can only be
        // (0, 0).
        g_node* carrier = line_through(point, midpoint.reference());
        if (!carrier) continue;
        const link implies = mirrors.first_where([&](link mirror) {
            g_node* axis = axis_of(mirror);
            return identical(image_across(mirror), midpoint.other_end(*end.from)) &&
                   perpendicular(axis, carrier) && lies_on(midpoint.reference(), axis);
        });
        // A midpoint that refuses to retire does not count as a change.
        if (implies && midpoint.retire()) pruned = true;
    }
    return pruned;
}

} // namespace

bool midpoint_reduction_step(partition& part) {
    if (part.counts.midpoints < 1) return false;
    constraint_ring& implied = part.internal_constraint_list;
    const midpoint_list midpoints = midpoint_list::of_structures(part);
    bool changed = false;
    // The rules are joined by a short-circuiting or, so once one has removed the midpoint the
    // others do not touch it. The compound assignment still evaluates its right side, so a change
    // does not stop the walk.
    for (int i = 0; i < midpoints.size(); ++i)
        if (structure_node* midpoint = midpoints[i])
            changed |= reduce_identical_ends(*midpoint, implied) ||
                       reduce_middle_at_point_end(*midpoint, implied) ||
                       reduce_middle_on_line_end(*midpoint, implied) || reduce_duplicate(midpoints, i);
    return changed;
}

bool midpoint_bisector_step(partition& part) {
    if (part.counts.midpoints == 0) return false;
    node_stack fixed_lines;
    // Collected once and shared by the midpoints below; without such a line there is no need to
    // build the midpoint list.
    for (g_node& node : part.unknown_list)
        if (node.is_line() && stays_put(node)) fixed_lines.push(&node);
    if (fixed_lines.empty()) return false;

    const midpoint_list midpoints = midpoint_list::of_constraints(part);
    bool changed = false;
    for (int i = 0; i < midpoints.size(); ++i)
        changed |= middle_on_fixed_bisector(*midpoints[i], fixed_lines, part.internal_constraint_list);
    return changed;
}

bool midpoint_conversion_step(partition& part) {
    stack<midpoint_d_node*> converted;
    // Midpoints are gathered first and converted afterwards, so that the ring is not being walked
    // while a conversion may alter it. Matching on the centre edge keeps the end edges from
    // queueing the same midpoint again.
    for (d_node& edge : part.internal_constraint_list)
        if (edge.is(d_type::midpoint_centre) && !midpoint_structure_stays(*edge.structure()))
            converted.push(&midpoint_of(*edge.structure()));
    for (midpoint_d_node* midpoint : converted) midpoint->convert_to_symmetric();
    return !converted.empty();
}

bool midpoint_symmetry_step(partition& part) {
    if (part.counts.midpoints == 0) return false;
    bool changed = false;
    // Works point by point, since a mirror pair and a midpoint can only be matched where they
    // share an end.
    for_each_bundle(part.unknown_list, kinds::point,
                    [&](g_node& point) { changed |= prune_midpoints_of_mirrored(point); });
    return changed;
}

} // namespace rkn
