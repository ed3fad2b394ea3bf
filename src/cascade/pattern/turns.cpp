// After how many steps a circular pattern has made a whole turn, and what follows once that is known.
#include "cascade/pattern/pattern_view.h"

#include "cascade/match/cluster_index.h"
#include "graph/node_predicates.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <numeric>

namespace rkn {

namespace {

// Two images of one geometry by the same number of steps are one. Joining them may give either a second
// image.
void identify_equal_step_images(g_node& start, rule_context& rule) {
    // A worklist is needed because a join brings the member links of two nodes together, and among
    // them may be further images with equal steps. The node that keeps its edge goes back on the
    // list, and the walk ends when no join adds anything.
    for (std::vector<g_node*> waiting{&start}; !waiting.empty();) {
        const link_list members = member_links(waiting.back());
        waiting.pop_back();
        std::map<std::pair<const g_node*, int>, g_node*> images;
        for (link member : members) {
            if (!member.attached()) continue;
            pattern_node& pattern = pattern_across(member);
            g_node* image = image_across(member);
            g_node* first =
                images.try_emplace({&pattern, pattern.step_difference(steps_across(member), 0)}, image)
                    .first->second;
            // The pair is left alone when the image has just been entered in the map itself, when
            // the two are joined already, or when the implied identity was not added. The member
            // edge may go only after this test, because without the join it still says something
            // of its own.
            if (first == image || identical(first, image) ||
                !imply_if_free(rule, d_type::identical, first, image))
                continue;
            // With the images joined, this edge repeats the one that put `first` in the map.
            // `members` was listed before any join, hence the test for attachment at the head of
            // the loop.
            make_redundant(member);
            waiting.push_back(first);
        }
    }
}

// Calls `visit` with each orbit of geometry that has a direction of its own.
template <class Visit>
void for_each_directed_orbit(pattern_node& pattern, Visit visit) {
    visited_nodes done;
    for (structure_node* pair : pairs_of(pattern)) {
        if (done.contains(pair->first()) || !shape_has_direction(pair->first(), true)) continue;
        const std::vector<orbit_member> orbit = pattern_orbit(pair->first(), pattern);
        // Recording the whole orbit keeps a later pair of the same orbit from handing it to
        // `visit` again.
        for (const orbit_member& member : orbit) done.add(member.node);
        visit(orbit);
    }
}

// Each of the next three gives a multiple of the number of steps in a turn, or 0.

// An orbit that comes back to a place has made whole turns.
int turn_from_closed_orbits(pattern_node& pattern) {
    // Holds the step at which each node was first reached. A start is entered at 0 before its
    // walk, so a return to it is measured like a return to any other node.
    std::unordered_map<const g_node*, int> steps;
    int turn = 0;
    const auto onward = [&](const orbit_member& at) {
        std::vector<orbit_member> next;
        for (link edge : own_links(at.node)) {
            if (pattern_of(edge) == &pattern)
                next.push_back({image_across(edge), at.step + steps_across(edge)});
            else if (edge.is(d_type::concentric) || identical(edge, at.node))
                next.push_back({edge.to, at.step});
        }
        // Geometry centred on the pattern is carried onto itself by a single step. If it stayed in
        // the walk it would close a loop after one step and pull the divisor down to 1.
        std::erase_if(next, [&](const orbit_member& to) {
            return to.node == &pattern || concentric(to.node, pattern);
        });
        return next;
    };
    for (structure_node* pair : pairs_of(pattern))
        if (steps.try_emplace(&pair->first(), 0).second)
            depth_first(orbit_member{&pair->first(), 0}, onward, [&](const orbit_member& at) {
                // A new node differs by 0 and leaves the divisor as it was. A known one adds the
                // steps of its loop: returns after 24 and then 36 steps give gcd(0, 24) = 24 and
                // then gcd(24, 36) = 12.
                const auto [known, is_new] = steps.try_emplace(at.node, at.step);
                turn = std::gcd(turn, at.step - known->second);
                return is_new ? walk::descend : walk::skip;
            });
    return turn;
}

// Parallel images are half a turn apart, and perpendicular ones a quarter or three quarters.
int turn_from_directions(pattern_node& pattern) {
    int turn = 0;
    bool consistent = true;
    for_each_directed_orbit(pattern, [&](const std::vector<orbit_member>& orbit) {
        // The sign of the id is dropped, so one class can hold both parallel and perpendicular
        // members, and `parallel` tells them apart below. Members with id 0 are left out.
        std::map<int, std::vector<orbit_member>> by_class;
        for (const orbit_member& member : orbit)
            if (member.node->direction_id() != 0)
                by_class[std::abs(member.node->direction_id())].push_back(member);
        int half = 0, quarter = 0;
        for (const auto& [id, members] : by_class)
            for (auto a = members.begin(); a != members.end(); ++a)
                for (auto b = a + 1; b != members.end(); ++b) {
                    const int apart = std::abs(a->step - b->step);
                    const bool is_parallel = parallel(a->node, b->node);
                    // Once an earlier orbit has set the turn, later ones only test it. With a turn
                    // of 12, perpendicular images 3 apart pass (4 * 3 = 12), but parallel images 4
                    // apart fail (2 * 4 = 8).
                    if (turn > 0 && (is_parallel ? 2 : 4) * apart % turn != 0) consistent = false;
                    int& least = is_parallel ? half : quarter;
                    if (apart != 0 && (least == 0 || apart < least)) least = apart;
                }
        if (turn > 0) return;
        const auto [low, high] =
            std::minmax_element(orbit.begin(), orbit.end(),
                                [](const orbit_member& a, const orbit_member& b) { return a.step < b.step; });
        turn = 2 * half;
        // A distance of more than half the orbit's span is read as three quarters. In an orbit
        // over steps 0 to 10, perpendicular images 9 apart give a quarter of 3 and a turn of 12.
        // Had they been 10 apart, which 3 does not divide, only the parallel images would count.
        if (quarter > (high->step - low->step) / 2) quarter = quarter % 3 == 0 ? quarter / 3 : 0;
        if (quarter > 0) turn = 4 * quarter;
    });
    // One contradicting pair discards the turn altogether, so the next method can try.
    return consistent ? turn : 0;
}

// Images on perpendicular lines through the centre are a quarter of a turn apart.
int turn_from_spokes(pattern_node& pattern) {
    const link_list spokes = lines_through(pattern.reference());
    if (spokes.size() < 2) return 0;
    const cluster_index copies(pattern);
    for (const cluster_index::entry& entry : copies.entries()) {
        if (!entry.node->is_point()) continue;
        // The first point found on a perpendicular spoke decides. It may be three quarters away: 9
        // steps then give 36 where the turn is 12, still a multiple of it. No step count and a
        // count of 0 are both passed over.
        for (link spoke : spokes.perpendicular_to(line_through(entry.node, pattern.reference())))
            for (link point : points_on(spoke))
                if (const int steps = copies.steps_between(entry.node, point).value_or(0))
                    return 4 * std::abs(steps);
    }
    return 0;
}

bool infer_turns(partition& part) {
    bool found = false;
    for (const auto infer : {turn_from_closed_orbits, turn_from_directions, turn_from_spokes})
        for (circular_pattern_node* pattern : patterns_of<circular_pattern_node>(part)) {
            // A known divisor is not inferred again. The spokes are a last resort, tried only
            // while nothing has been found for any pattern in this call, so they settle one
            // pattern at most.
            if (pattern->step_divisor() != 0 || (found && infer == turn_from_spokes)) continue;
            if (const int turn = infer(*pattern)) pattern->merge_step_divisor(turn), found = true;
        }
    return found;
}

void relate_half_turns(const std::vector<orbit_member>& orbit, int turn, rule_context& rule) {
    std::multimap<int, g_node*> by_step;
    for (const orbit_member& member : orbit) by_step.emplace(member.step, member.node);
    const auto relate = [&](const orbit_member& member, int apart, d_type type) {
        // The lookup goes upwards only, so a pair is met from its lower member. Several members
        // may share a step, hence the range.
        for (auto [other, end] = by_step.equal_range(member.step + apart); other != end; ++other)
            if (!aligned(member.node, other->second)) imply_if_free(rule, type, member.node, other->second);
    };
    // A turn of 12 relates members 3, 6 and 9 steps apart. A turn of 6 relates only those 3 apart,
    // since a quarter would be one and a half steps. The caller passes even turns only.
    for (const orbit_member& member : orbit) {
        if (turn % 4 == 0) relate(member, turn / 4, d_type::perpendicular);
        relate(member, turn / 2, d_type::parallel);
        if (turn % 4 == 0) relate(member, 3 * turn / 4, d_type::perpendicular);
    }
}

} // namespace

bool step_circular_cycle_update(partition& part) {
    bool changed = false;
    // `|=` does not short-circuit, so the remaining patterns are settled even after one has
    // changed.
    for (circular_pattern_node* pattern : patterns_of<circular_pattern_node>(part))
        changed |= settle_pattern_groups(*pattern);
    return changed;
}

bool step_pattern_identities(partition& part) {
    if (part.counts.patterned == 0) return false;
    rule_context rule(part.internal_constraint_list);
    for_each_bundle(part.unknown_list, basic_kinds,
                    [&](g_node& node) { identify_equal_step_images(node, rule); });
    rule.note(infer_turns(part));
    // This needs the divisors inferred just above. With a turn of 12, a pair 12 steps apart stands
    // at the position of step 0, so its two ends are one geometry.
    for (circular_pattern_node* pattern : patterns_of<circular_pattern_node>(part))
        for (structure_node* pair : pairs_of(*pattern))
            if (pattern->step_divisor() > 0 && pattern->same_step_position(steps_of(*pair), 0) &&
                is_a(pair->first(), basic_kinds) && !identical(pair->first(), pair->second()))
                imply_if_free(rule, d_type::identical, pair->first(), pair->second());
    return rule.changed();
}

bool step_circular_half_turns(partition& part) {
    rule_context rule(part.internal_constraint_list);
    // An odd turn has no image exactly half a turn away, and 0 means that the turn is not known
    // yet.
    for (circular_pattern_node* pattern : patterns_of<circular_pattern_node>(part))
        if (const int turn = pattern->step_divisor(); turn != 0 && turn % 2 == 0)
            for_each_directed_orbit(*pattern,
                                    [&](const auto& orbit) { relate_half_turns(orbit, turn, rule); });
    return rule.changed();
}

} // namespace rkn
