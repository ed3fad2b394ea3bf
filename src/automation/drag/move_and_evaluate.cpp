#include "automation/drag/move_and_evaluate.h"

#include <algorithm>
#include <optional>

#include "automation/drag/changes.h"
#include "automation/drag/moves.h"
#include "curves/measure/dependence.h"
#include "foundation/traversal_mark.h"
#include "geometry/geometry_copy.h"
#include "geometry/relations/identity_tests.h"
#include "geometry/relations/kinds.h"
#include "graph/g_node_update.h"
#include "graph/geometry_factory.h"
#include "graph/records/component_transforms.h"
#include "host/context.h"
#include "kinds/offsets/offset_tree.h"
#include "kinds/patterns/pattern_node.h"
#include "kinds/sets/set_node.h"
#include "kinds/splines/spline_node.h"
#include "kinds/splines/spline_queries.h"
#include "partition/chirality.h"
#include "partition/node_passes.h"
#include "partition/resolution_loop.h"
#include "partition/satisfaction.h"
#include "partition/solve_passes.h"
#include "partition/status.h"

namespace rkn {

namespace {

// Puts the changes of size into the offsets of `motion`, and says whether there is any.
bool take_size_changes(const g_node& node, const move_request& request, std::size_t i, transform& motion) {
    const internal_geometry& geometry = node.geometry();
    const auto given = [i](std::span<const double> values) {
        return !values.empty() && values[i] > res_linear();
    };
    if (node.is_circle()) {
        if (request.first_values.empty() || !is_beyond_resolution(geometry, request.first_values[i]))
            return false;
        motion.offset0 = request.first_values[i] - geometry.circle_radius();
        return true;
    }
    if (!node.is_ellipse()) return false;
    if (given(request.first_values))
        motion.offset0 = request.first_values[i] - geometry.ellipse_major_radius();
    if (given(request.second_values))
        motion.offset1 = request.second_values[i] - geometry.ellipse_minor_radius();
    return given(request.first_values) || given(request.second_values);
}

// The sets that hold copies of the node: those that placing it takes along, its proxies, theirs, and so on.
std::vector<set_g_node*> sets_holding_copies_of(const g_node& node) {
    std::vector<set_g_node*> sets;
    for_each_set_holding_a_copy_of(node, [&](g_node& holder) {
        if (auto* set = node_cast<set_g_node>(holder)) sets.push_back(set);
    });
    return sets;
}

// The set that moves a listed node: the host's set of the node, or the one that a split, merging the node's
// copy there back into it, has handed the node the copy's place in (the node is a member of that set for the
// rest of the solve, and moves as its set moves); else the node itself when it is a set. A set that the
// engine makes for a spline's defining points is not one of them, though it makes the node's `home_set`.
set_g_node* set_of(const g_node& node) {
    if (node.dependants.set) return node_cast<set_g_node>(node.dependants.set);
    g_node* set = node.parent_set();
    if (set && !set->is_internal()) return node_cast<set_g_node>(set);
    return node_cast<set_g_node>(node);
}

// A point in no set, free or frozen, that a set holds a copy of: a set keeps a copy of each control point of
// its splines. Placed alone, the point would take the copy along, and the copy would leave the rest of its
// set behind: the point moves only as the sets that hold it move.
bool carried_as_a_copy(const g_node& node) {
    return node.is_point() && !node.home_set() && !node.is_fixed_geometry() &&
           any_set_holding_a_copy_of(node,
                                     [](const g_node& set) { return node_cast<set_g_node>(set) != nullptr; });
}

// Puts the listed nodes, and what belongs with them, where the host asks, or else back.
class listed_placement {
public:
    listed_placement(partition& part, bool forwards) : part_(part), forwards_(forwards) {
        if (part.counts.patterned > 0)
            for (g_node& node : part.unknown_list)
                if (auto* pattern = node_cast<circular_pattern_node>(node); pattern && !node.flags.moved)
                    patterns_.push_back(pattern);
        // The listed nodes move together: every set that one of them places goes back to where the move
        // found it before any is placed, so that placing one set cannot take back what another carried.
        for (const listed_node& entry : part.listed)
            for (set_g_node* set : placed_sets(entry)) return_to_start(*set);
        for (const listed_node& entry : part.listed) {
            g_node& node = *entry.node;
            if (entry.kind != move_kind::regenerate)
                place_with_followers(entry);
            else if (!node.is_spline_node() && !node.flags.regenerates_once)
                node.regenerate(false, !forwards);
        }
        place_points_after_the_sets_holding_them();
        for (ring_member* member : driven_.visited()) {
            auto& curve = static_cast<g_node&>(*member);
            const auto* spline = node_cast<spline_g_node>(curve);
            if (!spline || node_is_unanchored(*spline)) curve.regenerate(false, false);
        }
    }

private:
    void place(g_node& node, const transform& motion) const {
        forwards_ ? set_position_recursive(node, motion) : node.refresh_mode_transform(false);
    }

