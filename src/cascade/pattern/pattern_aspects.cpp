// Symmetries that patterns repeat: two circular patterns mirrored about an axis, and a mirrored pair that a
// translation carries onto another.
#include "cascade/match/cluster_index.h"
#include "cascade/pattern/pattern_view.h"
#include "geometry/pattern_geometry.h"

#include <map>

namespace rkn {
namespace {

// Zero stands both for a pattern that is not circular and for a circular one whose turn is not
// known in steps.
int cycle_count(const pattern_node& pattern) {
    const auto* circular = node_cast<circular_pattern_node>(pattern);
    return circular ? circular->step_divisor() : 0;
}

// The first symmetry about the axis that takes a member of one pattern to a member of the other, from the
// first's side.
std::optional<std::pair<g_node*, g_node*>> mirrored_start(pattern_node& first, pattern_node& second,
                                                          g_node& axis) {
    node_set of_first, of_second;
    first.mark_members(of_first);
    second.mark_members(of_second);
    link_list axes = links(axis, d_type::symmetry_axis);
    axes.reverse();
    for (link edge : axes) {
        const structure_node& pair = *edge.constraint->structure();
        g_node &a = pair.first(), &b = pair.second();
        // The member of the first pattern comes first in the result, whichever way round the
        // symmetry holds the two. A symmetry with both ends in one pattern and none in the other
        // does not match.
        if (of_first.is_set(a) && of_second.is_set(b)) return std::pair(&a, &b);
        if (of_second.is_set(a) && of_first.is_set(b)) return std::pair(&b, &a);
    }
    return std::nullopt;
}

// Two circular patterns of mirrored centres, tied by one symmetric pair: every pair at mirrored steps is
// symmetric, and so is every pair of lines that joins two of them.
void prune_mirrored_pattern_pairs(circular_pattern_node& first, circular_pattern_node& second, g_node& axis) {
    // Both turns must be known in steps. This also keeps the remainder below from dividing by
    // zero.
    if (cycle_count(first) == 0 || cycle_count(second) == 0) return;
    const auto start = mirrored_start(first, second, axis);
    if (!start) return;
    const auto [a, b] = *start;
    // A mirror reverses the sense of a rotation. Patterns of the same orientation therefore match
    // at opposite steps, and patterns of opposite orientation at equal ones.
    const bool same_sense = first.pattern().orientation == second.pattern().orientation;

    // The images of b by their step within a turn, for the matching.
    const int turn = cycle_count(first);
    // The remainder of a negative number is negative in C++, so a turn is added before the second
    // remainder. With 6 steps to the turn, -1 becomes 5.
    const auto within_turn = [turn](int step) { return (step % turn + turn) % turn; };
    // Several nodes may fall on one step within the turn, and each of them has to be matched. With
    // the same sense and 6 steps to the turn, the image of b at step 2 is filed under 4, where it
    // meets the image of a at step 4 or -2.
    std::multimap<int, g_node*> b_images;
    const std::vector<orbit_member> b_orbit = pattern_orbit(*b, second);
    for (auto image = b_orbit.rbegin(); image != b_orbit.rend(); ++image)
        b_images.emplace(within_turn(same_sense ? -image->step : image->step), image->node);
    std::vector<std::pair<g_node*, g_node*>> matched;
    const std::vector<orbit_member> a_orbit = pattern_orbit(*a, first);
    for (auto image = a_orbit.rbegin(); image != a_orbit.rend(); ++image)
        for (auto [match, last] = b_images.equal_range(within_turn(image->step)); match != last; ++match)
            matched.emplace_back(image->node, match->second);

    for (std::size_t k = matched.size(); k-- > 0;) {
        const auto [ak, bk] = matched[k];
        // The pair at `a` is the one that ties the two patterns together. The others follow from
        // it, so it has to stay.
        if (!identical(ak, a)) prune(find_symmetry_link(ak, bk, axis));
        // Counting `m` down from `k` takes each two matches once: three matches give 2 with 1, 2
        // with 0 and 1 with 0.
        for (std::size_t m = k; m-- > 0;) {
            g_node* first_line = line_through(ak, matched[m].first);
            g_node* second_line = line_through(bk, matched[m].second);
            // Both lines must exist, one through the two centres of the first pattern and one
            // through their mirrored partners, before a symmetry between them can be looked up.
            if (first_line && second_line) prune(find_symmetry_link(first_line, second_line, axis));
        }
    }
}

// A pair mirrored about one axis, carried by the pattern onto a pair mirrored about a parallel one.
void prune_translated_symmetries(linear_pattern_node& pattern) {
    // One symmetry is given up on the strength of another, so there must be at least two.
    if (current_counts().symmetries < 2) return;
    const cluster_index index(pattern);
    if (index.entries().size() < 4) return;
    for (structure_node* pair : pairs_of(pattern)) {
        g_node &a = pair->first(), &b = pair->second();
        // The steps from `a` to `b` are the measure that the mirrored points, and the axes if they
        // differ, are compared with below.
        const std::optional<int> along = index.steps_between(a, b);
        if (!is_a(a, kinds::point | kinds::line) || !is_a(b, kinds::point | kinds::line) || !along) continue;
        link_list of_a = mirror_links(a);
        of_a.reverse();
        for (link first : of_a) {
            g_node* a_image = image_across(first);
            structure_node& first_parts = *first.constraint->structure();
            // If `a` is mirrored straight onto `b`, there is one symmetry between them and not two
            // to compare.
            if (!a_image || identical(a_image, b) || !index.contains(a_image) ||
                !first_parts.relates_directions())
                continue;
            g_node* first_axis = axis_of(first);
            for (link second : mirror_links(b)) {
                g_node* b_image = image_across(second);
                structure_node& second_parts = *second.constraint->structure();
                g_node* second_axis = axis_of(second);
                // The image of `b` must be a fourth geometry, apart from `a` and its image, and
                // the two axes must at least be parallel.
                if (!b_image || identical_to_any(b_image, a, a_image) || !second_parts.relates_directions() ||
                    !parallel(second_axis, first_axis))
                    continue;
                const std::optional<int> across = index.steps_between(a_image, b_image);
                if (!across) continue;
                if (!identical(second_axis, first_axis)) {
                    const std::optional<int> axes_apart = index.steps_between(first_axis, second_axis);
                    if (!axes_apart) {
                        // The axes are parallel but the pattern gives no steps between them, so
                        // nothing ties their spacing to that of the points. Only the direction of
                        // the second symmetry is given up.
                        second_parts.release_direction();
                        continue;
                    }
                    // The second axis must be the first one carried by the same steps. With `a` to
                    // `b` at 2 steps and the axes 1 apart, the second symmetry says something of
                    // its own and stays.
                    if (*axes_apart != *along) continue;
                }
                // Say `a` to `b`, axis to axis and image to image are all 2 steps: the pattern
                // then carries the first symmetry onto the second, which can go.
                if (*along == *across) second_parts.retire(node_status::pruned);
            }
        }
    }
}

// A point mirrored onto its image under another translation, about an axis across this one's direction.
void release_cross_pattern_symmetries(linear_pattern_node& pattern) {
    g_node* reference = pattern.reference();
    if (current_counts().symmetries == 0 || !reference) return;
    for (structure_node* pair : pairs_of(pattern)) {
        g_node &a = pair->first(), &b = pair->second();
        if (!a.is_point() || !b.is_point()) continue;
        for (link member : member_links(a)) {
            auto* other = node_cast<linear_pattern_node>(pattern_of(member));
            g_node* a_image = image_across(member);
            if (member.to == pair || !other || other == &pattern || !a_image) continue;
            // This does not depend on the mirror, so it is found once for all the symmetries of
            // `a_image`.
            const std::optional<pattern_path> back = find_link_through(*a_image, a, *other);
            const int back_steps = back ? back->steps : 0;
            for (link mirror : mirror_links(a_image)) {
                structure_node& parts = *mirror.constraint->structure();
                g_node* mirrored = image_across(mirror);
                if (!parts.relates_directions() || !perpendicular(reference, axis_of(mirror)) || !mirrored)
                    continue;
                const std::optional<pattern_path> to_b = find_link_through(*mirrored, b, *other);
                // The path from `a_image` to `a` and that from `mirrored` to `b` have equal steps
                // of the other pattern, so the four points make a parallelogram. The segment from
                // `a_image` to `mirrored` then runs like that from `a` to `b`, already across the
                // axis. The position is kept, because the axis must still halve the segment.
                if (to_b && to_b->steps == back_steps) parts.release_direction();
            }
        }
    }
}

// A point mirrored onto one of its own images, about an axis across the pattern: the pattern already
// makes their segment run along its direction.
void release_perpendicular_axis_symmetries(linear_pattern_node& pattern) {
    if (current_counts().symmetries == 0) return;
    const cluster_index index(pattern);
    for (const cluster_index::entry& entry : index.entries()) {
        if (!entry.node->is_point()) continue;
        for (link mirror : mirror_links(entry.node)) {
            g_node* image = image_across(mirror);
            // The index must give steps between the two points, for only then does the pattern fix
            // the direction of their segment. Where the axis crosses it is still for the symmetry
            // to say, so the position is not released.
            if (mirror.constraint->relates_directions() && is_a(image, kinds::point) &&
                perpendicular(axis_of(mirror), pattern) && index.steps_between(entry.node, image))
                mirror.constraint->structure()->release_direction();
        }
    }
}

} // namespace

void step_symmetric_circular_patterns(partition& part) {
    if (part.counts.patterned < 2) return;
    const std::vector<circular_pattern_node*> patterns = patterns_of<circular_pattern_node>(part);
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        g_node* reference = patterns[i]->reference();
        if (!reference) continue;
        // Two circular patterns can mirror each other only if their centres do. The images of this
        // centre are therefore looked up first, and only patterns centred on one of them are
        // compared.
        link_list mirrors = mirror_links(reference);
        mirrors.reverse();
        for (link mirror : mirrors) {
            g_node* image = image_across(mirror);
            g_node* axis = axis_of(mirror);
            // Starting after `i` takes each two patterns once and never compares a pattern with
            // itself.
            for (std::size_t j = i + 1; j < patterns.size(); ++j)
                if (image && axis && identical(patterns[j]->reference(), image))
                    prune_mirrored_pattern_pairs(*patterns[i], *patterns[j], *axis);
        }
    }
}

void step_linear_pattern_symmetries(partition& part) {
    if (part.counts.patterned == 0 || part.unknown_list.empty()) return;
    const std::vector<linear_pattern_node*> last_first = patterns_of<linear_pattern_node>(part);
    // For each pattern the step that retires whole symmetries runs before the two that only
    // release directions.
    for (auto pattern = last_first.rbegin(); pattern != last_first.rend(); ++pattern) {
        prune_translated_symmetries(**pattern);
        release_cross_pattern_symmetries(**pattern);
        release_perpendicular_axis_symmetries(**pattern);
    }
}

} // namespace rkn
