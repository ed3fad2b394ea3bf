/*
 * Takes out constraints, and parts of symmetries, that the symmetries of a partition already
 * imply, through two entry points that return at once when it counts no symmetries. One looks for
 * the mirror images of ordinary constraints, in an order that lets the constraints best worth
 * keeping act first, and then for symmetries that are images of other symmetries. The other runs
 * the direction and position rules in a fixed order. All steps edit the same graph, so each works
 * on what the earlier ones left, and a constraint taken from a copied list must still be attached
 * before its images are sought.
 */
#include "cascade/symmetry/pruning/passes.h"

#include "cascade/symmetry/image_walks.h"
#include "cascade/symmetry/implying/rules.h"
#include "cascade/symmetry/symmetry_steps.h"
#include "graph/constraints/sides.h"
#include "graph/walks/marking_walks.h"
#include "partition/partition.h"

#include <algorithm>

namespace rkn {
namespace {

bool is_contact(const d_node& constraint) {
    // A coincidence that has a bundle is no contact, so neither caller picks it on that ground.
    return constraint.is(d_type::tangent) || (constraint.is(d_type::coincident) && !constraint.bundle);
}

// The constraint stays, and its images go.
void prune_images_of(d_node& constraint) {
    const help_layout layout = layout_of(constraint);
    // With the two-on-circles layout, or a general one with a single help position, a
    // configuration other than none stops the pruning. A detached constraint is turned away as
    // well, since an earlier walk may have removed it while it waited in a list.
    const bool side_may_be_open =
        layout == help_layout::two_on_circles ||
        (layout == help_layout::general && constraint.data()->help_position_count() == 1);
    if (!constraint.is_attached() || (side_may_be_open && constraint.help_configuration != help_layout::none))
        return;
    node_set handled;
    handled.set(constraint);
    rule_context pruning;
    mirrored_relation_walk(constraint, handled, pruning);
}

// While it lives, a node's scratch number says how far it is from the nearest dimension or, without any, from
// the nearest dragged node. It is zero when nothing leads there.
class node_levels {
public:
    node_levels(const std::vector<d_node*>& constraints, node_list& nodes) : nodes_(nodes) {
        clear();
        // Moved nodes count only when no constraint gave a seed. The flag does not change in the
        // second loop, so every moved node starts at 1 and not just the first.
        bool seeded = false;
        for (d_node* constraint : constraints)
            if (constraint->is_attached() &&
                (constraint->is_dimension() || constraint->help_configuration == help_layout::one_on_circle))
                propagate_level(constraint->first(), 1), seeded = true;
        for (g_node& node : nodes)
            if (!seeded && (node.is_moved() || node.flags.moved)) propagate_level(node, 1);
    }
    ~node_levels() { clear(); }

    int of(const d_node& constraint) const {
        const int first = constraint.first().number, second = constraint.second().number;
        // A zero for the second node falls back to the first: 3 and 0 give 3, while 3 and 2 give
        // 2.
        return second == 0 ? first : std::min(first, second);
    }

private:
    void clear() {
        for (g_node& node : nodes_.deep()) node.number = 0;
    }