    // A set's members are not its sub-nodes: a listed set moves them as a listed member would. A set moves
    // by a similarity, which has no sizes of its own: a new radius asked of one member would resize every
    // member by it, so the set takes the member's motion without it. A control point of a fixed spline
    // outside any set stays where it is, as in a drag: the spline holds it, and moved alone it would pull
    // the spline's other points after it through what ties them to it. Any other free point in no set that
    // sets hold copies of, as a set holds the control points of its splines, moves with those sets, as a
    // member moves with its own.
    void place_with_followers(const listed_node& entry) {
        g_node& node = *entry.node;
        const transform& motion = entry.motion;
        transform rigid = motion;
        rigid.offset0 = rigid.offset1 = 0;
        set_g_node* set = set_of(node);
        if (set) {
            if (!placed_by_a_later_entry(entry, *set)) place_set(*set, node, rigid);
        } else if (is_control_point_of_a_fixed_spline(node.original_node())) {
            node.refresh_mode_transform(false);
        } else if (carried(node)) {
            for (set_g_node* holder : placed_sets(entry))
                if (!placed_by_a_later_entry(entry, *holder)) place_set(*holder, node, rigid);
        } else {
            place(node, motion);
        }
        for (half_edge& edge : node.all_edges())
            if (edge.constraint().is_dependence()) driven_.set(*dependence_first_end(edge.constraint()));
        if (auto* spline = node_cast<spline_g_node>(node); spline && !set) place_spline(*spline, motion);
        if (node.is_line())
            for (half_edge& edge : node.attached_edges())
                if (edge.constraint().is(d_type::parallel) && edge.far_node().is_parallel_proxy())
                    place(edge.far_node(), motion);

        for (pattern_node* pattern : patterns_)
            if (pattern->reference() == &node) place(*pattern, rigid);
    }

    // A member moves only as its set moves. The set takes of the motion what its fixed members leave it, and
    // so do the members that stand outside it while it is split; a motion that would carry a fixed member off
    // leaves the whole body where it was. A frozen member is frozen against its set only, and goes with it. A
    // fixed member that the host moves takes its set with it, unless another fixed member holds the set: one
    // that the host moves by the same motion goes along instead, and so does a copy of it.
    // Says whether the set took a motion, and left its start.
    bool place_set(set_g_node& set, const g_node& listed, const transform& motion) {
        std::erase(took_motion_, &set);
        if (!forwards_ || set.is_held_geometry()) return false;
        if (listed.is_fixed_geometry()) {
            if (held_in_place_without(set, listed, motion)) return false;
            carry_whole(set, motion);
            return took(set);
        }
        // A fixed member that the host moves by the same motion carries the set, whichever of them the host
        // listed last.
        if (const g_node* carrier = fixed_member_moving_along(set, motion))
            return place_set(set, *carrier, motion);
        set.compose_transform(motion, false);
        const transform followed = set.geometry().mode_record();
        if (!body_follows(set, followed)) {
            return_to_start(set);
            return false;
        }
        // A member outside the set goes with it, marked as carried, but the copies of it that other sets hold
        // stay with those.
        for (g_node* member : set.dependants.attached)
            if (stands_outside(set, *member) && !member->is_fixed_geometry() &&
                !is_dependent_curve(*member)) {
                place_outside_other_sets(*member, set, followed);
                member->flags.moved = true;
            }
        return took(set);
    }

