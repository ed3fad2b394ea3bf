// Two pattern nodes may describe one pattern. These rules find that out and move all pairs onto one of them.
#include "cascade/pattern/pattern_view.h"

#include "cascade/match/cluster_index.h"
#include "cascade/match/geometry_sides.h"
#include "geometry/pattern_geometry.h"

#include <algorithm>

namespace rkn {

namespace {

// Takes the patterned constraints of one geometry two by two and acts where the images are
// identical and the step counts fall on one position of the first pattern. Within one pattern the
// second link is pruned; of two patterns with matching references, the second is merged into the
// first.
void settle_repeated_pairs(g_node& node) {
    const link_list members = member_links(node);
    for (link kept : members)
        for (link other : members.after(kept)) {
            // The list is read once, before any pruning or merging, so attachment is asked again
            // for each couple.
            if (!kept.attached() || !other.attached() || other.to == kept.to ||
                !identical(image_across(kept), image_across(other)))
                continue;
            pattern_node &pattern = pattern_across(kept), &twin = pattern_across(other);
            if (!pattern.same_step_position(steps_across(kept), steps_across(other))) continue;
            if (&pattern == &twin)
                prune(other);
            else if (identical(pattern.reference(), twin.reference()) ||
                     (is_circular(pattern) && is_circular(twin) &&
                      concentric(pattern.reference(), twin.reference())))
                twin.merge_pattern_into(pattern, 1);
        }
}

// Calls `visit(steps in the first, steps in the second)` for pairs of distinct points that both patterns
// relate. When it answers true, the other pairs that start at the same point are passed over.
template <class Visit>
void for_each_shared_pair(const cluster_index& first, const cluster_index& second, Visit visit) {
    std::vector<const cluster_index::entry*> points;
    for (const cluster_index::entry& entry : first.entries())
        if (entry.node->is_point() && second.contains(entry.node)) points.push_back(&entry);
    // Offsets compare only under one root, so the inner loop ends at the first entry with another;
    // this needs the entries of a root to lie side by side. Offsets 2 and 5 give 3 steps.
    for (auto a = points.begin(); a != points.end(); ++a)
        for (auto b = a + 1; b != points.end() && (*b)->root == (*a)->root; ++b) {
            const int steps = (*b)->offset - (*a)->offset;
            const std::optional<int> other = second.steps_between((*a)->node, (*b)->node);
            if (steps != 0 && other.value_or(0) != 0 && visit(steps, *other)) break;
        }
}

// The sign by which the steps of the second pattern are those of the first; 0 when two pairs do not show it.
int matching_sign(const cluster_index& first, const cluster_index& second, bool circular) {
    int sign = 0;
    bool confirmed = false;
    for_each_shared_pair(first, second, [&](int steps, int other) {
        if (sign == 0) {
            // The first usable pair picks the sign: 2 steps against 2 give 1; 2 against -2 give -1
            // for a linear pattern but nothing for a circular one, and the search goes on. Once
            // picked, a pair from another starting point must confirm it.
            sign = steps == other ? 1 : !circular && steps == -other ? -1 : 0;
            return sign != 0;
        }
        confirmed |= circular ? steps == other : sign == 1 || steps != other;
        return confirmed;
    });
    return confirmed ? sign : 0;
}

template <class Pattern>
bool merge_matching(partition& part) {
    std::vector<Pattern*> patterns = patterns_of<Pattern>(part);
    // The list comes last first; turned round, the pattern that stands earlier in the partition is
    // kept. Both indexes are built anew for each comparison, so pairs just moved onto it count
    // against the next pattern.
    std::reverse(patterns.begin(), patterns.end());
    bool merged = false;
    for (auto kept = patterns.begin(); kept != patterns.end(); ++kept)
        for (auto other = kept + 1; other != patterns.end(); ++other)
            if (const int sign =
                    matching_sign(cluster_index(**kept), cluster_index(**other), is_circular(**kept))) {
                (*other)->merge_pattern_into(**kept, sign);
                merged = true;
            }
    return merged;
}

// Two points on a line across the direction, whose images lie on a parallel line, move by the same step.
bool merge_through_lines(structure_node& pair) {
    pattern_node& pattern = pattern_of(pair);
    g_node* direction = pattern.reference();
    if (is_circular(pattern) || !direction || !pair.first().is_point()) return false;
    bool merged = false;
    // If two points of the line moved differently along the direction, and their images lay on a
    // parallel line, the difference would run along both line and direction, so it must be zero. A
    // line along the direction proves nothing, hence the tests by stated relation and by current
    // angle.
    for (link line : lines_through(pair.first())) {
        if (parallel(line, direction) ||
            std::abs(cross(direction_of(line), direction_of(direction))) <= res_angular())
            continue;
        for (link point : points_on(line).outside(pair.first()))
            for (link member : member_links(point)) {
                pattern_node& other = pattern_across(member);
                if (!member.attached() || &other == &pattern || is_circular(other) ||
                    !parallel(other.reference(), direction) || steps_across(member) != steps_of(pair) ||
                    !parallel(line_through(pair.second(), image_across(member)), line))
                    continue;
                other.merge_pattern_into(pattern, 1);
                merged = true;
            }
    }
    return merged;
}

// The circle that touches `touching` and lies so many steps from `model`; `by_centre` also accepts one of
// which only the centre does.
g_node* tangent_image(node_ref touching, node_ref model, const cluster_index& index, int steps,
                      bool by_centre) {
    if (!model) return nullptr;
    // A tangent geometry that is not a circle ends the search. So does a circle of which only the
    // centre is the right number of steps away: it is returned with `by_centre`, and otherwise the
    // answer is null.
    for (link other : tangents_of(touching)) {
        if (!other->is_circle()) return nullptr;
        if (index.steps_between(model, other) == steps) return other.to;
        if (centre_of(model) && centre_of(other) &&
            index.steps_between(centre_of(model), centre_of(other)) == steps)
            return by_centre ? other.to : nullptr;
    }
    return nullptr;
}

// A zig-zag of tangent circles whose links alternate between the two patterns.
bool tangent_chain_links(pattern_node& first, pattern_node& second) {
    const cluster_index a(first), b(second);
    // Counted in steps, the circles of the first pattern stand at 0, 1, 2, 3, 4 (`start`, c1, c3,
    // `turn`, c5) and those of the second at 0, 1, 3, 4 (`contact`, c2, c4, the last). The second
    // has no circle at 2, so `turn` is looked up by steps alone, not by tangency.
    const auto chain_from = [&](g_node& start, link contact) {
        g_node* c1 = tangent_image(contact, start, a, 1, false);
        g_node* c2 = tangent_image(c1, contact, b, 1, true);
        // A missing c1 shows here, as a null model gives a null answer; c4 is covered likewise by
        // the last call.
        g_node* c3 = tangent_image(c2, c1, a, 1, false);
        if (!c3) return false;
        const auto turn =
            std::find_if(a.entries().begin(), a.entries().end(), [&](const cluster_index::entry& entry) {
                return a.steps_between(c3, entry.node) == 1;
            });
        if (turn == a.entries().end()) return false;
        g_node* c4 = tangent_image(turn->node, c2, b, 2, true);
        g_node* c5 = tangent_image(c4, turn->node, a, 1, true);
        return tangent_image(c5, c4, b, 1, false) != nullptr;
    };
    for (structure_node* pair : pairs_of(first))
        for (g_node* circle : {&pair->second(), &pair->first()})
            if (circle->is_circle())
                for (link contact : tangents_of(circle, kinds::circle))
                    if (chain_from(*circle, contact)) return true;
    return false;
}

bool merge_equal_step_patterns(partition& part) {
    std::vector<circular_pattern_node*> patterns = patterns_of<circular_pattern_node>(part);
    std::erase_if(patterns, [](const circular_pattern_node* pattern) {
        return !pattern->step_known() || !pattern->pattern().orientation_known ||
               pattern->pattern().followed();
    });
    // Both orders are tried because the chain test treats its two patterns differently. The
    // function returns at its first merge, so the list is not used after the graph has changed.
    for (pattern_node* kept : patterns)
        for (pattern_node* other : patterns)
            if (kept != other && kept->step_value() == other->step_value() &&
                kept->pattern().orientation == other->pattern().orientation &&
                tangent_chain_links(*kept, *other))
                return other->merge_pattern_into(*kept, 1), true;
    return false;
}

} // namespace

void step_pattern_duplicates(partition& part) {
    if (part.counts.patterned < 2) return;
    for_each_bundle(part.unknown_list, basic_kinds, settle_repeated_pairs);
    for (pattern_node* pattern : patterns_of<circular_pattern_node>(part)) pattern->compute_pattern_step();
}

bool step_merge_matching_patterns(partition& part) {
    if (part.counts.patterned < 2) return false;
    const bool merged = merge_matching<circular_pattern_node>(part);
    // The linear merge stands before `merged` so that it runs even when circular patterns were
    // merged.
    return merge_matching<linear_pattern_node>(part) || merged;
}

bool step_merge_linked_patterns(partition& part) {
    if (patterns_of(part).size() < 2) return false;
    bool merged = false;
    for (structure_node* pair : all_pairs(part))
        if (pair->all_edges_attached()) merged |= merge_through_lines(*pair);
    return merge_equal_step_patterns(part) || merged;
}

} // namespace rkn
