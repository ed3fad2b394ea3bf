// Geometry that a pattern leaves in place, or brings back onto itself.
#include "cascade/pattern/pattern_view.h"

#include "cascade/match/geometry_sides.h"

#include <cstdlib>

namespace rkn {

namespace {

bool retire(structure_node& pair) { return pair.retire(node_status::redundant); }

// A line is its own image exactly when it runs along the translation.
bool settle_translated(structure_node& pair, g_node& direction, rule_context& rule) {
    g_node &line = pair.first(), &image = pair.second();
    if (!line.is_line()) return false;
    // The line is already its own image, so the pair can say only that the line runs along the
    // direction. That is implied unless it is known, and the result tells whether something new
    // was implied.
    if (identical(line, image)) {
        retire(pair);
        return !parallel(line, direction) && imply_if_free(rule, d_type::parallel, line, direction);
    }
    // The pair is retired only once the identity has been implied. If that is refused, the pair
    // stays in force.
    if (!parallel(line, direction) || !imply_if_free(rule, d_type::identical, line, image)) return false;
    return retire(pair), true;
}

// Something that comes back onto itself has made whole turns, or else lies at the centre.
void settle_returning(structure_node& pair, circular_pattern_node& pattern, rule_context& rule) {
    g_node &member = pair.first(), &centre = *pattern.reference();
    const auto at_centre = [&](g_node& node) {
        return distance(position_of(node), position_of(centre)) <= res_linear();
    };
    const int steps = std::abs(steps_of(pair));
    // The centre comes first, because a member that sits there returns after any number of steps
    // and must not be used to set the step divisor.
    if (at_centre(member) && at_centre(pair.second()) && may_be_joined(member, centre)) {
        imply_same_centre(rule, member, centre);
        retire(pair);
    } else if (pattern.step_divisor() == 0) {
        // With no divisor yet, the first pair that returns supplies one: a member that comes back
        // after 6 steps, or after -6, gives 6.
        pattern.merge_step_divisor(steps);
        retire(pair);
    } else if (!pattern.same_step_position(steps, 0)) {
        // With a divisor of 6, a return after 4 steps is no whole turn, so the member has to lie
        // at the centre. When the steps do make whole turns, neither branch is taken and the pair
        // is left as it is.
        pair.retire();
        imply_same_centre(rule, member, centre);
    }
}

bool settle_rotated(structure_node& pair, circular_pattern_node& pattern, rule_context& rule) {
    g_node &member = pair.first(), &image = pair.second(), &centre = *pattern.reference();
    const bool at_centre = concentric(member, centre) || concentric(image, centre);
    if (member.is_ellipse()) {
        // An ellipse at the centre still turns its axes, so unlike a circle it is not identified
        // with its image, and its pair is not retired. Only the centres are tied.
        if (concentric(member, image)) return imply_same_centre(rule, member, centre);
        return at_centre && imply_same_centre(rule, member, image);
    }
    if (!is_a(member, round_kinds)) return false;
    if (at_centre) {
        const bool joined =
            !identical(member, image) && imply_if_free(rule, d_type::identical, member, image);
        // The pair goes even when the two were identical before, but only a new identity counts as
        // a change.
        return retire(pair), joined;
    }
    if (concentric(member, image)) settle_returning(pair, pattern, rule);
    return false;
}

} // namespace

bool step_pattern_fixed_members(partition& part) {
    rule_context rule(part.internal_constraint_list);
    bool changed = false;
    for (structure_node* pair : all_pairs(part)) {
        pattern_node& pattern = pattern_of(*pair);
        // Both helpers dereference the reference, as the direction of a translation or the centre
        // of a rotation, so pairs without one are passed over here.
        if (!pair->all_edges_attached() || !pattern.reference()) continue;
        auto* circular = node_cast<circular_pattern_node>(pattern);
        changed |= circular ? settle_rotated(*pair, *circular, rule)
                            : settle_translated(*pair, *pattern.reference(), rule);
    }
    return changed;
}

void prune_pattern_member_edges(g_node& pattern, constraint_ring& implied) {
    rule_context rule(implied);
    const std::vector<structure_node*> pairs = pairs_of(pattern);
    for (structure_node* pair : pairs)
        if (!identical(pair->first(), pair->second()))
            rule.imply(d_type::identical, pair->first(), pair->second());
    // All the identities are implied before the first pair is retired, so that no pair is dropped
    // while others still wait to be read.
    for (structure_node* pair : pairs) pair->retire();
    // Every image is now its own source, so the step is none.
    auto& collapsed = *node_cast<pattern_node>(pattern);
    collapsed.step_given = true;
    collapsed.compute_pattern_step();
}

bool pattern_reference_identity(d_node& member_edge, constraint_ring& implied) {
    structure_node& pair = *member_edge.structure();
    g_node &member = pair.first(), &image = pair.second();
    // One unmoved end is enough: if the pattern leaves the image in place, stepping back from it
    // gives the same geometry as the member.
    if (!invariant_under_pattern(member, pair.reference()) &&
        !invariant_under_pattern(image, pair.reference()))
        return false;
    rule_context rule(implied);
    // This is read before the identity is implied, since afterwards the two could count as
    // identical and the caller would hear of no change.
    const bool distinct = !identical(member, image);
    if (distinct) imply_if_free(rule, d_type::identical, member, image);
    retire(pair);
    return distinct;
}

} // namespace rkn