    // Whether something other than the fixed `listed` holds the set where it is against `motion`: a fixed
    // member that the host does not move so, or a copy that holds its set as one.
    bool held_in_place_without(const set_g_node& set, const g_node& listed, const transform& motion) {
        const auto holds = [&](const g_node* member) { return holds_in_place(*member, listed, motion); };
        const auto copy_holds = [&](const g_node& member) {
            return copy_holds_in_place(member, set, listed, motion);
        };
        return std::ranges::any_of(set.dependants.attached, holds) ||
               std::ranges::any_of(set.members, copy_holds);
    }

    bool holds_in_place(const g_node& member, const g_node& listed, const transform& motion) const {
        return &member != &listed && member.is_fixed_geometry() && !moves_along(member, motion);
    }

    // A copy holds the set as a fixed member does where it stands for a fixed control point of a member
    // spline, which the set holds with the spline, for a control point that the set of its spline keeps in
    // place, or for a control point of a fixed spline, which stays with the spline, whether it lies in the
    // set or a copy stands in for it; unless the host moves the point as the set is to move. The fixed
    // members of the spline's set that the host moves so, and the copies of them, keep that set nowhere.
    bool copy_holds_in_place(const g_node& member, const set_g_node& set, const g_node& listed,
                             const transform& motion) {
        const g_node& point = member.original_node();
        const auto along = [&](const g_node& holder) { return moves_along(holder.original_node(), motion); };
        return &point != &listed && !moves_along(point, motion) &&
               (holds_its_set(member) || held_by_a_set_of_its_spline(member, set, along) ||
                is_control_point_of_a_fixed_spline(point));
    }

    const g_node* fixed_member_moving_along(const set_g_node& set, const transform& motion) const {
        const auto carrier = std::ranges::find_if(set.dependants.attached, [&](const g_node* member) {
            return member->is_fixed_geometry() && moves_along(*member, motion);
        });
        return carrier != set.dependants.attached.end() ? *carrier : nullptr;
    }

    // Whether every fixed member and every copy that holds the set in place let it take `followed`.
    bool body_follows(const set_g_node& set, const transform& followed) {
        const auto stays = [&](const g_node* member) { return fixed_member_follows(*member, followed); };
        const auto copy_stays = [&](const g_node& member) { return copy_follows(member, set, followed); };
        return std::ranges::all_of(set.dependants.attached, stays) &&
               std::ranges::all_of(set.members, copy_stays);
    }

    static bool fixed_member_follows(const g_node& member, const transform& followed) {
        return !member.is_fixed_geometry() || unmoved_by(member.geometry(), followed);
    }

    // A copy of a control point that the set of its spline keeps in place holds the body as a fixed member
    // does; the point itself stands outside, where the motion has not yet taken it. A control point of a
    // fixed spline holds it too, whether it lies in the set or a copy stands in for it.
    bool copy_follows(const g_node& member, const set_g_node& set, const transform& followed) {
        if (const g_node& point = member.original_node(); is_control_point_of_a_fixed_spline(point)) {
            // A point in the set already lies where the motion takes it; one outside lies where it was.
            if (stands_outside(set, point)) return unmoved_by(point.geometry(), followed);
            return distance(point.geometry().generic_point(coords::base), point.geometry().generic_point()) <
                   res_linear();
        }
        return !held_by_a_set_of_its_spline(member, set) ||
               unmoved_by(member.proxied_node()->geometry(), followed);
    }

    bool took(set_g_node& set) {
        took_motion_.push_back(&set);
        return true;
    }

    bool carried(const g_node& node) {
        return !is_control_point_of_a_fixed_spline(node.original_node()) && carried_as_a_copy(node);
    }