    node_list& nodes_;
};

struct queued_constraint {
    d_node* constraint;
    int level;
};

// The constraints that are kept are those at fixed parameters, then those with a side to choose, then those
// on the side of the drawing that has the dimensions, then the host's. Each test is read only where those
// before it tie.
bool comes_after(const queued_constraint& first, const queued_constraint& second) {
    const d_node &a = *first.constraint, &b = *second.constraint;
    if (a.has_p_node_edge != b.has_p_node_edge) return b.has_p_node_edge;
    const auto chooses_side = [](const d_node& c) {
        return c.help_configuration == help_layout::one_on_circle ||
               c.help_configuration == help_layout::two_on_circles;
    };
    if (const bool side_a = chooses_side(a), side_b = chooses_side(b); side_a != side_b) return side_b;
    // Zero means that nothing leads there, not that the seed is near, so it is singled out before
    // the levels are compared. Levels 0, 3 and 1 are taken as 1, 3, 0.
    if ((first.level == 0) != (second.level == 0)) return first.level == 0;
    if (first.level != second.level) return first.level > second.level;
    const constraint_ring& given = current_partition().constraint_list;
    if (const bool given_a = a.is_in(given), given_b = b.is_in(given); given_a != given_b) return given_b;
    g_node &start_a = a.first(), &start_b = b.first();
    return (identical(start_a, start_b) ? a.second().order_against(b.second())
                                        : start_a.order_against(start_b)) == 1;
}

void mirror_constraints_by_level(partition& part, const std::vector<d_node*>& implied) {
    const constraint_snapshot given = constraints_of(part.constraint_list);
    std::vector<d_node*> all(given.begin(), given.end());
    all.insert(all.end(), implied.begin(), implied.end());
    // Levels are copied into the queue entries, so the order does not shift while pruning changes
    // the graph. Entries that an earlier walk detached stay queued and are turned away by
    // prune_images_of.
    const node_levels levels(all, part.unknown_list);
    ordered_queue<queued_constraint> queue(comes_after);
    for (d_node* constraint : all)
        if (constraint->is_attached() &&
            (is_contact(*constraint) ||
             (is_span(constraint) && constraint->first().is_point() && constraint->second().is_point())))
            queue.push({constraint, levels.of(*constraint)});
    while (!queue.empty()) prune_images_of(*queue.pop().constraint);
}

void prune_image_symmetries(const symmetry& pair, constraint_ring& symmetries, sole_axis& axes) {
    node_set used;
    used.set(pair.parts);
    rule_context pruning;
    mirrored_triple_walk(pair, used, pruning, axes.of(symmetries, pruning));
}

} // namespace

void mirrored_constraint_pass(partition& part, constraint_ring& ordering_ring) {
    if (part.counts.symmetries == 0) return;
    const constraint_snapshot newest_first = constraints_of(part.internal_constraint_list);
    // Reversing the snapshot lets older symmetries act before younger ones. Rules detach edges as
    // they go, hence the attachment test at each use of this list.
    std::vector<d_node*> oldest_first(newest_first.begin(), newest_first.end());
    std::reverse(oldest_first.begin(), oldest_first.end());
    const auto each_symmetry = [&](void (*rule)(const symmetry&)) {
        for (d_node* edge : oldest_first)
            if (edge->is(d_type::symmetry_axis) && edge->is_attached()) rule(symmetry(edge));
    };
    each_symmetry(prune_mirrored_spline_contacts);
    each_symmetry(prune_second_mirror_pair);
    // Constraints of the ordering ring act before the queue is built, whatever their level.
    for (d_node* constraint : constraints_of(ordering_ring))
        if (is_contact(*constraint) || constraint->is(d_type::equal_distance)) prune_images_of(*constraint);
    mirror_constraints_by_level(part, oldest_first);
    prune_mirrored_pattern_edges(oldest_first);
    // One object serves every symmetry of the loop below. That loop is written out because
    // each_symmetry passes its rule nothing but the symmetry.
    sole_axis axes;
    for (d_node* edge : oldest_first)
        if (edge->is(d_type::symmetry_axis) && edge->is_attached())
            prune_image_symmetries(symmetry(edge), part.internal_constraint_list, axes);
    duplicated_position_parts_pass(part.internal_constraint_list, member_shapes::points_and_circles);
}

void axis_edge_pass(partition& part) {
    if (part.counts.symmetries == 0) return;
    constraint_ring& implied = part.internal_constraint_list;
    rule_context pruning;
    // Direction parts go first, because position_only_line_rule at the end accepts only line pairs
    // that have a position part and no direction part.
    parallel_members_pass(implied);
    mutual_symmetries_passes(implied);
    // mirrored_constraint_pass releases points and circles, and this call the remaining shapes
    // apart from lines.
    duplicated_position_parts_pass(implied, member_shapes::curves);
    symmetric_parallel_pass(implied, pruning);
    perpendicular_members_pass(implied);
    concurrent_axes_passes(implied);
    curve_tangent_mirror_pass(part.unknown_list);
    for_each_symmetry(implied, symmetries::active, position_only_line_rule);
}

} // namespace rkn
