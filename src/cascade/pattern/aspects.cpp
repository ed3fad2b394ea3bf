// A patterned constraint says where the image lies and how it is turned. Either may follow from the rest of
// the sketch, and is then given up so that it is not solved twice.
#include "cascade/pattern/pattern_view.h"

#include "cascade/symmetry/symmetry_view.h"
#include "graph/node_predicates.h"
#include "graph/walks/relation_regions.h"

#include <cstdlib>

namespace rkn {

namespace {

bool relates_direction(const structure_node& pair) {
    return pair.all_edges_attached() && pair.relates_directions() && shape_has_direction(pair.first(), true);
}

// The member edges of everything that has the node's direction, or its location.
link_list members_of_class(g_node& node, relation_class shared) {
    edge_stack edges;
    collect_region_boundary(node, shared, d_type::pattern_member, edges);
    return newest_first(edges).where([&](link member) {
        return image_across(member) &&
               (shared == relation_class::direction ? member.constraint->relates_directions()
                                                    : member.constraint->relates_positions());
    });
}

void release_all_but_best(const link_list& rivals, bool (structure_node::*release)()) {
    link best = rivals.first();
    for (link rival : rivals)
        if (symmetry_priority(rival) > symmetry_priority(best)) best = rival;
    for (link rival : rivals)
        if (rival.to != best.to) (rival.constraint->structure()->*release)();
}

void release_repeated_directions(structure_node& pair) {
    const link_list rivals =
        members_of_class(pair.first(), relation_class::direction).where([&](link member) {
            return pattern_of(member) == &pair.reference() && aligned(image_across(member), pair.second());
        });
    if (!aligned(pair.first(), pair.second()))
        return release_all_but_best(rivals, &structure_node::release_direction);
    const bool spared = perpendicular(pair.first(), pair.second());
    for (link rival : rivals)
        if (!spared || rival.to != &pair) rival.constraint->structure()->release_direction();
}

// Around a cycle of turned and parallel lines, the last direction follows from the others. A pair that is
// square says only that its steps turn a quarter or three quarters, so while the step is not known it is
// the pair's direction that sets it, and the pair keeps it.
void release_direction_cycles(pattern_node& pattern) {
    cycle_finder directions;
    for (structure_node* pair : pairs_of(pattern)) {
        const g_node &a = pair->first(), &b = pair->second();
        if (relates_direction(*pair) && !a.is(node_status::not_resolvable) &&
            !b.is(node_status::not_resolvable) &&
            !directions.join(a, std::abs(a.direction_id()), b, std::abs(b.direction_id())) &&
            (pattern.step_known() || !perpendicular(pair->first(), pair->second())))
            pair->release_direction();
    }
}

void release_repeated_positions(structure_node& pair) {
    pattern_node& pattern = pattern_of(pair);
    const link_list rivals = members_of_class(pair.first(), relation_class::location).where([&](link member) {
        return (pattern_of(member) == &pattern || identical(pattern_of(member), pattern)) &&
               concentric(image_across(member), pair.second()) &&
               pattern.same_step_position(steps_across(member), steps_of(pair));
    });
    release_all_but_best(rivals, &structure_node::release_position);
}

} // namespace

void step_pattern_structure_parts(partition& part) {
    for (structure_node* pair : all_pairs(part)) {
        const pattern_node& pattern = pattern_of(*pair);
        if (!is_circular(pattern) && shape_has_direction(pair->first(), true))
            pair->release_direction();
        else if (is_circular(pattern) && pair->first().is_ellipse() &&
                 concentric(pair->first(), pattern.reference()))
            pair->release_position();
    }
    for (pattern_node* pattern : patterns_of<circular_pattern_node>(part)) {
        for (structure_node* pair : pairs_of(*pattern))
            if (relates_direction(*pair)) release_repeated_directions(*pair);
        release_direction_cycles(*pattern);
    }
    for (structure_node* pair : all_pairs(part))
        if (pair->all_edges_attached() && pair->relates_positions() && shape_has_centre(pair->first()))
            release_repeated_positions(*pair);
}

} // namespace rkn