    // Whether the sets that hold copies of the point all took one motion.
    bool went_alike(const std::vector<set_g_node*>& holders) const {
        const transform& taken = holders.front()->geometry().mode_record();
        return std::ranges::all_of(holders, [this, &taken](const set_g_node* set) {
            return std::ranges::find(took_motion_, set) != took_motion_.end() &&
                   same_rigid_motion(set->geometry().mode_record(), taken);
        });
    }

    // Takes the sets back to where the move found them; whether any of them had taken a motion.
    bool send_back(const std::vector<set_g_node*>& holders) {
        bool any = false;
        for (set_g_node* set : holders) {
            any |= std::erase(took_motion_, set) > 0;
            return_to_start(*set);
        }
        return any;
    }

    // A point that sets hold copies of goes where they went, once the last listed node has placed them, where
    // all went alike. Where one of them stayed, or they went apart, all of them go back, and the point stays
    // where the move found it; a set that goes back may leave another point's sets apart in turn.
    void place_points_after_the_sets_holding_them() {
        std::vector<std::pair<g_node*, std::vector<set_g_node*>>> points;
        for (const listed_node& entry : part_.listed)
            if (entry.kind != move_kind::regenerate && carried(*entry.node))
                points.emplace_back(entry.node, sets_holding_copies_of(*entry.node));
        for (bool settled = !forwards_; !settled;) {
            settled = true;
            for (const auto& [point, holders] : points)
                if (!went_alike(holders) && send_back(holders)) settled = false;
        }
        for (const auto& [point, holders] : points) {
            if (forwards_ && went_alike(holders))
                place_outside_sets(*point, holders.front()->geometry().mode_record());
            else
                point->refresh_mode_transform(false);
        }
    }

    // A set that a listed member places, or that the host lists itself, takes that motion, and the points
    // that it holds copies of go as it goes.
    std::vector<set_g_node*> placed_sets(const listed_node& entry) {
        if (entry.kind == move_kind::regenerate) return {};
        if (set_g_node* set = set_of(*entry.node)) return {set};
        if (!carried(*entry.node)) return {};
        std::vector<set_g_node*> sets = sets_holding_copies_of(*entry.node);
        std::erase_if(sets, [this](const set_g_node* set) { return placed_as_a_whole(*set); });
        return sets;
    }

    bool placed_as_a_whole(const set_g_node& set) const {
        return std::ranges::any_of(part_.listed, [&set](const listed_node& entry) {
            return entry.kind != move_kind::regenerate && set_of(*entry.node) == &set;
        });
    }

    // A set takes the motion of the last listed node that places it.
    bool placed_by_a_later_entry(const listed_node& entry, set_g_node& set) {
        // The entry's own place in the list: a node the host lists twice is two entries.
        const auto later = part_.listed.begin() + (&entry - part_.listed.data()) + 1;
        return std::any_of(later, part_.listed.end(), [this, &set](const listed_node& other) {
            const std::vector<set_g_node*> sets = placed_sets(other);
            return std::ranges::find(sets, &set) != sets.end();
        });
    }

    // A fixed node that the host moves as the set is to move goes along with the set, and holds it nowhere.
    bool moves_along(const g_node& node, const transform& motion) const {
        return std::ranges::any_of(part_.listed, [&node, &motion](const listed_node& entry) {
            return entry.node == &node && entry.kind != move_kind::regenerate &&
                   same_rigid_motion(entry.motion, motion);
        });
    }

    static bool same_rigid_motion(const transform& a, const transform& b) {
        return std::abs(a.scale - b.scale) < res_angular() && std::abs(a.cos - b.cos) < res_angular() &&
               std::abs(a.sin - b.sin) < res_angular() &&
               distance(a.translation(), b.translation()) < res_linear();
    }

