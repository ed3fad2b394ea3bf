// Turns sets on trial until their parallels, perpendiculars and symmetry axes hold. Whichever of those then
// holds by itself is redundant.
#include "automation/drag/moves.h"
#include "cascade/construction/construction_steps.h"
#include "cascade/match/geometry_sides.h"
#include "cascade/symmetry/symmetry_view.h"
#include "curves/pairs/match.h"
#include "foundation/deep_call.h"
#include "geometry/basic_geometry.h"
#include "graph/node_predicates.h"
#include "host/context.h"
#include "kinds/sets/set_node.h"
#include "partition/partition.h"

#include <algorithm>

namespace rkn {
namespace {

// Fixed geometry leaves it no freedom to turn, as do fixed members that leave a set no turn.
bool is_anchored(g_node& node) {
    if (is_anchor(node)) return true;
    const auto* set = node.is(geometry_kind::set) ? node_cast<set_g_node>(node) : nullptr;
    const std::optional<motion_left> left = set ? set->held_motion() : std::nullopt;
    return left && !left->turns;
}

bool has_fixed_direction(g_node& set) {
    return std::ranges::any_of(members_of_set(set), [](g_node* member) {
        return is_anchor(member) && !member->is_moved() && is_oriented(member->kind());
    });
}

// Where the turns start: anchored geometry that the drag leaves alone, and a set with a fixed member that the
// drag leaves alone, which keeps the set's direction, dragged or not.
bool keeps_its_direction(g_node& node) {
    return (!node.is_moved() && is_anchored(node)) || (node.is_set() && has_fixed_direction(node));
}

class set_orientation {
public:
    bool run(node_list& nodes) {
        for (g_node& node : nodes.deep())
            if (d_node* held = node.is_moved() ? helper_line_parallel_constraint(node) : nullptr)
                done_.set(*held);
        for (g_node* node : nodes_of(nodes))
            if (!done_.is_set(*node) && keeps_its_direction(*node)) walk_from(*node, true);
        for (g_node* node : nodes_of(nodes))
            if (!done_.is_set(*node))
                walk_from(*node, is_anchored(*node) || is_anchored(node->containing_set_or_self()));
        for (g_node& node : nodes.deep())
            if ((done_.is_set(node) || done_.is_set(node.containing_set_or_self())) && !is_anchor(node))
                node.refresh_mode_transform(false);
        return pruning_.changed();
    }

private:
    // A walk from free geometry turns what it reaches to whatever direction its start had, so its first tie
    // to anchored geometry is what holds them all, and never follows from the others. From then on the walk
    // counts as anchored, as one that starts from anchored geometry does, and so does all it has turned.
    void walk_from(g_node& start, bool anchored) {
        walked_.clear_all();
        anchored_ = anchored;
        orient_from(start).run();
        if (anchored_)
            for (ring_member* visited : walked_.visited()) held_.set(*visited);
    }

    // Answers whether the node was new to every walk.
    bool visit(g_node& node) {
        if (!done_.set(node)) return false;
        walked_.set(node);
        return true;
    }

    bool may_turn(g_node& node) const { return !done_.is_set(node) && !is_anchored(node); }

    // Whether a tie that can turn nothing may follow from the others: one that closes a cycle of this walk's
    // ties may, and so may one between anchored geometry and the walk once anchored. Any other is what holds
    // the walk, or the geometry at its far end, in its direction: it is kept, and passed over when a walk
    // comes to it from that end.
    bool may_follow(d_node& tie, g_node& far) {
        g_node& far_set = far.containing_set_or_self();
        const bool far_anchored =
            is_anchored(far) || is_anchored(far_set) || held_.is_set(far) || held_.is_set(far_set);
        if (!far_anchored && (walked_.is_set(far) || walked_.is_set(far_set))) return true;
        if (far_anchored && anchored_) return true;
        done_.set(tie);
        anchored_ = anchored_ || far_anchored;
        return false;
    }

    deep_call orient_from(g_node& node) {
        g_node* set = node.is_set() ? &node : node.is_frozen_geometry() ? nullptr : set_of(node);
        if (set && visit(*set)) {
            const std::vector<g_node*> members = members_of_set(set);
            for (g_node* member : members)
                if (shape_has_direction(*member) && !member->is_frozen_geometry())
                    co_await orient_from(*member);
        } else if (!node.is_parameter_like() && shape_has_direction(node)) {
            visit(node);
            const link_list edges = own_links(node);
            for (link edge : edges)
                if (g_node* turned = done_.is_set(*edge.constraint) ? nullptr : turn_by(edge))
                    co_await orient_from(*turned);
        }
    }

    // Answers what it has turned.
    g_node* turn_by(const link& edge) {
        if (edge.is(d_type::symmetry_axis))
            return edge.constraint->relates_directions() ? turn_onto_axis(edge) : nullptr;
        if (!edge.is(d_type::parallel) && !edge.is(d_type::perpendicular)) return nullptr;
        if (!may_turn(edge) || !may_turn(edge->containing_set_or_self())) {
            d_node& tie = *edge.constraint;
            if (!tie.retired && may_follow(tie, *edge.to) && !edge->is_frozen_geometry() &&
                tie.check_satisfied())
                pruning_.prune(edge);
            return nullptr;
        }
        transform turn;
        (edge.is(d_type::parallel) ? transform_match_direction_nearer : transform_match_direction_ccw)(
            edge->geometry(), edge.from->geometry(), turn);
        edge->containing_set_or_self().compose_transform(turn, false);
        done_.set(*edge.constraint);
        return edge.to;
    }

    // Two centres of one set are mirror images, so their bisector runs along the axis.
    g_node* turn_onto_axis(const link& edge) {
        const symmetry pair(edge);
        if (!shape_has_centre(pair.first) || !in_one_set(pair.first, pair.second)) return nullptr;
        g_node& set = *set_of(pair.first);
        if (done_.is_set(set)) {
            d_node& tie = *edge.constraint;
            if (!tie.retired && may_follow(tie, set) && !set.is_frozen_geometry() && tie.check_satisfied())
                pruning_.note(pair.parts.release_direction());
            return nullptr;
        }
        const vec2 a = position_of(pair.first), b = position_of(pair.second);
        transform turn;
        transform_match_direction_nearer(internal_line(0.5 * (a + b), perp(unit(a - b))),
                                         pair.axis.geometry(), turn);
        set.compose_transform(turn, false);
        done_.set(*edge.constraint);
        return &set;
    }

    node_set done_;
    // What the walk under way has visited, and what walks that were anchored have.
    node_set walked_;
    node_set held_;
    bool anchored_ = true;
    rule_context pruning_;
};

} // namespace

bool rigid_set_orientation_step(partition& part) {
    return current_options().solve_all_over_rigid && part.counts.rigid_sets + part.counts.scalable_sets > 0 &&
           !nodes_of(part.unknown_list, kinds::rigid_set | kinds::scalable_set).empty() &&
           set_orientation().run(part.unknown_list);
}

} // namespace rkn
