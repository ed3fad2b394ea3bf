// Symmetries and patterns that repeat each other.
#include "cascade/match/cluster_index.h"
#include "cascade/match/pattern_paths.h"
#include "cascade/symmetry/pruning/passes.h"
#include "cascade/symmetry/symmetry_steps.h"
#include "kinds/patterns/pattern_node.h"
#include "partition/partition.h"

namespace rkn {
namespace {

// Both lists in release_rotated_copies come from here, so a symmetry that loses its position part
// there still holds its directions.
link_list whole_mirrors(node_ref line) {
    return position_mirrors(line).where([](link member) { return member.constraint->relates_directions(); });
}

// The rotation takes one line, its image and their crossing to the others.
void release_rotated_copies(g_node& line, g_node& copy, const cluster_index& index,
                            const pattern_node& pattern) {
    const auto turned_alike = [&](node_ref from, node_ref to) {
        // The steps from line to copy set the measure: if the copy is 2 steps on, the image and
        // the crossing must also be 2 steps on, or a count the pattern takes for the same
        // position. The second dereference relies on line and copy sharing a root, which the
        // caller checks.
        const std::optional<int> steps = index.contains(from) ? index.steps_between(from, to) : std::nullopt;
        return steps && pattern.same_step_position(*steps, *index.steps_between(line, copy));
    };
    // The symmetry of the copy gives up its position part and that of the line keeps it. Links
    // that lead to the same node are not compared, so a symmetry is not weighed against itself.
    for (link own : whole_mirrors(line))
        for (link other : whole_mirrors(copy))
            if (own.to != other.to && turned_alike(image_across(own), image_across(other)) &&
                turned_alike(meet(line, axis_of(own)), meet(copy, axis_of(other))))
                other.constraint->structure()->release_position();
}

void release_rotated_symmetry_positions(circular_pattern_node& pattern) {
    const cluster_index index(pattern);
    for (auto own = index.entries().begin(); own != index.entries().end(); ++own) {
        if (!own->node->is_line() || mirror_links(own->node).empty()) continue;
        // The scan stops at the first different root, so it needs entries of one root to lie next
        // to each other. Starting after `own` takes each pair once, with the earlier line as the
        // one that keeps its symmetry.
        for (auto other = std::next(own); other != index.entries().end() && other->root == own->root; ++other)
            if (aligned(other->node, own->node))
                release_rotated_copies(*own->node, *other->node, index, pattern);
    }
}

template <class Direction>
link_list pattern_steps_from(node_ref node, Direction&& accepts) {
    // Members without an image are dropped before `accepts` runs, so callers may dereference the
    // image.
    return links(node, d_type::pattern_member).where([&](link member) {
        return image_across(member) && accepts(pattern_of(member));
    });
}

// Across, back along and back across the axis, pattern steps lead from `corner` to `point`.
bool closes_rectangle(g_node& point, const link& along, g_node& corner) {
    const auto across = [&](g_node* pattern) { return perpendicular(pattern, pattern_of(along)); };
    const auto lengthwise = [&](g_node* pattern) { return parallel(pattern, pattern_of(along)); };
    // If `along` counts 2 steps and the way out 1, the way down must count -2 and the way back -1.
    // The steps cancel in both directions, which closes the path at `point`.
    for (link out : pattern_steps_from(corner, across)) {
        // The first stop must lie off the rectangle, or the path could run along the very sides it
        // is meant to confirm.
        if (identical_to_any(image_across(out), point, along.from, image_across(along), corner)) continue;
        for (link down : pattern_steps_from(image_across(out), lengthwise))
            for (link back : steps_across(down) == -steps_across(along)
                                 ? pattern_steps_from(image_across(down), across)
                                 : link_list())
                if (identical(image_across(back), point) && steps_across(back) == -steps_across(out))
                    return true;
    }
    return false;
}

// Say P is mirrored to P', and a pattern step leads from P' to Q' parallel to the axis. If
// patterns also lead from Q to P, the symmetry of Q and Q' about that axis follows and is pruned,
// at most one for each step.
void retire_symmetry_closed_by_patterns(g_node& point) {
    for (link mirror : mirror_links(point))
        for (link along : pattern_steps_from(
                 image_across(mirror), [&](g_node* pattern) { return parallel(pattern, axis_of(mirror)); }))
            prune(mirror_links(image_across(along)).first_where([&](link copy) {
                return identical(axis_of(copy), axis_of(mirror)) &&
                       !identical_to_any(image_across(copy), point, along.from) &&
                       closes_rectangle(point, along, *image_across(copy));
            }));
}

} // namespace

// A step along the axis is the same step on the other side.
void prune_mirrored_pattern_edges(const std::vector<d_node*>& implied) {
    if (current_counts().patterned == 0) return;
    visited_nodes done;
    for (d_node* edge : implied) {
        // Several edges can share a structure, and `done` lets it through once. Attachment is
        // tested first, so a detached edge does not use up that turn.
        if (!edge->is(d_type::pattern_member) || !edge->is_attached() || !done.add(edge->structure()))
            continue;
        // The step is read from the structure's first edge, not from the edge that was met, so its
        // direction and the sign of its count do not depend on the list.
        const link step = first_link(edge->structure()->first_edge());
        g_node* pattern = pattern_of(step);
        for (link mirror :
             pattern->is(geometry_kind::linear_pattern) ? mirror_links(step.from) : link_list()) {
            // A reflection keeps a shift along its axis but reverses one across it, so equal step
            // counts mean mirrored steps only when axis and pattern are parallel.
            if (!parallel(axis_of(mirror), pattern)) continue;
            // If A steps by 1 to B, and the images of A and B are also 1 step apart in this
            // pattern, the two symmetries and the first step give the second, which goes.
            for (link twin :
                 pattern_steps_from(image_across(mirror), [&](g_node* other) { return other == pattern; }))
                if (steps_across(twin) == steps_across(step) &&
                    has_symmetry_link(image_across(step), image_across(twin), axis_of(mirror)))
                    prune(twin);
        }
    }
}

void pattern_symmetry_pass(partition& part) {
    // Both rules below weigh one symmetry against another, so fewer than two leave nothing to
    // release.
    if (part.counts.patterned == 0 || part.counts.symmetries < 2) return;
    for (g_node* node : nodes_of(part.unknown_list))
        if (auto* pattern = node_cast<circular_pattern_node>(node); pattern && pattern->step_divisor() != 0)
            release_rotated_symmetry_positions(*pattern);
    for_each_bundle(part.unknown_list, kinds::point, retire_symmetry_closed_by_patterns);
}

} // namespace rkn