    // The control points are gathered once, when a set first asks.
    bool is_control_point_of_a_fixed_spline(const g_node& point) {
        if (!fixed_control_points_) fixed_control_points_ = control_points_of_fixed_splines();
        return std::ranges::find(*fixed_control_points_, &point) != fixed_control_points_->end();
    }

    std::vector<const g_node*> control_points_of_fixed_splines() const {
        std::vector<const g_node*> points;
        for_each_node(part_, [&points](const g_node& node) {
            const auto* spline = node_cast<spline_g_node>(node);
            if (!spline || !held_by_fixed_geometry(*spline)) return;
            for (int i = 0; i < spline->control_point_count(); ++i)
                if (const g_node* control = spline->control_point_node(i))
                    points.push_back(&control->original_node());
        });
        return points;
    }

    static bool stands_outside(const set_g_node& set, const g_node& member) {
        return member.parent_set() != &set;
    }

    static void return_to_start(set_g_node& set) {
        set.refresh_mode_transform(false);
        for (g_node* member : set.dependants.attached)
            if (stands_outside(set, *member)) member->refresh_mode_transform(false);
    }

    // A copy of the set that stands for it in the solve holds copies of its members, which stay with it: the
    // solve brings that copy onto the moved body as one, and members carried ahead of it with their sources
    // would go as far again.
    static void carry_whole(set_g_node& set, const transform& motion) {
        for (g_node& member : set.members) place_outside_other_sets(member, set, motion);
        for (g_node* member : set.dependants.attached)
            if (stands_outside(set, *member)) carry_outside_member(*member, set, motion);
        set.geometry().apply_transform(motion, true);
    }

    // The copies of a point that stand in sets have gone with their sets.
    static void place_outside_sets(g_node& node, const transform& motion) {
        place_with_proxies(node, nullptr, motion);
    }

    static void place_outside_other_sets(g_node& node, const set_g_node& set, const transform& motion) {
        place_with_proxies(node, &set, motion);
    }

    // Moves the node and its proxies that stand in no set, or in `within`, with theirs in turn.
    static void place_with_proxies(g_node& node, const set_g_node* within, const transform& motion) {
        node_stack waiting;
        for (waiting.push(&node); !waiting.empty();) {
            g_node& next = *waiting.pop();
            next.geometry().apply_transform(motion, true);
            if (next.is_fixed_or_frozen()) continue;
            for (g_node* proxy : next.sub_nodes())
                if (!proxy->parent_set() || proxy->parent_set() == within) waiting.push(proxy);
        }
    }

    // A member outside its split set takes its proxies outside the set along, a fixed or frozen one as well:
    // they stand in for it in the solve, which would otherwise find it moved and its proxies where it was.
    // Their own copies in other sets stay with those sets, which the solve brings onto them as one body. A
    // free member is marked as carried: it has followed the motion, and the solve must not take it along
    // with the moved geometry it is tied to a second time.
    static void carry_outside_member(g_node& member, const set_g_node& set, const transform& motion) {
        place_outside_other_sets(member, set, motion);
        if (!member.is_fixed_or_frozen()) return void(member.flags.moved = true);
        for (g_node* proxy : member.sub_nodes())
            if (!proxy->parent_set()) place_outside_other_sets(*proxy, set, motion);
    }

    // A spline follows its defining points, of which the host can list only its own.
    void place_spline(spline_g_node& spline, const transform& motion) const {
        for (int i = 0; i < spline_defining_count(spline); ++i) {
            const defining_item item = spline_defining_node(spline, i);
            g_node* point = item.condition ? item.condition->point : item.node;
            if (point && point->original_node().geometry().is_unflagged()) place(*point, motion);
        }
        if (forwards_ && !spline.is_fixed_or_frozen()) spline.refresh_mode_transform(false);
    }

    partition& part_;
    bool forwards_;
    std::vector<pattern_node*> patterns_;
    std::optional<std::vector<const g_node*>> fixed_control_points_;
    node_set driven_;
    std::vector<const set_g_node*> took_motion_; // the sets that left their start
};

bool moved_by(const g_node& node, const transform& motion) {
    if (node.is_parameter_like() || is_dependent_curve(node)) return true;
    const std::unique_ptr<internal_geometry> target = make_geometry_copy(node.geometry());
    target->set_mode_transform(motion);
    return geometries_identical(*target, node.geometry());
}

bool reached_target(const listed_node& entry) {
    if (entry.kind == move_kind::regenerate) return true;
    // A set has no shape of its own to compare: it got there when its members did.
    if (const auto* set = node_cast<set_g_node>(*entry.node))
        return std::ranges::all_of(set->dependants.attached, [&entry](const g_node* member) {
            return moved_by(*member, entry.motion);
        });
    return moved_by(*entry.node, entry.motion);
}

bool solve_moved(partition& part, position_mode mode) {
    const bool trial = mode == position_mode::trial;
    set_position_mode(mode);
    partition_begin_solve_pass(part, trial ? 1 : 2);
    apply_listed_transforms(part);
    refresh_curve_dimension_records(part);
    if (trial) jig_partition(part);
    return partition_solve_stepped(part, {.report_failures = !trial, .direct = true}) &&
           partition_satisfied(part, trial ? check_pass::first : check_pass::second);
}

// A fixed member that the host moved out of its split set, or a fixed control point in no set that it moved,
// of a spline in a set, and that the solve left apart from the copy of it in that set: the set did not follow
// it, so the host's motion cannot be carried out with the set keeping its shape.
bool left_by_its_set(const listed_node& entry) {
    const g_node& node = *entry.node;
    if (fixed_member_moved_out_of_its_set(node, entry.kind)) return parted_from_its_set(*set_of(node));
    if (!node.is_fixed_geometry() || !is_position_move(entry.kind) || node.home_set()) return false;
    return std::ranges::any_of(node.dependants.attached, [](const g_node* spline) {
        const g_node* set = spline->is(geometry_kind::spline) ? spline->parent_set() : nullptr;
        return set && parted_from_its_set(*set);
    });
}

// The sets that the listed nodes move: a listed set, the set of a listed member, and the sets that hold
// copies of a listed point that lies in none.
std::vector<const g_node*> sets_of_the_listed(const partition& part) {
    std::vector<const g_node*> own;
    const auto add = [&own](const g_node* set) {
        if (set->member_list() && std::ranges::find(own, set) == own.end()) own.push_back(set);
    };
    for (const listed_node& entry : part.listed) {
        if (const set_g_node* set = set_of(*entry.node)) add(set);
        if (carried_as_a_copy(*entry.node))
            for (const set_g_node* set : sets_holding_copies_of(*entry.node)) add(set);
    }
    return own;
}

// The sets joined to those of the listed nodes, `own`, which a motion of these reaches: a set holds copies of
// the control points of its splines, which may be members of another set, or stand in no set and have copies
// in further sets, and while it is split it may hold a member of another set itself. Each moves only as the
// others do, and none is among the sets of the nodes.
std::vector<const g_node*> sets_joined_to(const std::vector<const g_node*>& own) {
    std::vector<const g_node*> joined;
    const auto add = [&own, &joined](const g_node* set) {
        if (set && std::ranges::find(own, set) == own.end() && std::ranges::find(joined, set) == joined.end())
            joined.push_back(set);
    };
    std::vector<const g_node*> waiting = own;
    for (std::size_t i = 0; i < waiting.size(); ++i) {
        const std::size_t before = joined.size();
        for (const g_node& member : *waiting[i]->member_list()) {
            add(member.original_node().home_set());
            for (const set_g_node* set : sets_holding_copies_of(member.original_node())) add(set);
        }
        for (const g_node* member : waiting[i]->dependants.attached) {
            add(member->parent_set());
            for (const set_g_node* set : sets_holding_copies_of(*member)) add(set);
        }
        waiting.insert(waiting.end(), joined.begin() + static_cast<std::ptrdiff_t>(before), joined.end());
    }
    return joined;
}

// The solve left a set that the move placed, or a set joined to those, apart from a member that it holds a
// copy of: the motion was carried out with that set out of its shape.
bool set_left_apart(const partition& part) {
    const auto parted = [](const g_node* set) { return parted_from_its_set(*set); };
    const std::vector<const g_node*> own = sets_of_the_listed(part);
    return std::ranges::any_of(own, parted) || std::ranges::any_of(sets_joined_to(own), parted);
}

// A move that fails shows the host nothing of what its solve did on the way: the partition goes back to where
// the move found it, the listed nodes with the rest, as a move that fails before it places anything leaves
// them. The reset erases the nodes that the solve made and puts the geometry back in the partition's lists,
// but their records still hold the failed solve's motions, which are what the host would be shown. A set
// takes its members back with it, and a curve follows the points that define it, which a record does not
// carry: a spline would keep the shape that the solve gave it on the way.
void return_to_where_the_move_began(partition& part) {
    const position_mode_scope solved(position_mode::solved);
    for (g_node& node : part.unknown_list) node.refresh_mode_transform(false);
    partition_refresh_splines(part, true, true);
    partition_refresh_parametric(part);
}

bool run_move(partition& part, node_span nodes) {
    std::vector<transform> motions;
    for (const listed_node& entry : part.listed) motions.push_back(entry.motion);
    if (!partition_resolve(part, nodes) || !partition_incremental_check(part, nodes, motions)) return false;
    partition_commit_evaluation(part);
    for (const listed_node& entry : part.listed)
        if (entry.node->flags.regenerates_once) entry.node->regenerate(false, false);
    if (!solve_moved(part, position_mode::trial) || !solve_moved(part, position_mode::solved)) return false;
    // Put back alone, the member would leave what the solve placed on it where it is now; the move fails.
    if (std::ranges::any_of(part.listed, left_by_its_set) || set_left_apart(part)) return false;
    compute_partition_status(part);
    return true;
}

} // namespace

move_outcome move_and_evaluate_partition(partition& part, const move_request& request) {
    part.order_mode = request.mode;
    part.identical.dirty = true;
    part.status_done = false;
    partition_enable_curve_caches(part);
    // The move plans afresh, and steps back to before the constraints added since the last step.
    part.begin_step_afresh();
    part.kind = evaluation_kind::move;
    set_position_mode(position_mode::solved);
    clear_inversions(part);
    partition_reset_nodes(part);
    list_moved_nodes(part, request);

    move_outcome outcome = move_outcome::failed;
    if (!run_move(part, request.nodes)) {
        part.reset_evaluation();
        return_to_where_the_move_began(part);
    } else if (publish_with_component_records(part, publication_mode::against_saved))
        outcome = std::all_of(part.listed.begin(), part.listed.end(), reached_target)
                      ? move_outcome::solved_exactly
                      : move_outcome::solved;
    part.listed.clear();
    return outcome;
}

void list_moved_nodes(partition& part, const move_request& request) {
    part.listed.clear();
    for (std::size_t i = 0; i < request.nodes.size(); ++i) {
        g_node& node = *request.nodes[i];
        const host_matrix matrix = request.matrices.empty() ? nullptr : request.matrices[i];
        listed_node entry{&node, move_kind::general, transform::from_matrix(matrix)};
        node.flags.moved = true;
        if (take_size_changes(node, request, i, entry.motion)) {
            entry.kind = matrix ? move_kind::transform_and_radius : move_kind::radius;
        } else if (!matrix && node.is_parametric_or_spline()) {
            entry.kind = move_kind::regenerate;
            node.flags.regenerates_once = !node.is_spline_node() && !node.regenerate(false, true);
        }
        part.listed.push_back(entry);
    }
}

bool apply_listed_transforms(partition& part) {
    if (part.kind != evaluation_kind::move) return false;
    listed_placement(part, true);
    update_partition_chirality_unless_dependent(part);
    return true;
}

void refresh_listed_positions(partition& part) {
    if (part.kind == evaluation_kind::move) listed_placement(part, false);
}

} // namespace rkn
